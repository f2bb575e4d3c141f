#include "host/HelperInstallChecks.h"
#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"
#include "host/WakeHelperManager.h"
#include "schedule/HelperPaths.h"
#include "schedule/WakeScheduleFormat.h"
#include "tests/host/StubTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostPlatform)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    touchFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

struct Fixture
{
    explicit Fixture(HostPlatform platform, QString resources = {})
        : paths(root.path(), platform)
        , launcher(tools.binDir())
        , platformTools(platform)
        , resourceDir(resources.isEmpty() ? root.filePath(u"resources"_s) : resources)
        , lookup(resourceDir)
        , manager(paths, launcher, platformTools, [this] { return lookup; })
    { }

    void install(const HelperInstallation& installation)
    {
        touchFile(installation.executable);
        touchFile(installation.serviceFile);
    }

    QTemporaryDir root;
    StubTools tools;
    HelperPaths paths;
    ProcessLauncher launcher;
    PlatformTools platformTools;
    QString resourceDir;
    ResourceDirLookup lookup;
    WakeHelperManager manager;
};

// The system's job tools as a user runs them, with the daemons of `loaded` running as root. macOS:
// "launchctl list" shows only the user's own jobs; "launchctl print system/<label>" shows a system
// daemon to anyone and fails with status 113 for a label the system domain does not have. Linux:
// "systemctl list-units" shows every unit, one line each.
void addJobTools(StubTools& tools, HostPlatform platform, const QStringList& loaded)
{
    QByteArray script;
    if (platform == HostPlatform::MacOS) {
        script = "if [ \"$1\" = list ]; then printf 'PID\\tStatus\\tLabel\\n-\\t0\\tcom.apple.user-agent\\n'; exit 0; "
                 "fi\n";
        for (const QString& label : loaded) {
            script += "if [ \"$1 $2\" = 'print system/" + label.toUtf8() + "' ]; then\n  printf 'system/"
                + label.toUtf8() + " = {\\n\\tactive count = 1\\n\\tstate = running\\n}\\n'; exit 0\nfi\n";
        }
        script += "echo \"Could not find service \\\"${2#system/}\\\" in domain for system\" >&2; exit 113";
        tools.add(u"launchctl"_s, 0, {}, {}, script);
    } else {
        for (const QString& label : loaded)
            script += "echo '" + label.toUtf8() + ".service loaded active running Lerchruf wake helper'\n";
        tools.add(u"systemctl"_s, 0, {}, {}, script);
    }
}

} // namespace

class TestWakeHelperManager : public QObject
{
    Q_OBJECT

private slots:
    void installChecks_data();
    void installChecks();
    void status_data();
    void status();
    void logTail_data();
    void logTail();
    void compactJson();
    void sharedFolderOddities_data();
    void sharedFolderOddities();
    void hugeLogShowsItsLastLines();
    void scheduleIsReadUpToTheHelpersBound_data();
    void scheduleIsReadUpToTheHelpersBound();
    void scripts_data();
    void scripts();
    void elevatedRunFindsScriptsInAwkwardFolders_data();
    void elevatedRunFindsScriptsInAwkwardFolders();
};

void TestWakeHelperManager::installChecks_data()
{
    QTest::addColumn<QStringList>("present"); // files created: exe, svc, oldexe, oldsvc, or link variants
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("formerSelected");

    QTest::newRow("neither") << QStringList {} << false << false;
    QTest::newRow("current") << QStringList {u"exe"_s, u"svc"_s} << true << false;
    QTest::newRow("former only") << QStringList {u"oldexe"_s, u"oldsvc"_s} << true << true;
    QTest::newRow("both") << QStringList {u"exe"_s, u"svc"_s, u"oldexe"_s, u"oldsvc"_s} << true << false;
    QTest::newRow("executable without service file") << QStringList {u"exe"_s} << false << false;
    QTest::newRow("service file without executable") << QStringList {u"svc"_s} << false << false;
    QTest::newRow("half current, whole former") << QStringList {u"exe"_s, u"oldexe"_s, u"oldsvc"_s} << true << true;
    QTest::newRow("executable as a working link") << QStringList {u"exe-link"_s, u"svc"_s} << true << false;
    QTest::newRow("executable as a dangling link") << QStringList {u"exe-dangling"_s, u"svc"_s} << false << false;
}

void TestWakeHelperManager::installChecks()
{
    QFETCH(QStringList, present);
    QFETCH(bool, installed);
    QFETCH(bool, formerSelected);
    Fixture f(HostPlatform::MacOS);
    const HelperInstallation& cur = f.paths.current();
    const HelperInstallation& old = f.paths.former();
    for (const QString& item : present) {
        if (item == u"exe"_s)
            touchFile(cur.executable);
        if (item == u"svc"_s)
            touchFile(cur.serviceFile);
        if (item == u"oldexe"_s)
            touchFile(old.executable);
        if (item == u"oldsvc"_s)
            touchFile(old.serviceFile);
        if (item == u"exe-link"_s || item == u"exe-dangling"_s) {
            const QString target = f.root.filePath(u"real-helper"_s);
            if (item == u"exe-link"_s)
                touchFile(target);
            QDir().mkpath(QFileInfo(cur.executable).absolutePath());
            QVERIFY(QFile::link(target, cur.executable));
        }
    }
    QCOMPARE(f.manager.isWakeHelperInstalled(), installed);
    QCOMPARE(&selectedInstallation(f.paths), formerSelected ? &old : &cur);
}

void TestWakeHelperManager::status_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<bool>("formerOnly");
    QTest::addColumn<std::optional<QStringList>>("loaded"); // daemons running; none: no job tool at all
    QTest::addColumn<QByteArray>("schedule"); // "<none>" for no file
    QTest::addColumn<QByteArray>("expected");

    const QByteArray noFile("<none>");
    const QByteArray enabled(R"({"nextWake":"2025-03-04T06:30:00","enabled":true,"alarmTime":"06:30","label":"x"})");
    const QString current = u"de.feinkram.lerchruf.wake-helper"_s;
    const QString former = u"com.hornwache.wake-helper"_s;
    const std::optional<QStringList> none = QStringList {};

    QTest::newRow("nothing installed, nothing there")
        << HostPlatform::MacOS << false << none << noFile
        << QByteArray(R"({"installed":false,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("current, loaded, scheduled")
        << HostPlatform::MacOS << false << std::optional(QStringList {current}) << enabled
        << QByteArray(R"({"installed":true,"daemon_loaded":true,"has_schedule":true,)"
                      R"("next_wake":"2025-03-04T06:30:00","log_tail":null})");
    QTest::newRow("Linux unit list") << HostPlatform::Linux << false << std::optional(QStringList {current}) << enabled
                                     << QByteArray(R"({"installed":true,"daemon_loaded":true,"has_schedule":true,)"
                                                   R"("next_wake":"2025-03-04T06:30:00","log_tail":null})");
    QTest::newRow("label inside a longer label")
        << HostPlatform::Linux << false << std::optional(QStringList {u"x."_s + current + u".old"_s}) << noFile
        << QByteArray(R"({"installed":true,"daemon_loaded":true,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("another daemon whose label holds ours")
        << HostPlatform::MacOS << false << std::optional(QStringList {u"x."_s + current + u".old"_s}) << noFile
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("former only looks for the former label")
        << HostPlatform::MacOS << true << std::optional(QStringList {current}) << enabled
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":true,)"
                      R"("next_wake":"2025-03-04T06:30:00","log_tail":null})");
    QTest::newRow("former loaded") << HostPlatform::MacOS << true << std::optional(QStringList {former}) << noFile
                                   << QByteArray(R"({"installed":true,"daemon_loaded":true,"has_schedule":false,)"
                                                 R"("next_wake":null,"log_tail":null})");
    QTest::newRow("job tool missing")
        << HostPlatform::MacOS << false << std::optional<QStringList>() << noFile
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("disabled with next wake")
        << HostPlatform::MacOS << false << none << QByteArray(R"({"nextWake":"n","enabled":false})")
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":"n",)"
                      R"("log_tail":null})");
    QTest::newRow("enabled without next wake")
        << HostPlatform::MacOS << false << none << QByteArray(R"({"enabled":true})")
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("half-written schedule")
        << HostPlatform::MacOS << false << none << QByteArray("{\n  \"nextWake\": \"20")
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
    QTest::newRow("repeated key")
        << HostPlatform::MacOS << false << none << QByteArray(R"({"nextWake":"n","enabled":true,"enabled":true})")
        << QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":false,"next_wake":null,)"
                      R"("log_tail":null})");
}

void TestWakeHelperManager::status()
{
    QFETCH(HostPlatform, platform);
    QFETCH(bool, formerOnly);
    QFETCH(std::optional<QStringList>, loaded);
    QFETCH(QByteArray, schedule);
    QFETCH(QByteArray, expected);
    Fixture f(platform);
    const bool nothingInstalled = expected.startsWith(R"({"installed":false)");
    if (!nothingInstalled)
        f.install(formerOnly ? f.paths.former() : f.paths.current());
    const HelperInstallation& selected = formerOnly ? f.paths.former() : f.paths.current();
    if (loaded)
        addJobTools(f.tools, platform, *loaded);
    if (schedule != "<none>")
        writeFile(selected.scheduleFile, schedule);
    QCOMPARE(toCompactJson(f.manager.wakeHelperStatus()), expected);
}

void TestWakeHelperManager::logTail_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<std::optional<QString>>("tail");
    QByteArray lines25;
    for (int i = 1; i <= 25; ++i)
        lines25 += "line " + QByteArray::number(i) + '\n';
    QString last10;
    for (int i = 16; i <= 25; ++i)
        last10 += u"line "_s + QString::number(i) + (i < 25 ? u"\n"_s : u""_s);

    QTest::newRow("25 lines") << lines25 << std::optional(last10);
    QTest::newRow("3 lines") << QByteArray("a\nb\nc\n") << std::optional(u"a\nb\nc"_s);
    QTest::newRow("no final line feed") << QByteArray("a\nb") << std::optional(u"a\nb"_s);
    QTest::newRow("empty") << QByteArray() << std::optional(u""_s);
    QTest::newRow("one empty line") << QByteArray("\n") << std::optional(u""_s);
    QTest::newRow("blank lines kept") << QByteArray("a\n\nb\n") << std::optional(u"a\n\nb"_s);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << std::optional(u"a\nb"_s);
    QTest::newRow("lone carriage return kept") << QByteArray("a\rb\n") << std::optional(u"a\rb"_s);
    QTest::newRow("utf-8") << QByteArray("Weckzeit \xe2\x98\x80\n") << std::optional(u"Weckzeit ☀"_s);
    QTest::newRow("invalid utf-8") << QByteArray("ok\n\xff\n") << std::optional<QString>();
}

void TestWakeHelperManager::logTail()
{
    QFETCH(QByteArray, log);
    QFETCH(std::optional<QString>, tail);
    QCOMPARE(::logTail(log), tail);

    // And through the status, read from the selected installation's log file.
    Fixture f(HostPlatform::Linux);
    writeFile(f.paths.current().logFile, log);
    QCOMPARE(f.manager.wakeHelperStatus().log_tail, tail);
}

void TestWakeHelperManager::compactJson()
{
    const WakeHelperStatus status {true, false, true, u"2025-03-04T06:30:00"_s, u"a \"b\"\nc\\"_s};
    QCOMPARE(toCompactJson(status),
        QByteArray(R"({"installed":true,"daemon_loaded":false,"has_schedule":true,"next_wake":"2025-03-04T06:30:00",)"
                   "\"log_tail\":\"a \\\"b\\\"\\nc\\\\\"}"));
    const QJsonObject object = toJsonObject(status);
    QCOMPARE(object.value(u"log_tail"_s).toString(), *status.log_tail);
    QVERIFY(toJsonObject(WakeHelperStatus {}).value(u"next_wake"_s).isNull());
    QCOMPARE(toJsonObject(WakeHelperStatus {}).size(), 5);
}

// Anyone can put a FIFO or a link into the shared data folder under the names the status reads.
// Neither may hang the status (the settings panel would show "Checking..." forever) nor lead it to
// another file: each counts as no file.
void TestWakeHelperManager::sharedFolderOddities_data()
{
    QTest::addColumn<bool>("log"); // else the schedule
    QTest::addColumn<QString>("kind");
    for (const bool log : {false, true}) {
        const QByteArray name = log ? "log" : "schedule";
        QTest::newRow(QByteArray(name + " FIFO").constData()) << log << u"fifo"_s;
        QTest::newRow(QByteArray(name + " FIFO held open by a writer").constData()) << log << u"held fifo"_s;
        QTest::newRow(QByteArray(name + " link to a readable file").constData()) << log << u"link"_s;
    }
}

void TestWakeHelperManager::sharedFolderOddities()
{
    QFETCH(bool, log);
    QFETCH(QString, kind);
    Fixture f(HostPlatform::Linux);
    const HelperInstallation& at = f.paths.current();
    QVERIFY(QDir().mkpath(at.dataDir));
    const QString name = log ? at.logFile : at.scheduleFile;
    const QByteArray path = QFile::encodeName(name);
    int holder = -1;
    if (kind == u"link"_s) {
        const QString target = f.root.filePath(u"elsewhere"_s);
        writeFile(
            target, log ? QByteArray("a line\n") : QByteArray(R"({"nextWake":"2030-01-01T06:00:00","enabled":true})"));
        QVERIFY(QFile::link(target, name));
    } else {
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        if (kind == u"held fifo"_s) {
            holder = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(holder >= 0);
        }
    }

    WakeHelperStatus status;
    const bool ended = endsWithoutBlocking([&] { status = f.manager.wakeHelperStatus(); },
        [&] {
            // A reader blocked in open() gets a writer; one blocked in read() gets the end of file.
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            if (holder >= 0)
                ::close(std::exchange(holder, -1));
        });
    if (holder >= 0)
        ::close(holder);
    QVERIFY2(ended, "the status waited on the file");
    QCOMPARE(toCompactJson(status),
        QByteArray(
            R"({"installed":false,"daemon_loaded":false,"has_schedule":false,"next_wake":null,"log_tail":null})"));
}

// Anyone can also plant a huge file there. The log's last lines come from its end alone, and the
// schedule is read up to the size the daemon itself reads, so a status never takes a gigabyte.
void TestWakeHelperManager::hugeLogShowsItsLastLines()
{
    Fixture f(HostPlatform::Linux);
    const QString logFile = f.paths.current().logFile;
    QVERIFY(QDir().mkpath(f.paths.current().dataDir));
    {
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30)); // a hole, read as NUL bytes: no disk used
        QVERIFY(file.seek(file.size()));
        for (int i = 1; i <= 12; ++i)
            file.write("line " + QByteArray::number(i) + '\n');
    }
    QString last10;
    for (int i = 3; i <= 12; ++i)
        last10 += u"line "_s + QString::number(i) + (i < 12 ? u"\n"_s : u""_s);
    QCOMPARE(f.manager.wakeHelperStatus().log_tail, std::optional(last10));

    // A last line longer than the part read is cut off at the front, not shown half.
    writeFile(logFile, QByteArray(kMaxHelperLogBytes + 10, 'a') + "\nlast\n");
    QCOMPARE(f.manager.wakeHelperStatus().log_tail, std::optional(u"last"_s));
}

void TestWakeHelperManager::scheduleIsReadUpToTheHelpersBound_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("hasSchedule");
    QTest::newRow("at the bound") << kMaxWakeScheduleBytes << true;
    QTest::newRow("one byte more") << kMaxWakeScheduleBytes + 1 << false;
}

void TestWakeHelperManager::scheduleIsReadUpToTheHelpersBound()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, hasSchedule);
    Fixture f(HostPlatform::Linux);
    f.install(f.paths.current());
    QByteArray schedule(R"({"nextWake":"2030-01-01T06:00:00","enabled":true,"label":")");
    schedule += QByteArray(size - schedule.size() - 2, 'x') + "\"}";
    QCOMPARE(schedule.size(), size);
    writeFile(f.paths.current().scheduleFile, schedule);
    QCOMPARE(f.manager.wakeHelperStatus().has_schedule, hasSchedule);
}

void TestWakeHelperManager::scripts_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("setup"); // what is broken: "", "resources", "script", "tool"
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QString>("reply"); // "ok: ..." or "error: ..."

    const auto mac = HostPlatform::MacOS;
    const auto onLinux = HostPlatform::Linux;
    const QByteArray none;
    QTest::newRow("install ok") << mac << true << u""_s << 0 << QByteArray("Installed to /usr/local/bin\n") << none
                                << u"ok: Wake Helper installed successfully.\nInstalled to /usr/local/bin\n"_s;
    QTest::newRow("install ok, invalid utf-8 output")
        << onLinux << true << u""_s << 0 << QByteArray("done \xff") << none
        << u"ok: Wake Helper installed successfully.\ndone \uFFFD"_s;
    QTest::newRow("install canceled") << mac << true << u""_s << 1 << none
                                      << QByteArray("0:97: execution error: User canceled. (-128)\n")
                                      << u"error: Installation canceled by the user."_s;
    QTest::newRow("install canceled, number only")
        << mac << true << u""_s << 1 << none << QByteArray("(-128)") << u"error: Installation canceled by the user."_s;
    QTest::newRow("install dismissed on Linux")
        << onLinux << true << u""_s << 126 << none << QByteArray("Error executing command as another user\n")
        << u"error: Installation canceled by the user."_s;
    QTest::newRow("install not authorized on Linux")
        << onLinux << true << u""_s << 127 << none
        << QByteArray("Error executing command as another user: Not authorized\n\nThis incident has been reported.\n")
        << u"error: Installation canceled by the user."_s;
    QTest::newRow("install failed") << mac << true << u""_s << 1 << QByteArray("partial")
                                    << QByteArray("cp: /usr/local/bin: Read-only file system\n")
                                    << u"error: Installation failed: cp: /usr/local/bin: Read-only file system\n"_s;
    QTest::newRow("install failed on Linux")
        << onLinux << true << u""_s << 2 << none << QByteArray("bad\n") << u"error: Installation failed: bad\n"_s;
    QTest::newRow("install without resources")
        << mac << true << u"resources"_s << 0 << none << none << u"error: Resource dir error: no bundle"_s;
    QTest::newRow("install script missing") << mac << true << u"script"_s << 0 << none << none
                                            << u"error: Install script not found at: <helpers>/install.sh"_s;
    QTest::newRow("uninstall script missing") << onLinux << false << u"script"_s << 0 << none << none
                                              << u"error: Uninstall script not found at: <helpers>/uninstall.sh"_s;
    QTest::newRow("install tool missing") << mac << true << u"tool"_s << 0 << none << none
                                          << u"error: Failed to run installer: No such file or directory"_s;
    QTest::newRow("uninstall ok") << mac << false << u""_s << 0 << QByteArray("Removed\n") << none
                                  << u"ok: Wake Helper uninstalled successfully."_s;
    QTest::newRow("uninstall canceled") << mac << false << u""_s << 1 << none << QByteArray("User canceled.")
                                        << u"error: Uninstallation canceled by the user."_s;
    QTest::newRow("uninstall dismissed on Linux")
        << onLinux << false << u""_s << 126 << none << none << u"error: Uninstallation canceled by the user."_s;
    QTest::newRow("uninstall failed") << onLinux << false << u""_s << 1 << none << QByteArray("no such unit\n")
                                      << u"error: Uninstallation failed: no such unit\n"_s;
    QTest::newRow("uninstall without resources")
        << onLinux << false << u"resources"_s << 0 << none << none << u"error: Resource dir error: no bundle"_s;
    QTest::newRow("uninstall tool missing") << onLinux << false << u"tool"_s << 0 << none << none
                                            << u"error: Failed to run uninstaller: No such file or directory"_s;
}

void TestWakeHelperManager::scripts()
{
    QFETCH(HostPlatform, platform);
    QFETCH(bool, install);
    QFETCH(QString, setup);
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QString, reply);

    Fixture f(platform);
    const QString helpers = f.resourceDir + u"/helpers"_s;
    if (setup == u"script"_s)
        QVERIFY(QDir().mkpath(helpers));
    else {
        touchFile(helpers + u"/install.sh"_s);
        touchFile(helpers + u"/uninstall.sh"_s);
    }
    reply.replace(u"<helpers>"_s, helpers);
    const QString tool = platform == HostPlatform::MacOS ? u"osascript"_s : u"pkexec"_s;
    if (setup != u"tool"_s)
        f.tools.add(tool, exitStatus, out, err);
    if (setup == u"resources"_s)
        f.lookup = Failure {u"no bundle"_s};

    const CommandReply answer = install ? f.manager.installWakeHelper() : f.manager.uninstallWakeHelper();
    QCOMPARE(answer.ok ? u"ok: "_s + answer.value.toString() : u"error: "_s + answer.error, reply);

    const QList<QStringList> calls = f.tools.calls(tool);
    if (!setup.isEmpty()) {
        QVERIFY(calls.isEmpty());
        return;
    }
    QStringList bashArguments {helpers + (install ? u"/install.sh"_s : u"/uninstall.sh"_s)};
    if (install)
        bashArguments.append(helpers);
    QCOMPARE(calls, QList<QStringList> {PlatformTools(platform).runAsAdministrator(bashArguments).arguments});
}

void TestWakeHelperManager::elevatedRunFindsScriptsInAwkwardFolders_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<QString>("folder");
    for (const auto& [platform, name] : {std::pair {HostPlatform::MacOS, "macOS"}, {HostPlatform::Linux, "Linux"}}) {
        QTest::addRow("%s blank", name) << platform << u"My Apps/Lerchruf.app/Contents/Resources"_s;
        QTest::addRow("%s single quote", name) << platform << u"o'neil/Resources"_s;
        QTest::addRow("%s double quote", name) << platform << u"the \"best\" clock/Resources"_s;
        QTest::addRow("%s everything", name) << platform << u"a b/'c' \"d\" \\e $f/Resources"_s;
    }
}

// The stub elevation tool runs what it is given the way the real one would (osascript: the
// AppleScript literal decoded and the command line handed to a shell; pkexec: its argv), with a
// stub bash that records its arguments.
void TestWakeHelperManager::elevatedRunFindsScriptsInAwkwardFolders()
{
    QFETCH(HostPlatform, platform);
    QFETCH(QString, folder);
    QTemporaryDir base;
    const QString resources = base.filePath(folder);
    Fixture f(platform, resources);
    touchFile(resources + u"/helpers/install.sh"_s);
    touchFile(resources + u"/helpers/uninstall.sh"_s);
    f.tools.add(u"bash"_s);
    // osascript -e 'do shell script "<literal>" with administrator privileges': undo the literal's
    // escapes with sed, then let sh run the command line.
    f.tools.add(u"osascript"_s, 0, {}, {},
        "s=$(printf '%s' \"$2\" | sed -e 's/^do shell script \"//' -e 's/\" with administrator privileges$//' "
        "-e 's/\\\\\\(.\\)/\\1/g')\n"
        "PATH=\""
            + f.tools.binDir().toUtf8() + "\" /bin/sh -c \"$s\" || exit 1");
    f.tools.add(u"pkexec"_s, 0, {}, {}, "PATH=\"" + f.tools.binDir().toUtf8() + "\" \"$@\" || exit 1");

    const CommandReply installed = f.manager.installWakeHelper();
    QVERIFY2(installed.ok, qPrintable(installed.error));
    const CommandReply removed = f.manager.uninstallWakeHelper();
    QVERIFY2(removed.ok, qPrintable(removed.error));

    QList<QStringList> calls = f.tools.calls(u"bash"_s);
    std::sort(
        calls.begin(), calls.end(), [](const QStringList& a, const QStringList& b) { return a.size() > b.size(); });
    const QString helpers = resources + u"/helpers"_s;
    QCOMPARE(calls, (QList<QStringList> {{helpers + u"/install.sh"_s, helpers}, {helpers + u"/uninstall.sh"_s}}));
}

QTEST_GUILESS_MAIN(TestWakeHelperManager)
#include "tst_wakehelpermanager.moc"
