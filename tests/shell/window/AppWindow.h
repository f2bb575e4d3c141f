#pragma once

#include "core/NextAlarm.h"
#include "i18n/I18n.h"
#include "shell/AppContext.h"
#include "shell/HostWindow.h"
#include "tests/support/AlarmCoreStack.h"
#include "tests/support/RecordingBridge.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/startup/CoreBinding.h"
#include "ui/startup/Interface.h"
#include "ui/startup/SettingsBinding.h"

#include <QTest>
#include <QWindow>

#include <memory>

// The real top-level window as the application assembles it: the host window with the interface's
// content (clock face, settings panel, editor, ringing overlay) over the real alarm core, on a
// simulated clock, with a recording command bridge. Input goes to the window's platform window,
// so Qt finds the widget under the pointer as it does for a person's clicks.
struct AppWindow : AlarmCoreStack
{
    explicit AppWindow(const QDateTime& start, HostWindow::SystemMove systemMove = {}, const Prepare& prepare = {})
        : AlarmCoreStack(start, prepare)
        , window(buildAppContext(), std::move(systemMove))
    {
        core = std::make_unique<CoreBinding>(*engine, *alarms, *preferences, clock, &bridge, i18n.translate());
        sync = std::make_unique<WakeScheduleSync>(*alarms, clock, &bridge, i18n.translate());
        interface = std::make_unique<Interface>(
            Interface::Dependencies {*core, clock, i18n.translate(), &bridge, &window});
        panel = new SettingsPanel(SettingsPanel::Services {*alarms, *preferences, clock, &bridge, i18n.translate(),
                                      [this] { interface->updateNextAlarm(); },
                                      [this](std::function<void()> done) { sync->syncWakeSchedule(std::move(done)); },
                                      {}, [](const QString&) {}},
            interface->root());
        attachSettingsPanel(*interface, *panel);
        window.setContent(interface->root());
        window.show();
        window.activateWindow();
        interface->init();
    }
    ~AppWindow() { interface.reset(); }

    QWindow* handle() const { return window.windowHandle(); }
    QWidget* control(const char* name) const { return window.findChild<QWidget*>(QLatin1String(name)); }
    // Where a person would click on a control: its middle, in window coordinates.
    QPoint middleOf(const char* name) const
    {
        const QWidget* widget = control(name);
        return widget->mapTo(&window, widget->rect().center());
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(handle(), button, {}, at);
        QCoreApplication::processEvents(); // the outside-click rule runs after the control
    }
    void typeText(const QString& text)
    {
        // One key event per character (a surrogate pair counts as one), as a keyboard sends them.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
            i += length - 1;
        }
    }

    RecordingBridge bridge;
    I18n i18n {nullptr, nullptr, {QStringLiteral("en")}};
    std::unique_ptr<CoreBinding> core;
    std::unique_ptr<WakeScheduleSync> sync;
    HostWindow window;
    std::unique_ptr<Interface> interface;
    SettingsPanel* panel = nullptr;
};
