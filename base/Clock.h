#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>

// The local wall clock and the timers of the interface, injected everywhere so that every rule
// about minutes, days, daylight-saving time, snoozes and fades can be tested on a simulated clock.
//
// Contract:
// - now() is the current instant as a local-time QDateTime (Qt::LocalTime), millisecond precision.
// - callAfter(delayMs, fn) runs fn once on the caller's (interface) thread after at least delayMs
//   milliseconds; delays below 0 count as 0. Timers are precise (no coarse-timer slack), so a timer
//   aimed at a whole second fires within a few milliseconds of it.
// - cancel(id) forgets a timer that has not fired yet; unknown or already fired ids are ignored.
class Clock
{
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual TimerId callAfter(qint64 delayMs, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
};

// The real clock: QDateTime::currentDateTime() and precise single-shot QTimers on the thread that
// created it (all calls come from that thread). A timer that fired or was cancelled is kept and
// reused by a later callAfter under a new id.
class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    QDateTime now() const override;
    TimerId callAfter(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Timers;
    std::unique_ptr<Timers> m_timers;
};
