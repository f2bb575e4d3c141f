#include "shell/menu/MenuBarHolder.h"

#include "shell/menu/MenuLanguage.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QWidget>

MenuBarHolder::MenuBarHolder(Builder build, QObject* parent)
    : QObject(parent)
    , m_build(std::move(build))
{
    QCoreApplication::installTranslator(&m_applicationMenu);
}

MenuBarHolder::~MenuBarHolder()
{
    m_menuBar.reset();
    QCoreApplication::removeTranslator(&m_applicationMenu);
}

Result<> MenuBarHolder::setMenuLanguage(const QString& language)
{
    const QString code = normalizeLanguage(language);
    // Qt titles its application menu afresh when a bar is installed, so the texts change first.
    const QString previous = m_applicationMenu.language();
    m_applicationMenu.setLanguage(code);
    MenuBuildResult built = m_build(code);
    if (!built) {
        m_applicationMenu.setLanguage(previous);
        return Failure {built.error()};
    }
    // The new bar exists before the old one goes, so that a bar is in place at every moment.
    m_menuBar = std::move(built).value();
    if (m_shortcutWindow)
        installMenuShortcuts(m_shortcutWindow, *m_menuBar);
    return {};
}

MenuBarHolder::LanguageHook MenuBarHolder::languageHook()
{
    return [self = QPointer<MenuBarHolder>(this)](const QString& language) -> Result<> {
        if (!self)
            return Failure {QStringLiteral("The menu bar is gone")};
        return self->setMenuLanguage(language);
    };
}

void MenuBarHolder::setShortcutWindow(QWidget* window)
{
    m_shortcutWindow = window;
    if (m_menuBar)
        installMenuShortcuts(window, *m_menuBar);
}
