#include "ui/startup/CoreBinding.h"

#include "core/AlarmManager.h"
#include "core/PreferenceStore.h"

CoreBinding::CoreBinding(AlarmEngine& engine, AlarmManager& alarms, PreferenceStore& preferences, const Clock& clock,
    CommandCaller* bridge, Translate translate)
    : m_engine(engine)
    , m_alarms(alarms)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_bridge(bridge)
    , m_translate(translate)
    , m_sync(alarms, clock, bridge, std::move(translate))
{ }

void CoreBinding::attachHandOvers(HandOvers handOvers)
{
    handOvers.wakeScreen = m_bridge ? AlarmEngine::wakeScreenThrough(*m_bridge) : std::function<void()> {};
    handOvers.missedAlarm = m_bridge ? AlarmEngine::notifyMissedAlarmThrough(*m_bridge, m_translate)
                                     : std::function<void(const QJsonObject&, const QDate&)> {};
    m_engine.attach(std::move(handOvers));
}

void CoreBinding::startEngine()
{
    m_engine.start();
}

void CoreBinding::updateClock()
{
    m_engine.updateClock();
}

void CoreBinding::dismissAlarm()
{
    m_engine.dismissAlarm();
}

void CoreBinding::snoozeAlarm()
{
    m_engine.snoozeAlarm();
}

bool CoreBinding::loadUse24HourFormat(bool current)
{
    return m_preferences.loadTimeFormat(current);
}

void CoreBinding::saveUse24HourFormat(bool use24Hour)
{
    m_preferences.saveTimeFormat(use24Hour);
}

InterfaceCore::NextAlarmStatus CoreBinding::nextAlarmStatus()
{
    return ::nextAlarmStatus(m_alarms.getNextAlarm(), m_clock.now(), m_translate);
}

void CoreBinding::syncWakeSchedule()
{
    m_sync.syncWakeSchedule();
}
