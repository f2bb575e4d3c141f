#include "ui/settings/SettingsStyle.h"

using namespace Qt::Literals::StringLiterals;

// The digit font falls back to any monospace face until the Orbitron face is installed.
QString settingsPanelStyleSheet()
{
    return uR"(
#settings-panel {
    background: rgba(30, 40, 60, 0.98);
    border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 12px;
}
QWidget { color: #e0e0e0; }
/* The focus mark is the clock's own ring (FocusMark), not the platform's dotted line. */
QAbstractButton, QComboBox, QSlider { outline: none; }
#settings-scroll, #settings-content, #alarms-list, #alarms-list-content { background: transparent; border: none; }
#settings-header { border-bottom: 1px solid rgba(255, 255, 255, 0.1); }
#settings-title, #section-title { font-size: 16px; font-weight: 500; }
#language-caption { font-size: 12px; color: #607d8b; }
#language-select {
    background: rgba(0, 20, 40, 0.65);
    border: 1px solid rgba(255, 255, 255, 0.18);
    border-radius: 6px;
    font-size: 12px;
    padding: 7px 28px 7px 10px;
    combobox-popup: 0; /* a plain list under the selector: no menu margins drawn in the light palette */
}
#language-select::drop-down { border: none; width: 22px; }
#language-select::down-arrow { image: none; width: 0; height: 0; }
#language-select QAbstractItemView {
    background: #1e283c; color: #e0e0e0; selection-background-color: #2196f3;
    border: 1px solid rgba(255, 255, 255, 0.18); outline: none;
}
#language-select QAbstractItemView::item { padding: 5px 10px; }
#add-alarm-btn {
    background: #2196f3; border: none; color: white; font-size: 13px;
    padding: 8px 16px; border-radius: 6px;
}
#add-alarm-btn:hover { background: #1976d2; }
#alarms-list QScrollBar:vertical { width: 6px; background: rgba(0, 0, 0, 0.2); border-radius: 3px; margin: 0; }
#alarms-list QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.2); border-radius: 3px; min-height: 20px; }
#alarms-list QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 0.3); }
#alarms-list QScrollBar::add-line, #alarms-list QScrollBar::sub-line { height: 0; }
#alarms-list QScrollBar::add-page, #alarms-list QScrollBar::sub-page { background: none; }
#empty-state { color: #607d8b; padding: 30px; }
#store-notice {
    font-size: 12px; color: #ffcc80;
    background: rgba(255, 152, 0, 0.14); border: 1px solid rgba(255, 152, 0, 0.55);
    border-radius: 6px; padding: 8px 12px; margin-bottom: 12px;
}
#alarm-item {
    background: rgba(0, 20, 40, 0.6);
    border: 1px solid transparent;
    border-radius: 8px;
}
#alarm-item:hover { border-color: #2196f3; background: rgba(0, 30, 60, 0.8); }
#alarm-info, #alarm-days-mini { background: transparent; }
#alarm-time-display {
    font-family: "Orbitron", "DejaVu Sans Mono", monospace;
    font-size: 28px; color: #4fc3f7;
}
#badge-once {
    font-size: 11px; font-weight: 600; color: #ffaa00;
    background: rgba(255, 170, 0, 0.25); padding: 2px 8px; border-radius: 4px;
}
#skip-next {
    font-size: 11px; font-weight: 600; color: #90a4ae; background: rgba(255, 255, 255, 0.08);
    border: 1px solid rgba(255, 255, 255, 0.15); padding: 2px 8px; border-radius: 4px;
}
#skip-next:hover { background: rgba(33, 150, 243, 0.35); color: white; }
#skip-next[active="true"] { color: #64b5f6; background: rgba(33, 150, 243, 0.2); border-color: rgba(33, 150, 243, 0.5); }
#alarm-details { font-size: 12px; color: #607d8b; }
#start-at-login-caption { font-size: 14px; color: #e0e0e0; }
#day-mini { font-size: 9px; color: #607d8b; background: rgba(255, 255, 255, 0.1); border-radius: 10px; }
#day-mini[active="true"] { background: #2196f3; color: white; }
#sleep-mode-section, #power-section { border-top: 1px solid rgba(255, 255, 255, 0.1); }
#sleep-mode-options { background: rgba(0, 20, 40, 0.4); border-radius: 8px; }
#option-caption { font-size: 14px; color: #607d8b; }
#sleep-brightness::groove:horizontal { height: 6px; background: rgba(255, 255, 255, 0.2); border-radius: 3px; }
#sleep-brightness::handle:horizontal { width: 18px; height: 18px; margin: -6px 0; border-radius: 9px; background: #2196f3; }
#brightness-value { font-size: 14px; color: #4fc3f7; }
#sleep-auto-start, #sleep-auto-end {
    background: rgba(0, 0, 0, 0.3); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 6px; padding: 8px 12px; font-size: 14px;
}
#sleep-auto-start:focus, #sleep-auto-end:focus { border-color: #2196f3; }
#power-status { font-size: 13px; color: #607d8b; }
#power-status[active="true"] { color: #4caf50; }
#power-status[failed="true"] { color: #ef9a9a; }
#wake-helper-section {
    background: rgba(255, 255, 255, 0.05); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 12px;
}
#wake-helper-section QLabel { background: transparent; }
#wake-helper-title { font-size: 15px; font-weight: 600; color: #e0e0e0; }
#helper-status-text { font-size: 13px; color: #999999; }
#helper-status-dot { border-radius: 4px; background: transparent; }
#helper-status-dot[active="true"] { background: #30d158; }
#helper-status-dot[inactive="true"] { background: #666666; }
#wake-helper-description { font-size: 13px; color: #888888; }
#install-helper-btn { padding: 8px 16px; border-radius: 8px; font-size: 14px; font-weight: 500; }
#install-helper-btn[btn-helper-install="true"] {
    background: rgba(255, 149, 0, 0.2); color: #ff9500; border: 1px solid rgba(255, 149, 0, 0.3);
}
#install-helper-btn[btn-helper-install="true"]:hover { background: rgba(255, 149, 0, 0.3); }
#install-helper-btn[btn-helper-uninstall="true"] {
    background: rgba(255, 69, 58, 0.15); color: #ff453a; border: 1px solid rgba(255, 69, 58, 0.2);
}
#install-helper-btn[btn-helper-uninstall="true"]:hover { background: rgba(255, 69, 58, 0.25); }
#install-helper-btn:disabled { color: rgba(255, 149, 0, 0.5); background: rgba(255, 149, 0, 0.1); border-color: rgba(255, 149, 0, 0.15); }
#install-helper-btn[btn-helper-uninstall="true"]:disabled { color: rgba(255, 69, 58, 0.5); background: rgba(255, 69, 58, 0.08); border-color: rgba(255, 69, 58, 0.1); }
#wake-helper-info { border-top: 1px solid rgba(255, 255, 255, 0.08); background: transparent; }
#wake-helper-next { font-size: 12px; color: #888888; }
#settings-scroll QScrollBar:vertical { width: 6px; background: rgba(0, 0, 0, 0.2); border-radius: 3px; }
#settings-scroll QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.2); border-radius: 3px; min-height: 20px; }
#settings-scroll QScrollBar::add-line, #settings-scroll QScrollBar::sub-line { height: 0; }
#settings-scroll QScrollBar::add-page, #settings-scroll QScrollBar::sub-page { background: none; }
)"_s;
}

QString alarmEditorStyleSheet()
{
    return uR"(
#modal-content {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d3748, stop:1 #1a202c);
    border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 12px;
}
QWidget { color: #e0e0e0; }
QAbstractButton, QComboBox, QSlider { outline: none; } /* the focus mark is FocusMark's ring */
#modal-header {
    background: rgba(0, 0, 0, 0.2);
    border: none; border-bottom: 1px solid rgba(255, 255, 255, 0.1);
    border-top-left-radius: 12px; border-top-right-radius: 12px;
}
#modal-title { font-size: 16px; font-weight: 500; background: transparent; }
#close-modal { font-size: 24px; color: #607d8b; background: transparent; border: none; padding: 0 4px; }
#close-modal:hover { color: white; }
#modal-scroll, #alarm-form, #form-group, #days, #snooze-row { background: transparent; border: none; }
#modal-scroll QScrollBar:vertical { width: 6px; background: rgba(0, 0, 0, 0.2); border-radius: 3px; }
#modal-scroll QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.2); border-radius: 3px; min-height: 20px; }
#modal-scroll QScrollBar::add-line, #modal-scroll QScrollBar::sub-line { height: 0; }
#modal-scroll QScrollBar::add-page, #modal-scroll QScrollBar::sub-page { background: none; }
#form-caption { font-size: 12px; color: #607d8b; letter-spacing: 0.5px; background: transparent; }
#alarm-time {
    font-family: "Orbitron", "DejaVu Sans Mono", monospace;
    font-size: 32px; color: #4fc3f7;
    background: rgba(0, 0, 0, 0.3); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 8px; padding: 15px;
}
#alarm-label, #alarm-sound {
    background: rgba(0, 0, 0, 0.3); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 6px; padding: 10px 12px; font-size: 14px;
}
#alarm-sound { combobox-popup: 0; } /* a plain list: no menu margins drawn in the light palette */
#alarm-sound::drop-down { border: none; width: 24px; }
#alarm-sound QAbstractItemView {
    background: #1a202c; color: #e0e0e0; selection-background-color: #2196f3;
    border: 1px solid rgba(255, 255, 255, 0.1); outline: none;
}
#alarm-sound QAbstractItemView::item { padding: 6px 12px; }
#alarm-time:focus, #alarm-label:focus, #alarm-sound:focus, #snooze-duration:focus { border-color: #2196f3; }
#alarm-repeat-type {
    border: 1px solid rgba(255, 255, 255, 0.1); border-radius: 6px; background: rgba(0, 0, 0, 0.3);
}
#type-recurring, #type-once {
    font-size: 13px; font-weight: 600; color: #607d8b; background: transparent;
    border: none; padding: 8px 16px;
}
#type-recurring { border-right: 1px solid rgba(255, 255, 255, 0.1); border-top-left-radius: 5px; border-bottom-left-radius: 5px; }
#type-once { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }
#type-recurring:hover, #type-once:hover { background: rgba(255, 255, 255, 0.05); }
#type-recurring[active="true"], #type-once[active="true"] { background: #2196f3; color: white; }
#days QPushButton {
    background: rgba(0, 0, 0, 0.3); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 6px; font-size: 12px; font-weight: 600; color: #607d8b;
}
#days QPushButton:checked { background: #2196f3; border-color: #2196f3; color: white; }
#skip-next {
    font-size: 12px; font-weight: 600; color: #90a4ae; background: rgba(255, 255, 255, 0.08);
    border: 1px solid rgba(255, 255, 255, 0.15); padding: 6px 12px; border-radius: 4px;
}
#skip-next:hover { background: rgba(33, 150, 243, 0.35); color: white; }
#skip-next[active="true"] { color: #64b5f6; background: rgba(33, 150, 243, 0.2); border-color: rgba(33, 150, 243, 0.5); }
#preview-sound {
    background: rgba(255, 255, 255, 0.1); border: 1px solid rgba(255, 255, 255, 0.2);
    border-radius: 6px; color: white; padding: 10px 0;
}
#preview-sound:hover { background: #2196f3; }
#volume-slider::groove:horizontal { height: 6px; background: rgba(255, 255, 255, 0.1); border-radius: 3px; }
#volume-slider::handle:horizontal { width: 18px; height: 18px; margin: -6px 0; border-radius: 9px; background: #2196f3; }
#fade-enabled, #snooze-enabled { font-size: 12px; color: #607d8b; background: transparent; spacing: 8px; }
#fade-enabled::indicator, #snooze-enabled::indicator {
    width: 14px; height: 14px; border: 1px solid rgba(255, 255, 255, 0.3); border-radius: 3px; background: rgba(0, 0, 0, 0.3);
}
#fade-enabled::indicator:checked, #snooze-enabled::indicator:checked { background: #2196f3; border-color: #2196f3; }
#snooze-duration {
    background: rgba(0, 0, 0, 0.3); border: 1px solid rgba(255, 255, 255, 0.1);
    border-radius: 4px; padding: 6px 8px; font-size: 14px;
}
#snooze-unit { font-size: 13px; color: #607d8b; background: transparent; }
#modal-actions {
    background: transparent; border: none; border-top: 1px solid rgba(255, 255, 255, 0.1);
}
#save-alarm {
    background: #2196f3; border: none; color: white; font-size: 14px; font-weight: 500;
    border-radius: 8px; padding: 12px;
}
#save-alarm:hover { background: #1976d2; }
#delete-alarm {
    background: transparent; border: 1px solid #ef5350; color: #ef5350; font-size: 14px;
    border-radius: 8px; padding: 12px 20px;
}
#delete-alarm:hover { background: #ef5350; color: white; }
)"_s;
}
