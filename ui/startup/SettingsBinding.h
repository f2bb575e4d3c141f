#pragma once

class Interface;
class SettingsPanel;

// Plugs the settings half into the interface start-up: the panel and the editor become the window's
// layers 2 and 3, the panel lies over the clock, the start-up steps 6 to 10, Escape and the language
// change reach the panel, and night mode dims both clocks and marks the page `sleep-mode-active`.
// The panel must have been built on interface.root(); call before Interface::init.
void attachSettingsPanel(Interface& interface, SettingsPanel& panel);
