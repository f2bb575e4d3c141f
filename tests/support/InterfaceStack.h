#pragma once

#include "core/NextAlarm.h"
#include "i18n/I18n.h"
#include "tests/support/AlarmCoreStack.h"
#include "tests/support/RecordingBridge.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/startup/Interface.h"
#include "ui/startup/SettingsBinding.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class WindowOperations;

// The interface as the application assembles it, over the real alarm core (see AlarmCoreStack): one
// wake-schedule sync, the interface with the settings half plugged in, the catalogue, and a
// recording command bridge for every host call. Messages show in the window, as in the application.
// The panel is built at once unless buildPanel is false; then the gear builds it, as in the
// application.
// Nothing is started: a test calls startCatalogue and interface->init when it needs them, in that
// order as the application does.
struct InterfaceStack : AlarmCoreStack
{
    // window: the content's window operations; null for none (quit closes the content's window).
    explicit InterfaceStack(const QDateTime& start, const Prepare& prepare = {},
        const QStringList& systemLanguages = {QStringLiteral("en")}, WindowOperations* window = nullptr,
        bool buildPanel = true);
    ~InterfaceStack();

    // Binds the catalogue to the content, starts it and hands its language changes to the interface.
    void startCatalogue();

    QWidget* root() const { return interface->root(); }
    template<typename T = QWidget> T* control(const char* name) const
    {
        return root()->findChild<T*>(QLatin1String(name));
    }

    RecordingBridge bridge;
    I18n i18n;
    WakeScheduleSync sync;
    std::unique_ptr<Interface> interface;
    SettingsHalf* settings = nullptr; // owned by the interface
    SettingsPanel* panel = nullptr; // owned by the content; null until built
};
