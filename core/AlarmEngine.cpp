#include "core/AlarmEngine.h"

#include "base/AlarmSound.h"
#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/CoreLogging.h"
#include "core/KeptSnoozes.h"
#include "core/MissedAlarms.h"
#include "core/NextAlarm.h"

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

// The sound's output is readied when the screen is woken, and held long enough to cover the
// alarm's whole minute; the tick of that minute ends it when nothing rang.
constexpr qint64 kPrepareHoldMs = 60'000;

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

AlarmEngine::AlarmEngine(AlarmManager& alarms, AlarmSound& sound, Clock& clock, KeptSnoozes* keptSnoozes)
    : m_alarms(alarms)
    , m_sound(sound)
    , m_clock(clock)
    , m_keptSnoozes(keptSnoozes)
{ }

AlarmEngine::~AlarmEngine()
{
    if (m_tickTimer)
        m_clock.cancel(*m_tickTimer);
    for (const auto& [token, timers] : m_snoozeTimers) {
        m_clock.cancel(timers.ring);
        m_clock.cancel(timers.prepare);
    }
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
    if (!std::exchange(m_keptSnoozesRestored, true))
        restoreKeptSnoozes();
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
    findDueAlarms(now);
    // Whatever the tick did, a preparation for an earlier minute (or, after the wall clock was set
    // back, a later one) is over: a ring has used it up, or nothing rang.
    if (m_preparedForMinute && wallClockMinute(now).addSecs(60) != *m_preparedForMinute) {
        m_preparedForMinute.reset();
        m_sound.releasePreparedOutput();
    }
}

void AlarmEngine::findDueAlarms(const QDateTime& now)
{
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

    const QDateTime thisMinute = wallClockMinute(now);
    const QList<QJsonObject> alarms = m_alarms.alarmsByTime();
    for (const QJsonObject& alarm : alarms) {
        if (!AlarmRecord::enabled(alarm) || !AlarmRecord::hasDay(alarm, today))
            continue;

        if (second == kScreenWakeSecond && !isSkippedAt(alarm, thisMinute.addSecs(60))) {
            if (const std::optional<QTime> at = AlarmRecord::clockTime(alarm)) {
                const int secondsUntil = secondsOfDay(*at) - secondsOfDay(clock);
                if (secondsUntil >= kScreenWakeMinSeconds && secondsUntil <= kScreenWakeMaxSeconds) {
                    prepareSound(wallClockMinute(now).addSecs(60));
                    if (m_handOvers.wakeScreen) {
                        qCInfo(lcEngine).noquote() << "Waking screen, alarm in" << secondsUntil << "seconds";
                        m_handOvers.wakeScreen();
                    }
                }
            }
        }

        const QString id = AlarmRecord::id(alarm);
        if (AlarmRecord::time(alarm) == timeText && !m_triggeredAlarmIds.contains(id)
            && !isSkippedAt(alarm, thisMinute)) {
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
    for (const MissedAlarm& missed : missedAlarmsBetween(m_alarms.alarmsByTime(), *previous, minute)) {
        const QString label = AlarmRecord::label(missed.alarm);
        const QString time = AlarmRecord::time(missed.alarm);
        qCInfo(lcEngine).noquote() << "Missed alarm:" << (label.isEmpty() ? time : label) << time;
        if (m_handOvers.missedAlarm)
            m_handOvers.missedAlarm(missed.alarm, missed.day);
    }
}

void AlarmEngine::prepareSound(const QDateTime& alarmMinute)
{
    if (m_preparedForMinute == alarmMinute)
        return; // two alarms in one minute: one preparation
    m_preparedForMinute = alarmMinute;
    m_sound.prepareOutput(kPrepareHoldMs);
}

void AlarmEngine::triggerAlarm(const QJsonObject& alarm)
{
    m_preparedForMinute.reset(); // the ring uses the preparation up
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
    armSnooze(*m_currentlyRingingAlarm, m_clock.now().addMSecs(delayMs));
    keepSnoozes();
    m_currentlyRingingAlarm.reset();
    if (m_handOvers.snoozeStarted)
        m_handOvers.snoozeStarted(static_cast<int>(std::clamp(minutes, -1e6, 1e6)));
}

void AlarmEngine::armSnooze(const QJsonObject& copy, const QDateTime& ringAt)
{
    const qint64 delayMs = std::max<qint64>(0, m_clock.now().msecsTo(ringAt));
    const quint64 token = m_nextSnoozeToken++;
    SnoozeTimers& timers = m_snoozeTimers[token];
    timers.copy = copy;
    timers.ringAt = ringAt;
    timers.ring = m_clock.callAfter(delayMs, [this, token]() {
        const auto node = m_snoozeTimers.extract(token);
        m_clock.cancel(node.mapped().prepare);
        keepSnoozes(); // rung or dropped, it is no longer pending
        if (!isRinging()) {
            const QString label = AlarmRecord::label(node.mapped().copy);
            qCInfo(lcEngine).noquote() << "Snoozed alarm ringing:"
                                       << (label.isEmpty() ? AlarmRecord::time(node.mapped().copy) : label);
            triggerAlarm(node.mapped().copy);
        } else if (node.mapped().prepared)
            m_sound.releasePreparedOutput(); // the copy is dropped
    });
    // The copy's sound is readied as an alarm's is, as long ahead as the screen wake comes.
    const qint64 leadMs = kScreenWakeSecond * 1000;
    if (delayMs > leadMs) {
        timers.prepare = m_clock.callAfter(delayMs - leadMs, [this, token]() {
            SnoozeTimers& due = m_snoozeTimers.at(token);
            due.prepare = 0;
            if (!isRinging()) {
                due.prepared = true;
                m_sound.prepareOutput(kPrepareHoldMs);
            }
        });
    }
}

void AlarmEngine::keepSnoozes()
{
    if (!m_keptSnoozes)
        return;
    QList<KeptSnooze> pending;
    for (const auto& [token, timers] : m_snoozeTimers)
        pending.append({timers.copy, timers.ringAt});
    m_keptSnoozes->save(pending);
}

void AlarmEngine::restoreKeptSnoozes()
{
    if (!m_keptSnoozes)
        return;
    const QList<KeptSnooze> kept = m_keptSnoozes->load();
    if (kept.isEmpty())
        return;
    const QDateTime now = m_clock.now();
    // The start of the current minute: a snooze due within it still rings, as an alarm of this
    // minute would at the first tick.
    const QDateTime minuteStart = now.addMSecs(-(now.time().second() * 1000LL + now.time().msec()));
    for (const KeptSnooze& snooze : kept) {
        if (snooze.ringAt >= minuteStart) {
            armSnooze(snooze.alarm, snooze.ringAt);
            continue;
        }
        // Told with the snooze's own time, which is what the person expected to hear.
        QJsonObject missed = snooze.alarm;
        const QString time = snooze.ringAt.toLocalTime().time().toString(u"HH:mm"_s);
        missed.insert(AlarmRecord::kTime, time);
        const QString label = AlarmRecord::label(missed);
        qCInfo(lcEngine).noquote() << "Missed alarm:" << (label.isEmpty() ? time : label) << time;
        if (m_handOvers.missedAlarm)
            m_handOvers.missedAlarm(missed, snooze.ringAt.toLocalTime().date());
    }
    keepSnoozes(); // the missed ones are told once
}

void AlarmEngine::dropPendingSnoozes()
{
    for (const auto& [token, timers] : m_snoozeTimers) {
        m_clock.cancel(timers.ring);
        m_clock.cancel(timers.prepare);
        if (timers.prepared)
            m_sound.releasePreparedOutput();
    }
    m_snoozeTimers.clear();
    if (m_keptSnoozes)
        m_keptSnoozes->save({});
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
