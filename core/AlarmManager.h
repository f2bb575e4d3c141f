#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class Storage;

// Owns the list of alarms: keeps it in memory in stored order, writes the whole list through
// Storage under kStorageKey after every change (the write's result is not looked at: the change
// lives on in memory and the next good write heals the stored value) and hands it out sorted by
// time. Runs on the interface thread only.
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

    // Loads the stored list once (absent, damaged or unavailable -> empty).
    AlarmManager(Storage& storage, const Clock& clock);

    // A new list sorted by the `time` text, stable (equal times keep stored order). While the
    // in-memory list is empty, reloads it from the store first, so a list written by another writer
    // of the store shows up in the alarm list view.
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
    // Replaces the whole list with a JSON array of objects (taken as they are; a missing or empty id
    // gets a fresh one) and saves. Anything else - empty text, text that does not decode, not an
    // array, an element that is not an object - gives "Import failed:" with the reason ("the text is
    // empty", "Invalid format", "element 1 is a number, not an alarm object", ...), false, and leaves
    // the list unchanged.
    bool importAlarms(const QString& json);

    // "alarm-<ms since epoch>-<9 characters of 0-9a-z>", unique within the list.
    QString generateId() const;

    // Emits alarmsChanged without a change of the list, for moments after which what is derived
    // from it must be computed again from now: the start of the interface, the end of a ringing
    // alarm (the next alarm moves on), a new interface language.
    void announce() { notify(); }

signals:
    // Listeners should show the list as it stands now (after announce, it is the same list).
    void alarmsChanged();
    // Right after every alarmsChanged: compute what follows from the next alarm again.
    void nextAlarmDue();

private:
    void load();
    void save();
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
};
