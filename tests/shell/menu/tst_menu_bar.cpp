#include "shell/menu/MacMenu.h"
#include "shell/menu/MenuBarHolder.h"
#include "shell/menu/ProductName.h"
#include "tests/support/FailureOf.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A menu as its title followed by its item labels; a separator reads "-".
QStringList describe(const QMenu& menu)
{
    QStringList entries {menu.title()};
    const QList<QAction*> actions = menu.actions();
    for (const QAction* action : actions)
        entries.append(action->isSeparator() ? u"-"_s : action->text());
    return entries;
}

QList<QStringList> describe(const QMenuBar& bar)
{
    QList<QStringList> menus;
    const QList<QAction*> actions = bar.actions();
    for (const QAction* action : actions)
        menus.append(action->menu() ? describe(*action->menu()) : QStringList {u"not a menu"_s});
    return menus;
}

// The item labelled text in the bar, or null.
QAction* item(const QMenuBar& bar, const QString& text)
{
    const QList<QAction*> menus = bar.actions();
    for (const QAction* menuAction : menus) {
        const QList<QAction*> actions = menuAction->menu()->actions();
        for (QAction* action : actions) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

QMessageBox* openMessageBox()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// What the macOS menu bar shows for bar, as Qt's Cocoa menu bar lays it out: items with the About,
// Quit or application-specific role move into the application menu that Qt draws, titled with the
// product name, beside the system's Services, Hide, Hide Others and Show All. Qt titles that menu's
// items through QCoreApplication::translate("MAC_APPLICATION_MENU", ...), whatever the actions'
// texts. A menu left with nothing but separators is not shown.
QList<QStringList> asShownOnMacOS(const QMenuBar& bar)
{
    const auto systemText
        = [](const char* text) { return QCoreApplication::translate("MAC_APPLICATION_MENU", text).arg(productName); };
    bool about = false;
    bool quit = false;
    QStringList specific;
    QList<QStringList> menus;
    const QList<QAction*> menuActions = bar.actions();
    for (const QAction* menuAction : menuActions) {
        QStringList entries {menuAction->menu()->title()};
        bool shown = false;
        const QList<QAction*> actions = menuAction->menu()->actions();
        for (const QAction* action : actions) {
            if (action->isSeparator()) {
                entries.append(u"-"_s);
                continue;
            }
            switch (action->menuRole()) {
            case QAction::AboutRole:
                about = true;
                continue;
            case QAction::QuitRole:
                quit = true;
                continue;
            case QAction::ApplicationSpecificRole:
                specific.append(action->text());
                continue;
            case QAction::NoRole:
                entries.append(action->text());
                break;
            default: // moved or not by the text, which Qt guesses at
                entries.append(u"guessed role: "_s + action->text());
                break;
            }
            shown = true;
        }
        if (shown)
            menus.append(entries);
    }
    QStringList application {productName};
    if (about)
        application.append(systemText("About %1"));
    application.append(specific);
    application << systemText("Services") << systemText("Hide %1") << systemText("Hide Others")
                << systemText("Show All");
    if (quit)
        application.append(systemText("Quit %1"));
    menus.prepend(application);
    return menus;
}

MenuBuildResult buildForMacOS(const QString& language)
{
    return buildMenuBar(language, HostPlatform::MacOS);
}

MenuBuildResult buildForLinux(const QString& language)
{
    return buildMenuBar(language, HostPlatform::Linux);
}

const QList<QStringList> englishMenus {
    {u"Lerchruf"_s, u"About Lerchruf"_s, u"-"_s, u"Hide Lerchruf"_s, u"-"_s, u"Quit Lerchruf"_s},
    {u"Edit"_s, u"Undo"_s, u"Redo"_s, u"-"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Select All"_s},
    {u"Window"_s, u"Minimize"_s, u"Zoom"_s, u"-"_s, u"Close"_s},
};
const QList<QStringList> germanMenus {
    {u"Lerchruf"_s, u"Über Lerchruf"_s, u"-"_s, u"Lerchruf ausblenden"_s, u"-"_s, u"Lerchruf beenden"_s},
    {u"Bearbeiten"_s, u"Widerrufen"_s, u"Wiederholen"_s, u"-"_s, u"Ausschneiden"_s, u"Kopieren"_s, u"Einsetzen"_s,
        u"Alles auswählen"_s},
    {u"Fenster"_s, u"Im Dock ablegen"_s, u"Zoomen"_s, u"-"_s, u"Schließen"_s},
};

const QList<QStringList> englishMacMenus {
    {u"Lerchruf"_s, u"About Lerchruf"_s, u"Services"_s, u"Hide Lerchruf"_s, u"Hide Others"_s, u"Show All"_s,
        u"Quit Lerchruf"_s},
    englishMenus.at(1),
    englishMenus.at(2),
};
const QList<QStringList> germanMacMenus {
    {u"Lerchruf"_s, u"Über Lerchruf"_s, u"Dienste"_s, u"Lerchruf ausblenden"_s, u"Andere ausblenden"_s,
        u"Alle einblenden"_s, u"Lerchruf beenden"_s},
    germanMenus.at(1),
    germanMenus.at(2),
};

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void structureAndLabelsAfterRebuild_data();
    void structureAndLabelsAfterRebuild();
    void macMenuBarShowsEachApplicationItemOnce_data();
    void macMenuBarShowsEachApplicationItemOnce();
    void standardRolesAndShortcuts();
    void aboutBoxShowsNameAndVersion_data();
    void aboutBoxShowsNameAndVersion();
    void failedBuildKeepsTheBarInUse();
    void editActionsWorkOnTheFocusedTextField();
    void windowActionsWorkOnTheActiveWindow();
    void shortcutsFollowTheBarIntoTheWindow();
};

void TestMenuBar::cleanup()
{
    QCoreApplication::setApplicationVersion(QString());
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMessageBox*>(window))
            delete window;
    }
}

void TestMenuBar::structureAndLabelsAfterRebuild_data()
{
    QTest::addColumn<QStringList>("languages"); // reported one after the other
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("de") << QStringList {u"de"_s} << germanMenus;
    QTest::newRow("en") << QStringList {u"en"_s} << englishMenus;
    QTest::newRow("de then en") << QStringList {u"de"_s, u"en"_s} << englishMenus;
    QTest::newRow("en then de") << QStringList {u"en"_s, u"de"_s} << germanMenus;
    QTest::newRow("tag with white space and capitals") << QStringList {u"\u00A0DE-at "_s} << germanMenus;
    QTest::newRow("de then fr") << QStringList {u"de"_s, u"fr"_s} << englishMenus;
    QTest::newRow("Dutch") << QStringList {u"Dutch"_s} << englishMenus;
}

void TestMenuBar::structureAndLabelsAfterRebuild()
{
    QFETCH(QStringList, languages);
    QFETCH(QList<QStringList>, expected);

    MenuBarHolder holder(buildForLinux);
    QPointer<QMenuBar> previous;
    for (const QString& language : std::as_const(languages)) {
        QCOMPARE(failureOf(holder.languageHook()(language)), std::nullopt);
        QVERIFY(holder.menuBar());
        QVERIFY(!previous); // the replaced bar is released
        previous = holder.menuBar();
        QVERIFY(!holder.menuBar()->parent());
    }
    previous.clear();

    const QMenuBar& bar = *holder.menuBar();
    QCOMPARE(describe(bar), expected);
    const QList<QAction*> menus = bar.actions();
    for (const QAction* menu : menus) {
        QVERIFY(menu->isEnabled());
        const QList<QAction*> actions = menu->menu()->actions();
        for (const QAction* action : actions)
            QVERIFY(action->isEnabled());
    }
}

void TestMenuBar::macMenuBarShowsEachApplicationItemOnce_data()
{
    QTest::addColumn<QStringList>("languages"); // reported one after the other
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("de") << QStringList {u"de"_s} << germanMacMenus;
    QTest::newRow("en") << QStringList {u"en"_s} << englishMacMenus;
    QTest::newRow("de then en") << QStringList {u"de"_s, u"en"_s} << englishMacMenus;
    QTest::newRow("en then de-AT") << QStringList {u"en"_s, u"de-AT"_s} << germanMacMenus;
}

// About, Hide and Quit once each, in the application menu and in the bar's language; then Edit and
// Window.
void TestMenuBar::macMenuBarShowsEachApplicationItemOnce()
{
    QFETCH(QStringList, languages);
    QFETCH(QList<QStringList>, expected);

    MenuBarHolder holder(buildForMacOS);
    for (const QString& language : std::as_const(languages))
        QCOMPARE(failureOf(holder.setMenuLanguage(language)), std::nullopt);
    QCOMPARE(asShownOnMacOS(*holder.menuBar()), expected);
}

void TestMenuBar::standardRolesAndShortcuts()
{
    const MenuBuildResult built = buildMacosMenu(u"en"_s);
    QVERIFY2(built.ok(), qPrintable(built.error()));
    const QMenuBar& bar = *built.value();

    QCOMPARE(item(bar, u"About Lerchruf"_s)->menuRole(), QAction::AboutRole);
    QCOMPARE(item(bar, u"Quit Lerchruf"_s)->menuRole(), QAction::QuitRole);
    QCOMPARE(item(bar, u"Quit Lerchruf"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
    QCOMPARE(item(bar, u"Undo"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QCOMPARE(item(bar, u"Redo"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    QCOMPARE(item(bar, u"Cut"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Cut));
    QCOMPARE(item(bar, u"Copy"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Copy));
    QCOMPARE(item(bar, u"Paste"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Paste));
    QCOMPARE(item(bar, u"Select All"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::SelectAll));
    QCOMPARE(item(bar, u"Close"_s)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Close));
    // Edit and window items must not be moved into the application menu on macOS.
    QCOMPARE(item(bar, u"Copy"_s)->menuRole(), QAction::NoRole);
    QCOMPARE(item(bar, u"Close"_s)->menuRole(), QAction::NoRole);
}

void TestMenuBar::aboutBoxShowsNameAndVersion_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("applicationVersion");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");

    // Without a version of the application's own (as on Linux), the About box shows this build's.
    QTest::newRow("en, build version") << u"en"_s << QString() << u"About Lerchruf"_s << u"Version 1.1.8"_s;
    QTest::newRow("de, build version") << u"de"_s << QString() << u"Über Lerchruf"_s << u"Version 1.1.8"_s;
    QTest::newRow("application's version") << u"de"_s << u"2.0.1"_s << u"Über Lerchruf"_s << u"Version 2.0.1"_s;
}

void TestMenuBar::aboutBoxShowsNameAndVersion()
{
    QFETCH(QString, language);
    QFETCH(QString, applicationVersion);
    QFETCH(QString, title);
    QFETCH(QString, version);

    QCoreApplication::setApplicationVersion(applicationVersion);
    QStringList shown; // title, text
    const MenuBuildResult built = buildMacosMenu(language, [&shown](const QString& heading, const QString& text) {
        shown = QStringList {heading, text};
    });
    QVERIFY2(built.ok(), qPrintable(built.error()));
    item(*built.value(), title)->trigger();

    QCOMPARE(shown, (QStringList {title, u"Lerchruf\n"_s + version}));
    QVERIFY(!openMessageBox()); // the window shows it, no dialog of the platform
}

void TestMenuBar::failedBuildKeepsTheBarInUse()
{
    bool fail = false;
    MenuBarHolder holder([&fail](const QString& language) {
        return fail ? MenuBuildResult(Failure {u"Menu could not be created"_s}) : buildForLinux(language);
    });
    QCOMPARE(failureOf(holder.setMenuLanguage(u"de"_s)), std::nullopt);
    QMenuBar* inUse = holder.menuBar();

    fail = true;
    QCOMPARE(failureOf(holder.setMenuLanguage(u"en"_s)), std::optional(u"Menu could not be created"_s));
    QCOMPARE(holder.menuBar(), inUse);
    QCOMPARE(describe(*holder.menuBar()), germanMenus);
    // The application menu that macOS draws stays in the bar's language too.
    QCOMPARE(QCoreApplication::translate("MAC_APPLICATION_MENU", "Hide %1"), u"%1 ausblenden"_s);
}

void TestMenuBar::editActionsWorkOnTheFocusedTextField()
{
    QWidget window;
    auto* field = new QLineEdit(u"Wake up"_s, &window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    field->deselect();
    QCOMPARE(QApplication::focusWidget(), field);

    const MenuBuildResult built = buildMacosMenu(u"de"_s);
    QVERIFY2(built.ok(), qPrintable(built.error()));
    const QMenuBar& bar = *built.value();

    item(bar, u"Alles auswählen"_s)->trigger();
    QCOMPARE(field->selectedText(), u"Wake up"_s);
    item(bar, u"Ausschneiden"_s)->trigger();
    QCOMPARE(field->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), u"Wake up"_s);
    item(bar, u"Widerrufen"_s)->trigger();
    QCOMPARE(field->text(), u"Wake up"_s);
    item(bar, u"Wiederholen"_s)->trigger();
    QCOMPARE(field->text(), QString());
    item(bar, u"Einsetzen"_s)->trigger();
    item(bar, u"Einsetzen"_s)->trigger();
    QCOMPARE(field->text(), u"Wake upWake up"_s);
    field->setSelection(0, 4);
    item(bar, u"Kopieren"_s)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), u"Wake"_s);
}

void TestMenuBar::windowActionsWorkOnTheActiveWindow()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const MenuBuildResult built = buildMacosMenu(u"de"_s);
    QVERIFY2(built.ok(), qPrintable(built.error()));
    const QMenuBar& bar = *built.value();

    item(bar, u"Zoomen"_s)->trigger();
    QVERIFY(window.isMaximized());
    item(bar, u"Zoomen"_s)->trigger();
    QVERIFY(!window.isMaximized());
    item(bar, u"Im Dock ablegen"_s)->trigger();
    QVERIFY(window.isMinimized());

    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    item(bar, u"Schließen"_s)->trigger();
    QVERIFY(!window.isVisible());
}

void TestMenuBar::shortcutsFollowTheBarIntoTheWindow()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QWidget;
    button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();

    MenuBarHolder holder([](const QString& language) { return buildMacosMenu(language); });
    QCOMPARE(failureOf(holder.setMenuLanguage(u"en"_s)), std::nullopt);
    holder.setShortcutWindow(&window);
    const qsizetype carried = window.actions().size();
    QVERIFY(carried > 0);
    QCOMPARE(failureOf(holder.setMenuLanguage(u"de"_s)), std::nullopt);
    QCOMPARE(window.actions().size(), carried); // the old bar's actions left with it
    for (const QAction* action : window.actions())
        QVERIFY(action->text() != u"Close"_s);

    QTest::keySequence(&window, QKeySequence::keyBindings(QKeySequence::Close).constFirst());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestMenuBar)
#include "tst_menu_bar.moc"
