#include "base/Clock.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unordered_map>

struct SystemClock::Timers
{
    QObject context;
    TimerId nextId = 1;
    std::unordered_map<TimerId, QTimer*> pending;
};

SystemClock::SystemClock()
    : m_timers(std::make_unique<Timers>())
{ }

// Defined here, where Timers is complete; the context object takes its QTimers down with it.
SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Clock::TimerId SystemClock::callAfter(qint64 delayMs, std::function<void()> fn)
{
    const TimerId id = m_timers->nextId++;
    auto* timer = new QTimer(&m_timers->context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_timers->context, [this, id, timer, fn = std::move(fn)]() {
        m_timers->pending.erase(id);
        timer->deleteLater();
        fn();
    });
    m_timers->pending.emplace(id, timer);
    timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    const auto it = m_timers->pending.find(id);
    if (it == m_timers->pending.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_timers->pending.erase(it);
}
