#pragma once

#include <QWidget>

#include <functional>

// What the settings half (panel, alarm list and editor) plugs into the interface start-up. Every
// member may stay empty; the start-up then skips that step or uses the fallback named here.
//
// Outside-click rule: a control that must keep its clicks from the rule that closes the panel on an
// outside click carries the dynamic property `keepsClick` = true (the add button, the editor's close,
// Save and Delete, the wake-helper button, the list switches ...).
struct SettingsSection
{
    QWidget* panel = nullptr; // layer 2 (`settings-panel`), shown while marked `visible`
    QWidget* editor = nullptr; // layer 3 (`alarm-modal`), open while not marked `hidden`

    // Closes the editor (Escape when nothing rings).
    std::function<void()> closeEditor;
    // Redraws the alarm list; it then refreshes the next-alarm text and synchronises the wake
    // schedule itself (Interface::updateNextAlarm, Interface::syncWakeSchedule). When empty, the
    // start-up does just those two.
    std::function<void()> renderAlarms;
    // Start-up steps 7 to 10, in this order.
    std::function<void()> startNightMode; // load night settings, check once, 60 s timer
    std::function<void()> restorePreventSleep; // load the power setting, ask the host when on
    std::function<void()> startWakeHelper; // ask the host about the wake helper (not awaited)
    std::function<void()> renewPreventSleep; // each 10 h, when prevent-sleep is on
    // Language changed after start-up: power text, wake-helper section, editor title.
    std::function<void()> retranslate;
};
