#pragma once

#include "shell/AppContext.h"
#include "shell/HostWindow.h"
#include "tests/support/InterfaceStack.h"

#include <QTest>
#include <QWindow>

// The real top-level window as the application assembles it: the host window with the interface's
// content (clock face, settings panel, editor, ringing overlay) over the real alarm core, on a
// simulated clock, with a recording command bridge. Input goes to the window's platform window,
// so Qt finds the widget under the pointer as it does for a person's clicks.
struct AppWindow : InterfaceStack
{
    // The interface keeps the window's address for its window operations; the window is built
    // just after, before anything can use them.
    explicit AppWindow(const QDateTime& start, HostWindow::SystemMove systemMove = {}, const Prepare& prepare = {})
        : InterfaceStack(start, prepare, {QStringLiteral("en")}, &window)
        , window(buildAppContext(), std::move(systemMove))
    {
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

    HostWindow window;
};
