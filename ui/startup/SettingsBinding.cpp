#include "ui/startup/SettingsBinding.h"

#include "i18n/widgets/I18nWidgets.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/PowerSection.h"
#include "ui/settings/SleepModeSection.h"
#include "ui/settings/WakeHelperSection.h"
#include "ui/startup/Interface.h"
#include "ui/style/Marks.h"

namespace {

void attachNightMode(Interface& interface, SleepModeSection& sleepMode)
{
    QWidget* page = interface.root();
    QObject::connect(&sleepMode, &SleepModeSection::nightDimmingChanged, &interface,
        [&interface](bool active, double factor) { interface.setNightDimming(active, factor); });
    QObject::connect(&sleepMode, &SleepModeSection::sleepModeActiveChanged, page,
        [page](bool active) { Marks::set(page, "sleep-mode-active", active); });
}

void startNightMode(SleepModeSection& sleepMode)
{
    sleepMode.loadSleepModeSettings();
    sleepMode.checkSleepModeTime();
    sleepMode.startMinuteCheck();
}

} // namespace

void attachSettingsPanel(Interface& interface, SettingsPanel& panel)
{
    attachNightMode(interface, panel.sleepMode());

    SettingsSection section;
    section.panel = &panel;
    section.editor = &panel.editor();
    section.closeEditor = [&panel] { panel.editor().closeModal(); };
    section.startNightMode = [&panel] { startNightMode(panel.sleepMode()); };
    section.restorePreventSleep = [&panel] { panel.power().loadPowerSettings(); };
    section.startWakeHelper = [&panel] { panel.wakeHelper().initWakeHelper(); };
    section.renewPreventSleep = [&panel] { panel.power().renewPreventSleep(); };
    section.retranslate = [&panel] { panel.retranslate(); };
    interface.setSettingsSection(std::move(section));
    panel.placeOver(interface.clockFace()->geometry());
}

SettingsHalf::SettingsHalf(SettingsPanel::Services services, Interface& interface, Built built)
    : QObject(&interface)
    , m_services(std::move(services))
    , m_interface(interface)
    , m_built(std::move(built))
{
    QWidget* root = interface.root();
    if (!m_services.showMessage)
        m_services.showMessage = inWindowMessage(root, m_services.translate);
    const Translate& tr = m_services.translate;
    m_sections.sleepMode = new SleepModeSection(m_services.preferences, m_services.clock, tr, root);
    m_sections.power = new PowerSection(m_services.preferences, m_services.bridge, tr, root);
    m_sections.wakeHelper
        = new WakeHelperSection(m_services.bridge, m_services.syncWakeSchedule, m_services.showMessage, tr, root);
    // Hidden by hand: Qt would otherwise show them with the window.
    for (QWidget* section : {static_cast<QWidget*>(m_sections.sleepMode), static_cast<QWidget*>(m_sections.power),
             static_cast<QWidget*>(m_sections.wakeHelper)})
        section->hide();
    attachNightMode(interface, *m_sections.sleepMode);

    SettingsSection section;
    section.buildLayers = [this] { panel(); };
    section.closeEditor = [this] {
        if (m_panel)
            m_panel->editor().closeModal();
    };
    section.startNightMode = [this] { startNightMode(*m_sections.sleepMode); };
    section.restorePreventSleep = [this] { m_sections.power->loadPowerSettings(); };
    section.startWakeHelper = [this] { m_sections.wakeHelper->initWakeHelper(); };
    section.renewPreventSleep = [this] { m_sections.power->renewPreventSleep(); };
    section.retranslate = [this] { retranslate(); };
    interface.setSettingsSection(std::move(section));
}

SettingsHalf::Built SettingsHalf::followCatalogue(I18n& i18n)
{
    return [&i18n](SettingsPanel& panel) {
        I18nWidgets::apply(i18n, &panel);
        I18nWidgets::apply(i18n, &panel.editor());
        I18nWidgets::attachLanguageSelector(i18n, &panel.languageSelect());
    };
}

SettingsPanel& SettingsHalf::panel()
{
    if (m_panel)
        return *m_panel;
    m_panel = new SettingsPanel(m_services, m_interface.root(), m_sections);
    m_interface.setSettingsLayers(m_panel, &m_panel->editor());
    m_panel->placeOver(m_interface.clockFace()->geometry());
    // The list view follows changes from now on; it draws the list as it stands first.
    m_panel->alarmList().renderAlarms();
    if (m_built)
        m_built(*m_panel);
    // The catalogue has just written the texts the state labels start with ("Checking…", the
    // keep-awake off text) over what the host answered since start-up: show the answers again.
    m_panel->retranslate();
    return *m_panel;
}

void SettingsHalf::retranslate()
{
    if (m_panel) {
        m_panel->retranslate();
        return;
    }
    m_sections.power->updatePowerStatus();
    m_sections.wakeHelper->retranslate();
}
