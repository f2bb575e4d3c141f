#pragma once

// The interface's window with the settings half, assembled as the application does it (real core,
// catalogue bound to the window, recording host), shown as an active top-level window, and input
// the way a person gives it: presses, keys and wheel turns go to the window at a position and Qt
// routes them to whatever lies there or has the focus.
#include "tests/support/InterfaceStack.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <qtestspontaneevent.h>

// With buildPanel false the gear builds the panel on its first opening, as in the application.
struct SettingsWindow : InterfaceStack
{
    explicit SettingsWindow(const QDateTime& start, const Prepare& prepare = {},
        const QStringList& systemLanguages = {QStringLiteral("en")}, bool buildPanel = true)
        : InterfaceStack(start, prepare, systemLanguages, nullptr, buildPanel)
    {
        startCatalogue();
        interface->init();
    }

    QWindow* window() const { return root()->windowHandle(); }

    // Shows the window and waits until it has the keyboard, as a window the user brought forward.
    bool showActive()
    {
        root()->show();
        root()->activateWindow();
        return QTest::qWaitForWindowActive(root());
    }

    // The window position of a point of `target` (its centre by default).
    QPoint at(const QWidget* target, QPoint local = {}) const
    {
        return target->mapTo(root(), local.isNull() ? target->rect().center() : local);
    }

    // A left click at that place of the window.
    void click(const QWidget* target, QPoint local = {})
    {
        QTest::mouseClick(window(), Qt::LeftButton, {}, at(target, local));
        QCoreApplication::processEvents();
    }

    // One notch of a mouse wheel at that place of the window: up (away from the user) or down.
    void wheel(const QWidget* target, int notches, QPoint local = {})
    {
        const QPoint pos = at(target, local);
        QWheelEvent event(QPointF(pos), QPointF(root()->mapToGlobal(pos)), QPoint(), QPoint(0, 120 * notches),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system (as QTest sends its keys): an ignored turn travels on to the
        // parents. sendEvent() would mark it synthetic, and Qt hands a synthetic turn to no parent.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(window(), &event);
        QCoreApplication::processEvents();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window(), key, modifiers); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // The settings panel opened with the gear, as a person does.
    void openPanel()
    {
        if (!panel || !panel->isOpen())
            click(control("settings-btn"));
        panel = &settings->panel();
    }

    // The window brought forward, the panel opened and "+ Add Alarm" clicked; whether the editor
    // then is open.
    bool openNewAlarmEditor()
    {
        if (!showActive())
            return false;
        openPanel();
        click(control("add-alarm-btn"));
        return panel->editor().isOpen();
    }
};
