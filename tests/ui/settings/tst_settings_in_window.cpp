// The settings half inside the real window content: the outside-click rule around the editor and
// the list switches, and the start-up steps that the interface runs for the panel.
#include "tests/support/ComputerTexts.h"
#include "tests/support/InterfaceStack.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/PowerSection.h"
#include "ui/settings/SleepModeSection.h"
#include "ui/settings/WakeHelperSection.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The interface over the real core and the settings panel, on a simulated clock, shown; the tests
// start it themselves.
struct Window : InterfaceStack
{
    explicit Window(const QDateTime& start, const Prepare& prepare = {}, bool buildPanel = true)
        : InterfaceStack(start, prepare, {QStringLiteral("en")}, nullptr, buildPanel)
    {
        root()->show();
    }

    void click(QWidget* target, QPoint at = {})
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
        QCoreApplication::processEvents(); // the outside-click rule runs after the control
    }
};

const QDateTime MONDAY_NOON(QDate(2025, 3, 3), QTime(12, 0));
} // namespace

class TestSettingsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void panelLiesOverTheClockBetweenTheSidePieces();
    void editorClosingByCrossKeepsThePanelByBackdropClosesIt();
    void listSwitchKeepsThePanelOpen();
    void storedPowerOnAsksAtStartAndEveryTenHours();
    void restartInsideTheNightPeriodDimsBothClocks();
    void startUpRunsWithoutThePanelWhichTheGearBuilds();
    void firstOpeningShowsWhatTheHostAnswered_data();
    void firstOpeningShowsWhatTheHostAnswered();
    void onlyWhatIsSeenTakesThePointer();
};

void TestSettingsInWindow::panelLiesOverTheClockBetweenTheSidePieces()
{
    Window w(MONDAY_NOON);
    const QRect clock = w.interface->clockFace()->geometry();
    QCOMPARE(w.panel->geometry(), clock.adjusted(35, 50, -35, -50));
    QCOMPARE(w.panel->editor().geometry(), w.interface->root()->rect());
}

void TestSettingsInWindow::editorClosingByCrossKeepsThePanelByBackdropClosesIt()
{
    Window w(MONDAY_NOON);
    w.interface->init();
    w.click(w.control("settings-btn"));
    QVERIFY(w.panel->isOpen());

    w.click(w.control("add-alarm-btn"));
    QVERIFY(w.panel->editor().isOpen());
    QVERIFY(w.panel->isOpen());
    w.click(w.control("close-modal"));
    QVERIFY(!w.panel->editor().isOpen());
    QVERIFY(w.panel->isOpen());

    w.click(w.control("add-alarm-btn"));
    QVERIFY(w.panel->editor().isOpen());
    w.click(&w.panel->editor(), QPoint(3, 3));
    QVERIFY(!w.panel->editor().isOpen());
    QVERIFY(!w.panel->isOpen());
}

void TestSettingsInWindow::listSwitchKeepsThePanelOpen()
{
    Window w(MONDAY_NOON);
    w.alarms->addAlarm(QJsonObject {{QStringLiteral("time"), QStringLiteral("07:00")}});
    w.interface->init();
    w.click(w.control("settings-btn"));
    w.click(w.control("alarm-toggle"));
    QVERIFY(w.panel->isOpen());
    QVERIFY(!w.panel->editor().isOpen());
    QCOMPARE(w.alarms->getAlarms().first().value(QStringLiteral("enabled")), QJsonValue(false));
}

void TestSettingsInWindow::storedPowerOnAsksAtStartAndEveryTenHours()
{
    Window w(MONDAY_NOON,
        [](KeyValueStore& store) { store.setValue(PreferenceStore::kPreventSleepKey, QStringLiteral("true")); });
    w.interface->init();
    QCOMPARE(w.bridge.count(QStringLiteral("prevent_sleep")), 1);
    QCOMPARE(w.bridge.calls().at(w.bridge.commands().indexOf(QStringLiteral("prevent_sleep"))).args,
        (QJsonObject {{QStringLiteral("minutes"), 720}}));
    const qint64 tenHours = 10LL * 60 * 60 * 1000;
    w.clock.advance(tenHours - 1);
    QCOMPARE(w.bridge.count(QStringLiteral("prevent_sleep")), 1);
    w.clock.advance(1);
    QCOMPARE(w.bridge.count(QStringLiteral("prevent_sleep")), 2);
}

void TestSettingsInWindow::restartInsideTheNightPeriodDimsBothClocks()
{
    Window w(QDateTime(QDate(2025, 3, 3), QTime(23, 15)), [](KeyValueStore& store) {
        store.setValue(PreferenceStore::kSleepModeKey,
            QStringLiteral(
                R"({"enabled":true,"brightness":20,"autoStartTime":"22:00","autoEndTime":"06:00","isActive":false})"));
    });
    w.interface->init();
    QVERIFY(w.interface->root()->property("sleep-mode-active").toBool());
    QCOMPARE(w.panel->sleepMode().brightnessFactor(), 0.2);
    // The panel and the editor are never dimmed: no effect sits on them.
    QVERIFY(!w.panel->editor().graphicsEffect());
}

// The application builds the panel and the editor on the first opening. Until then the start-up's
// night mode, prevent-sleep with its renewal and the wake-helper query run all the same, a language
// change reaches the sections, and the panel built later shows the language in force and switches it.
void TestSettingsInWindow::startUpRunsWithoutThePanelWhichTheGearBuilds()
{
    Window w(
        QDateTime(QDate(2025, 3, 3), QTime(23, 15)),
        [](KeyValueStore& store) {
            store.setValue(PreferenceStore::kPreventSleepKey, QStringLiteral("true"));
            store.setValue(PreferenceStore::kSleepModeKey,
                QStringLiteral(
                    R"({"enabled":true,"brightness":20,"autoStartTime":"22:00","autoEndTime":"06:00","isActive":false})"));
        },
        false);
    w.startCatalogue();
    w.interface->init();
    QVERIFY(!w.control("settings-panel"));
    QVERIFY(!w.control("alarm-modal"));
    QVERIFY(!w.control("settings-title"));
    QCOMPARE(w.bridge.count(QStringLiteral("prevent_sleep")), 1);
    // Asked twice: by the wake-schedule sync that follows the list, and by the wake-helper section.
    QCOMPARE(w.bridge.count(QStringLiteral("is_wake_helper_installed")), 2);
    QVERIFY(w.root()->property("sleep-mode-active").toBool());
    QCOMPARE(w.settings->sleepMode().brightnessFactor(), 0.2);

    // Ten hours on: renewed, and the minute check has lifted the night dimming at 06:00.
    w.clock.advance(10LL * 60 * 60 * 1000);
    QCOMPARE(w.bridge.count(QStringLiteral("prevent_sleep")), 2);
    QVERIFY(!w.root()->property("sleep-mode-active").toBool());

    w.i18n.setLanguage(QStringLiteral("de"), true);
    QCOMPARE(w.control<QLabel>("wake-helper-title")->text(), QStringLiteral("Aus Ruhezustand aufwecken"));
    QVERIFY(!w.settings->builtPanel());
    // An alarm stored while the panel does not exist yet: the panel built later lists it.
    w.alarms->addAlarm(QJsonObject {{QStringLiteral("time"), QStringLiteral("07:00")}});

    w.click(w.control("settings-btn"));
    SettingsPanel* panel = w.settings->builtPanel();
    QVERIFY(panel);
    QVERIFY(w.control("alarm-info"));
    QVERIFY(w.control("alarm-info")->isVisible());
    QVERIFY(panel->isOpen());
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), w.interface->clockFace()->geometry().adjusted(35, 50, -35, -50));
    QVERIFY(w.settings->sleepMode().isVisible());
    QVERIFY(w.settings->power().isVisible());
    QVERIFY(w.settings->wakeHelper().isVisible());
    QVERIFY(panel->isAncestorOf(&w.settings->power()));
    QCOMPARE(w.control<QLabel>("settings-title")->text(), QStringLiteral("Wecker-Einstellungen"));
    auto* selector = w.control<QComboBox>("language-select");
    QCOMPARE(selector->currentData().toString(), QStringLiteral("de"));

    // A person picks English with the keyboard.
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Up);
    QCOMPARE(w.i18n.getLanguage(), QStringLiteral("en"));
    QCOMPARE(w.control<QLabel>("settings-title")->text(), QStringLiteral("Alarm Settings"));

    // The editor opens over the panel and closes again; the gear closes the panel.
    w.click(w.control("add-alarm-btn"));
    QVERIFY(panel->editor().isOpen());
    QTest::keyClick(w.root(), Qt::Key_Escape);
    QVERIFY(!panel->editor().isOpen());
    w.click(w.control("settings-btn"));
    QVERIFY(!panel->isOpen());
    QCOMPARE(w.settings->builtPanel(), panel);
}

void TestSettingsInWindow::firstOpeningShowsWhatTheHostAnswered_data()
{
    QTest::addColumn<bool>("keepAwake");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("answered"); // whether the host has told about the wake helper yet
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("helper");
    const QString heldEn = ComputerTexts::heldEn();
    const QString offEn = ComputerTexts::offEn();
    const QString heldDe = ComputerTexts::heldDe();
    const QString offDe = ComputerTexts::offDe();
    QTest::newRow("en on installed") << true << true << true << "en" << heldEn << "Active";
    QTest::newRow("en on missing") << true << false << true << "en" << heldEn << "Not installed";
    QTest::newRow("en off installed") << false << true << true << "en" << offEn << "Active";
    QTest::newRow("en off missing") << false << false << true << "en" << offEn << "Not installed";
    QTest::newRow("de on installed") << true << true << true << "de" << heldDe << "Aktiv";
    QTest::newRow("de on missing") << true << false << true << "de" << heldDe << "Nicht installiert";
    QTest::newRow("de off installed") << false << true << true << "de" << offDe << "Aktiv";
    QTest::newRow("de off missing") << false << false << true << "de" << offDe << "Nicht installiert";
    QTest::newRow("en on unanswered") << true << false << false << "en" << heldEn << "Checking…";
    QTest::newRow("de off unanswered") << false << false << false << "de" << offDe << "Wird geprüft…";
}

// The host has answered before the panel is first opened: the panel built then shows those answers,
// not the texts the sections start with.
void TestSettingsInWindow::firstOpeningShowsWhatTheHostAnswered()
{
    QFETCH(bool, keepAwake);
    QFETCH(bool, installed);
    QFETCH(bool, answered);
    QFETCH(QString, language);
    QFETCH(QString, power);
    QFETCH(QString, helper);
    InterfaceStack w(
        MONDAY_NOON,
        [keepAwake](KeyValueStore& store) {
            store.setValue(PreferenceStore::kPreventSleepKey, keepAwake ? u"true"_s : u"false"_s);
        },
        {language}, nullptr, false);
    w.root()->show();
    w.startCatalogue();
    w.interface->init();
    while (answered && w.bridge.answer(u"is_wake_helper_installed"_s, RecordingBridge::ok(installed))) { }
    QCOMPARE(w.bridge.answer(u"prevent_sleep"_s, RecordingBridge::ok(u"held"_s)), keepAwake);

    QTest::mouseClick(w.control("settings-btn"), Qt::LeftButton);
    QVERIFY(w.settings->builtPanel());
    QVERIFY(w.settings->builtPanel()->isOpen());
    auto* status = w.control<QLabel>("power-status");
    QCOMPARE(status->text(), power);
    QCOMPARE(status->property("active").toBool(), keepAwake);
    QCOMPARE(w.control<QLabel>("helper-status-text")->text(), helper);
    QCOMPARE(w.control<QPushButton>("install-helper-btn")->text(),
        w.i18n.translate()(installed ? u"uninstallHelper"_s : u"installHelper"_s, {}));
}

// The window's shape for the pointer: the clock, and the whole window while the editor's backdrop
// covers it or an alarm rings; the see-through strips above and below the clock are left out.
void TestSettingsInWindow::onlyWhatIsSeenTakesThePointer()
{
    Window w(MONDAY_NOON);
    w.alarms->addAlarm(QJsonObject {{u"time"_s, u"12:01"_s},
        {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}}});
    w.interface->init();
    QSignalSpy changed(w.interface.get(), &Interface::visibleShapeChanged);
    const QRect clock = w.interface->clockFace()->geometry();
    const QRegion whole(w.root()->rect());
    QCOMPARE(w.interface->visibleShape(), QRegion(clock));
    QVERIFY(!w.interface->visibleShape().contains(QPoint(350, clock.top() - 10)));
    QVERIFY(!w.interface->visibleShape().contains(QPoint(350, clock.bottom() + 10)));

    w.click(w.control("settings-btn"));
    w.click(w.control("add-alarm-btn"));
    QCOMPARE(w.interface->visibleShape(), whole);
    QVERIFY(!changed.isEmpty());
    changed.clear();
    w.click(w.control("close-modal"));
    QCOMPARE(w.interface->visibleShape(), QRegion(clock));
    QVERIFY(!changed.isEmpty());

    changed.clear();
    w.clock.advance(61'000);
    QVERIFY(w.interface->overlay()->isShown());
    QCOMPARE(w.interface->visibleShape(), whole);
    QVERIFY(!changed.isEmpty());
    QTest::keyClick(w.root(), Qt::Key_Escape);
    QCOMPARE(w.interface->visibleShape(), QRegion(clock));
}

QTEST_MAIN(TestSettingsInWindow)
#include "tst_settings_in_window.moc"
