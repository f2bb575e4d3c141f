#pragma once

#include "base/CommandCaller.h"
#include "base/Translate.h"

#include <QFrame>

class PreferenceStore;
class QLabel;
class ToggleSwitch;

// The power section of the settings panel (`power-section`): the switch `prevent-sleep-toggle`
// and the status text `power-status`, then the row "Start at login" (StartAtLoginRow). While the
// switch is on, the host is asked to keep the computer awake for 720 minutes: when it is switched
// on, at start when stored on, and at each renewal (the start-up's 10-hour timer). Switching off
// sends nothing; a keep-awake already running ends on its own.
//
// The text tells what the host answered, never more: with the switch on it asks ("powerPending")
// until the reply of the latest request arrives, then shows the keep-awake as held (`active`
// mark) or that it could not be had, with the host's reason (`failed` mark). A renewal that is
// still on its way leaves the text as it is. Without the command bridge nothing keeps the computer
// awake, and the text says so.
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
    // The status text and its `active` and `failed` marks from the switch and the last reply.
    void updatePowerStatus();
    // The periodic renewal: activatePreventSleep while the switch is on, nothing otherwise.
    void renewPreventSleep();

    bool preventSleepEnabled() const { return m_enabled; }

private:
    enum class KeepAwake
    {
        Asking, // a request is on its way and none has been answered yet
        Held,
        Failed,
    };
    void showReply(quint64 request, const CommandReply& reply);

    PreferenceStore& m_preferences;
    CommandCaller* m_bridge;
    Translate m_translate;
    bool m_enabled = false;
    KeepAwake m_keepAwake = KeepAwake::Asking;
    QString m_failure; // the reason shown while m_keepAwake is Failed
    quint64 m_latestRequest = 0; // only the latest request's reply changes the text
    ToggleSwitch* m_toggle = nullptr;
    QLabel* m_status = nullptr;
};
