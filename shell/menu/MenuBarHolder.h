#pragma once

#include "base/Result.h"
#include "shell/menu/ApplicationMenuTranslator.h"
#include "shell/menu/MacMenu.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenuBar;
class QWidget;

// Owns the menu bar in use and replaces it whole when the interface reports its language. Used on the
// main thread only (the command bridge hands "set_menu_language" there).
//
// At start the shell installs the bar in the system language, and a failure there is fatal:
//     if (const Result<> set = holder.setMenuLanguage(systemMenuLanguage(launcher)); !set) ...
// After that the command "set_menu_language" reaches it through languageHook(), which is the
// bridge's HostSetup::setMenuLanguage.
// It also installs, for its lifetime, the translator that gives the application menu Qt draws on
// macOS the same language as the bar (see ApplicationMenuTranslator).
class MenuBarHolder final : public QObject
{
public:
    using Builder = std::function<MenuBuildResult(const QString& language)>;
    // The host's hook for the command "set_menu_language": nothing on success, else the error text.
    using LanguageHook = std::function<Result<>(const QString& language)>;

    explicit MenuBarHolder(Builder build, QObject* parent = nullptr);
    ~MenuBarHolder() override;

    // Builds a menu bar in normalizeLanguage(language) and installs it in place of the one in use,
    // which is released. A failed build leaves the bar in use as it was and gives the build's error.
    Result<> setMenuLanguage(const QString& language);
    // setMenuLanguage() as the hook the host's command table calls.
    LanguageHook languageHook();

    // The window that carries the bar's shortcuts (see installMenuShortcuts); they follow every rebuild.
    void setShortcutWindow(QWidget* window);

    // The bar in use, null before the first successful setMenuLanguage().
    QMenuBar* menuBar() const { return m_menuBar.get(); }

private:
    Builder m_build;
    ApplicationMenuTranslator m_applicationMenu;
    std::unique_ptr<QMenuBar> m_menuBar;
    QPointer<QWidget> m_shortcutWindow;
};
