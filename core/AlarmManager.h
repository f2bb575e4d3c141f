#pragma once

#include "core/KeyValueStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class Storage;

// Owns the list of alarms: keeps it in memory in stored order, writes the whole list through
// Storage under kStorageKey after every change and hands it out sorted by time. Runs on the
// interface thread only.
//
// A store that can be read but not written is read all the same, so its alarms show and ring. A
// change that cannot be stored stays in memory (every later change writes the whole list again, so
// the next good write stores it) and saveStatus() says so, with the reason, for the window to tell.
//
// Every change of the list (add, update, toggle, delete, clear, import) emits alarmsChanged once,
// after the write, synchronously, and right after it nextAlarmDue. Views of the list (the alarm
// list view) listen to the first; what is derived from the next alarm (the next-alarm text, the
// wake schedule) listens to the second. So the list is always drawn before the text and the sync,
// whenever each listener connected, and no writer calls any of them by hand.
//
// Console lines (lerchruf.store): error "Import failed:" with the error; Storage adds its own.
class AlarmManager final : public QObject
{
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("rezede-rur-alarms");

    // Whether the list in memory is the stored one, and whether changes can be stored.
    struct SaveStatus
    {
        enum class State
        {
            Saved, // memory and store agree, and looking found nothing in the way of the next save
            ReadOnly, // memory and store agree, but a change could not be stored (obstacle says why)
            NotSaved, // the last change is in memory only (obstacle says why)
        };
        State state = State::Saved;
        SaveObstacle obstacle = SaveObstacle::None;
        friend bool operator==(const SaveStatus&, const SaveStatus&) = default;
    };

    // Loads the stored list once (absent or damaged -> empty), also from a store that cannot be
    // written, and looks whether changes can be stored. A record whose id is missing, empty or
    // already taken by an earlier record gets a fresh id (in memory; stored with the next change).
    AlarmManager(Storage& storage, const Clock& clock);

    // A new list sorted by the `time` text, stable (equal times keep stored order). While the
    // in-memory list is empty (and holds no change that failed to be stored), reloads it from the
    // store first, so a list written by another writer of the store shows up in the alarm list view.
    QList<QJsonObject> getAlarms();
    // The in-memory list sorted as getAlarms() sorts it, without a reload: the engine reads it once a
    // second, and a reload would ask the store every second while the list is empty. The sorted order
    // is kept between calls until the list changes, so a call costs a shared copy, not a sort.
    QList<QJsonObject> alarmsByTime();
    // The in-memory list in stored order, no reload.
    const QList<QJsonObject>& alarms() const { return m_alarms; }
    std::optional<QJsonObject> getAlarm(const QString& id) const;
    // Builds a record with the creation defaults (fresh id, createdAt), appends it and saves.
    QJsonObject addAlarm(const QJsonObject& data);
    // Merges the update over the record (volume and snooze member by member; repeatType kept when
    // the update's is empty; updatedAt set) and saves. None, and no write, for an unknown id.
    std::optional<QJsonObject> updateAlarm(const QString& id, const QJsonObject& update);
    bool deleteAlarm(const QString& id);
    std::optional<QJsonObject> toggleAlarm(const QString& id);
    // "Skip next" of the alarm list's rows and the editor (rules in NextAlarm.h): takes the skip back
    // while one is pending, else skips the record's next ring from the clock's now, and saves. None,
    // and no write, for an unknown id or a record that offers no skip (canSkipNext).
    std::optional<QJsonObject> toggleSkipNext(const QString& id);
    // The record's skipped ring while it is still to come from the clock's now.
    std::optional<QDateTime> pendingSkip(const QJsonObject& alarm) const;
    // The enabled alarm with a day and a clock time that rings next from the clock's now, see NextAlarm.h.
    std::optional<QJsonObject> getNextAlarm() const;
    void clearAllAlarms();
    // The list in stored order, indented by two spaces; "[]" when empty.
    QString exportAlarms() const;
    // Replaces the whole list with a JSON array of objects (taken as they are; a missing or empty id,
    // or one an earlier element has, gets a fresh one) and saves. Anything else - empty text, text that does not
    // decode, not an array, an element that is not an object - gives "Import failed:" with the reason ("the text is
    // empty", "Invalid format", "element 1 is a number, not an alarm object", ...), false, and leaves
    // the list unchanged.
    bool importAlarms(const QString& json);

    const SaveStatus& saveStatus() const { return m_saveStatus; }
    // The file the list is stored in.
    QString storeLocation() const;

    // "alarm-<ms since epoch>-<9 characters of 0-9a-z>", unique within the list.
    QString generateId() const;

    // Emits alarmsChanged without a change of the list, for moments after which what is derived
    // from it must be computed again from now: the start of the interface, the end of a ringing
    // alarm (the next alarm moves on), a new interface language.
    void announce() { notify(); }

signals:
    // saveStatus() changed; emitted before the alarmsChanged of the change that caused it.
    void saveStatusChanged();
    // Listeners should show the list as it stands now (after announce, it is the same list).
    void alarmsChanged();
    // Right after every alarmsChanged: compute what follows from the next alarm again.
    void nextAlarmDue();

private:
    void load();
    void appendWithOwnId(QJsonObject alarm);
    void save();
    void setSaveStatus(SaveStatus status);
    void changed() { m_sortedValid = false; }
    void notify()
    {
        emit alarmsChanged();
        emit nextAlarmDue();
    }
    int indexOf(const QString& id) const;
    QString nowIsoUtc() const;

    Storage& m_storage;
    const Clock& m_clock;
    QList<QJsonObject> m_alarms;
    QList<QJsonObject> m_sorted;
    bool m_sortedValid = false;
    SaveStatus m_saveStatus;
};
