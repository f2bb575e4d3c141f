#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"
#include "tests/host/StubTools.h"
#include "tests/support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The host as the program sets it up, re-rooted in a folder: paths under root, tools from binDir.
std::shared_ptr<CommandBridge> makeBridge(const QString& root, const QString& binDir, HostPlatform platform,
    const Clock* clock = nullptr, MenuLanguageHandler menu = {})
{
    HostSetup setup;
    setup.platform = platform;
    setup.pathRoot = root;
    setup.searchPath = binDir;
    setup.resourceDir = [root] { return ResourceDirLookup(QDir(root).filePath(u"resources"_s)); };
    setup.clock = clock;
    setup.setMenuLanguage = std::move(menu);
    return std::make_shared<CommandBridge>(std::move(setup));
}

struct Fixture
{
    explicit Fixture(HostPlatform platform = HostPlatform::MacOS)
    {
        caller = std::make_unique<AsyncCommandCaller>(
            makeBridge(root.path(), tools.binDir(), platform, &clock, [this](const QString& language) -> Result<> {
                menuThread = QThread::currentThread();
                menuLanguages.append(language);
                return {};
            }));
    }

    StubTools tools;
    QTemporaryDir root;
    ManualClock clock;
    QThread* menuThread = nullptr;
    QStringList menuLanguages;
    std::unique_ptr<AsyncCommandCaller> caller;
};

struct Replies
{
    QList<CommandReply> received;
    QList<QThread*> threads;

    CommandCaller::ReplyHandler handler()
    {
        return [this](const CommandReply& reply) {
            received.append(reply);
            threads.append(QThread::currentThread());
        };
    }
};

} // namespace

class TestAsyncCommandCaller : public QObject
{
    Q_OBJECT

private slots:
    void replyComesLaterOnTheCallersThread();
    void unknownCommand();
    void menuWorkRunsOnTheMainThread();
    void aWaitingCommandHoldsUpNoOther();
    void everyCallGetsExactlyOneReply();
    void destroyingTheCallerDropsDueReplies();
    void schedulesAreWrittenInTheOrderSent();
    void onlyCommandsOnTheSameStateWaitForEachOther();
    void destroyingTheCallerNeverWaitsForARunningCommand();
    void quittingLeavesARunningInstallerToFinish();
};

void TestAsyncCommandCaller::replyComesLaterOnTheCallersThread()
{
    Fixture f;
    Replies replies;
    f.caller->call(u"check_sleep_permission"_s, {}, replies.handler());
    QVERIFY(replies.received.isEmpty()); // never from inside call()
    QTRY_COMPARE_WITH_TIMEOUT(replies.received.size(), 1, 20000);
    QVERIFY(replies.received[0].ok);
    QCOMPARE(replies.received[0].value, QJsonValue(true));
    QCOMPARE(replies.threads[0], QThread::currentThread());
}

void TestAsyncCommandCaller::unknownCommand()
{
    Fixture f;
    Replies replies;
    f.caller->call(u"Check_sleep_permission"_s, {}, replies.handler());
    QTRY_COMPARE_WITH_TIMEOUT(replies.received.size(), 1, 20000);
    QVERIFY(!replies.received[0].ok);
    QCOMPARE(replies.received[0].error, u"Command Check_sleep_permission not found"_s);
}

void TestAsyncCommandCaller::menuWorkRunsOnTheMainThread()
{
    Fixture f;
    Replies replies;
    f.caller->call(u"set_menu_language"_s, {{u"language"_s, u"de"_s}}, replies.handler());
    QVERIFY(f.menuLanguages.isEmpty());
    QVERIFY(replies.received.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(replies.received.size(), 1, 20000);
    QCOMPARE(f.menuLanguages, QStringList {u"de"_s});
    QCOMPARE(f.menuThread, QThread::currentThread());
    QVERIFY(replies.received[0].ok);
    QVERIFY(replies.received[0].value.isNull());

    f.caller->call(u"set_menu_language"_s, {{u"language"_s, 7}}, replies.handler());
    QTRY_COMPARE_WITH_TIMEOUT(replies.received.size(), 2, 20000);
    QVERIFY(replies.received[1].error.startsWith(u"invalid args `language` for command `set_menu_language`"_s));
    QCOMPARE(f.menuLanguages.size(), 1);
}

// The job-list tool of the status command hangs until the test lets it go; meanwhile other
// commands still answer.
void TestAsyncCommandCaller::aWaitingCommandHoldsUpNoOther()
{
    Fixture f;
    const QByteArray gate = QFile::encodeName(f.root.filePath(u"gate"_s));
    QCOMPARE(::mkfifo(gate.constData(), 0600), 0);
    const int gateFd = ::open(gate.constData(), O_RDWR); // keeps the pipe open for the stub's reader
    QVERIFY(gateFd >= 0);
    f.tools.add(u"launchctl"_s, 0, "de.feinkram.lerchruf.wake-helper\n", {}, "read line < '" + gate + "'");

    Replies status;
    Replies quick;
    f.caller->call(u"get_wake_helper_status"_s, {}, status.handler());
    f.caller->call(u"check_sleep_permission"_s, {}, quick.handler());
    f.caller->call(u"update_wake_schedule"_s, {}, quick.handler());
    QTRY_COMPARE_WITH_TIMEOUT(quick.received.size(), 2, 20000);
    QVERIFY(status.received.isEmpty());

    QCOMPARE(::write(gateFd, "go\n", 3), 3);
    QTRY_COMPARE_WITH_TIMEOUT(status.received.size(), 1, 20000);
    ::close(gateFd);
    QVERIFY(status.received[0].ok);
    QCOMPARE(status.received[0].value.toObject().value(u"daemon_loaded"_s), QJsonValue(true));
    QCOMPARE(status.threads[0], QThread::currentThread());
}

void TestAsyncCommandCaller::everyCallGetsExactlyOneReply()
{
    Fixture f;
    constexpr int calls = 200;
    QList<int> repliesPerCall(calls, 0);
    for (int i = 0; i < calls; ++i) {
        const QJsonObject args {{u"nextWake"_s, QString::number(i)}};
        f.caller->call(i % 2 ? u"update_wake_schedule"_s : u"check_sleep_permission"_s, args,
            [&repliesPerCall, i](const CommandReply& reply) {
                QVERIFY(reply.ok);
                ++repliesPerCall[i];
            });
    }
    QTRY_COMPARE_WITH_TIMEOUT(std::count(repliesPerCall.begin(), repliesPerCall.end(), 1), qsizetype(calls), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(std::count(repliesPerCall.begin(), repliesPerCall.end(), 1), qsizetype(calls));
}

void TestAsyncCommandCaller::destroyingTheCallerDropsDueReplies()
{
    Fixture f;
    bool called = false;
    for (int i = 0; i < 20; ++i)
        f.caller->call(u"check_sleep_permission"_s, {}, [&called](const CommandReply&) { called = true; });
    f.caller->call(
        u"set_menu_language"_s, {{u"language"_s, u"en"_s}}, [&called](const CommandReply&) { called = true; });
    f.caller.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!called);
}

// Two schedules sent back to back: the file must hold the later one, every time. Run concurrently,
// the earlier write could be renamed into place last.
void TestAsyncCommandCaller::schedulesAreWrittenInTheOrderSent()
{
    Fixture f;
    const QString scheduleFile = HelperPaths(f.root.path(), HostPlatform::MacOS).current().scheduleFile;
    constexpr int pairs = 500;
    int wrongOrder = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        int replies = 0;
        const auto counted = [&replies](const CommandReply& reply) {
            QVERIFY2(reply.ok, qPrintable(reply.error));
            ++replies;
        };
        f.caller->call(u"update_wake_schedule"_s, {{u"nextWake"_s, u"older"_s}}, counted);
        f.caller->call(u"update_wake_schedule"_s, {{u"nextWake"_s, u"newer"_s}}, counted);
        // Polled in small steps: five hundred rounds of the usual 50 ms step made this the
        // slowest test of the tree, long enough to run out of time on a loaded machine.
        QVERIFY(QTest::qWaitFor([&replies] { return replies == 2; }, 20000));
        QFile file(scheduleFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content.contains("\"nextWake\": \"older\"") || content.contains("\"nextWake\": \"newer\""),
            content.constData());
        if (content.contains("\"older\""))
            ++wrongOrder;
    }
    QCOMPARE(wrongOrder, 0);
}

namespace {

// Opens a gate FIFO's write end when told to, or by itself once a generous bound has passed, so
// that a test whose subject waits for the gated tool fails instead of hanging. fired() tells which.
class GateWatchdog
{
public:
    GateWatchdog(QByteArray gate, int lines)
        : m_gate(std::move(gate))
        , m_lines(lines)
        , m_thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_condition.wait_for(lock, std::chrono::seconds(60), [this] { return m_opened; })) {
                m_fired = true;
                openLocked();
            }
        })
    { }
    ~GateWatchdog()
    {
        open();
        m_thread.join();
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        openLocked();
        m_condition.notify_all();
    }
    bool fired()
    {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    void openLocked()
    {
        if (m_opened)
            return;
        m_opened = true;
        const int fd = ::open(m_gate.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            for (int i = 0; i < m_lines; ++i)
                (void)!::write(fd, "go\n", 3);
            ::close(fd);
        }
    }

    QByteArray m_gate;
    int m_lines;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_opened = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace

// An installer waits on its approval dialog (the administrator tool blocks until the test lets it
// go). Keep-awake and the wake schedule touch nothing of the installation, so they answer
// meanwhile; an uninstall sent after the install waits for it and runs after it, and the schedules
// keep their order among themselves.
void TestAsyncCommandCaller::onlyCommandsOnTheSameStateWaitForEachOther()
{
    Fixture f(HostPlatform::MacOS);
    touchFile(f.root.filePath(u"resources/helpers/install.sh"_s));
    touchFile(f.root.filePath(u"resources/helpers/uninstall.sh"_s));
    Gate gate(f.root.filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    f.tools.add(u"osascript"_s, 0, {}, {}, "read line < '" + gate.path + "'");
    f.tools.add(u"caffeinate"_s);
    GateWatchdog watchdog(gate.path, 2);

    QStringList order;
    const auto note = [&order](const QString& what) {
        return [&order, what](const CommandReply& reply) {
            QVERIFY2(reply.ok, qPrintable(what + u": "_s + reply.error));
            order.append(what);
        };
    };
    f.caller->call(u"install_wake_helper"_s, {}, note(u"install"_s));
    f.caller->call(u"uninstall_wake_helper"_s, {}, note(u"uninstall"_s));
    f.caller->call(u"update_wake_schedule"_s, {{u"nextWake"_s, u"first"_s}}, note(u"schedule 1"_s));
    f.caller->call(u"prevent_sleep"_s, {{u"minutes"_s, 5}}, note(u"prevent"_s));
    f.caller->call(u"update_wake_schedule"_s, {{u"nextWake"_s, u"second"_s}}, note(u"schedule 2"_s));
    f.caller->call(u"set_menu_language"_s, {{u"language"_s, u"de"_s}}, note(u"menu"_s));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 20000);
    QVERIFY2(!watchdog.fired(), "the commands beside the installer waited for its approval");
    QCOMPARE(f.tools.calls(u"osascript"_s).size(), 1); // the install's prompt is open, the uninstall waits
    QVERIFY(order.indexOf(u"schedule 1"_s) < order.indexOf(u"schedule 2"_s));
    QVERIFY(order.contains(u"prevent"_s));
    QVERIFY(order.contains(u"menu"_s));
    QFile schedule(HelperPaths(f.root.path(), HostPlatform::MacOS).current().scheduleFile);
    QVERIFY(schedule.open(QIODevice::ReadOnly));
    QVERIFY(schedule.readAll().contains("\"nextWake\": \"second\""));

    watchdog.open();
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 6, 20000);
    QCOMPARE(order.mid(4), (QStringList {u"install"_s, u"uninstall"_s}));
    QCOMPARE(f.tools.calls(u"osascript"_s).size(), 2);
}

// The approval dialog of an install is open and a status query's tool hangs: the caller goes away
// (as when the window closes) without waiting for either.
void TestAsyncCommandCaller::destroyingTheCallerNeverWaitsForARunningCommand()
{
    Fixture f(HostPlatform::Linux);
    touchFile(f.root.filePath(u"resources/helpers/install.sh"_s));
    touchFile(f.root.filePath(u"resources/helpers/uninstall.sh"_s));
    Gate gate(f.root.filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    const QByteArray installerEnded = QFile::encodeName(f.root.filePath(u"installer-ended"_s));
    f.tools.add(u"pkexec"_s, 0, {}, {}, "read line < '" + gate.path + "'; touch '" + installerEnded + "'");
    f.tools.add(u"systemctl"_s, 0, {}, {}, "read line < '" + gate.path + "'");
    GateWatchdog watchdog(gate.path, 2);

    bool replied = false;
    f.caller->call(u"install_wake_helper"_s, {}, [&replied](const CommandReply&) { replied = true; });
    f.caller->call(u"get_wake_helper_status"_s, {}, [&replied](const CommandReply&) { replied = true; });
    f.caller->call(u"uninstall_wake_helper"_s, {}, [&replied](const CommandReply&) { replied = true; });
    QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(u"pkexec"_s).size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(u"systemctl"_s).size(), 1, 20000);

    f.caller.reset();
    QVERIFY2(!watchdog.fired(), "destroying the caller waited for the running commands");
    watchdog.open();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromLocal8Bit(installerEnded)), 20000);
    QCoreApplication::processEvents();
    QVERIFY(!replied);
    // The uninstall queued behind the installer was dropped, not run.
    QCOMPARE(f.tools.calls(u"pkexec"_s).size(), 1);
}

namespace {

constexpr char kQuitWhileBusyMode[] = "--quit-while-busy";

// The child process of quittingLeavesARunningInstallerToFinish: the host as the program sets it up,
// an install and a status query sent, then the program ends as it does when its window closes (the
// caller goes, main returns) once its standard input closes.
int quitWhileBusy(const QString& root, const QString& binDir)
{
    int argc = 1;
    char name[] = "quit-while-busy";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto caller = std::make_unique<AsyncCommandCaller>(makeBridge(root, binDir, HostPlatform::Linux));
    caller->call(u"install_wake_helper"_s, {}, {});
    caller->call(u"get_wake_helper_status"_s, {}, {});
    while (std::fgetc(stdin) != EOF) { }
    caller.reset();
    return 0;
}

} // namespace

// The program ends while an installer waits for its approval and a status query hangs. The
// process must end without waiting for them, and the installer must still run to its end
// afterwards, output included, rather than die with the program.
void TestAsyncCommandCaller::quittingLeavesARunningInstallerToFinish()
{
    StubTools tools;
    QTemporaryDir root;
    touchFile(root.filePath(u"resources/helpers/install.sh"_s));
    Gate gate(root.filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    const QByteArray finished = QFile::encodeName(root.filePath(u"installer-finished"_s));
    tools.add(u"pkexec"_s, 0, "Installing\n", {},
        "read line < '" + gate.path + "'\necho 'Installed the daemon'\necho 'Started it' >&2\ntouch '" + finished
            + "'");
    tools.add(u"systemctl"_s, 0, {}, {}, "read line < '" + gate.path + "'");
    GateWatchdog watchdog(gate.path, 2);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kQuitWhileBusyMode), root.path(), tools.binDir()});
    QVERIFY2(program.waitForStarted(20000), qPrintable(program.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(tools.calls(u"pkexec"_s).size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(tools.calls(u"systemctl"_s).size(), 1, 20000);

    program.closeWriteChannel(); // the window closes
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
    QVERIFY2(!watchdog.fired(), "the program waited for its running commands before it ended");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    watchdog.open(); // the user approves
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromLocal8Bit(finished)), 20000);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kQuitWhileBusyMode) == 0)
        return quitWhileBusy(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestAsyncCommandCaller test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_asynccommandcaller.moc"
