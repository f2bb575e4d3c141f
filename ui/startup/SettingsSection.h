#pragma once

#include <QWidget>

#include <functional>

// What the settings half (panel, alarm list and editor) plugs into the interface start-up. Every
// member may stay empty; the start-up then skips it. The alarm list is not among them: the list
// view follows AlarmManager::alarmsChanged by itself.
//
// Outside-click rule: a control that must keep its clicks from the rule that closes the panel on an
// outside click carries the dynamic property `keepsClick` = true (the add button, the editor's close,
// Save and Delete, the wake-helper button, the list switches ...).
struct SettingsSection
{
    QWidget* panel = nullptr; // `settings-panel`, over the clock face, shown while marked `visible`
    QWidget* editor = nullptr; // `alarm-modal`, over the panel, open while not marked `hidden`
    // With panel and editor still null: builds them when the gear first opens the panel, and hands
    // them over with Interface::setSettingsLayers before it returns.
    std::function<void()> buildLayers;

    // Closes the editor (Escape when nothing rings).
    std::function<void()> closeEditor;
    // What the start-up runs once the clock and the alarms are going, in this order.
    std::function<void()> startNightMode; // load night settings, check once, 60 s timer
    std::function<void()> restorePreventSleep; // load the power setting, ask the host when on
    std::function<void()> startWakeHelper; // ask the host about the wake helper (not awaited)
    std::function<void()> renewPreventSleep; // each 10 h, when prevent-sleep is on
    // Language changed after start-up: power text, wake-helper section, editor title.
    std::function<void()> retranslate;
};
