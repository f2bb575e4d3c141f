#pragma once

#include "base/Clock.h"
#include "base/Translate.h"
#include "core/PreferenceStore.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QSlider;
class ToggleSwitch;

// The sleep-mode section of the settings panel (`sleep-mode-section`): the switch
// `sleep-mode-toggle` and, while it is on, the options `sleep-mode-options` (brightness slider
// `sleep-brightness` 5..100 with its text `brightness-value`, start `sleep-auto-start` and end
// `sleep-auto-end` of the night period). It owns the night-mode record and decides when the clocks
// are dimmed: nightDimmingChanged tells the clocks the factor to draw with.
//
// Console lines (lerchruf.ui): "Sleep Mode activated - Brightness: <n>", "Sleep Mode deactivated".
class SleepModeSection : public QFrame
{
    Q_OBJECT

public:
    SleepModeSection(PreferenceStore& preferences, Clock& clock, Translate translate, QWidget* parent = nullptr);
    ~SleepModeSection() override;

    // Reads the stored record into the controls; isActive always starts false.
    void loadSleepModeSettings();
    void saveSleepModeSettings();
    // Applies or lifts the dimming according to the night period and the current time.
    void checkSleepModeTime();
    void activateSleepMode();
    void deactivateSleepMode();
    // Runs checkSleepModeTime at the start of every minute from now on.
    void startMinuteCheck();

    const SleepModeSettings& settings() const { return m_settings; }
    // The factor the clocks draw with (each colour channel × factor): brightness / 100 while the
    // dimming is applied, 1 otherwise.
    double brightnessFactor() const { return m_factor; }

signals:
    // The page's `sleep-mode-active` mark.
    void sleepModeActiveChanged(bool active);
    // The clocks' dimming: active with the factor (0.05..1) they glide to over 1 s, also when the
    // brightness changes while dimmed; inactive (factor 1) when it lifts, at once.
    void nightDimmingChanged(bool active, double factor);

private:
    void buildControls();
    void showSettings();
    void scheduleMinuteCheck();
    // While typing: a whole HH:MM time or a cleared entry counts at once.
    void onTimeEdited(QLineEdit* entry, QString SleepModeSettings::*member);
    // On leaving the entry (focus out, Enter): a readable time is completed to HH:MM and counts; one
    // that cannot be read gives way to the stored time.
    void onTimeLeft(QLineEdit* entry, QString SleepModeSettings::*member);

    PreferenceStore& m_preferences;
    Clock& m_clock;
    Translate m_translate;
    SleepModeSettings m_settings;
    double m_factor = 1.0;
    Clock::TimerId m_minuteTimer = 0;

    ToggleSwitch* m_toggle = nullptr;
    QFrame* m_options = nullptr;
    QSlider* m_brightness = nullptr;
    QLabel* m_brightnessValue = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
};
