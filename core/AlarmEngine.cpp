#include "core/AlarmEngine.h"

#include "base/AlarmSound.h"
#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/CoreLogging.h"
#include "core/MissedAlarms.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The tick fires this long after each whole second, so that a timer that is a little early still
// lands in the intended second.
constexpr qint64 kTickPhaseMs = 5;

constexpr double kFadeStartGain = 0.1;
constexpr double kFadeSeconds = 30;

// The screen is woken when an alarm is this many seconds away (and the tick is in second 30).
constexpr int kScreenWakeMinSeconds = 25;
constexpr int kScreenWakeMaxSeconds = 35;
constexpr int kScreenWakeSecond = 30;

int secondsOfDay(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

std::function<void()> AlarmEngine::wakeScreenThrough(CommandCaller& bridge)
{
    return [&bridge]() {
        bridge.call(Command::kWakeScreen, {}, [](const CommandReply& reply) {
            if (!reply.ok)
                qCCritical(lcEngine).noquote() << "Wake screen error:" << reply.error;
        });
    };
}

std::function<void(const QJsonObject&, const QDate&)> AlarmEngine::notifyMissedAlarmThrough(
    CommandCaller& bridge, Translate translate)
{
    return [&bridge, translate = std::move(translate)](const QJsonObject& alarm, const QDate&) {
        const QString label = AlarmRecord::label(alarm);
        const QString time = AlarmRecord::time(alarm);
        QJsonObject args {{CommandArgument::kLabel, label}, {CommandArgument::kTime, time}};
        // Without a catalogue the lookup gives the key back; the host's English texts are better.
        const QString title = translateOrKey(translate, u"missedAlarmTitle"_s);
        if (title != u"missedAlarmTitle"_s) {
            const QString named = label.isEmpty() ? translateOrKey(translate, u"alarm"_s) : label;
            args.insert(CommandArgument::kTitle, title);
            args.insert(CommandArgument::kBody,
                translateOrKey(translate, u"missedAlarmBody"_s, {{u"label"_s, named}, {u"time"_s, time}}));
        }
        bridge.call(Command::kNotifyMissedAlarm, args, [](const CommandReply& reply) {
            if (!reply.ok)
                qCWarning(lcEngine).noquote() << "Missed alarm notification error:" << reply.error;
        });
    };
}

AlarmEngine::AlarmEngine(AlarmManager& alarms, AlarmSound& sound, Clock& clock)
    : m_alarms(alarms)
    , m_sound(sound)
    , m_clock(clock)
{ }

AlarmEngine::~AlarmEngine()
{
    if (m_tickTimer)
        m_clock.cancel(*m_tickTimer);
    for (const auto& [token, timer] : m_snoozeTimers)
        m_clock.cancel(timer);
}

void AlarmEngine::attach(HandOvers handOvers)
{
    m_handOvers = std::move(handOvers);
}

qint64 AlarmEngine::msUntilNextTick(const QDateTime& now)
{
    const qint64 delay = 1000 - now.time().msec() + kTickPhaseMs;
    return delay > 1000 ? delay - 1000 : delay;
}

void AlarmEngine::start()
{
    if (m_tickTimer) {
        m_clock.cancel(*m_tickTimer);
        m_tickTimer.reset();
    }
    updateClock();
    scheduleNextTick();
}

void AlarmEngine::scheduleNextTick()
{
    m_tickTimer = m_clock.callAfter(msUntilNextTick(m_clock.now()), [this]() {
        m_tickTimer.reset();
        updateClock();
        scheduleNextTick();
    });
}

void AlarmEngine::updateClock()
{
    const QDateTime now = m_clock.now();
    if (m_handOvers.tick)
        m_handOvers.tick(now);
    checkAlarms(now);
}

void AlarmEngine::checkAlarms(const QDateTime& now)
{
    reportMissedAlarms(now);
    if (isRinging())
        return;

    const QTime clock = now.time();
    const QString timeText = clock.toString(u"HH:mm"_s);
    const QString today = dayCode(now.date());
    const int second = clock.second();

    const QString minuteKey = timeText + u'-' + today;
    if (minuteKey != m_lastTriggeredMinuteKey) {
        m_lastTriggeredMinuteKey = minuteKey;
        m_triggeredAlarmIds.clear();
    }

    const QList<QJsonObject> alarms = m_alarms.getAlarms();
    for (const QJsonObject& alarm : alarms) {
        if (!AlarmRecord::enabled(alarm) || !AlarmRecord::hasDay(alarm, today))
            continue;

        if (m_handOvers.wakeScreen && second == kScreenWakeSecond) {
            if (const std::optional<QTime> at = AlarmRecord::clockTime(alarm)) {
                const int secondsUntil = secondsOfDay(*at) - secondsOfDay(clock);
                if (secondsUntil >= kScreenWakeMinSeconds && secondsUntil <= kScreenWakeMaxSeconds) {
                    qCInfo(lcEngine).noquote() << "Waking screen, alarm in" << secondsUntil << "seconds";
                    m_handOvers.wakeScreen();
                }
            }
        }

        const QString id = AlarmRecord::id(alarm);
        if (AlarmRecord::time(alarm) == timeText && !m_triggeredAlarmIds.contains(id)) {
            const QString label = AlarmRecord::label(alarm);
            qCInfo(lcEngine).noquote() << "Triggering alarm:" << (label.isEmpty() ? AlarmRecord::time(alarm) : label)
                                       << "at second:" << second;
            m_triggeredAlarmIds.insert(id);
            triggerAlarm(alarm);
            break;
        }
    }
}

void AlarmEngine::reportMissedAlarms(const QDateTime& now)
{
    const QDateTime minute = wallClockMinute(now);
    const std::optional<QDateTime> previous = std::exchange(m_previousTickMinute, minute);
    if (!previous || !minutesSkipped(*previous, minute))
        return; // the first tick, or the usual case: the store is not read
    for (const MissedAlarm& missed : missedAlarmsBetween(m_alarms.getAlarms(), *previous, minute)) {
        const QString label = AlarmRecord::label(missed.alarm);
        const QString time = AlarmRecord::time(missed.alarm);
        qCInfo(lcEngine).noquote() << "Missed alarm:" << (label.isEmpty() ? time : label) << time;
        if (m_handOvers.missedAlarm)
            m_handOvers.missedAlarm(missed.alarm, missed.day);
    }
}

void AlarmEngine::triggerAlarm(const QJsonObject& alarm)
{
    m_currentlyRingingAlarm = alarm;
    if (m_handOvers.ringingStarted)
        m_handOvers.ringingStarted(alarm);

    const double gain = AlarmRecord::ringingGain(alarm);
    AlarmPlayOptions options;
    if (AlarmRecord::fadeEnabled(alarm)) {
        options.startVolume = kFadeStartGain;
        options.endVolume = gain;
        options.duration = kFadeSeconds;
    } else {
        options.startVolume = gain;
        options.endVolume = gain;
        options.duration = 0;
    }
    m_sound.playAlarm(AlarmRecord::soundId(alarm), options);
}

void AlarmEngine::dismissAlarm()
{
    m_sound.stop();
    if (m_handOvers.ringingEnded)
        m_handOvers.ringingEnded();
    const std::optional<QJsonObject> dismissed = std::exchange(m_currentlyRingingAlarm, std::nullopt);
    bool deleted = false;
    if (dismissed && AlarmRecord::isOnce(*dismissed)) {
        const QString id = AlarmRecord::id(*dismissed);
        deleted = m_alarms.deleteAlarm(id); // announces the shorter list
        qCInfo(lcEngine).noquote() << "Once alarm deleted:" << id;
    }
    if (!deleted)
        m_alarms.announce();
}

void AlarmEngine::snoozeAlarm()
{
    if (!m_currentlyRingingAlarm)
        return;
    m_sound.stop();
    if (m_handOvers.ringingEnded)
        m_handOvers.ringingEnded();

    const double minutes = AlarmRecord::snoozeMinutes(*m_currentlyRingingAlarm);
    // Bounded so that an absurd stored length cannot overflow the delay; a negative one rings at once.
    const qint64 delayMs = std::llround(std::clamp(minutes, 0.0, 366.0 * 24 * 60) * 60'000);
    const quint64 token = m_nextSnoozeToken++;
    const QJsonObject copy = *m_currentlyRingingAlarm;
    m_snoozeTimers[token] = m_clock.callAfter(delayMs, [this, token, copy]() {
        m_snoozeTimers.erase(token);
        if (!isRinging())
            triggerAlarm(copy);
    });
    m_currentlyRingingAlarm.reset();
    if (m_handOvers.snoozeStarted)
        m_handOvers.snoozeStarted(static_cast<int>(std::clamp(minutes, -1e6, 1e6)));
}

bool AlarmEngine::handleEscape(bool editorOpen, const std::function<void()>& closeEditor)
{
    if (isRinging()) {
        dismissAlarm();
        return true;
    }
    if (editorOpen) {
        if (closeEditor)
            closeEditor();
        return true;
    }
    return false;
}
