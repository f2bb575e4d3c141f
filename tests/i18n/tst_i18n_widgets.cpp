/*
 * Checks that widgets marked with text keys are filled in the language in force, and that the
 * language selector and the I18n stay in step. bindWindow() ties a window to the I18n, so that
 * init() and each switch fill it, while apply() fills one part on demand. The selector works both
 * ways: a user's pick switches and stores the language, and a switch in code moves the selector
 * without its signal, which keeps the two from calling each other in a loop.
 */
#include "i18n/I18n.h"
#include "i18n/widgets/I18nWidgets.h"
#include "i18n/widgets/TextMarkers.h"
#include "tests/i18n/I18nDoubles.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small window marked like the real views: a group with a title, a label, a button with three
// markers, a text field with a placeholder, an unmarked label and the language selector.
struct MarkedWindow
{
    // Owns the widgets below: adding them to the layouts makes them its children, so the raw
    // pointers are valid as long as this struct and must not be deleted.
    QWidget window;
    QGroupBox* group;
    QLabel* label;
    QPushButton* button;
    QLineEdit* field;
    QLabel* unmarked;
    QComboBox* selector;

    MarkedWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        group = new QGroupBox;
        group->setProperty(TextMarkers::kText, u"alarmSettings"_s);
        auto* inner = new QVBoxLayout(group);
        label = new QLabel;
        label->setProperty(TextMarkers::kText, u"settings"_s);
        inner->addWidget(label);
        button = new QPushButton;
        // The three markers go to three different places on the same button: its text, its tooltip
        // and its accessible name.
        button->setProperty(TextMarkers::kText, u"save"_s);
        button->setProperty(TextMarkers::kTitle, u"toggleTimeFormat"_s);
        button->setProperty(TextMarkers::kAccessibleName, u"close"_s);
        inner->addWidget(button);
        field = new QLineEdit;
        field->setProperty(TextMarkers::kPlaceholder, u"labelPlaceholder"_s);
        inner->addWidget(field);
        layout->addWidget(group);
        // Has no marker, so its text must survive every fill.
        unmarked = new QLabel(u"24H"_s);
        layout->addWidget(unmarked);
        selector = new QComboBox;
        // The selector is found by this object name, not by a marker.
        selector->setObjectName(QString::fromUtf16(I18nWidgets::languageSelectorName));
        // The language code is the item's data. The order matters to the tests: index 0 is English
        // and index 1 German.
        selector->addItem(u"English"_s, u"en"_s);
        selector->addItem(u"Deutsch"_s, u"de"_s);
        layout->addWidget(selector);
    }
};

} // namespace

class TestI18nWidgets : public QObject
{
    Q_OBJECT

private slots:
    void fillsMarkedWidgets_data();
    void fillsMarkedWidgets();
    void appliesOnlyUnderTheRootIncludingIt();
    void userPickSwitchesAndPersists();
    void switchingInCodeDoesNotLoopThroughTheSelector();
};

void TestI18nWidgets::fillsMarkedWidgets_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("texts"); // group, label, button, tooltip, accessible name, placeholder
    QTest::addColumn<QLocale::Language>("locale");
    QTest::addColumn<int>("selected");

    QTest::newRow("en") << u"en-GB"_s
                        << QStringList {u"Alarm Settings"_s, u"Settings"_s, u"Save"_s, u"Toggle 12/24-hour format"_s,
                               u"Close"_s, u"e.g. Wake up"_s}
                        << QLocale::English << 0;
    QTest::newRow("de") << u"de-CH"_s
                        << QStringList {u"Wecker-Einstellungen"_s, u"Einstellungen"_s, u"Speichern"_s,
                               u"Zwischen 12- und 24-Stunden-Format wechseln"_s, u"Schließen"_s, u"z. B. Aufstehen"_s}
                        << QLocale::German << 1;
}

void TestI18nWidgets::fillsMarkedWidgets()
{
    QFETCH(QString, system);
    QFETCH(QStringList, texts);
    QFETCH(QLocale::Language, locale);
    QFETCH(int, selected);

    MarkedWindow w;
    I18n i18n(nullptr, nullptr, {system});
    // Binding comes before init(), so the first fill already has the detected language.
    I18nWidgets::bindWindow(i18n, &w.window);
    i18n.init();

    QCOMPARE(w.group->title(), texts[0]);
    QCOMPARE(w.label->text(), texts[1]);
    QCOMPARE(w.button->text(), texts[2]);
    QCOMPARE(w.button->toolTip(), texts[3]);
    QCOMPARE(w.button->accessibleName(), texts[4]);
    QCOMPARE(w.field->placeholderText(), texts[5]);
    QCOMPARE(w.unmarked->text(), u"24H"_s);
    QCOMPARE(w.window.locale().language(), locale);
    // The label gets no locale of its own; it inherits the window's, which also governs how dates
    // and numbers are shown.
    QCOMPARE(w.label->locale().language(), locale);
    QCOMPARE(w.selector->currentIndex(), selected);
}

// The group serves as root, so its own title and its children are filled, while the selector
// beside it keeps its index.
void TestI18nWidgets::appliesOnlyUnderTheRootIncludingIt()
{
    MarkedWindow w;
    I18n i18n(nullptr, nullptr, {});
    i18n.setLanguage(u"de"_s, false); // no window bound: nothing is filled yet
    QCOMPARE(w.label->text(), QString());

    I18nWidgets::apply(i18n, w.group);

    QCOMPARE(w.group->title(), u"Wecker-Einstellungen"_s);
    QCOMPARE(w.button->text(), u"Speichern"_s);
    QCOMPARE(w.selector->currentIndex(), 0); // outside the root
    // The locale is the exception: it is set on the window that contains the root, not just on the
    // root.
    QCOMPARE(w.window.locale().language(), QLocale::German);
}

void TestI18nWidgets::userPickSwitchesAndPersists()
{
    MarkedWindow w;
    TemporaryPreferences store;
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {u"en-US"_s});
    I18nWidgets::bindWindow(i18n, &w.window);
    i18n.init();
    host.clear();
    QSignalSpy changed(&i18n, &I18n::languageChanged);

    // The user moves the closed selector to the next item with the keyboard.
    w.selector->setFocus();
    // A real key press takes the same path as a user, from English at index 0 to German at index
    // 1.
    QTest::keyClick(w.selector, Qt::Key_Down);

    QCOMPARE(i18n.getLanguage(), u"de"_s);
    QCOMPARE(store.storedLanguage(), std::optional(u"de"_s));
    // One pick gives one switch, although the switch in turn updates the selector; the host is
    // told just once too.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(host.calls().size(), 1);
    QCOMPARE(w.button->text(), u"Speichern"_s);
    QCOMPARE(w.selector->currentIndex(), 1);
}

void TestI18nWidgets::switchingInCodeDoesNotLoopThroughTheSelector()
{
    MarkedWindow w;
    TemporaryPreferences store;
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {});
    I18nWidgets::bindWindow(i18n, &w.window);
    i18n.init();
    host.clear();
    QSignalSpy changed(&i18n, &I18n::languageChanged);
    // Watches the selector's own signal, which the binding needs for user picks and which must
    // stay silent when code moves the index.
    QSignalSpy selectorChanged(w.selector, &QComboBox::currentIndexChanged);

    i18n.setLanguage(u"de"_s, false);

    QCOMPARE(w.selector->currentIndex(), 1);
    QCOMPARE(selectorChanged.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(host.calls().size(), 1);
    // A pick in the selector is stored, so a write here would show that the switch had come back
    // through it.
    QCOMPARE(store.writes(), 0);
}

// Widgets need a full QApplication, unlike the tests that use I18n alone.
QTEST_MAIN(TestI18nWidgets)
#include "tst_i18n_widgets.moc"
