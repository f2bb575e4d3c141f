#pragma once

#include "base/Clock.h"

#include <map>
#include <utility>

// A simulated clock for tests: time stands still until the test moves it, and timers fire in due
// order while it does, each seeing now() equal to its due instant. Nothing sleeps.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(8, 0)));

    QDateTime now() const override { return m_now; }
    TimerId callAfter(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Sets the wall clock without firing timers (like the user setting the system clock). Pending
    // timers keep their remaining delay relative to the monotonic time, not the wall clock.
    void setNow(const QDateTime& now) { m_now = now; }
    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Moves time forward to the given local instant (no-op if it is not later).
    void advanceTo(const QDateTime& instant);

    int pendingTimers() const { return static_cast<int>(m_timers.size()); }
    qint64 elapsedMs() const { return m_monotonicMs; }

private:
    QDateTime m_now;
    qint64 m_monotonicMs = 0;
    TimerId m_nextId = 1;
    // (due monotonic ms, id) -> callback; ids keep equal due times in creation order
    std::map<std::pair<qint64, TimerId>, std::function<void()>> m_timers;
};
