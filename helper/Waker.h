#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Something that can wake the computer from sleep at a local instant. A waker holds at most one
// wake of its own: arm() replaces the one it holds, clear() removes it. Neither touches a wake
// that someone else scheduled.
class Waker
{
public:
    virtual ~Waker() = default;

    // Schedules the wake at `at` (whole seconds), replacing this waker's earlier one. On failure
    // the waker holds no wake and error() says why.
    virtual bool arm(const QDateTime& at) = 0;
    // Removes this waker's wake, if it holds one. On failure error() says why.
    virtual bool clear() = 0;

    // How the wake is made, for the log ("timerfd CLOCK_REALTIME_ALARM").
    virtual QString mechanism() const = 0;
    // Why the last arm() or clear() failed.
    QString error() const { return m_error; }

    // Called when the waker itself observes its wake going off (not every waker can).
    void setOnFired(std::function<void()> onFired) { m_onFired = std::move(onFired); }

protected:
    void setError(QString error) { m_error = std::move(error); }
    void fired()
    {
        if (m_onFired)
            m_onFired();
    }

private:
    QString m_error;
    std::function<void()> m_onFired;
};
