#pragma once

#include "base/Translate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AlarmManager;
class Clock;
class CommandCaller;

// The next-alarm rule. Stateless: every call works from the given list and instant (local time).

// The alarm that rings next: among the enabled records with at least one day and a clock time
// (a record without one never rings), the one with the smallest day offset, then the earliest time,
// then the earliest stored position. `alarms` is in stored order. A skipped ring does not count
// (see dayOffset).
std::optional<QJsonObject> nextAlarm(const QList<QJsonObject>& alarms, const QDateTime& now);

// Days until the alarm next rings: 0 when today is one of its days and its time is strictly later
// than now's HH:MM, else the smallest 1..7 whose weekday is one of its days (7 = same weekday next
// week). When that ring is the skipped one (`skipped`), the following one counts instead: up to 14
// days ahead. 0 for a record without days (it is never the next alarm).
int dayOffset(const QJsonObject& alarm, const QDateTime& now);

// Skip next. A skip names one ring by its wall-clock minute (see MissedAlarms.h and the record's
// `skipped`); that ring neither rings nor wakes the screen, is not reported as missed, and the next
// alarm, its wake date and the wake schedule move on to the following ring.
//
// Offered for an enabled, recurring alarm that can ring (a day and a clock time); never for a
// one-time alarm.
bool canSkipNext(const QJsonObject& alarm);
// Whether the alarm's ring at this wall-clock minute is the skipped one: the record's `skipped`
// names this minute, and the minute is one of the alarm's rings (its time, on one of its days).
bool isSkippedAt(const QJsonObject& alarm, const QDateTime& wallClockMinute);
// The skipped ring while it is still to come (its minute is now's wall-clock minute or later);
// none when nothing is skipped or the skipped ring has passed.
std::optional<QDateTime> pendingSkip(const QJsonObject& alarm, const QDateTime& now);
// The wall-clock minute that "Skip next" stores: the alarm's next ring counted without any skip.
// None for a record without a day or a clock time.
std::optional<QDateTime> nextRingMinute(const QJsonObject& alarm, const QDateTime& now);
// "Skips Tue 07:00": the translated "skipsRing" with the abbreviated weekday ("weekdays.abbr.<code>")
// and HH:MM of the skipped ring.
QString skipText(const QDateTime& skippedMinute, const Translate& tr);

// The status line under the clock. alarmSet is the `alarm-set` mark.
struct NextAlarmStatus
{
    QString text;
    bool alarmSet = false;
};
// "<label or day text>, HH:MM" with the day text "today", "tomorrow" or "weekdays.full.<code>";
// the translated "noAlarmSet" without a next alarm.
NextAlarmStatus nextAlarmStatus(const std::optional<QJsonObject>& next, const QDateTime& now, const Translate& tr);

// Local date and time of the alarm's next ring: today's date moved by the day offset in calendar
// days, at the alarm's HH:MM:00. A wall-clock time that the day skips (start of daylight-saving time)
// resolves to the first valid time after the gap. Invalid for a record without a clock time.
QDateTime wakeDate(const QJsonObject& alarm, const QDateTime& now);

// Arguments of `update_wake_schedule`: nextWake "YYYY-MM-DDTHH:MM:00", alarmTime "HH:MM" and label
// (the translated "alarm" when empty); all three null without a next alarm.
QJsonObject wakeScheduleRequest(const std::optional<QJsonObject>& next, const QDateTime& now, const Translate& tr);

// Hands the next alarm's wake date to the host: asks `is_wake_helper_installed`, and when it answers
// true sends `update_wake_schedule`. Without a bridge nothing is sent. Several runs may be in flight;
// each computes its request at the moment the first answer arrives.
//
// Console lines (lerchruf.core): "Wake schedule cleared - no active alarms",
// "Wake schedule synced: <nextWake> (in <n> days)", error "Sync wake schedule error: <error>".
class WakeScheduleSync
{
public:
    WakeScheduleSync(AlarmManager& alarms, const Clock& clock, CommandCaller* bridgeOrNull, Translate tr);

    // `done` runs once when the run has finished, whatever the outcome (at once without a bridge).
    void syncWakeSchedule(std::function<void()> done = {});

private:
    AlarmManager& m_alarms;
    const Clock& m_clock;
    CommandCaller* m_bridge;
    Translate m_tr;
};
