#include "helper/WakeScheduler.h"

#include "helper/Waker.h"

using namespace Qt::StringLiterals;

WakeScheduler::WakeScheduler(Clock& clock, Waker& waker, ReadSchedule read, Log log)
    : m_clock(clock)
    , m_waker(waker)
    , m_read(std::move(read))
    , m_log(std::move(log))
{
    m_waker.setOnFired([this] { onWakeMoment(WakeNoticed::ByWaker); });
}

WakeScheduler::~WakeScheduler()
{
    m_waker.setOnFired({});
    m_clock.cancel(m_wakeTimer);
    m_clock.cancel(m_periodicTimer);
}

QString WakeScheduler::logTime(const QDateTime& at)
{
    return at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void WakeScheduler::start()
{
    m_log(u"started"_s);
    reread();
    startPeriodic();
}

void WakeScheduler::scheduleChanged()
{
    reread();
}

void WakeScheduler::stop()
{
    m_clock.cancel(std::exchange(m_periodicTimer, 0));
    apply(std::nullopt);
    m_log(u"stopped"_s);
}

void WakeScheduler::startPeriodic()
{
    m_periodicTimer = m_clock.callAfter(kRereadMs, [this] {
        m_periodicTimer = 0;
        reread();
        startPeriodic();
    });
}

void WakeScheduler::reread()
{
    const QDateTime now = m_clock.now();
    if (m_armed && *m_armed <= now) {
        onWakeMoment(WakeNoticed::ByClock); // reads again itself
        return;
    }
    const ScheduleReading reading = m_read(now);
    logReading(reading);

    std::optional<QDateTime> wanted = reading.dueAt();
    if (wanted) {
        wanted = wanted->addSecs(-kLeadSeconds);
        // Within the lead time the computer is awake already (we are running) and stays so for
        // the alarm; a wake in the past cannot be armed.
        if (*wanted <= now)
            wanted.reset();
    }
    apply(wanted);
}

void WakeScheduler::logReading(const ScheduleReading& reading)
{
    if (m_lastReading == reading)
        return;
    m_lastReading = reading;
    switch (reading.outcome) {
    case ScheduleReading::Outcome::Missing:
        m_log(u"schedule file missing"_s);
        break;
    case ScheduleReading::Outcome::Ignored:
        m_log(u"file ignored because "_s + reading.reason);
        break;
    case ScheduleReading::Outcome::Read:
        if (const auto due = reading.dueAt())
            m_log(u"schedule read: next wake %1"_s.arg(logTime(*due)));
        else
            m_log(u"schedule read: nothing due"_s);
        break;
    }
}

void WakeScheduler::apply(const std::optional<QDateTime>& wanted)
{
    if (wanted != m_failedFor)
        m_failedFor.reset();
    if (wanted == m_armed)
        return;
    if (!wanted) {
        m_clock.cancel(std::exchange(m_wakeTimer, 0));
        m_armed.reset();
        if (m_waker.clear())
            m_log(u"wake cancelled"_s);
        else
            m_log(u"wake not cancelled: "_s + m_waker.error());
        return;
    }
    if (wanted == m_failedFor)
        return;
    m_clock.cancel(std::exchange(m_wakeTimer, 0));
    if (!m_waker.arm(*wanted)) {
        m_armed.reset();
        m_failedFor = wanted;
        m_log(u"wake not armed for %1: %2"_s.arg(logTime(*wanted), m_waker.error()));
        return;
    }
    m_failedFor.reset();
    m_armed = wanted;
    m_log(u"wake armed for %1 (%2)"_s.arg(logTime(*wanted), m_waker.mechanism()));
    m_wakeTimer = m_clock.callAfter(m_clock.now().msecsTo(*wanted), [this] {
        m_wakeTimer = 0;
        onWakeMoment(WakeNoticed::ByClock);
    });
}

void WakeScheduler::onWakeMoment(WakeNoticed how)
{
    if (!m_armed || *m_armed > m_clock.now())
        return;
    m_clock.cancel(std::exchange(m_wakeTimer, 0));
    const QDateTime armed = *std::exchange(m_armed, std::nullopt);
    m_log(how == WakeNoticed::ByWaker ? u"woke: %1 went off for %2"_s.arg(m_waker.mechanism(), logTime(armed))
                                      : u"woke: wake time %1 reached"_s.arg(logTime(armed)));
    reread();
}
