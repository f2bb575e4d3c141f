#pragma once

#include "base/Clock.h"
#include "base/Translate.h"
#include "ui/startup/InterfaceCore.h"
#include "ui/startup/SettingsSection.h"

#include <QObject>
#include <QPointer>

class ClockFaceView;
class CommandCaller;
class OutsideClickRule;
class QWidget;
class RingingOverlay;
class WindowOperations;

// The application module of the interface: it holds the views, attaches them to the alarm engine
// and runs the start-up `init` (steps 1 to 11). It builds the window's content (`root`, 700 x 650,
// see-through around the clock) with its layers: clock face, settings panel, editor, ringing overlay.
//
// Bridge present means a CommandCaller was given. Without one (and without window operations) the
// clock, the alarms, the sound and the overlay work unchanged; only host calls are skipped.
class Interface final : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        InterfaceCore& core;
        Clock& clock; // timers (the 10-hour prevent-sleep renewal)
        Translate translate; // texts set from code ("Snooze: {minutes} min", "Alarm")
        CommandCaller* bridge = nullptr; // null: no host
        WindowOperations* window = nullptr; // null: quit closes the content's window, no moving
    };

    explicit Interface(Dependencies dependencies, QObject* parent = nullptr);
    ~Interface() override;

    QWidget* root() const { return m_root; }
    ClockFaceView* clockFace() const { return m_face; }
    RingingOverlay* overlay() const { return m_overlay; }

    // Plugs in the settings half; call before init. Its panel and editor become layers 2 and 3.
    void setSettingsSection(SettingsSection section);

    // Start-up steps 1 to 11; runs once (later calls do nothing). Ends with "Lerchruf - Initialized".
    void init();
    bool started() const { return m_started; }

    // The language-changed handler; does nothing until init has run.
    void onLanguageChanged();

    // Sets the status line from the next alarm (`updateNextAlarm`).
    void updateNextAlarm();
    // Synchronises the wake schedule with the host (`syncWakeSchedule`).
    void syncWakeSchedule();

    // Night dimming of both clocks: active glides to factor over 1 s; inactive is bright at once.
    void setNightDimming(bool active, double factor);

    // The Escape key: dismiss a ringing alarm, else close the editor, else nothing.
    void handleEscape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachHandlers();
    void loadTimeFormat();
    void toggleTimeFormat();
    void toggleSettingsPanel();
    void renderAlarms();
    void quit();
    void startMove();
    void armPreventSleepRenewal();
    bool editorOpen() const;

    InterfaceCore& m_core;
    Clock& m_clock;
    Translate m_translate;
    CommandCaller* m_bridge;
    WindowOperations* m_window;
    SettingsSection m_section;

    QWidget* m_root = nullptr;
    ClockFaceView* m_face = nullptr;
    RingingOverlay* m_overlay = nullptr;
    OutsideClickRule* m_outsideClicks = nullptr;
    bool m_started = false;
    Clock::TimerId m_renewalTimer = 0;
};
