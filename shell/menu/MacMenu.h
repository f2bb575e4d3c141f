#pragma once

#include "base/HostPlatform.h"
#include "base/Result.h"

#include <QMenuBar>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A built menu bar (never null), or the reason it could not be built.
using MenuBuildResult = Result<std::unique_ptr<QMenuBar>>;

// What the About box shows, the same in every language.
struct AboutContent
{
    QString applicationName; // "Lerchruf"
    QString version; // the application's version, e.g. "1.1.8"
};
// The application's version comes from QCoreApplication::applicationVersion() (on macOS read from
// the bundle); where the application has none set, the version of this build.
AboutContent aboutContent();
// The About box's text: the name, and "Version " with the version on a line of its own.
QString aboutText(const AboutContent& about);

// Shows the About box: its title (the About item's label, in the bar's language) and aboutText().
using ShowAbout = std::function<void(const QString& title, const QString& text)>;

// Builds the complete menu bar for language ("de" gives German labels, any other code English) as
// platform shows it, without installing it. Three menus of standard actions with the platform's
// standard shortcuts:
//   "Lerchruf": About (shows the About box through showAbout; none given: does nothing), separator,
//               Hide (hides the application's windows), separator, Quit (ends the application)
//   Edit:       Undo, Redo, separator, Cut, Copy, Paste, Select All (on the focused text field)
//   Window:     Minimize, Zoom, separator, Close (of the active window; closing the last one ends
//               the application)
// On macOS the first menu is the application menu that Qt draws itself, with the system's Hide (and
// Hide Others, Show All, Services): the bar's "Lerchruf" menu holds only About and Quit, with the
// About and Quit roles, and Qt moves both into the application menu and leaves the emptied menu out.
// Qt labels that menu through ApplicationMenuTranslator. Elsewhere the roles do nothing and the
// "Lerchruf" menu holds all three items.
// The bar has no parent, so on macOS it is the application's global menu bar. Fails only when there
// is no widget application to create menus in.
MenuBuildResult buildMenuBar(const QString& language, HostPlatform platform, ShowAbout showAbout = {});
// buildMenuBar() for the platform this build runs on.
MenuBuildResult buildMacosMenu(const QString& language, ShowAbout showAbout = {});

// Lets the shortcuts of bar's actions work while window is active. Needed where a parentless menu bar
// is not shown (Linux); harmless on macOS. The actions leave window again when bar is deleted.
void installMenuShortcuts(QWidget* window, const QMenuBar& bar);
