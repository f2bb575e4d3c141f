#pragma once

#include "base/Translate.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/MessageBox.h"
#include "ui/settings/WakeHelperSection.h"

#include <QFrame>

#include <functional>

class AlarmListView;
class AlarmManager;
class Clock;
class CommandCaller;
class PowerSection;
class PreferenceStore;
class QComboBox;
class QPushButton;
class SleepModeSection;

// The settings panel (`settings-panel`, over the clock face, under the alarm editor) with its
// header (title, language selector `language-select`, "+ Add Alarm"), the notice that alarms cannot
// be stored (`store-notice`, see StoreNotice), the alarm list, and the
// sleep-mode, power and wake-helper sections; it also creates the alarm editor, which covers the
// whole window. Hidden at start; opening and closing it changes none of its state. Its content
// scrolls when taller than the panel.
class SettingsPanel : public QFrame
{
    Q_OBJECT

public:
    struct Services
    {
        AlarmManager& alarms;
        PreferenceStore& preferences;
        Clock& clock;
        CommandCaller* bridge = nullptr; // null without the host
        Translate translate;
        // Hands the next alarm to the host and tells when done (the wake-helper section waits on it).
        WakeHelperSection::SyncWakeSchedule syncWakeSchedule;
        AlarmEditorDialog::PreviewSound previewSound;
        ShowMessage showMessage; // empty: the window's own message (inWindowMessage)
    };

    // Sections built before the panel (they run from start-up on, see SettingsHalf); the panel
    // adopts each one given and builds the others itself.
    struct Sections
    {
        SleepModeSection* sleepMode = nullptr;
        PowerSection* power = nullptr;
        WakeHelperSection* wakeHelper = nullptr;
    };

    // `window` is the widget whose whole area the editor covers; the panel is its child too.
    SettingsPanel(Services services, QWidget* window);
    SettingsPanel(Services services, QWidget* window, Sections sections);

    // At start-up: load the night-mode settings, check the period once, then check it at the
    // start of every minute.
    void startNightMode();
    // After a language change, what the catalogue's markers do not reach and the list draw does not
    // redo: the power text, the wake-helper section in its last known state, and an open editor's
    // title and the sound names. The markers of the state texts name only the texts they start
    // with, so this runs after every fill by the catalogue.
    void retranslate();

    // Panel open (marked `visible`, which is the panel's own visibility) or closed.
    void setOpen(bool open);
    bool isOpen() const;
    // Lays the panel over the clock body: 50 px below its top, 50 px above its bottom, 35 px in
    // from its sides.
    void placeOver(const QRect& clockRect);

    AlarmListView& alarmList() { return *m_list; }
    AlarmEditorDialog& editor() { return *m_editor; }
    SleepModeSection& sleepMode() { return *m_sleepMode; }
    PowerSection& power() { return *m_power; }
    WakeHelperSection& wakeHelper() { return *m_wakeHelper; }
    QComboBox& languageSelect() { return *m_language; }

private:
    QWidget* buildHeader();

    Services m_services;
    AlarmListView* m_list = nullptr;
    AlarmEditorDialog* m_editor = nullptr;
    SleepModeSection* m_sleepMode = nullptr;
    PowerSection* m_power = nullptr;
    WakeHelperSection* m_wakeHelper = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_add = nullptr;
};
