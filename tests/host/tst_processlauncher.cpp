#include "host/ProcessLauncher.h"
#include "tests/host/StubTools.h"
#include "tests/support/CloseOnExecPipe.h"
#include "tests/support/FailureOf.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startDetachedPassesArgumentsUnchanged();
    void startDetachedTellsAnEarlyEnd_data();
    void startDetachedTellsAnEarlyEnd();
    void heldDescriptorStaysOpenWhileTheToolRuns();
    void startFailures_data();
    void startFailures();
    void runCaptured_data();
    void runCaptured();
    void runCapturedDrainsBothStreams();
    void searchPathReachesTheTool();
    void detachedToolsLeaveNoZombie();
};

void TestProcessLauncher::startDetachedPassesArgumentsUnchanged()
{
    StubTools tools;
    tools.add(u"tool"_s);
    const ProcessLauncher launcher(tools.binDir());
    const QStringList arguments {
        u"-d"_s, u""_s, u"two words"_s, u"'single' \"double\" $HOME `x` \\"_s, u"line\nbreak"_s, u"Wecker ☀"_s};
    QCOMPARE(failureOf(launcher.startDetached(u"tool"_s, arguments)), std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(tools.calls(u"tool"_s).size(), 1, 20000);
    QCOMPARE(tools.calls(u"tool"_s).constFirst(), arguments);
}

// A started tool is watched for the start grace: ending badly within it is a failure with the
// tool's own complaint; ending well, or still running when the grace is over, is a success.
void TestProcessLauncher::startDetachedTellsAnEarlyEnd_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("shell");
    QTest::addColumn<std::optional<QString>>("failure");

    QTest::newRow("ends well at once") << 0 << QByteArray() << QByteArray() << std::optional<QString>();
    QTest::newRow("exits 1 at once, the last line told")
        << 1 << QByteArray("caffeinate: usage\n  -d  keep the display on\nillegal option -- x\n\n") << QByteArray()
        << std::optional(u"tool exited with status 1: illegal option -- x"_s);
    QTest::newRow("exits 3 without a word")
        << 3 << QByteArray() << QByteArray() << std::optional(u"tool exited with status 3"_s);
    QTest::newRow("killed at once") << 0 << QByteArray() << QByteArray("kill -9 $$")
                                    << std::optional(u"tool was ended by signal 9"_s);
    QTest::newRow("keeps running") << 1 << QByteArray("failed later\n") << QByteArray("read line < \"$GATE\"")
                                   << std::optional<QString>();
}

void TestProcessLauncher::startDetachedTellsAnEarlyEnd()
{
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, shell);
    QFETCH(std::optional<QString>, failure);
    StubTools tools;
    Gate gate(QDir(tools.root()).filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    tools.add(u"tool"_s, exitStatus, {}, err, shell.replace("$GATE", gate.path));
    const ProcessLauncher launcher(tools.binDir());
    QCOMPARE(failureOf(launcher.startDetached(u"tool"_s, {u"-d"_s})), failure);
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(tools.calls(u"tool"_s).size(), 1, 20000);
}

// The descriptor handed over is the tool's descriptor 3, open for as long as the tool runs, and
// closed with it; the caller's own copy stays the caller's.
void TestProcessLauncher::heldDescriptorStaysOpenWhileTheToolRuns()
{
    StubTools tools;
    Gate gate(QDir(tools.root()).filePath(u"gate"_s));
    QVERIFY(gate.holder >= 0);
    tools.add(u"holder"_s, 0, {}, {}, "printf held >&3 && read line < '" + gate.path + "'");
    int ends[2] = {-1, -1};
    QVERIFY(makeCloseOnExecPipe(ends));
    const ProcessLauncher launcher(tools.binDir());
    QCOMPARE(failureOf(launcher.startDetached(u"holder"_s, {u"43200"_s}, ends[1])), std::nullopt);
    ::close(ends[1]);
    const auto hungUp = [&ends] {
        pollfd watched {ends[0], POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLHUP);
    };
    char written[4] = {};
    QCOMPARE(::read(ends[0], written, sizeof written), ssize_t(4));
    QCOMPARE(QByteArray(written, 4), QByteArray("held"));
    QVERIFY(!hungUp());
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(hungUp(), 20000);
    ::close(ends[0]);
    QCOMPARE(tools.calls(u"holder"_s), QList<QStringList> {{u"43200"_s}});
}

void TestProcessLauncher::startFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("description");
    QTest::newRow("not on the search path") << u"caffeinate"_s << u"No such file or directory"_s;
    QTest::newRow("missing absolute path") << u"/nonexistent/caffeinate"_s << u"No such file or directory"_s;
    QTest::newRow("not executable") << u"plain"_s << u"Permission denied"_s;
    QTest::newRow("a folder on the search path is skipped") << u"folder"_s << u"No such file or directory"_s;
    QTest::newRow("empty name") << u""_s << u"No such file or directory"_s;
}

void TestProcessLauncher::startFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, description);
    StubTools tools;
    tools.addNotExecutable(u"plain"_s);
    QDir(tools.binDir()).mkdir(u"folder"_s);
    const ProcessLauncher launcher(tools.binDir());
    QCOMPARE(failureOf(launcher.startDetached(program, {u"-u"_s})), std::optional(description));
    const CapturedRun run = launcher.runCaptured(program, {});
    QCOMPARE(run.startFailure, std::optional(description));
    QVERIFY(!run.succeeded());
}

void TestProcessLauncher::runCaptured_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("shell");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedOut");
    QTest::addColumn<QString>("expectedErr");

    QTest::newRow("success") << 0 << QByteArray("list\n") << QByteArray() << QByteArray() << 0 << u"list\n"_s << u""_s;
    QTest::newRow("failure with both outputs")
        << 3 << QByteArray("partial") << QByteArray("broken\n") << QByteArray() << 3 << u"partial"_s << u"broken\n"_s;
    QTest::newRow("pkexec refusal status") << 126 << QByteArray() << QByteArray("Not authorized\n") << QByteArray()
                                           << 126 << u""_s << u"Not authorized\n"_s;
    QTest::newRow("invalid utf-8 replaced")
        << 1
        << QByteArray("a\xff"
                      "b")
        << QByteArray("\xc3(") << QByteArray() << 1 << u"a\uFFFDb"_s << u"\uFFFD("_s;
    QTest::newRow("killed by a signal") << 0 << QByteArray() << QByteArray() << QByteArray("kill -9 $$") << 128 + 9
                                        << u""_s << u""_s;
    QTest::newRow("stdin is empty") << 0 << QByteArray() << QByteArray() << QByteArray("cat; echo end") << 0
                                    << u"end\n"_s << u""_s;
}

void TestProcessLauncher::runCaptured()
{
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, shell);
    StubTools tools;
    tools.add(u"tool"_s, exitStatus, out, err, shell);
    const CapturedRun run = ProcessLauncher(tools.binDir()).runCaptured(u"tool"_s, {u"list"_s});
    QCOMPARE(run.startFailure, std::nullopt);
    QTEST(run.exitStatus, "expectedStatus");
    QTEST(run.standardOutput, "expectedOut");
    QTEST(run.standardError, "expectedErr");
    QCOMPARE(tools.calls(u"tool"_s), QList<QStringList> {{u"list"_s}});
}

void TestProcessLauncher::runCapturedDrainsBothStreams()
{
    // Far more than a pipe holds, on both streams at once: reading only one would stall the tool.
    StubTools tools;
    tools.add(u"tool"_s, 0, {}, {},
        "i=0; while [ $i -lt 2000 ]; do echo 'a line of some length for the output stream ...............'; "
        "echo 'and one for the error stream ........................................' >&2; i=$((i+1)); done");
    const CapturedRun run = ProcessLauncher(tools.binDir()).runCaptured(u"tool"_s, {});
    QCOMPARE(run.exitStatus, 0);
    QCOMPARE(run.standardOutput.count(u'\n'), 2000);
    QCOMPARE(run.standardError.count(u'\n'), 2000);
}

void TestProcessLauncher::searchPathReachesTheTool()
{
    StubTools tools;
    tools.add(u"tool"_s, 0, {}, {}, "printf '%s' \"$OLDPATH\"");
    // The stub resets PATH for itself; it reports the PATH it was started with through OLDPATH.
    QFile script(QDir(tools.binDir()).filePath(u"tool"_s));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    script.close();
    text.replace("PATH=/usr/bin:/bin\n", "OLDPATH=$PATH\nPATH=/usr/bin:/bin\n");
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(text);
    script.close();

    const QString searchPath = u"/nonexistent:"_s + tools.binDir();
    QCOMPARE(ProcessLauncher(searchPath).runCaptured(u"tool"_s, {}).standardOutput, searchPath);
}

namespace {

// Children of this process that still run or have ended but were never collected. Zombies alone
// would not do: a tool that has recorded its call may not have exited yet, so "no zombie" can hold
// before the last exit. Every child must be gone, which only happens once its exit is collected.
int childrenNotCollected()
{
    int children = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self)
            ++children;
    }
    return children;
}

} // namespace

void TestProcessLauncher::detachedToolsLeaveNoZombie()
{
    if (!QDir(u"/proc/self"_s).exists())
        QSKIP("needs /proc");
    StubTools tools;
    tools.add(u"tool"_s);
    const ProcessLauncher launcher(tools.binDir());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(failureOf(launcher.startDetached(u"tool"_s, {QString::number(i)})), std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(tools.calls(u"tool"_s).size(), 5, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(childrenNotCollected(), 0, 20000);
}

QTEST_GUILESS_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
