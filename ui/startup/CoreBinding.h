#pragma once

#include "ui/startup/InterfaceCore.h"

class AlarmEngine;
class AlarmManager;
class PreferenceStore;

// The interface start-up's view of the real alarm core.
class CoreBinding final : public InterfaceCore
{
public:
    // bridge may be null (no host): then no screen wake, no missed-alarm notification and no
    // wake-schedule traffic.
    CoreBinding(AlarmEngine& engine, AlarmManager& alarms, PreferenceStore& preferences, const Clock& clock,
        CommandCaller* bridge, Translate translate);

    void attachHandOvers(HandOvers handOvers) override;
    void startEngine() override;
    void updateClock() override;
    void dismissAlarm() override;
    void snoozeAlarm() override;
    bool loadUse24HourFormat(bool current) override;
    void saveUse24HourFormat(bool use24Hour) override;
    NextAlarmStatus nextAlarmStatus() override;
    void syncWakeSchedule() override;

private:
    AlarmEngine& m_engine;
    AlarmManager& m_alarms;
    PreferenceStore& m_preferences;
    const Clock& m_clock;
    CommandCaller* m_bridge;
    Translate m_translate;
    WakeScheduleSync m_sync;
};
