// The window as a screen reader reads it: the accessibility tree of the face, the settings panel,
// the editor and the ringing overlay, in English and German. Every shown control a person can act on
// has a name, and the names say what the control is or does; the ringing overlay is an alert.
#include "core/Storage.h"
#include "tests/ui/settings/SettingsWindow.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/settings/AlarmEditorDialog.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QJsonArray>
#include <QPushButton>
#include <QSet>

namespace {
// A Monday, one minute before the alarm that storeOneAlarm() sets for Mondays at 08:31. The face's
// expected "08:30" rests on it as well.
const QDateTime MONDAY_0830(QDate(2025, 3, 3), QTime(8, 30));

// What windowShowing() brings up before the tree is read. Editor includes the steps of Panel,
// because the button that opens the editor is in the panel.
enum class View
{
    Face,
    Panel,
    Editor, // a new alarm
    Overlay,
};

// Passed to SettingsWindow as its prepare function. The values are tied to the expected names:
// time and label make up "08:31, Tea, on" and "Alarm: Tea, 08:31", and snooze is enabled so that
// the overlay has a snooze button to check.
void storeOneAlarm(KeyValueStore& store)
{
    const QJsonObject tea {{QStringLiteral("id"), QStringLiteral("a1")},
        {QStringLiteral("time"), QStringLiteral("08:31")}, {QStringLiteral("label"), QStringLiteral("Tea")},
        {QStringLiteral("enabled"), true}, {QStringLiteral("repeatType"), QStringLiteral("weekly")},
        {QStringLiteral("days"), QJsonArray {QStringLiteral("mo")}},
        {QStringLiteral("sound"), QStringLiteral("gentle-rise")},
        {QStringLiteral("snooze"), QJsonObject {{QStringLiteral("enabled"), true}, {QStringLiteral("duration"), 5}}}};
    Storage(store).set(AlarmManager::kStorageKey, QJsonArray {tea});
    // Night mode on (outside its hours), so that its options show.
    store.setValue(PreferenceStore::kSleepModeKey,
        QStringLiteral(
            R"({"enabled":true,"brightness":20,"autoStartTime":"22:00","autoEndTime":"06:00","isActive":false})"));
}

// The window in that language, shown, with the view brought up as a person would.
std::unique_ptr<SettingsWindow> windowShowing(View view, const QString& language)
{
    auto w = std::make_unique<SettingsWindow>(MONDAY_0830, storeOneAlarm, QStringList {language});
    // Null tells the caller that the window never became active; the tests check for it with
    // QVERIFY before they use the window.
    if (!w->showActive())
        return nullptr;
    if (view == View::Panel || view == View::Editor)
        w->openPanel();
    if (view == View::Editor)
        w->click(w->control("add-alarm-btn"));
    // From 08:30:00, 61 seconds lead to 08:31:01, just past the alarm's minute, so the overlay
    // comes up through the alarm itself and not by a direct call.
    if (view == View::Overlay)
        w->clock.advance(61 * 1000);
    return w;
}

// Decides by role which nodes need a name. Roles outside the list, such as static text, are not
// reported when they are unnamed, though their children are still visited. ListItem is in it
// because an alarm row reads as one.
bool actsOnInput(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ScrollBar:
        return true;
    default:
        return false;
    }
}

// The shown controls a person can act on that have no name: "role objectName" each.
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed)
{
    // An invisible node ends the walk for its whole subtree, so controls inside a hidden part are
    // not reported. The null check covers widgets and children that have no accessible interface.
    if (!node || node->state().invisible)
        return;
    // A name of nothing but spaces counts as missing. A node need not have a QObject behind it, so
    // the object name is read only if there is one.
    if (actsOnInput(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << QStringLiteral("%1 %2")
                       .arg(int(node->role()))
                       .arg(node->object() ? node->object()->objectName() : QString());
    // The walk goes on below a control that has a name, since a named alarm row can still hold an
    // unnamed switch.
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed);
}

// The objects of the tree a screen reader walks from node.
void collectObjects(QAccessibleInterface* node, QSet<const QObject*>& objects)
{
    // Unlike collectUnnamed(), this keeps invisible nodes; the test that uses the set sorts out
    // hidden widgets itself.
    if (!node)
        return;
    // Nodes without an object add a null pointer, which does no harm, because the set is only
    // asked about real widgets.
    objects.insert(node->object());
    for (int i = 0; i < node->childCount(); ++i)
        collectObjects(node->child(i), objects);
}

// A control by object name; "name[day]" picks the one whose `day` is that day code.
QWidget* find(const SettingsWindow& w, const QString& selector)
{
    // For "weekday-item[mo]" the bracket is at index 12: the name is the 12 characters before it,
    // and the rest, "mo]", loses its last character and leaves "mo". Without a bracket the day
    // stays empty and the first widget of that name is taken.
    const qsizetype open = selector.indexOf(QLatin1Char('['));
    const QString name = open < 0 ? selector : selector.left(open);
    const QString day = open < 0 ? QString() : selector.mid(open + 1).chopped(1);
    for (QWidget* widget : w.root()->findChildren<QWidget*>(name)) {
        if (day.isEmpty() || widget->property("day").toString() == day)
            return widget;
    }
    return nullptr;
}
} // namespace

// Every data row builds a window of its own through windowShowing(), so no row depends on what
// another one opened or let ring.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void everyShownControlHasAName_data();
    void everyShownControlHasAName();

    // Runs over the same views and languages, so a view added to the shared rows is covered by
    // both tests.
    void everyFocusableControlIsInTheTree_data() { everyShownControlHasAName_data(); }
    void everyFocusableControlIsInTheTree();

    void controlsReadAsListed_data();
    void controlsReadAsListed();
};

void TestAccessibleNames::everyShownControlHasAName_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QString>("language");
    for (const char* language : {"en", "de"}) {
        QTest::addRow("%s face", language) << View::Face << QString::fromLatin1(language);
        QTest::addRow("%s panel", language) << View::Panel << QString::fromLatin1(language);
        QTest::addRow("%s editor", language) << View::Editor << QString::fromLatin1(language);
        QTest::addRow("%s overlay", language) << View::Overlay << QString::fromLatin1(language);
    }
}

void TestAccessibleNames::everyShownControlHasAName()
{
    QFETCH(View, view);
    QFETCH(QString, language);
    const auto w = windowShowing(view, language);
    QVERIFY(w);
    QStringList unnamed;
    // Starts at the top-level widget, so the face, the panel, the editor and the overlay are all
    // checked as far as the view shows them.
    collectUnnamed(QAccessible::queryAccessibleInterface(w->root()), unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

// What holds the keyboard focus must be in the tree, or a screen reader cannot say what it is: a
// control inside a widget that reads as one item (an alarm row) included.
void TestAccessibleNames::everyFocusableControlIsInTheTree()
{
    QFETCH(View, view);
    QFETCH(QString, language);
    const auto w = windowShowing(view, language);
    QVERIFY(w);
    QSet<const QObject*> inTree;
    collectObjects(QAccessible::queryAccessibleInterface(w->root()), inTree);
    QStringList missing;
    // Goes through the widgets and not the tree, because a control absent from the tree could not
    // be found by walking it. The focus policies are bit sets: StrongFocus contains the TabFocus
    // bit and is checked, ClickFocus lacks it and is skipped.
    for (QWidget* widget : w->root()->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
            continue; // a spin box's text field: the spin box stands for it
        if (!inTree.contains(widget))
            missing << widget->objectName();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestAccessibleNames::controlsReadAsListed_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role"); // QAccessible::Role; 0: not checked
    QTest::addColumn<int>("checked"); // -1: not checkable

    const int any = 0;
    const int button = QAccessible::Button;
    const int radio = QAccessible::RadioButton;
    const int check = QAccessible::CheckBox;
    // One entry per control, turned into an English and a German row below. Checked states follow
    // from the setup where it applies: the night mode switch expects 1 because storeOneAlarm()
    // stores it as enabled. Names are spoken texts, so they carry no emoji.
    const struct
    {
        View view;
        const char* control;
        const char* en;
        const char* de;
        int role;
        int checked;
    } rows[] = {
        {View::Face, "settings-btn", "Settings", "Einstellungen", button, -1},
        {View::Face, "time-format-btn", "Toggle 12/24-hour format", "Zwischen 12- und 24-Stunden-Format wechseln",
            button, -1},
        {View::Face, "quit-btn", "Quit Lerchruf", "Lerchruf beenden", button, -1},
        {View::Face, "time-display", "08:30", "08:30", QAccessible::StaticText, -1},
        {View::Face, "weekday-item[mo]", "Monday", "Montag", any, -1},
        {View::Panel, "language-select", "Language", "Sprache", QAccessible::ComboBox, -1},
        {View::Panel, "alarm-item", "08:31, Tea, on", "08:31, Tea, an", QAccessible::ListItem, -1},
        {View::Panel, "sleep-mode-toggle", "Sleep Mode", "Nachtmodus", check, 1},
        {View::Panel, "prevent-sleep-toggle", "Power Management", "Energieverwaltung", check, 0},
        {View::Panel, "sleep-brightness", "Brightness", "Helligkeit", QAccessible::Slider, -1},
        {View::Panel, "sleep-auto-start", "Auto-start at", "Automatisch ab", any, -1},
        {View::Editor, "alarm-time", "Alarm Time", "Weckzeit", any, -1},
        {View::Editor, "alarm-label", "Label", "Bezeichnung", any, -1},
        {View::Editor, "type-recurring", "Recurring", "Wiederkehrend", radio, 1},
        {View::Editor, "type-once", "Once", "Einmalig", radio, 0},
        {View::Editor, "day-mo", "Monday", "Montag", check, 1},
        {View::Editor, "day-so", "Sunday", "Sonntag", check, 0},
        {View::Editor, "alarm-sound", "Sound", "Weckton", QAccessible::ComboBox, -1},
        {View::Editor, "preview-sound", "Play sound", "Weckton abspielen", button, -1},
        {View::Editor, "volume-slider", "Volume", "Lautstärke", QAccessible::Slider, -1},
        {View::Editor, "snooze-duration", "Snooze length in minutes", "Schlummerdauer in Minuten", any, -1},
        {View::Editor, "close-modal", "Close", "Schließen", button, -1},
        {View::Overlay, "alarm-notification", "Alarm: Tea, 08:31", "Wecker: Tea, 08:31", QAccessible::AlertMessage, -1},
        {View::Overlay, "snooze-btn", "Snooze", "Schlummern", button, -1},
    };
    for (const auto& row : rows) {
        // The language is a char pointer, and == against a literal would compare addresses;
        // QByteArrayView compares the characters. The names are read as UTF-8 for texts such as
        // "Schließen".
        for (const char* language : {"en", "de"}) {
            QTest::addRow("%s %s", language, row.control)
                << row.view << QString::fromLatin1(language) << QString::fromLatin1(row.control)
                << QString::fromUtf8(language == QByteArrayView("en") ? row.en : row.de) << row.role << row.checked;
        }
    }
}

void TestAccessibleNames::controlsReadAsListed()
{
    QFETCH(View, view);
    QFETCH(QString, language);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(int, checked);

    const auto w = windowShowing(view, language);
    QVERIFY(w);
    // Null if the view has no such control, so a renamed object name fails at the next check and
    // not in the accessibility calls.
    QWidget* widget = find(*w, control);
    QVERIFY(widget);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(node);
    QVERIFY(!node->state().invisible);
    QCOMPARE(node->text(QAccessible::Name), name);
    // 0 is QAccessible::NoRole, so it can mark "not checked" without hiding a role that a row
    // might expect.
    if (role)
        QCOMPARE(int(node->role()), role);
    // With -1 the state is not looked at. Otherwise checkable is tested first, because a control
    // that cannot be checked also reports checked as 0 and would pass for an unticked one.
    if (checked >= 0) {
        QVERIFY(node->state().checkable);
        QCOMPARE(int(node->state().checked), checked);
    }
}

// Creates the application object that widgets need and runs the slots. The class is declared in
// this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
