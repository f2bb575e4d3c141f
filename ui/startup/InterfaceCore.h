#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// What the interface start-up needs of the alarm core: the engine with its hand-overs, the stored
// time format, the next-alarm status and the wake-schedule synchronisation. CoreBinding maps it
// onto AlarmEngine, PreferenceStore and NextAlarm; tests put a recording double in its place.
class InterfaceCore
{
public:
    // The engine's hand-overs; an empty one does nothing.
    struct HandOvers
    {
        std::function<void(const QDateTime&)> tick;
        std::function<void(const QJsonObject&)> ringingStarted;
        std::function<void()> ringingEnded;
        std::function<void(int minutes)> snoozeStarted;
        std::function<void()> afterDismissal;
        std::function<void()> wakeScreen;
    };

    struct NextAlarmStatus
    {
        QString text;
        bool alarmSet = false;
    };

    virtual ~InterfaceCore() = default;

    virtual void attachHandOvers(HandOvers handOvers) = 0;
    // One tick at once, then the repeating one-second tick.
    virtual void startEngine() = 0;
    // One tick now (the format button's immediate redraw).
    virtual void updateClock() = 0;
    virtual void dismissAlarm() = 0;
    virtual void snoozeAlarm() = 0;

    // The stored time format, or nothing when none is stored.
    virtual std::optional<bool> loadUse24HourFormat() = 0;
    virtual void saveUse24HourFormat(bool use24Hour) = 0;

    // The status line's next-alarm text for now.
    virtual NextAlarmStatus nextAlarmStatus() = 0;
    // Sends the next wake date to the host when the wake helper is installed (no-op without a bridge).
    virtual void syncWakeSchedule() = 0;
};
