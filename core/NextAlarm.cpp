#include "core/NextAlarm.h"

#include "base/Clock.h"
#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/CoreLogging.h"
#include "core/MissedAlarms.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString clockText(const QDateTime& now)
{
    return now.time().toString(u"HH:mm"_s);
}

bool hasValidDay(const QJsonObject& alarm)
{
    const QStringList days = AlarmRecord::days(alarm);
    return std::any_of(days.begin(), days.end(), [](const QString& day) {
        return std::find(WEEKDAYS_MAP.begin(), WEEKDAYS_MAP.end(), day) != WEEKDAYS_MAP.end();
    });
}

// An alarm can be next only if it can ring at all: armed, on some weekday, at a real clock time.
bool isCandidate(const QJsonObject& alarm)
{
    return AlarmRecord::enabled(alarm) && hasValidDay(alarm) && AlarmRecord::clockTime(alarm).has_value();
}

QString dayCodeAfter(const QDateTime& now, int days)
{
    return WEEKDAYS_MAP[static_cast<size_t>((weekdayNumber(now.date()) + days) % 7)];
}

} // namespace

std::optional<QJsonObject> nextAlarm(const QList<QJsonObject>& alarms, const QDateTime& now)
{
    // The smallest (day offset, time, stored position); the first found wins ties.
    std::optional<QJsonObject> next;
    int bestOffset = 0;
    QString bestTime;
    for (const QJsonObject& alarm : alarms) {
        if (!isCandidate(alarm))
            continue;
        const int offset = dayOffset(alarm, now);
        const QString time = AlarmRecord::time(alarm);
        if (!next || offset < bestOffset || (offset == bestOffset && time < bestTime)) {
            next = alarm;
            bestOffset = offset;
            bestTime = time;
        }
    }
    return next;
}

namespace {

// The first ring of the alarm at day offset `from` or later, without looking at a skip: offset 0
// (today) only when its time is strictly later than now's HH:MM.
int ringOffsetFrom(const QJsonObject& alarm, const QDateTime& now, int from)
{
    if (from == 0 && AlarmRecord::hasDay(alarm, dayCodeAfter(now, 0)) && AlarmRecord::time(alarm) > clockText(now))
        return 0;
    for (int i = std::max(from, 1); i <= from + 7; ++i) {
        if (AlarmRecord::hasDay(alarm, dayCodeAfter(now, i)))
            return i;
    }
    return 0;
}

} // namespace

int dayOffset(const QJsonObject& alarm, const QDateTime& now)
{
    const int offset = ringOffsetFrom(alarm, now, 0);
    const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
    if (!time || !isSkippedAt(alarm, QDateTime(now.date().addDays(offset), *time, Qt::UTC)))
        return offset;
    return ringOffsetFrom(alarm, now, offset + 1);
}

bool canSkipNext(const QJsonObject& alarm)
{
    return isCandidate(alarm) && !AlarmRecord::isOnce(alarm);
}

bool isSkippedAt(const QJsonObject& alarm, const QDateTime& wallClockMinute)
{
    const std::optional<QDateTime> skipped = AlarmRecord::skippedMinute(alarm);
    const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
    return skipped && time && *skipped == wallClockMinute && skipped->time() == *time
        && AlarmRecord::hasDay(alarm, dayCode(skipped->date()));
}

std::optional<QDateTime> pendingSkip(const QJsonObject& alarm, const QDateTime& now)
{
    const std::optional<QDateTime> skipped = AlarmRecord::skippedMinute(alarm);
    if (!skipped || *skipped < wallClockMinute(now) || !isSkippedAt(alarm, *skipped))
        return std::nullopt;
    return skipped;
}

std::optional<QDateTime> nextRingMinute(const QJsonObject& alarm, const QDateTime& now)
{
    const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
    if (!time || !hasValidDay(alarm))
        return std::nullopt;
    return QDateTime(now.date().addDays(ringOffsetFrom(alarm, now, 0)), *time, Qt::UTC);
}

QString skipText(const QDateTime& skippedMinute, const Translate& tr)
{
    return translateOrKey(tr, u"skipsRing"_s,
        {{u"day"_s, translateOrKey(tr, u"weekdays.abbr."_s + dayCode(skippedMinute.date()))},
            {u"time"_s, skippedMinute.time().toString(u"HH:mm"_s)}});
}

NextAlarmStatus nextAlarmStatus(const std::optional<QJsonObject>& next, const QDateTime& now, const Translate& tr)
{
    if (!next)
        return {translateOrKey(tr, u"noAlarmSet"_s), false};
    const int offset = dayOffset(*next, now);
    QString dayText;
    if (offset == 0)
        dayText = translateOrKey(tr, u"today"_s);
    else if (offset == 1)
        dayText = translateOrKey(tr, u"tomorrow"_s);
    else
        dayText = translateOrKey(tr, u"weekdays.full."_s + dayCodeAfter(now, offset));
    QString lead = AlarmRecord::label(*next);
    if (lead.isEmpty())
        lead = dayText;
    if (lead.isEmpty())
        lead = translateOrKey(tr, u"alarm"_s);
    return {lead + u", "_s + AlarmRecord::time(*next), true};
}

QDateTime wakeDate(const QJsonObject& alarm, const QDateTime& now)
{
    const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
    if (!time)
        return {};
    const QDate day = now.date().addDays(dayOffset(alarm, now));
    // A time in the hour that the start of daylight-saving time skips does not exist; the first
    // minute after the gap that does exist is taken.
    for (int minutes = 0; minutes <= 24 * 60; ++minutes) {
        const QDateTime candidate(day, time->addSecs(minutes * 60), Qt::LocalTime);
        if (candidate.isValid() && candidate.date() == day && candidate.time() == time->addSecs(minutes * 60))
            return candidate;
        if (time->addSecs(minutes * 60) < *time) // past midnight: give up on this day
            break;
    }
    return QDateTime(day, *time, Qt::LocalTime);
}

QJsonObject wakeScheduleRequest(const std::optional<QJsonObject>& next, const QDateTime& now, const Translate& tr)
{
    const QDateTime wake = next ? wakeDate(*next, now) : QDateTime();
    if (!next || !wake.isValid())
        return {{CommandArgument::kNextWake, QJsonValue::Null}, {CommandArgument::kAlarmTime, QJsonValue::Null},
            {CommandArgument::kLabel, QJsonValue::Null}};
    QString label = AlarmRecord::label(*next);
    if (label.isEmpty())
        label = translateOrKey(tr, u"alarm"_s);
    return {
        {CommandArgument::kNextWake, wake.toString(u"yyyy-MM-dd'T'HH:mm':00'"_s)},
        {CommandArgument::kAlarmTime, AlarmRecord::time(*next)},
        {CommandArgument::kLabel, label},
    };
}

WakeScheduleSync::WakeScheduleSync(AlarmManager& alarms, const Clock& clock, CommandCaller* bridgeOrNull, Translate tr)
    : m_alarms(alarms)
    , m_clock(clock)
    , m_bridge(bridgeOrNull)
    , m_tr(std::move(tr))
{ }

void WakeScheduleSync::syncWakeSchedule(std::function<void()> done)
{
    const auto finish = [done = std::move(done)]() {
        if (done)
            done();
    };
    if (!m_bridge) {
        finish();
        return;
    }
    // The replies may come after this object is gone; they use only what outlives it.
    AlarmManager* alarms = &m_alarms;
    const Clock* clock = &m_clock;
    CommandCaller* bridge = m_bridge;
    Translate tr = m_tr;
    bridge->call(Command::kIsWakeHelperInstalled, {}, [=](const CommandReply& installed) {
        if (!installed.ok) {
            qCCritical(lcCore).noquote() << "Sync wake schedule error:" << installed.error;
            finish();
            return;
        }
        if (installed.value != QJsonValue(true)) {
            finish();
            return;
        }
        const QDateTime now = clock->now();
        const std::optional<QJsonObject> next = alarms->getNextAlarm();
        const QJsonObject request = wakeScheduleRequest(next, now, tr);
        const int offset = next ? dayOffset(*next, now) : 0;
        bridge->call(Command::kUpdateWakeSchedule, request, [=](const CommandReply& updated) {
            if (!updated.ok)
                qCCritical(lcCore).noquote() << "Sync wake schedule error:" << updated.error;
            else if (request.value(CommandArgument::kNextWake).isNull())
                qCInfo(lcCore).noquote() << "Wake schedule cleared - no active alarms";
            else
                qCInfo(lcCore).noquote() << "Wake schedule synced:"
                                         << request.value(CommandArgument::kNextWake).toString() << "(in" << offset
                                         << "days)";
            finish();
        });
    });
}
