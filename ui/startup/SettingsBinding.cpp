#include "ui/startup/SettingsBinding.h"

#include "ui/clock/ClockFaceView.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/PowerSection.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/settings/SleepModeSection.h"
#include "ui/startup/Interface.h"
#include "ui/style/Marks.h"

void attachSettingsPanel(Interface& interface, SettingsPanel& panel)
{
    QWidget* page = interface.root();
    QObject::connect(&panel.sleepMode(), &SleepModeSection::nightDimmingChanged, &interface,
        [&interface](bool active, double factor) { interface.setNightDimming(active, factor); });
    QObject::connect(&panel.sleepMode(), &SleepModeSection::sleepModeActiveChanged, page,
        [page](bool active) { Marks::set(page, "sleep-mode-active", active); });

    SettingsSection section;
    section.panel = &panel;
    section.editor = &panel.editor();
    section.closeEditor = [&panel] { panel.editor().closeModal(); };
    section.startNightMode = [&panel] { panel.startNightMode(); };
    section.restorePreventSleep = [&panel] { panel.power().loadPowerSettings(); };
    section.startWakeHelper = [&panel] { panel.wakeHelper().initWakeHelper(); };
    section.renewPreventSleep = [&panel] { panel.power().renewPreventSleep(); };
    section.retranslate = [&panel] { panel.retranslate(); };
    interface.setSettingsSection(std::move(section));
    panel.placeOver(interface.clockFace()->geometry());
}
