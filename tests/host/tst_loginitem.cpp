// "Start at login" through the command bridge on real files: the XDG autostart entry on Linux
// (checked with desktop-file-validate) and the per-user launch agent on macOS (read back with
// Python's property-list reader), written, found and removed; the file is the truth.
#include "base/CommandNames.h"
#include "host/CommandBridge.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

CommandReply setStartAtLogin(const CommandBridge& bridge, const QJsonValue& enabled)
{
    return bridge.answer(Command::kSetStartAtLogin, {{CommandArgument::kEnabled, enabled}});
}

bool startsAtLogin(const CommandBridge& bridge)
{
    const CommandReply reply = bridge.answer(Command::kIsStartAtLogin, {});
    return reply.ok && reply.value.toBool();
}

// The output of a tool run to its end, with its exit code.
std::pair<int, QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return {-1, tool.errorString()};
    return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}

// A bridge on the given platform whose login entry goes under the given folders.
std::unique_ptr<CommandBridge> bridgeFor(
    HostPlatform platform, const QString& home, const QString& config, const QString& executable)
{
    HostSetup setup;
    setup.platform = platform;
    setup.loginItem.homeFolder = home;
    setup.loginItem.configFolder = config;
    setup.loginItem.executable = executable;
    return std::make_unique<CommandBridge>(std::move(setup));
}

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private slots:
    void linuxAutostartEntry_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("installed") << u"/usr/bin/lerchruf"_s;
        QTest::newRow("a folder with blanks") << u"/opt/My Apps/lerchruf"_s;
        QTest::newRow("characters that the entry's quoting reserves") << u"/opt/100% \"$x\" `y` a\\b/lerchruf"_s;
    }
    void linuxAutostartEntry()
    {
        QFETCH(QString, executable);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.filePath(u"config"_s);
        const auto owned = bridgeFor(HostPlatform::Linux, home.path(), config, executable);
        const CommandBridge& bridge = *owned;
        const QString entry = config + u"/autostart/com.hornwache.clock.desktop"_s;

        QVERIFY(!startsAtLogin(bridge)); // off by default: no entry
        CommandReply reply = setStartAtLogin(bridge, true);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.value, QJsonValue(true));
        QVERIFY(QFile::exists(entry));
        QVERIFY(startsAtLogin(bridge));

        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        if (!validator.isEmpty()) {
            const auto [code, output] = runTool(validator, {entry});
            QVERIFY2(code == 0 && output.trimmed().isEmpty(), qPrintable(output));
        }
        // The Exec line, read back as the session reads it: the one argument is the program.
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QString exec;
        for (const QString& line : text.split(u'\n')) {
            if (line.startsWith(u"Exec="_s))
                exec = line.mid(5);
        }
        QVERIFY2(exec.startsWith(u'"') && exec.endsWith(u'"'), qPrintable(exec));
        QString unescaped; // the string value's escapes, then the quoting's
        for (qsizetype i = 1; i + 1 < exec.size(); ++i) {
            if (exec.at(i) == u'\\' && i + 2 < exec.size())
                ++i;
            unescaped += exec.at(i);
        }
        QString argument;
        for (qsizetype i = 0; i < unescaped.size(); ++i) {
            if (unescaped.at(i) == u'\\' && i + 1 < unescaped.size())
                ++i;
            else if (unescaped.at(i) == u'%' && i + 1 < unescaped.size() && unescaped.at(i + 1) == u'%')
                ++i;
            argument += unescaped.at(i);
        }
        QCOMPARE(argument, executable);

        reply = setStartAtLogin(bridge, false);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.value, QJsonValue(false));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!startsAtLogin(bridge));
    }

    void theFileIsTheTruth()
    {
        QTemporaryDir home;
        const auto owned = bridgeFor(HostPlatform::Linux, home.path(), home.path(), u"/usr/bin/x"_s);
        const CommandBridge& bridge = *owned;
        QVERIFY(setStartAtLogin(bridge, true).ok);
        QVERIFY(QFile::remove(home.filePath(u"autostart/com.hornwache.clock.desktop"_s))); // by hand
        QVERIFY(!startsAtLogin(bridge));
        const CommandReply off = setStartAtLogin(bridge, false); // nothing left to remove
        QVERIFY2(off.ok, qPrintable(off.error));
        QCOMPARE(off.value, QJsonValue(false));
    }

    void failuresAreSaid_data()
    {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<bool>("blockFolder");
        QTest::addColumn<QString>("error");
        QTest::newRow("a file where the autostart folder belongs") << QJsonValue(true) << true << u"Could not write "_s;
        QTest::newRow("not a boolean") << QJsonValue(u"yes"_s) << false
                                       << u"invalid args `enabled` for command `set_start_at_login`"_s;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << u"missing required key enabled"_s;
    }
    void failuresAreSaid()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(bool, blockFolder);
        QFETCH(QString, error);
        QTemporaryDir home;
        if (blockFolder) {
            QFile blocker(home.filePath(u"autostart"_s));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const auto owned = bridgeFor(HostPlatform::Linux, home.path(), home.path(), u"/usr/bin/x"_s);
        const CommandBridge& bridge = *owned;
        const CommandReply reply
            = enabled.isUndefined() ? bridge.answer(Command::kSetStartAtLogin, {}) : setStartAtLogin(bridge, enabled);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
        QVERIFY(!startsAtLogin(bridge));
    }

    void macLaunchAgent()
    {
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("needs python3 to read the property list");
        QTemporaryDir home;
        const QString executable = u"/Applications/Lerchruf & Co.app/Contents/MacOS/Lerchruf"_s;
        const auto owned = bridgeFor(HostPlatform::MacOS, home.path(), {}, executable);
        const CommandBridge& bridge = *owned;
        const QString agent = home.filePath(u"Library/LaunchAgents/com.hornwache.clock.plist"_s);
        const CommandReply on = setStartAtLogin(bridge, true);
        QVERIFY2(on.ok, qPrintable(on.error));
        QVERIFY(startsAtLogin(bridge));
        const auto [code, output] = runTool(python,
            {u"-c"_s,
                u"import plistlib,sys,json; d=plistlib.load(open(sys.argv[1],'rb')); "
                u"print(json.dumps([d['Label'], d['ProgramArguments'], d['RunAtLoad']]))"_s,
                agent});
        QCOMPARE(code, 0);
        QCOMPARE(output.trimmed(),
            u"[\"com.hornwache.clock\", [\"/Applications/Lerchruf & Co.app/Contents/MacOS/Lerchruf\"], true]"_s);
        QVERIFY(setStartAtLogin(bridge, false).ok);
        QVERIFY(!QFile::exists(agent));
        QVERIFY(!startsAtLogin(bridge));
    }
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
