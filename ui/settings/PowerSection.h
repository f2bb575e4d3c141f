#pragma once

#include "base/Translate.h"

#include <QFrame>

class CommandCaller;
class PreferenceStore;
class QLabel;
class ToggleSwitch;

// The power section of the settings panel (`power-section`): the switch `prevent-sleep-toggle`
// and the status text `power-status`. While the switch is on, the host is asked to keep the Mac
// awake for 720 minutes: when it is switched on, at start when stored on, and at each renewal (the
// start-up's 10-hour timer). Switching off sends nothing; a keep-awake already running ends on its own.
//
// Console lines (lerchruf.ui): "Prevent Sleep: <answer>", error "prevent_sleep error: <error>",
// warning "Command bridge not available - prevent sleep skipped".
class PowerSection : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kKeepAwakeMinutes = 720;

    // bridgeOrNull: null when the interface runs without its host.
    PowerSection(
        PreferenceStore& preferences, CommandCaller* bridgeOrNull, Translate translate, QWidget* parent = nullptr);

    // Reads the stored switch; when it is on, asks for a keep-awake.
    void loadPowerSettings();
    void savePowerSettings();
    void activatePreventSleep();
    // The status text and its `active` mark from the switch.
    void updatePowerStatus();
    // The periodic renewal: activatePreventSleep while the switch is on, nothing otherwise.
    void renewPreventSleep();

    bool preventSleepEnabled() const { return m_enabled; }

private:
    PreferenceStore& m_preferences;
    CommandCaller* m_bridge;
    Translate m_translate;
    bool m_enabled = false;
    ToggleSwitch* m_toggle = nullptr;
    QLabel* m_status = nullptr;
};
