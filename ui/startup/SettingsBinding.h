#pragma once

#include "ui/settings/SettingsPanel.h"

#include <QObject>

#include <functional>

class I18n;
class Interface;
class SleepModeSection;

// Plugs the settings half into the interface start-up: the panel lies over the clock and the editor
// over the panel, the start-up starts the panel's night mode, prevent-sleep and wake helper, Escape
// and the language change reach the panel, and night mode dims both clocks and marks the page
// `sleep-mode-active`.
// The panel must have been built on interface.root(); call before Interface::init.
void attachSettingsPanel(Interface& interface, SettingsPanel& panel);

// The settings half as the application plugs it in: what the start-up runs exists from the start,
// the panel and the editor are built when the gear first opens the panel.
//
// Built at once, as hidden children of interface.root() (not laid out, so no text is measured):
// the sleep-mode, power and wake-helper sections, which hold the night-mode timer and dimming, the
// prevent-sleep state and its renewal, and the wake-helper state. The start-up runs them as with
// attachSettingsPanel. On the first opening the panel is built around them (with the header, the
// alarm list and the editor), placed, stacked, and handed to `built` (e.g. to bring the catalogue's
// texts and the language selector up to date) before it opens.
//
// Runs on the interface thread. Call before Interface::init; the interface must outlive it.
class SettingsHalf final : public QObject
{
    Q_OBJECT
public:
    using Built = std::function<void(SettingsPanel&)>;

    SettingsHalf(SettingsPanel::Services services, Interface& interface, Built built = {});

    // What a panel built after the catalogue has filled the window needs from it: the marked texts
    // of the panel and the editor in the current language, the language shown in the selector, and
    // the selector attached.
    static Built followCatalogue(I18n& i18n);

    // The panel, built now if it was not yet.
    SettingsPanel& panel();
    // The panel when built, null before.
    SettingsPanel* builtPanel() const { return m_panel; }

    SleepModeSection& sleepMode() const { return *m_sections.sleepMode; }
    PowerSection& power() const { return *m_sections.power; }
    WakeHelperSection& wakeHelper() const { return *m_sections.wakeHelper; }

private:
    void retranslate();

    SettingsPanel::Services m_services;
    Interface& m_interface;
    Built m_built;
    SettingsPanel::Sections m_sections;
    SettingsPanel* m_panel = nullptr;
};
