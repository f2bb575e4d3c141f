#pragma once

#include "base/Clock.h"
#include "base/Translate.h"
#include "ui/startup/SettingsSection.h"

#include <QObject>
#include <QRegion>

#include <memory>

class AlarmEngine;
class AlarmManager;
class ClockFaceView;
class CommandCaller;
class KeyboardRule;
class OutsideClickRule;
class PreferenceStore;
class QWidget;
class RingingOverlay;
class WindowMessage;
class WakeScheduleSync;
class WindowOperations;

// The application module of the interface: it holds the views, attaches them to the alarm engine
// and the alarm list, and runs the start-up `init`. It builds the window's content (`root`, 700 x 650,
// see-through around the clock) and owns it; from bottom to top it holds the clock face, the
// settings panel, the editor, the window's message (WindowMessage) and the ringing overlay: nothing
// that opens in the window ever lies over Snooze and Stop.
//
// Start-up order: the clock and the alarm check run before any setting other than the time format
// is read, so that a failure while the settings half starts can never stop the clock or the alarms.
//
// What follows a change of the alarm list: the list view redraws itself (AlarmManager::alarmsChanged),
// then the next-alarm text is written and the wake schedule is handed to the host
// (AlarmManager::nextAlarmDue, emitted right after), each once per change. init subscribes the
// last two; the list view subscribes when it is built, at once or on the panel's first opening.
//
// The keyboard follows the same stacking (KeyboardRule): it reaches the top open layer and what no
// layer above covers, and the focus is handed back as layers close.
//
// Bridge present means a CommandCaller was given. Without one (and without window operations) the
// clock, the alarms, the sound and the overlay work unchanged; only host calls are skipped.
class Interface final : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        AlarmEngine& engine;
        AlarmManager& alarms;
        PreferenceStore& preferences; // the time format
        WakeScheduleSync& wakeSync; // the one that follows the alarm list
        Clock& clock; // timers (the 10-hour prevent-sleep renewal)
        Translate translate; // texts set from code ("Snooze: {minutes} min", "Alarm")
        CommandCaller* bridge = nullptr; // null: no host (no screen wake, no missed-alarm notice)
        WindowOperations* window = nullptr; // null: quit closes the content's window, no moving
    };

    explicit Interface(Dependencies dependencies, QObject* parent = nullptr);
    ~Interface() override;

    QWidget* root() const { return m_root.get(); }
    ClockFaceView* clockFace() const { return m_face; }
    RingingOverlay* overlay() const { return m_overlay; }
    // The window's message, which every message of the settings half shows in (inWindowMessage).
    WindowMessage* message() const { return m_message; }

    // Plugs in the settings half; call before init. Its panel lies over the clock face, its editor
    // over the panel, both under the ringing overlay.
    void setSettingsSection(SettingsSection section);
    // The settings half's panel and editor, when they are built after setSettingsSection: they take
    // their places in the stacking order (over the clock face, under the ringing overlay).
    void setSettingsLayers(QWidget* panel, QWidget* editor);

    // The start-up; runs once (later calls do nothing). In order: the controls' handlers, the stored
    // time format, the engine's hand-overs and its first tick, the alarm list's first announcement
    // (list, next-alarm text, wake schedule), then the settings half's night mode, prevent-sleep and
    // wake helper, and the 10-hour prevent-sleep renewal. Ends with "Lerchruf - Initialized".
    void init();
    bool started() const { return m_started; }

    // The language-changed handler; does nothing until init has run. Announces the alarm list (list,
    // next-alarm text, wake schedule), writes the next-alarm text once more, then the settings
    // half's own texts.
    void onLanguageChanged();

    // Says in the window's message that alarms ring on screen only, without sound: the sound
    // output of this installation cannot be loaded (`soundUnavailable`). The engine rings as ever.
    void showSoundUnavailable();

    // Sets the status line from the next alarm (`updateNextAlarm`).
    void updateNextAlarm();

    // Night dimming of both clocks: active glides to factor over 1 s; inactive is bright at once.
    void setNightDimming(bool active, double factor);

    // The part of the window a person sees and clicks, in the content's coordinates: the clock; the
    // whole window while the editor (whose backdrop covers it) is open or an alarm rings (the
    // ringing overlay takes every click). The window takes the pointer only there, so that clicks
    // on the see-through strips reach what lies behind. visibleShapeChanged tells when it changes.
    QRegion visibleShape() const;

    // The Escape key: dismiss a ringing alarm, else close the open message, else close the editor,
    // else nothing.
    void handleEscape();

signals:
    void visibleShapeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachHandlers();
    void loadTimeFormat();
    void toggleTimeFormat();
    void toggleSettingsPanel();
    void quit();
    void startMove();
    void armPreventSleepRenewal();
    bool editorOpen() const;

    AlarmEngine& m_engine;
    AlarmManager& m_alarms;
    PreferenceStore& m_preferences;
    WakeScheduleSync& m_wakeSync;
    Clock& m_clock;
    Translate m_translate;
    CommandCaller* m_bridge;
    WindowOperations* m_window;
    SettingsSection m_section;

    std::unique_ptr<QWidget> m_root; // the only owner; the host window only holds it
    ClockFaceView* m_face = nullptr;
    RingingOverlay* m_overlay = nullptr;
    WindowMessage* m_message = nullptr;
    OutsideClickRule* m_outsideClicks = nullptr;
    KeyboardRule* m_keyboard = nullptr;
    bool m_started = false;
    Clock::TimerId m_renewalTimer = 0;
};
