#pragma once

#include "base/Clock.h"
#include "helper/ScheduleFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class Waker;

// The daemon's logic: keeps exactly one wake of its own armed kLeadSeconds before the schedule's
// nextWake while "enabled" is true, and none while it is false or the file is missing or
// ignored. It re-reads the schedule when told that the folder changed, every kRereadMs, and
// right after each wake; a restart simply reads and arms afresh.
//
// A wake counts as gone off when the waker reports it, when the clock timer aimed at it fires, or
// when a re-read finds its moment passed (a sleeping computer delays timers). Then "woke" is
// logged once and the schedule is read again.
//
// Log events (one call of `log` each): "started", "schedule read: ...", "schedule file missing",
// "file ignored because ...", "wake armed for ...", "wake not armed for ...", "wake cancelled",
// "woke: ...", "stopped". Reading outcomes are logged only when they differ from the previous read, so the
// periodic re-read does not fill the log.
class WakeScheduler
{
public:
    static constexpr qint64 kLeadSeconds = 120;
    static constexpr qint64 kRereadMs = 60'000;

    using ReadSchedule = std::function<ScheduleReading(const QDateTime& now)>;
    using Log = std::function<void(const QString& event)>;

    WakeScheduler(Clock& clock, Waker& waker, ReadSchedule read, Log log);
    ~WakeScheduler();
    WakeScheduler(const WakeScheduler&) = delete;
    WakeScheduler& operator=(const WakeScheduler&) = delete;

    // Logs "started", reads the schedule, arms, and starts the periodic re-read.
    void start();
    // The schedule folder or file changed: read again now.
    void scheduleChanged();
    // The daemon is being stopped (uninstalled, or restarted by its service manager): removes the
    // wake it holds, since nobody would be left to manage it, and logs "stopped". A restart
    // arms afresh.
    void stop();

    // The moment of the wake currently armed, if any.
    std::optional<QDateTime> armedFor() const { return m_armed; }

    // The local format of times in the log.
    static QString logTime(const QDateTime& at);

private:
    void reread();
    enum class WakeNoticed
    {
        ByWaker,
        ByClock,
    };
    void onWakeMoment(WakeNoticed how);
    void logReading(const ScheduleReading& reading);
    void apply(const std::optional<QDateTime>& wanted);
    void startPeriodic();

    Clock& m_clock;
    Waker& m_waker;
    ReadSchedule m_read;
    Log m_log;

    std::optional<QDateTime> m_armed;
    std::optional<QDateTime> m_failedFor; // the wake whose arming failed, not retried until it changes
    std::optional<ScheduleReading> m_lastReading;
    Clock::TimerId m_wakeTimer = 0;
    Clock::TimerId m_periodicTimer = 0;
};
