// The power switch over the real host: the command bridge on its own threads, the login manager on a
// private bus and stub tools on the search path. Each case runs from the click on the switch to
// what the host answered (the console line) and what the panel then shows.
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"
#include "i18n/I18n.h"
#include "tests/host/StandInBus.h"
#include "tests/host/StubTools.h"
#include "tests/support/ComputerTexts.h"
#include "ui/settings/PowerSection.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostPlatform)

namespace {

enum class Bus
{
    LoginManagerGrants,
    LoginManagerRefuses,
    NoLoginManager,
    NoBus,
};

enum class Tool
{
    Missing,
    ExitsAtOnce, // exits 1 at once with a complaint on standard error
    KeepsRunning, // until the test lets it go
};

} // namespace

Q_DECLARE_METATYPE(Bus)
Q_DECLARE_METATYPE(Tool)

class TestPowerHost : public QObject
{
    Q_OBJECT

private slots:
    void keepAwakeTellsWhatTheHostHas_data();
    void keepAwakeTellsWhatTheHostHas();
};

void TestPowerHost::keepAwakeTellsWhatTheHostHas_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<Bus>("bus");
    QTest::addColumn<Tool>("tool"); // the login manager's inhibitor holder on Linux, caffeinate on macOS
    QTest::addColumn<QString>("console"); // %1: the socket where no bus listens
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("inhibitorsWhileRunning");

    const auto onLinux = HostPlatform::Linux;
    const auto mac = HostPlatform::MacOS;
    const QString held = ComputerTexts::heldEn();
    const QString failed = u"✗ Could not keep the computer awake: "_s;

    QTest::newRow("inhibitor granted") << onLinux << Bus::LoginManagerGrants << Tool::KeepsRunning
                                       << u"Prevent Sleep: Sleep prevented for 720 minutes"_s << held << 1;
    QTest::newRow("inhibitor refused") << onLinux << Bus::LoginManagerRefuses << Tool::KeepsRunning
                                       << u"prevent_sleep error: Error: the login manager refused: Permission denied"_s
                                       << failed + u"the login manager refused: Permission denied"_s << 0;
    QTest::newRow("no login manager")
        << onLinux << Bus::NoLoginManager << Tool::KeepsRunning
        << u"prevent_sleep error: Error: no login manager on the system bus: The name org.freedesktop.login1 was "
           u"not provided by any .service files"_s
        << failed
            + u"no login manager on the system bus: The name org.freedesktop.login1 was not provided by any "
              u".service files"_s
        << 0;
    QTest::newRow("no bus") << onLinux << Bus::NoBus << Tool::KeepsRunning
                            << u"prevent_sleep error: Error: the system bus is not reachable: Failed to connect to "
                               u"socket %1: No such file or directory"_s
                            << failed
            + u"the system bus is not reachable: Failed to connect to socket %1: No such file or directory"_s
                            << 0;
    QTest::newRow("inhibitor granted, holder missing")
        << onLinux << Bus::LoginManagerGrants << Tool::Missing
        << u"prevent_sleep error: Error: the inhibitor cannot be held: No such file or directory"_s
        << failed + u"the inhibitor cannot be held: No such file or directory"_s << 0;
    QTest::newRow("inhibitor granted, holder exits at once")
        << onLinux << Bus::LoginManagerGrants << Tool::ExitsAtOnce
        << u"prevent_sleep error: Error: the inhibitor cannot be held: sleep exited with status 1: invalid "
           u"time interval"_s
        << failed + u"the inhibitor cannot be held: sleep exited with status 1: invalid time interval"_s << 0;

    QTest::newRow("caffeinate missing") << mac << Bus::NoBus << Tool::Missing
                                        << u"prevent_sleep error: Error: No such file or directory"_s
                                        << failed + u"No such file or directory"_s << 0;
    QTest::newRow("caffeinate exits 1 at once")
        << mac << Bus::NoBus << Tool::ExitsAtOnce
        << u"prevent_sleep error: Error: caffeinate exited with status 1: invalid time interval"_s
        << failed + u"caffeinate exited with status 1: invalid time interval"_s << 0;
    QTest::newRow("caffeinate keeps running")
        << mac << Bus::NoBus << Tool::KeepsRunning << u"Prevent Sleep: Sleep prevented for 720 minutes"_s << held << 0;
}

void TestPowerHost::keepAwakeTellsWhatTheHostHas()
{
    QFETCH(HostPlatform, platform);
    QFETCH(Bus, bus);
    QFETCH(Tool, tool);
    QFETCH(QString, console);
    QFETCH(QString, status);
    QFETCH(int, inhibitorsWhileRunning);

    PrivateBus systemBus;
    if (!systemBus.isRunning())
        QSKIP("needs dbus-daemon");
    StandInServices services(systemBus.address());
    if (bus == Bus::LoginManagerGrants || bus == Bus::LoginManagerRefuses) {
        QVERIFY(services.addLoginManager(
            bus == Bus::LoginManagerGrants ? StandInServices::Login::Grants : StandInServices::Login::Refuses));
    }
    const QString noBusSocket = systemBus.noBusAddress().mid(QStringLiteral("unix:path=").size());
    if (console.contains(u"%1"_s)) {
        console = console.arg(noBusSocket);
        status = status.arg(noBusSocket);
    }

    StubTools tools;
    QTemporaryDir root;
    Gate gate(root.filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    const QString toolName = platform == HostPlatform::Linux ? u"sleep"_s : u"caffeinate"_s;
    if (tool == Tool::ExitsAtOnce)
        tools.add(toolName, 1, {}, "invalid time interval\n");
    else if (tool == Tool::KeepsRunning)
        tools.add(toolName, 0, {}, {}, "read line < '" + gate.path + "'");

    HostSetup setup;
    setup.platform = platform;
    setup.pathRoot = root.path();
    setup.searchPath = tools.binDir();
    setup.power.systemBusAddress = bus == Bus::NoBus ? systemBus.noBusAddress() : systemBus.address();
    setup.power.sessionBusAddress = systemBus.noBusAddress();
    AsyncCommandCaller caller(std::make_shared<CommandBridge>(std::move(setup)));

    QTemporaryDir folder;
    KeyValueStore store(folder.filePath(u"prefs.ini"_s));
    PreferenceStore preferences(store);
    I18n i18n {nullptr, nullptr, {u"en"_s}};
    i18n.setLanguage(u"en"_s, false);
    PowerSection power(preferences, &caller, i18n.translate());
    auto* statusText = power.findChild<QLabel*>(u"power-status"_s);

    QTest::ignoreMessage(console.startsWith(u"Prevent Sleep"_s) ? QtInfoMsg : QtCriticalMsg, qPrintable(console));
    power.findChild<QAbstractButton*>(u"prevent-sleep-toggle"_s)->click();
    // Until the host has answered, the panel asks and claims nothing.
    QCOMPARE(statusText->text(), u"Asking to keep the computer awake…"_s);
    QVERIFY(!statusText->property("active").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(statusText->text(), status, 30000);
    QCOMPARE(statusText->property("active").toBool(), status.startsWith(u'✓'));
    QCOMPARE(statusText->property("failed").toBool(), status.startsWith(u'✗'));
    QVERIFY(power.findChild<QAbstractButton*>(u"prevent-sleep-toggle"_s)->isChecked());

    // On Linux the holder starts only once the login manager has granted the inhibitor.
    const bool granted = platform == HostPlatform::MacOS || bus == Bus::LoginManagerGrants;
    if (tool != Tool::Missing && granted) {
        QCOMPARE(tools.calls(toolName).size(), 1);
        const QStringList arguments
            = platform == HostPlatform::Linux ? QStringList {u"43200"_s} : QStringList {u"-d"_s, u"-t"_s, u"43200"_s};
        QCOMPARE(tools.calls(toolName).constFirst(), arguments);
    } else {
        QCOMPARE(tools.calls(toolName).size(), 0);
    }
    if (platform == HostPlatform::Linux && bus != Bus::NoBus && bus != Bus::NoLoginManager) {
        QCOMPARE(services.inhibitCalls(),
            (QList<QStringList> {
                {u"idle:sleep"_s, u"Lerchruf"_s, u"Keeping the computer awake for alarms"_s, u"block"_s}}));
    }
    QCOMPARE(services.inhibitorsHeld(), inhibitorsWhileRunning);
    // The holder keeps the inhibitor for as long as it runs, and no longer.
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(services.inhibitorsHeld(), 0, 20000);
}

QTEST_MAIN(TestPowerHost)
#include "tst_power_host.moc"
