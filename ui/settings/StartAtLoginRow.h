#pragma once

#include "base/CommandCaller.h"
#include "base/Translate.h"

#include <QWidget>

class ToggleSwitch;

// The "Start at login" row of the power section (`start-at-login`): a caption and the switch
// `start-at-login-toggle`, off by default. The host's login entry is the truth: each time the row
// is shown (the settings panel opens) it asks `is_start_at_login` and shows the answer, so an entry
// removed by hand shows as off. Flipping the switch sends `set_start_at_login` and then shows what
// the host answers; a failure puts the switch back where it was. Without the command bridge the
// switch is disabled.
//
// Console lines (lerchruf.ui): "Start at login: on|off", error "set_start_at_login error: <error>",
// error "is_start_at_login error: <error>".
class StartAtLoginRow final : public QWidget
{
    Q_OBJECT

public:
    StartAtLoginRow(CommandCaller* bridgeOrNull, Translate translate, QWidget* parent = nullptr);

    // Asks the host whether the entry is there and shows it.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show(bool on);
    void request(bool on);

    CommandCaller* m_bridge;
    ToggleSwitch* m_toggle = nullptr;
    quint64 m_latest = 0; // only the latest call's answer moves the switch
};
