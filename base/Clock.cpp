#include "base/Clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One reusable single-shot timer. id 0 marks it free; a free timer is stopped and holds no function.
struct TimerSlot
{
    QTimer timer;
    Clock::TimerId id = 0;
    std::function<void()> fn;
};

} // namespace

// The timers are kept and reused: the engine's tick asks for a new timer every second, and creating
// and deleting a QTimer (and its connection) for each would be the clock's whole cost at rest. A
// handful are alive at a time (the tick, snoozes, a preview's end), so a linear search is cheapest.
struct SystemClock::Timers
{
    TimerId nextId = 1;
    std::vector<std::unique_ptr<TimerSlot>> pool;
};

SystemClock::SystemClock()
    : m_timers(std::make_unique<Timers>())
{ }

// Defined here, where Timers is complete; destroying a QTimer stops it.
SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Clock::TimerId SystemClock::callAfter(qint64 delayMs, std::function<void()> fn)
{
    auto& pool = m_timers->pool;
    auto free = std::find_if(pool.begin(), pool.end(), [](const auto& slot) { return slot->id == 0; });
    TimerSlot* slot = nullptr;
    if (free != pool.end()) {
        slot = free->get();
    } else {
        slot = pool.emplace_back(std::make_unique<TimerSlot>()).get();
        slot->timer.setSingleShot(true);
        slot->timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&slot->timer, &QTimer::timeout, &slot->timer, [slot]() {
            // Freed before the call, so that fn may ask for timers again, this one included.
            slot->id = 0;
            const std::function<void()> due = std::exchange(slot->fn, nullptr);
            due();
        });
    }
    slot->id = m_timers->nextId++;
    slot->fn = std::move(fn);
    slot->timer.start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return slot->id;
}

void SystemClock::cancel(TimerId id)
{
    if (id == 0)
        return;
    for (const auto& slot : m_timers->pool) {
        if (slot->id == id) {
            slot->timer.stop();
            slot->id = 0;
            slot->fn = nullptr;
            return;
        }
    }
}
