#include "AsyncCommandCaller.h"
#include "CommandBridge.h"
#include "ManualClock.h"
#include "StubTools.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    Fixture()
    {
        HostSetup setup;
        setup.platform = HostPlatform::MacOS;
        setup.pathRoot = root.path();
        setup.searchPath = tools.binDir();
        setup.resourceDir = [this] { return ResourceDirLookup {root.filePath(u"resources"_s), {}}; };
        setup.clock = &clock;
        setup.setMenuLanguage = [this](const QString& language) -> std::optional<QString> {
            menuThread = QThread::currentThread();
            menuLanguages.append(language);
            return std::nullopt;
        };
        caller = std::make_unique<AsyncCommandCaller>(std::make_shared<CommandBridge>(std::move(setup)));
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

QTEST_GUILESS_MAIN(TestAsyncCommandCaller)
#include "tst_asynccommandcaller.moc"
