// Waking the screen on Linux through the session's screen saver on a private session bus, the X11
// tool only where no screen saver is there and the window is on X11, and the alarm engine waking
// it 30 seconds before an alarm on the simulated clock.
#include "core/AlarmEngine.h"
#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"
#include "tests/host/StandInBus.h"
#include "tests/host/StubTools.h"
#include "tests/support/AlarmCoreStack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kFreedesktop = u"org.freedesktop.ScreenSaver"_s;
const QString kGnome = u"org.gnome.ScreenSaver"_s;
const QString kFreedesktopCall = u"org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver"_s;
const QString kGnomeCall = u"org.gnome.ScreenSaver /org/gnome/ScreenSaver"_s;

struct Host
{
    Host(const QString& sessionBus, bool x11Display)
    {
        HostSetup setup;
        setup.platform = HostPlatform::Linux;
        setup.pathRoot = root.path();
        setup.searchPath = tools.binDir();
        setup.power.sessionBusAddress = sessionBus;
        setup.power.x11Display = x11Display;
        bridge = std::make_shared<CommandBridge>(std::move(setup));
    }

    StubTools tools;
    QTemporaryDir root;
    std::shared_ptr<CommandBridge> bridge;
};

} // namespace

class TestScreenWake : public QObject
{
    Q_OBJECT

private slots:
    void wakeScreen_data();
    void wakeScreen();
    void theEngineWakesTheScreenThirtySecondsBeforeAnAlarm();
};

void TestScreenWake::wakeScreen_data()
{
    QTest::addColumn<QStringList>("savers"); // screen savers on the session bus; "none" for no bus at all
    QTest::addColumn<bool>("saverFails");
    QTest::addColumn<bool>("x11Display");
    QTest::addColumn<int>("xsetStatus"); // the X11 tool's exit status
    QTest::addColumn<QString>("reply"); // %1: the socket where no bus listens
    QTest::addColumn<QStringList>("activityCalls");
    QTest::addColumn<bool>("xsetRan");

    const QString woken = u"Screen awakened"_s;
    const QString noSaver = u"Error: no screen saver on the session bus (neither org.freedesktop.ScreenSaver nor "
                            u"org.gnome.ScreenSaver)"_s;
    const QStringList noBus {u"none"_s};
    QTest::newRow("freedesktop") << QStringList {kFreedesktop} << false << false << 0 << woken
                                 << QStringList {kFreedesktopCall} << false;
    QTest::newRow("GNOME only") << QStringList {kGnome} << false << false << 0 << woken << QStringList {kGnomeCall}
                                << false;
    QTest::newRow("both: freedesktop first") << QStringList {kGnome, kFreedesktop} << false << false << 0 << woken
                                             << QStringList {kFreedesktopCall} << false;
    QTest::newRow("screen saver refuses, X11 not tried")
        << QStringList {kFreedesktop} << true << true << 0 << u"Error: org.freedesktop.ScreenSaver: Screen is locked"_s
        << QStringList {kFreedesktopCall} << false;
    QTest::newRow("none on X11: the X11 tool")
        << QStringList {} << false << true << 0 << woken << QStringList {} << true;
    QTest::newRow("none on X11, the X11 tool fails")
        << QStringList {} << false << true << 1
        << u"Error: xset exited with status 1: xset:  unable to open display \"\""_s << QStringList {} << true;
    QTest::newRow("none on Wayland") << QStringList {} << false << false << 0 << noSaver << QStringList {} << false;
    QTest::newRow("no session bus on X11") << noBus << false << true << 0 << woken << QStringList {} << true;
    QTest::newRow("no session bus on Wayland")
        << noBus << false << false << 0
        << u"Error: the session bus is not reachable: Failed to connect to socket %1: No such file or directory"_s
        << QStringList {} << false;
}

void TestScreenWake::wakeScreen()
{
    QFETCH(QStringList, savers);
    QFETCH(bool, saverFails);
    QFETCH(bool, x11Display);
    QFETCH(int, xsetStatus);
    QFETCH(QString, reply);
    QFETCH(QStringList, activityCalls);
    QFETCH(bool, xsetRan);

    PrivateBus sessionBus;
    if (!sessionBus.isRunning())
        QSKIP("needs dbus-daemon");
    StandInServices services(sessionBus.address());
    const bool withBus = savers != QStringList {u"none"_s};
    if (withBus) {
        for (const QString& saver : std::as_const(savers))
            QVERIFY(services.addScreenSaver(saver, saverFails));
    }
    Host host(withBus ? sessionBus.address() : sessionBus.noBusAddress(), x11Display);
    host.tools.add(u"xset"_s, xsetStatus, {}, xsetStatus ? QByteArray("xset:  unable to open display \"\"\n") : "");

    const CommandReply answer = host.bridge->answer(u"wake_screen"_s, {});
    const QString shown = answer.ok ? answer.value.toString() : answer.error;
    if (reply.contains(u"%1"_s))
        reply = reply.arg(sessionBus.noBusAddress().mid(QStringLiteral("unix:path=").size()));
    QCOMPARE(shown, reply);
    QCOMPARE(services.activityCalls(), activityCalls);
    const QList<QStringList> xsetRuns = xsetRan ? QList<QStringList> {{u"s"_s, u"reset"_s}} : QList<QStringList> {};
    QCOMPARE(host.tools.calls(u"xset"_s), xsetRuns);
}

// The engine's hand-over reaches the screen saver through the asynchronous command bridge, as the
// program wires it: nothing before the alarm's minute less 30 seconds, one call then.
void TestScreenWake::theEngineWakesTheScreenThirtySecondsBeforeAnAlarm()
{
    PrivateBus sessionBus;
    if (!sessionBus.isRunning())
        QSKIP("needs dbus-daemon");
    StandInServices services(sessionBus.address());
    QVERIFY(services.addScreenSaver(kFreedesktop));
    Host host(sessionBus.address(), false);
    AsyncCommandCaller caller(host.bridge);

    const QDate monday(2025, 3, 3);
    AlarmCoreStack core(QDateTime(monday, QTime(7, 59, 0)));
    const QJsonObject alarm {{u"id"_s, u"a"_s}, {u"time"_s, u"08:00"_s}, {u"label"_s, u"Wake up"_s},
        {u"enabled"_s, true}, {u"repeatType"_s, u"weekly"_s}, {u"days"_s, QJsonArray {u"mo"_s}}};
    QVERIFY(core.alarms->importAlarms(QString::fromUtf8(QJsonDocument(QJsonArray {alarm}).toJson())));
    AlarmEngine::HandOvers handOvers;
    handOvers.wakeScreen = AlarmEngine::wakeScreenThrough(caller);
    core.engine->attach(std::move(handOvers));
    core.engine->start();

    core.clock.advanceTo(QDateTime(monday, QTime(7, 59, 29, 900)));
    QCOMPARE(services.activityCalls(), QStringList {});
    QTest::ignoreMessage(QtInfoMsg, "Waking screen, alarm in 30 seconds");
    core.clock.advanceTo(QDateTime(monday, QTime(7, 59, 30, 500)));
    QTRY_COMPARE_WITH_TIMEOUT(services.activityCalls(), QStringList {kFreedesktopCall}, 20000);
    core.clock.advanceTo(QDateTime(monday, QTime(7, 59, 59, 900)));
    QCOMPARE(services.activityCalls().size(), 1);
}

QTEST_GUILESS_MAIN(TestScreenWake)
#include "tst_screenwake.moc"
