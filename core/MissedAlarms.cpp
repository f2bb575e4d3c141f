#include "core/MissedAlarms.h"

#include "core/AlarmRecord.h"
#include "core/NextAlarm.h"

#include <algorithm>

namespace {

// Every weekday comes round within this many days before a day, so the last missed minute of an
// alarm lies on the current day or one of these.
constexpr int kDaysBack = 7;

} // namespace

QDateTime wallClockMinute(const QDateTime& localInstant)
{
    const QTime time = localInstant.time();
    return QDateTime(localInstant.date(), QTime(time.hour(), time.minute()), Qt::UTC);
}

bool minutesSkipped(const QDateTime& previousMinute, const QDateTime& currentMinute)
{
    return previousMinute.secsTo(currentMinute) > 60;
}

QList<MissedAlarm> missedAlarmsBetween(
    const QList<QJsonObject>& alarms, const QDateTime& previousMinute, const QDateTime& currentMinute)
{
    QList<MissedAlarm> missed;
    if (!minutesSkipped(previousMinute, currentMinute))
        return missed;

    const QDate lastDay = currentMinute.date();
    const QDate firstDay = std::max(previousMinute.date(), lastDay.addDays(-kDaysBack));
    QList<QDateTime> minutes; // parallel to missed
    for (const QJsonObject& alarm : alarms) {
        const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
        if (!time || !AlarmRecord::enabled(alarm))
            continue;
        for (QDate day = lastDay; day >= firstDay; day = day.addDays(-1)) {
            const QDateTime minute(day, *time, Qt::UTC);
            if (minute >= currentMinute)
                continue;
            if (minute <= previousMinute)
                break;
            if (AlarmRecord::hasDay(alarm, dayCode(day))) {
                if (isSkippedAt(alarm, minute))
                    continue; // a skipped ring was never due; an earlier one may have been missed
                const auto at = std::upper_bound(minutes.cbegin(), minutes.cend(), minute);
                const qsizetype index = at - minutes.cbegin();
                minutes.insert(index, minute);
                missed.insert(index, {alarm, day});
                break;
            }
        }
    }
    return missed;
}
