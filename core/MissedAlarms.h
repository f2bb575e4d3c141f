#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

// Which alarms were missed while no tick ran (the computer slept, the program hung, or the wall
// clock jumped forward).
//
// Minutes are wall-clock minutes: the local date and hour:minute as the clock shows them, kept as
// a UTC QDateTime so that stepping and comparing them ignores daylight-saving offsets. Thus the
// spring gap (01:59 -> 03:00) is a jump over 60 minutes, and the autumn repeat (02:59 -> 02:00) is
// a clock set back.
QDateTime wallClockMinute(const QDateTime& localInstant);

// Whether whole minutes passed between two ticks: the current minute is more than one minute after
// the previous one. Normal and late ticks, and a clock set back, skip none.
bool minutesSkipped(const QDateTime& previousMinute, const QDateTime& currentMinute);

struct MissedAlarm
{
    QJsonObject alarm;
    QDate day; // the day of its last missed minute; the minute itself is the alarm's `time`
};

// The alarms missed between two ticks, given their wall-clock minutes. Nothing unless minutes were
// skipped. Otherwise every enabled alarm with an HH:MM time whose minute, on one of its days, lies
// strictly between the two was missed, unless that ring is the skipped one (see isSkippedAt): the
// previous minute was checked by its tick and the current one is left to the normal check. Each alarm counts once, at
// its last missed minute, however long the gap; the result is ordered by that minute, equal minutes in the given order.
QList<MissedAlarm> missedAlarmsBetween(
    const QList<QJsonObject>& alarms, const QDateTime& previousMinute, const QDateTime& currentMinute);
