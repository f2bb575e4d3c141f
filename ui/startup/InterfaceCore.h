#pragma once

#include "core/AlarmEngine.h"
#include "core/NextAlarm.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What the interface start-up needs of the alarm core: the engine with its hand-overs, the stored
// time format, the next-alarm status and the wake-schedule synchronisation. CoreBinding maps it
// onto AlarmEngine, PreferenceStore and NextAlarm; tests may put a recording double in its place.
class InterfaceCore
{
public:
    // The engine's hand-overs; an empty one does nothing. `wakeScreen` and `missedAlarm` are the
    // binding's own: they are attached there, and only when a bridge is present.
    using HandOvers = AlarmEngine::HandOvers;
    using NextAlarmStatus = ::NextAlarmStatus;

    virtual ~InterfaceCore() = default;

    virtual void attachHandOvers(HandOvers handOvers) = 0;
    // One tick at once, then the repeating one-second tick.
    virtual void startEngine() = 0;
    // One tick now (the format button's immediate redraw).
    virtual void updateClock() = 0;
    virtual void dismissAlarm() = 0;
    virtual void snoozeAlarm() = 0;

    // The stored time format; `current` when none is stored.
    virtual bool loadUse24HourFormat(bool current) = 0;
    virtual void saveUse24HourFormat(bool use24Hour) = 0;

    // The status line's next-alarm text for now.
    virtual NextAlarmStatus nextAlarmStatus() = 0;
    // Sends the next wake date to the host when the wake helper is installed (no-op without a bridge).
    virtual void syncWakeSchedule() = 0;
};
