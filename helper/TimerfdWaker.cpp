#include "helper/TimerfdWaker.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TimerfdWaker::TimerfdWaker()
    : m_timer(::timerfd_create(CLOCK_REALTIME_ALARM, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (!m_timer.valid()) {
        m_unavailableReason = u"CLOCK_REALTIME_ALARM is unavailable: "_s + errnoText(errno);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_timer.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { onReadable(); });
}

TimerfdWaker::~TimerfdWaker() = default;

QString TimerfdWaker::mechanism() const
{
    return u"timerfd CLOCK_REALTIME_ALARM"_s;
}

bool TimerfdWaker::arm(const QDateTime& at)
{
    if (!available()) {
        setError(m_unavailableReason);
        return false;
    }
    itimerspec spec {};
    spec.it_value.tv_sec = static_cast<time_t>(at.toSecsSinceEpoch());
    if (::timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        setError(u"timerfd_settime failed: "_s + errnoText(errno));
        return false;
    }
    return true;
}

bool TimerfdWaker::clear()
{
    if (!available())
        return true;
    const itimerspec disarmed {};
    if (::timerfd_settime(m_timer.get(), 0, &disarmed, nullptr) != 0) {
        setError(u"timerfd_settime failed: "_s + errnoText(errno));
        return false;
    }
    return true;
}

qint64 TimerfdWaker::secondsLeft() const
{
    itimerspec spec {};
    if (!available() || ::timerfd_gettime(m_timer.get(), &spec) != 0)
        return -1;
    return static_cast<qint64>(spec.it_value.tv_sec) + (spec.it_value.tv_nsec > 0 ? 1 : 0);
}

void TimerfdWaker::onReadable()
{
    std::uint64_t expirations = 0;
    if (::read(m_timer.get(), &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations)
        && expirations > 0)
        fired();
}
