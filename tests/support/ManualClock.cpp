#include "tests/support/ManualClock.h"

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{ }

Clock::TimerId ManualClock::callAfter(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(std::make_pair(m_monotonicMs + std::max<qint64>(0, delayMs), id), std::move(fn));
    return id;
}

void ManualClock::cancel(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.second == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_monotonicMs + std::max<qint64>(0, ms);
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto node = m_timers.extract(m_timers.begin());
        m_now = m_now.addMSecs(node.key().first - m_monotonicMs);
        m_monotonicMs = node.key().first;
        node.mapped()();
    }
    m_now = m_now.addMSecs(target - m_monotonicMs);
    m_monotonicMs = target;
}

void ManualClock::advanceTo(const QDateTime& instant)
{
    const qint64 ms = m_now.msecsTo(instant);
    if (ms > 0)
        advance(ms);
}
