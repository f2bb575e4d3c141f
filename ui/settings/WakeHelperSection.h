#pragma once

#include "base/Translate.h"
#include "ui/settings/MessageBox.h"

#include <QFrame>

#include <functional>

class CommandCaller;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;

// The wake-helper section of the settings panel (`wake-helper-section`): status dot
// (`helper-status-dot`) and text (`helper-status-text`), description, the install/uninstall button
// (`install-helper-btn`) and the info line (`wake-helper-info` with `wake-helper-next`). It starts
// at "Checking…" and shows what the host answers; it never assumes an answer.
//
// Console lines (lerchruf.ui): "Install result: <answer>", errors "Wake helper init error: <error>",
// "Wake helper error: <error>", "Command bridge not available" (with what was skipped).
class WakeHelperSection : public QFrame
{
    Q_OBJECT

public:
    // Runs syncWakeSchedule and calls `done` when it has finished.
    using SyncWakeSchedule = std::function<void(std::function<void()> done)>;

    WakeHelperSection(CommandCaller* bridgeOrNull, SyncWakeSchedule syncWakeSchedule, ShowMessage showMessage,
        Translate translate, QWidget* parent = nullptr);

    // Asks the host whether the helper is installed and shows it; when installed, synchronises the
    // wake schedule and shows the host's next wake time. Answers arrive later.
    void initWakeHelper();
    // Shows the installed or not-installed state and remembers it.
    void updateWakeHelperUI(bool installed);
    // Sets the status text and the button's text again in the current language: the last answer's
    // state, or "Checking…" while the host has not answered yet.
    void retranslate();
    // Installs or removes the helper; the button stays disabled until the host has answered. A
    // focused button leaves the focus with the section meanwhile and gets it back afterwards.
    void toggleWakeHelper();

    bool wakeHelperInstalled() const { return m_installed; }

private:
    void failed(const QString& error);
    void finished();

    CommandCaller* m_bridge;
    SyncWakeSchedule m_syncWakeSchedule;
    ShowMessage m_showMessage;
    Translate m_translate;
    bool m_installed = false;
    bool m_answered = false; // whether m_installed comes from the host

    QLabel* m_dot = nullptr;
    QGraphicsDropShadowEffect* m_dotGlow = nullptr;
    QLabel* m_statusText = nullptr;
    QPushButton* m_button = nullptr;
    QFrame* m_info = nullptr;
    QLabel* m_next = nullptr;
};
