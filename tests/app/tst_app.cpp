#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "tests/support/ProgramConsole.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject everyDayAlarm(const QString& id, const QTime& time)
{
    return {{u"id"_s, id}, {u"time"_s, time.toString(u"HH:mm"_s)}, {u"label"_s, u"Wake up"_s}, {u"enabled"_s, true},
        {u"repeatType"_s, u"weekly"_s},
        {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
        {u"sound"_s, u"gentle-rise"_s}, {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}};
}

// Stores "Wake up" at this minute and the next in the settings file under `configHome` (the
// platform's location under XDG_CONFIG_HOME, written as the program's store does): whichever
// minute the program's first tick falls into rings.
bool storeAlarmsOfThisAndTheNextMinute(const QString& configHome)
{
    KeyValueStore store(configHome + u"/feinkram/Lerchruf.conf"_s);
    const QTime now = QTime::currentTime();
    const QJsonArray alarms {everyDayAlarm(u"alarm-now"_s, now), everyDayAlarm(u"alarm-next"_s, now.addSecs(60))};
    return store.setValue(settingsFileKey(AlarmManager::kStorageKey),
        QString::fromUtf8(QJsonDocument(alarms).toJson(QJsonDocument::Compact)));
}

} // namespace

void startApp(QProcess& app, const QString& configHome, const QString& loggingRules = {},
    const QString& platform = u"offscreen"_s, const QString& program = QStringLiteral(LERCHRUF_EXECUTABLE))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
    environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    // The console as a user sees it: Qt's own settings only where a test asks for them.
    environment.remove(u"QT_MESSAGE_PATTERN"_s);
    environment.remove(u"QT_LOGGING_RULES"_s);
    if (!loggingRules.isEmpty())
        environment.insert(u"QT_LOGGING_RULES"_s, loggingRules);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(program, {});
}

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void ringsAStoredAlarmAtItsMinute()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(storeAlarmsOfThisAndTheNextMinute(config.path()));

        QProcess app;
        startApp(app, config.path());
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        const QByteArray console = readConsoleUntil(app, "Triggering alarm: Wake up", 20000);
        app.kill();
        app.waitForFinished();
        QVERIFY2(console.contains("Triggering alarm: Wake up at second:"), console.constData());
    }

    void aBrokenSoundOutputIsSaidAndAlarmsStillRing_data()
    {
        QTest::addColumn<QString>("module"); // what lies at the module's place: nothing, or a copy of this
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("missing") << QString() << QByteArray("no sound output module at");
        QTest::newRow("not a library") << QStringLiteral(LERCHRUF_EXECUTABLE ".txt")
                                       << QByteArray("the sound output module cannot be loaded");
        QTest::newRow("no factory") << QStringLiteral(LERCHRUF_NO_FACTORY_MODULE)
                                    << QByteArray("the sound output module has no lerchrufSoundOutputV1");
    }

    void aBrokenSoundOutputIsSaidAndAlarmsStillRing()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, reason);
        // An installation of its own: <prefix>/bin/lerchruf, and the module's place beside it.
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir(prefix.path()).mkpath(u"bin"_s));
        QVERIFY(QDir(prefix.path()).mkpath(u"lib/lerchruf"_s));
        const QString program = prefix.filePath(u"bin/lerchruf"_s);
        QVERIFY(QFile::copy(QStringLiteral(LERCHRUF_EXECUTABLE), program));
        const QString place = prefix.filePath(u"lib/lerchruf/"_s + QStringLiteral(LERCHRUF_SOUND_OUTPUT_FILE));
        if (module.endsWith(u".txt"_s)) {
            QFile text(place);
            QVERIFY(text.open(QIODevice::WriteOnly));
            QVERIFY(text.write("not a library\n") > 0);
        } else if (!module.isEmpty()) {
            QVERIFY(QFile::copy(module, place));
        }

        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(storeAlarmsOfThisAndTheNextMinute(config.path()));
        QProcess app;
        startApp(app, config.path(), {}, u"offscreen"_s, program);
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        // Both, in either order: the alarm of this minute rings at the start-up's first tick, while
        // the check still runs on its own thread.
        const QByteArray said = QByteArray("Sound output unavailable: ") + reason;
        QByteArray console = readConsoleUntil(app, "Triggering alarm: Wake up", 20000);
        if (!console.contains(said))
            console += readConsoleUntil(app, said, 10000);
        app.kill();
        app.waitForFinished();
        QVERIFY2(console.contains(said), console.constData());
        QVERIFY2(console.contains("Triggering alarm: Wake up at second:"), console.constData());
    }

    void consoleLinesCarryJustTheirMessage_data()
    {
        QTest::addColumn<QString>("loggingRules");
        QTest::addColumn<bool>("firstFrameLine");
        QTest::newRow("as installed") << QString() << false;
        QTest::newRow("start-up benchmark") << u"lerchruf.startup.timing.info=true"_s << true;
    }

    void consoleLinesCarryJustTheirMessage()
    {
        QFETCH(QString, loggingRules);
        QFETCH(bool, firstFrameLine);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QProcess app;
        startApp(app, config.path(), loggingRules);
        QVERIFY(app.waitForStarted());
        QByteArray console = readConsoleUntil(app, "Lerchruf - Initialized", 10000);
        // The first frame follows the start-up within moments; wait for its line either way (in
        // vain where it is off).
        console += readConsoleUntil(app, "First frame painted", firstFrameLine ? 10000 : 2000);
        app.kill();
        app.waitForFinished();
        const QList<QByteArray> lines = console.split('\n');
        QVERIFY2(lines.contains("Lerchruf - Initialized"), console.constData());
        QCOMPARE(lines.contains("First frame painted"), firstFrameLine);
        for (const QByteArray& line : lines)
            QVERIFY2(!line.startsWith("lerchruf."), line.constData());
    }

    void aStartWithoutItsWindowFails()
    {
        // No usable window system: the program stops with an error instead of running windowless.
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QProcess app;
        startApp(app, config.path(), {}, u"no-such-window-system"_s);
        QVERIFY(app.waitForStarted());
        QVERIFY(app.waitForFinished(20000));
        QVERIFY(app.exitStatus() == QProcess::CrashExit || app.exitCode() != 0);
        const QByteArray console = app.readAll();
        QVERIFY2(console.contains("no-such-window-system"), console.constData());
        QVERIFY(!console.contains("Lerchruf - Initialized"));
    }

    void aSecondStartLeavesTheFirstAlone()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QProcess first;
        startApp(first, config.path());
        QVERIFY(first.waitForStarted());
        const QByteArray firstConsole = readConsoleUntil(first, "Lerchruf - Initialized", 10000);
        QVERIFY2(firstConsole.contains("Lerchruf - Initialized"), firstConsole.constData());

        QProcess second;
        startApp(second, config.path());
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(10000));
        const QByteArray secondConsole = second.readAll();
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(secondConsole.contains("Lerchruf is already running"), secondConsole.constData());
        QVERIFY(!secondConsole.contains("Lerchruf - Initialized"));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
