#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"
#include "tests/host/StubTools.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostPlatform)
Q_DECLARE_METATYPE(ToolCommand)

class TestPlatformTools : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void refusal_data();
    void refusal();
    void elevatedCommandLineSurvivesQuoting_data();
    void elevatedCommandLineSurvivesQuoting();
};

void TestPlatformTools::table_data()
{
    QTest::addColumn<ToolCommand>("command");
    QTest::addColumn<ToolCommand>("expected");
    const PlatformTools mac(HostPlatform::MacOS);
    const PlatformTools onLinux(HostPlatform::Linux);

    QTest::newRow("macOS keep awake 12 h")
        << mac.keepDisplayAwake(43200) << ToolCommand {u"caffeinate"_s, {u"-d"_s, u"-t"_s, u"43200"_s}};
    QTest::newRow("macOS keep awake beyond 32 bits") << mac.keepDisplayAwake(
        257698037700ull) << ToolCommand {u"caffeinate"_s, {u"-d"_s, u"-t"_s, u"257698037700"_s}};
    QTest::newRow("macOS wake") << mac.wakeDisplay() << ToolCommand {u"caffeinate"_s, {u"-u"_s, u"-t"_s, u"5"_s}};
    QTest::newRow("macOS daemon query") << mac.daemonQuery(u"de.feinkram.lerchruf.wake-helper"_s)
                                        << ToolCommand {u"launchctl"_s,
                                               {u"print"_s, u"system/de.feinkram.lerchruf.wake-helper"_s}};
    QTest::newRow("macOS elevated")
        << mac.runAsAdministrator({u"/A/helpers/install.sh"_s, u"/A/helpers"_s})
        << ToolCommand {u"osascript"_s,
               {u"-e"_s,
                   u"do shell script \"bash '/A/helpers/install.sh' '/A/helpers'\" with administrator privileges"_s}};
    QTest::newRow("macOS elevated with quotes")
        << mac.runAsAdministrator({u"/a b/it's \"x\" \\y"_s})
        << ToolCommand {u"osascript"_s,
               {u"-e"_s,
                   u"do shell script \"bash '/a b/it'\\\\''s \\\"x\\\" \\\\y'\" with administrator privileges"_s}};

    QTest::newRow("macOS notification with quotes and a backslash")
        << mac.showNotification(u"Verpasster \"Wecker\""_s, u"Gym 'early' \\ \"x\" um 06:30"_s)
        << ToolCommand {u"osascript"_s,
               {u"-e"_s,
                   u"display notification \"Gym 'early' \\\\ \\\"x\\\" um 06:30\" with title \"Verpasster "
                   u"\\\"Wecker\\\"\""_s}};
    QTest::newRow("Linux keep awake 0 s") << onLinux.keepDisplayAwake(0) << ToolCommand {u"sleep"_s, {u"0"_s}};
    QTest::newRow("Linux wake") << onLinux.wakeDisplay() << ToolCommand {u"xset"_s, {u"s"_s, u"reset"_s}};
    QTest::newRow("Linux daemon query") << onLinux.daemonQuery(u"de.feinkram.lerchruf.wake-helper"_s)
                                        << ToolCommand {u"systemctl"_s,
                                               {u"list-units"_s, u"--all"_s, u"--plain"_s, u"--no-legend"_s}};
    // notify-send reads backslash escapes (\n, \\) in the body and the daemon reads the body as
    // markup; the title is shown as it is.
    QTest::newRow("Linux notification keeps argv entries after --, the body escaped")
        << onLinux.showNotification(u"Tom & \"Jerry\" \\n"_s, u"-u 'x' \"y\" \\n <b>&amp;</b> at 06:30"_s)
        << ToolCommand {u"notify-send"_s,
               {u"--app-name=Lerchruf"_s, u"--"_s, u"Tom & \"Jerry\" \\n"_s,
                   u"-u 'x' \"y\" \\\\n &lt;b&gt;&amp;amp;&lt;/b&gt; at 06:30"_s}};
    QTest::newRow("Linux elevated keeps argv entries")
        << onLinux.runAsAdministrator({u"/a b/it's \"x\"/uninstall.sh"_s})
        << ToolCommand {u"pkexec"_s, {u"bash"_s, u"/a b/it's \"x\"/uninstall.sh"_s}};
}

void TestPlatformTools::table()
{
    QFETCH(ToolCommand, command);
    QFETCH(ToolCommand, expected);
    QCOMPARE(command.program, expected.program);
    QCOMPARE(command.arguments, expected.arguments);
}

void TestPlatformTools::refusal_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<bool>("refused");
    QTest::newRow("macOS user canceled") << HostPlatform::MacOS << 1
                                         << u"0:5: execution error: User canceled. (-128)\n"_s << true;
    QTest::newRow("macOS number only") << HostPlatform::MacOS << 1 << u"error -128"_s << true;
    QTest::newRow("macOS other failure") << HostPlatform::MacOS << 1 << u"install: permission denied"_s << false;
    QTest::newRow("macOS status 126 is no refusal") << HostPlatform::MacOS << 126 << u""_s << false;
    QTest::newRow("Linux dismissed dialog") << HostPlatform::Linux << 126 << u""_s << true;
    QTest::newRow("Linux script failure") << HostPlatform::Linux << 1 << u"User canceled -128"_s << false;
    QTest::newRow("Linux pkexec error") << HostPlatform::Linux << 127 << u"Error executing command"_s << false;
    QTest::newRow("Linux not authorized")
        << HostPlatform::Linux << 127
        << u"Error executing command as another user: Not authorized\n\nThis incident has been reported.\n"_s << true;
    QTest::newRow("Linux script's own 127")
        << HostPlatform::Linux << 127 << u"install.sh: line 3: systemctl: command not found\n"_s << false;
}

void TestPlatformTools::refusal()
{
    QFETCH(HostPlatform, platform);
    QFETCH(int, exitStatus);
    QFETCH(QString, standardError);
    CapturedRun run;
    run.exitStatus = exitStatus;
    run.standardError = standardError;
    QTEST(PlatformTools(platform).approvalRefused(run), "refused");
}

namespace {

// What AppleScript makes of a string literal: the text between the quotes, each backslash escape
// standing for the character after it.
QString appleScriptLiteralValue(const QString& literal)
{
    QString value;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == u'\\')
            ++i;
        value += literal[i];
    }
    return value;
}

} // namespace

void TestPlatformTools::elevatedCommandLineSurvivesQuoting_data()
{
    QTest::addColumn<QString>("resourceDir");
    QTest::newRow("plain") << u"/Applications/Lerchruf.app/Contents/Resources"_s;
    QTest::newRow("blank") << u"/Volumes/My Disk/Lerchruf.app/Contents/Resources"_s;
    QTest::newRow("single quote") << u"/Users/o'neil/Lerchruf.app/Contents/Resources"_s;
    QTest::newRow("double quote") << u"/Users/x/\"Alarm\" Clock.app/Contents/Resources"_s;
    QTest::newRow("all of them and a backslash") << u"/tmp/a b/'q' \"d\" \\ $HOME `id`/Resources"_s;
}

// The statement is decoded as AppleScript would and the command line run by a real shell with a
// stub bash: the script and the helpers folder must arrive as exactly two intact arguments.
void TestPlatformTools::elevatedCommandLineSurvivesQuoting()
{
    QFETCH(QString, resourceDir);
    const QString helpers = resourceDir + u"/helpers"_s;
    const QString script = helpers + u"/install.sh"_s;
    const ToolCommand command = PlatformTools(HostPlatform::MacOS).runAsAdministrator({script, helpers});
    QCOMPARE(command.arguments.size(), 2);
    const QString statement = command.arguments[1];
    const QString prefix = u"do shell script "_s;
    const QString suffix = u" with administrator privileges"_s;
    QVERIFY(statement.startsWith(prefix));
    QVERIFY(statement.endsWith(suffix));
    const QString literal = statement.mid(prefix.size(), statement.size() - prefix.size() - suffix.size());
    const QString commandLine = appleScriptLiteralValue(literal);

    StubTools tools;
    tools.add(u"bash"_s);
    const CapturedRun run = ProcessLauncher(tools.binDir()).runCaptured(u"/bin/sh"_s, {u"-c"_s, commandLine});
    QCOMPARE(run.exitStatus, 0);
    QCOMPARE(tools.calls(u"bash"_s), QList<QStringList> {(QStringList {script, helpers})});
}

QTEST_GUILESS_MAIN(TestPlatformTools)
#include "tst_platformtools.moc"
