#pragma once

#include "base/Clock.h"
#include "base/Translate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class AlarmManager;
class AlarmSound;
class KeptSnoozes;
class CommandCaller;

// The interface's main loop and the owner of the ringing state. Each tick reads the clock once,
// hands that instant to `tick`, then checks whether an alarm is due (unless one rings). An alarm
// rings at the first tick of its minute that finds nothing ringing, at most once per minute; the
// screen is woken at second 30 of the minute before. The ring that "Skip next" took out does
// neither (see isSkippedAt). Snoozes ring a copy of the record later and cannot be cancelled. Runs
// on the interface thread only.
//
// With a KeptSnoozes, every pending snooze (its copy and its ring instant) is kept in the store from
// the moment it starts until it rings or is dropped, so that a kill, a crash or a power cut of the
// program does not lose it. The first start() reads them back: a snooze whose ring instant lies in
// the current minute or later is armed again for that instant (at once when it is due); one whose
// minute passed while the program was not running is told as a missed alarm ("Missed alarm:" and
// the `missedAlarm` hand-over, with the snooze's own time of day and day) and forgotten. A clean
// quit calls dropPendingSnoozes(); the destructor leaves the store alone, as a crash would.
//
// The sound's output is readied ahead of a ring, so that its first sound does not wait for an
// output to open: at the tick in second 30 of the minute before an alarm that would ring (the tick
// that wakes the screen, with or without a host), and 30 s before a snooze copy rings. The tick of
// the alarm's minute releases the preparation when nothing rang in it (the alarm was deleted or
// disabled meanwhile, or another one rings). The list the tick reads is the in-memory one; the tick
// never reads the store.
//
// Every tick also compares its wall-clock minute with the previous tick's (kept here from tick to
// tick; the first tick after start has none): alarms whose minute fell strictly between them were
// missed (see missedAlarmsBetween). Each is told once, through `missedAlarm`, and is otherwise left
// alone: it never rings late and a one-time alarm stays in the list. This runs while an alarm rings
// too, since a sleep can fall into the ringing.
//
// Console lines (lerchruf.engine): "Triggering alarm: <label or time> at second: <s>",
// "Waking screen, alarm in <n> seconds", "Once alarm deleted: <id>",
// "Missed alarm: <label or time> <time>" (also for a kept snooze, with the snooze's time),
// "Snoozed alarm ringing: <label or time>".
class AlarmEngine
{
public:
    // What the engine hands to the rest of the interface. An unset hand-over does nothing; with no
    // `wakeScreen` no screen-wake request is made at all.
    struct HandOvers
    {
        std::function<void(const QDateTime&)> tick; // the instant of every tick (clock face)
        std::function<void(const QJsonObject&)> ringingStarted; // show the overlay for this record
        std::function<void()> ringingEnded; // hide the overlay (dismiss or snooze)
        std::function<void(int minutes)> snoozeStarted; // status line "Snooze: <n> min"
        std::function<void()> wakeScreen; // ask the host to wake the screen
        // Tell the user that this alarm's minute on that day passed without a tick (see
        // checkAlarms). Called once per missed alarm, in the order of the missed minutes.
        std::function<void(const QJsonObject& alarm, const QDate& day)> missedAlarm;
    };

    // Sends `wake_screen` without arguments, does not wait; a failed reply logs "Wake screen error:".
    static std::function<void()> wakeScreenThrough(CommandCaller& bridge);
    // Sends `notify_missed_alarm` with the record's `label` and `time` and, as `title` and `body`,
    // the catalogue texts "missedAlarmTitle" and "missedAlarmBody" in the language of the moment
    // (left out when the catalogue has no text for them, so the host's English ones stand in).
    // Does not wait; a failed reply logs "Missed alarm notification error:".
    static std::function<void(const QJsonObject&, const QDate&)> notifyMissedAlarmThrough(
        CommandCaller& bridge, Translate translate);

    // `keptSnoozes` may be null: snoozes then live in memory only.
    AlarmEngine(AlarmManager& alarms, AlarmSound& sound, Clock& clock, KeptSnoozes* keptSnoozes = nullptr);
    ~AlarmEngine(); // cancels the tick and pending snoozes; the kept ones stay in the store
    AlarmEngine(const AlarmEngine&) = delete;
    AlarmEngine& operator=(const AlarmEngine&) = delete;

    void attach(HandOvers handOvers);

    // The first call arms or reports the kept snoozes (see above); then one tick now, and one a few
    // milliseconds after each whole wall-clock second.
    void start();
    // One tick: read the clock once, hand the instant to `tick`, check the alarms.
    void updateClock();
    void checkAlarms(const QDateTime& now);
    // Rings the record as given, without any checks (a snooze copy rings even if since deleted).
    void triggerAlarm(const QJsonObject& alarm);
    // Stops the sound, hides the overlay, then ends with one announcement of the alarm list (see
    // AlarmManager::alarmsChanged): deleting a ringing one-time alarm announces it, any other
    // dismissal announces the unchanged list, since the next alarm has moved on. Listeners find
    // nothing ringing.
    void dismissAlarm();
    // Stops the sound and rings a copy of the record again after its snooze length (default 9 min);
    // a copy that falls due while another alarm rings is dropped. Nothing when nothing rings.
    void snoozeAlarm();

    // The clean quit: cancels every pending snooze and removes the kept ones from the store.
    void dropPendingSnoozes();

    bool isRinging() const { return m_currentlyRingingAlarm.has_value(); }
    std::optional<QJsonObject> currentlyRingingAlarm() const { return m_currentlyRingingAlarm; }
    int pendingSnoozes() const { return static_cast<int>(m_snoozeTimers.size()); }

    // Escape: dismisses when ringing, else closes the editor when it is open, else nothing. Never
    // snoozes. Returns whether the key was used.
    bool handleEscape(bool editorOpen, const std::function<void()>& closeEditor);

    // Delay from `now` to the next tick: a few milliseconds past the next whole second.
    static qint64 msUntilNextTick(const QDateTime& now);

private:
    struct SnoozeTimers
    {
        QJsonObject copy;
        QDateTime ringAt;
        Clock::TimerId ring = 0;
        Clock::TimerId prepare = 0; // 0 once run, or when the snooze is shorter than the lead
        bool prepared = false; // the sound was readied for this copy
    };

    void scheduleNextTick();
    void reportMissedAlarms(const QDateTime& now);
    void findDueAlarms(const QDateTime& now);
    void prepareSound(const QDateTime& alarmMinute);
    void armSnooze(const QJsonObject& copy, const QDateTime& ringAt);
    void restoreKeptSnoozes();
    void keepSnoozes();

    AlarmManager& m_alarms;
    AlarmSound& m_sound;
    Clock& m_clock;
    KeptSnoozes* m_keptSnoozes;
    HandOvers m_handOvers;
    bool m_keptSnoozesRestored = false;

    std::optional<QJsonObject> m_currentlyRingingAlarm;
    QString m_lastTriggeredMinuteKey;
    QSet<QString> m_triggeredAlarmIds;
    // pending snoozes: token -> timers
    std::map<quint64, SnoozeTimers> m_snoozeTimers;
    quint64 m_nextSnoozeToken = 1;
    std::optional<Clock::TimerId> m_tickTimer;
    std::optional<QDateTime> m_previousTickMinute; // wall-clock minute of the last tick, if any
    std::optional<QDateTime> m_preparedForMinute; // the alarm minute the sound is prepared for
};
