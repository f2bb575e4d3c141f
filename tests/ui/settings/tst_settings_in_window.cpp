// The settings half inside the real window content: the outside-click rule around the editor and
// the list switches, and the start-up steps that the interface runs for the panel.
#include "tests/support/InterfaceStack.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/SleepModeSection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

namespace {
// The interface over the real core and the settings panel, on a simulated clock, shown; the tests
// start it themselves.
struct Window : InterfaceStack
{
    explicit Window(const QDateTime& start, const Prepare& prepare = {})
        : InterfaceStack(start, prepare)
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

QTEST_MAIN(TestSettingsInWindow)
#include "tst_settings_in_window.moc"
