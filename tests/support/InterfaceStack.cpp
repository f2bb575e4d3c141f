#include "tests/support/InterfaceStack.h"

#include "i18n/widgets/I18nWidgets.h"
#include "ui/startup/SettingsBinding.h"

InterfaceStack::InterfaceStack(const QDateTime& start, const Prepare& prepare, const QStringList& systemLanguages,
    WindowOperations* window, bool buildPanel)
    : AlarmCoreStack(start, prepare)
    , i18n(preferences.get(), &bridge, systemLanguages)
    , sync(*alarms, clock, &bridge, i18n.translate())
{
    interface = std::make_unique<Interface>(
        Interface::Dependencies {*engine, *alarms, *preferences, sync, clock, i18n.translate(), &bridge, window});
    settings
        = new SettingsHalf(SettingsPanel::Services {*alarms, *preferences, clock, &bridge, i18n.translate(),
                               [this](std::function<void()> done) { sync.syncWakeSchedule(std::move(done)); }, {}, {}},
            *interface, buildPanel ? SettingsHalf::Built {} : SettingsHalf::followCatalogue(i18n));
    if (buildPanel)
        panel = &settings->panel();
}

// The content first: its handlers reach the core and the bridge.
InterfaceStack::~InterfaceStack()
{
    interface.reset();
}

void InterfaceStack::startCatalogue()
{
    I18nWidgets::bindWindow(i18n, root());
    i18n.init();
    QObject::connect(&i18n, &I18n::languageChanged, interface.get(), [this] { interface->onLanguageChanged(); });
}
