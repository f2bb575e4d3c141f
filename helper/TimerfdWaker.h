#pragma once

#include "helper/Waker.h"
#include "schedule/NoFollowFile.h"

#include <memory>

class QSocketNotifier;

// Linux: a timerfd on CLOCK_REALTIME_ALARM, held open by the daemon. The kernel wakes the system
// from suspend when it expires, and it shares the hardware alarm between all such timers, so no
// other program's wake is disturbed. Creating it needs CAP_WAKE_ALARM (root has it); when the
// clock is unavailable, every arm() fails with the reason in error().
//
// Expiry is delivered through the Qt event loop (a socket notifier on the descriptor) to the
// callback set with setOnFired().
class TimerfdWaker final : public Waker
{
public:
    TimerfdWaker();
    ~TimerfdWaker() override;

    bool available() const { return m_timer.valid(); }
    QString unavailableReason() const { return m_unavailableReason; }

    bool arm(const QDateTime& at) override;
    bool clear() override;
    QString mechanism() const override;

    // Seconds until the armed expiry as the kernel reports it, -1 on error. After clear() the
    // kernel still reports the old expiry of an alarm timer although it no longer fires.
    qint64 secondsLeft() const;

private:
    void onReadable();

    UniqueFd m_timer;
    QString m_unavailableReason;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
