#include "shell/menu/MacMenu.h"

#include "shell/menu/MenuLabels.h"
#include "shell/menu/ProductName.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QAction* addAction(QMenu* menu, const QString& label, const QList<QKeySequence>& shortcuts, QAction::MenuRole role,
    std::function<void()> handler)
{
    QAction* action = menu->addAction(label);
    action->setShortcuts(shortcuts);
    action->setMenuRole(role);
    QObject::connect(action, &QAction::triggered, action, std::move(handler));
    return action;
}

// Runs the text-editing slot (e.g. "undo()") on the focused widget, if it has one.
void onFocusedTextField(const char* slotSignature, const char* slotName)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->metaObject()->indexOfMethod(slotSignature) >= 0)
        QMetaObject::invokeMethod(focus, slotName);
}

void onActiveWindow(const std::function<void(QWidget*)>& act)
{
    if (QWidget* window = QApplication::activeWindow())
        act(window);
}

void hideApplication()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible())
            window->hide();
    }
}

} // namespace

AboutContent aboutContent()
{
    const QString version = QCoreApplication::applicationVersion();
    return {productName, version.isEmpty() ? QStringLiteral(LERCHRUF_VERSION) : version};
}

QString aboutText(const AboutContent& about)
{
    return about.applicationName + u"\nVersion "_s + about.version;
}

MenuBuildResult buildMacosMenu(const QString& language, ShowAbout showAbout)
{
    return buildMenuBar(language, nativeHostPlatform(), std::move(showAbout));
}

MenuBuildResult buildMenuBar(const QString& language, HostPlatform platform, ShowAbout showAbout)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Failure {u"Menus need a running widget application"_s};

    const MenuLabels labels = MenuLabels::forLanguage(language);
    auto bar = std::make_unique<QMenuBar>(nullptr);

    QMenu* application = bar->addMenu(productName);
    const QString aboutTitle = labels.about;
    addAction(application, labels.about, {}, QAction::AboutRole, [aboutTitle, showAbout = std::move(showAbout)] {
        if (showAbout)
            showAbout(aboutTitle, aboutText(aboutContent()));
    });
    if (platform != HostPlatform::MacOS) {
        // macOS has its own Hide in the application menu; a second one would keep this menu in the bar.
        application->addSeparator();
        addAction(application, labels.hide, {}, QAction::NoRole, hideApplication);
        application->addSeparator();
    }
    addAction(application, labels.quit, QKeySequence::keyBindings(QKeySequence::Quit), QAction::QuitRole,
        [] { QCoreApplication::quit(); });

    QMenu* edit = bar->addMenu(labels.editMenu);
    const auto editAction
        = [edit](const QString& label, QKeySequence::StandardKey key, const char* signature, const char* name) {
              addAction(edit, label, QKeySequence::keyBindings(key), QAction::NoRole,
                  [signature, name] { onFocusedTextField(signature, name); });
          };
    editAction(labels.undo, QKeySequence::Undo, "undo()", "undo");
    editAction(labels.redo, QKeySequence::Redo, "redo()", "redo");
    edit->addSeparator();
    editAction(labels.cut, QKeySequence::Cut, "cut()", "cut");
    editAction(labels.copy, QKeySequence::Copy, "copy()", "copy");
    editAction(labels.paste, QKeySequence::Paste, "paste()", "paste");
    editAction(labels.selectAll, QKeySequence::SelectAll, "selectAll()", "selectAll");

    QMenu* window = bar->addMenu(labels.windowMenu);
    // macOS has a conventional key for Minimize, with no platform-neutral standard key.
    const QList<QKeySequence> minimizeKeys
        = platform == HostPlatform::MacOS ? QList {QKeySequence(u"Ctrl+M"_s)} : QList<QKeySequence> {};
    addAction(window, labels.minimize, minimizeKeys, QAction::NoRole,
        [] { onActiveWindow([](QWidget* w) { w->showMinimized(); }); });
    addAction(window, labels.zoom, {}, QAction::NoRole,
        [] { onActiveWindow([](QWidget* w) { w->isMaximized() ? w->showNormal() : w->showMaximized(); }); });
    window->addSeparator();
    addAction(window, labels.close, QKeySequence::keyBindings(QKeySequence::Close), QAction::NoRole,
        [] { onActiveWindow([](QWidget* w) { w->close(); }); });

    return MenuBuildResult(std::move(bar));
}

void installMenuShortcuts(QWidget* window, const QMenuBar& bar)
{
    if (!window)
        return;
    const QList<QAction*> menus = bar.actions();
    for (const QAction* menuAction : menus) {
        const QMenu* menu = menuAction->menu();
        if (!menu)
            continue;
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            if (!action->isSeparator() && !action->shortcuts().isEmpty())
                window->addAction(action);
        }
    }
}
