#pragma once

class Interface;
class SettingsPanel;

// Plugs the settings half into the interface start-up: the panel lies over the clock and the editor
// over the panel, the start-up starts the panel's night mode, prevent-sleep and wake helper, Escape
// and the language change reach the panel, and night mode dims both clocks and marks the page
// `sleep-mode-active`.
// The panel must have been built on interface.root(); call before Interface::init.
void attachSettingsPanel(Interface& interface, SettingsPanel& panel);
