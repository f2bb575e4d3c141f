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
#include <QScopeGuard>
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

// The program's own installation in a throw-away prefix: <prefix>/bin/lerchruf, and at the places
// beside it what a row asks for, by default the real sound output module and its check's program.
struct Installation
{
    QTemporaryDir prefix;

    QString program() const { return prefix.filePath(u"bin/lerchruf"_s); }
    QString module() const { return prefix.filePath(u"lib/lerchruf/"_s + QStringLiteral(LERCHRUF_SOUND_OUTPUT_FILE)); }
    QString check() const { return prefix.filePath(u"lib/lerchruf/"_s + QStringLiteral(LERCHRUF_SOUND_CHECK_FILE)); }

    bool make()
    {
        return prefix.isValid() && QDir(prefix.path()).mkpath(u"bin"_s) && QDir(prefix.path()).mkpath(u"lib/lerchruf"_s)
            && QFile::copy(QStringLiteral(LERCHRUF_EXECUTABLE), program());
    }
};

// Writes an executable shell script.
bool writeScript(const QString& path, const QByteArray& body)
{
    QFile script(path);
    return script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\n" + body + '\n') > 0
        && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether the process maps a library whose file name holds `name` (Linux: /proc/<pid>/maps).
bool mapsLibrary(qint64 pid, const QByteArray& name)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

void startApp(QProcess& app, const QString& configHome, const QString& loggingRules = {},
    const QString& platform = u"offscreen"_s, const QString& program = QStringLiteral(LERCHRUF_EXECUTABLE),
    const QProcessEnvironment& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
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
        // What lies at the module's place: nothing, text, a copy of this file, or the real module.
        QTest::addColumn<QString>("module");
        // What lies at its check program's place: the real one, or a script in its stead (<check> in
        // the reason is its path).
        QTest::addColumn<QByteArray>("checkScript");
        QTest::addColumn<QByteArray>("reason");
        const QString real = QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE);
        QTest::newRow("missing") << QString() << QByteArray() << QByteArray("no sound output module at");
        QTest::newRow("not a library") << u"text"_s << QByteArray()
                                       << QByteArray("the sound output module cannot be loaded");
        QTest::newRow("no factory") << QStringLiteral(LERCHRUF_NO_FACTORY_MODULE) << QByteArray()
                                    << QByteArray("the sound output module has no lerchrufSoundOutputV1");
        QTest::newRow("check crashes") << real << QByteArray("kill -SEGV $$")
                                       << QByteArray("the sound output check (<check>) crashed");
        QTest::newRow("check hangs") << real << QByteArray("exec sleep 600")
                                     << QByteArray(
                                            "the sound output check (<check>) did not finish within 30 s; stopped it");
    }

    void aBrokenSoundOutputIsSaidAndAlarmsStillRing()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, checkScript);
        QFETCH(QByteArray, reason);
        Installation installation;
        QVERIFY(installation.make());
        if (module == u"text"_s) {
            QFile text(installation.module());
            QVERIFY(text.open(QIODevice::WriteOnly));
            QVERIFY(text.write("not a library\n") > 0);
        } else if (!module.isEmpty()) {
            QVERIFY(QFile::copy(module, installation.module()));
        }
        if (checkScript.isEmpty())
            QVERIFY(QFile::copy(QStringLiteral(LERCHRUF_SOUND_CHECK), installation.check()));
        else
            QVERIFY(writeScript(installation.check(), checkScript));

        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(storeAlarmsOfThisAndTheNextMinute(config.path()));
        QProcess app;
        startApp(app, config.path(), {}, u"offscreen"_s, installation.program());
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        // Both, in either order: the alarm of this minute rings at the start-up's first tick, while
        // the check still runs on its own thread (a hung check for its whole time limit).
        const QByteArray said = QByteArray("Sound output unavailable: ")
            + reason.replace("<check>", QFile::encodeName(installation.check()));
        QByteArray console = readConsoleUntil(app, "Triggering alarm: Wake up", 20000);
        if (!console.contains(said))
            console += readConsoleUntil(app, said, 45000);
        app.kill();
        app.waitForFinished();
        QVERIFY2(console.contains(said), console.constData());
        QVERIFY2(console.contains("Triggering alarm: Wake up at second:"), console.constData());
        QVERIFY2(!console.contains("Sound output check: cannot start"), console.constData());
    }

    void aMissingSoundCheckFallsBackToCheckingInTheProgram_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("verdict");
        QTest::newRow("module loads") << QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE)
                                      << QByteArray("Sound output loads: ");
        QTest::newRow("no factory") << QStringLiteral(LERCHRUF_NO_FACTORY_MODULE)
                                    << QByteArray("Sound output unavailable: the sound output module has no");
    }

    void aMissingSoundCheckFallsBackToCheckingInTheProgram()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, verdict);
        // No check program beside the module: the program loads the module itself, as its verdict.
        Installation installation;
        QVERIFY(installation.make());
        QVERIFY(QFile::copy(module, installation.module()));
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QProcess app;
        startApp(app, config.path(), u"lerchruf.startup.sound.info=true"_s, u"offscreen"_s, installation.program());
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        const QByteArray console = readConsoleUntil(app, verdict, 20000);
        app.kill();
        app.waitForFinished();
        const QByteArray fallback = "Sound output check: cannot start " + QFile::encodeName(installation.check());
        QVERIFY2(console.contains(fallback), console.constData());
        QVERIFY2(console.contains(verdict), console.constData());
        QCOMPARE(console.count("Sound output unavailable"), verdict.contains("unavailable") ? 1 : 0);
    }

    void theSoundOutputIsInTheProgramOnlyWhileASoundIsNeeded_data()
    {
        QTest::addColumn<bool>("ringing");
        QTest::newRow("at rest, checked") << false;
        QTest::newRow("ringing") << true;
    }

    void theSoundOutputIsInTheProgramOnlyWhileASoundIsNeeded()
    {
        QFETCH(bool, ringing);
        if (!QFile::exists(u"/proc/self/maps"_s))
            QSKIP("reads /proc/<pid>/maps");
        QProcessEnvironment audio;
        if (ringing) {
            // The ring's output opens only where a sound server answers; one that does not unloads
            // the module at once.
            const QString audioRuntime = qEnvironmentVariable("LERCHRUF_TEST_AUDIO_RUNTIME_DIR");
            if (audioRuntime.isEmpty())
                QSKIP("needs the test audio server (scripts/test-audio-server.sh)");
            audio.insert(u"PULSE_SERVER"_s, u"unix:"_s + audioRuntime + u"/pulse/native"_s);
        }
        QTemporaryDir config;
        QVERIFY(config.isValid());
        if (ringing)
            QVERIFY(storeAlarmsOfThisAndTheNextMinute(config.path()));
        QProcess app;
        startApp(app, config.path(), u"lerchruf.startup.sound.info=true"_s, u"offscreen"_s,
            QStringLiteral(LERCHRUF_EXECUTABLE), audio);
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        QByteArray console = readConsoleUntil(app, "Sound output loads: ", 20000);
        const auto stop = qScopeGuard([&app] {
            app.kill();
            app.waitForFinished();
        });
        QVERIFY2(console.contains("Sound output loads: "), console.constData());
        if (!ringing) {
            // The start-up's check is done, in a process of its own: neither Qt Multimedia nor the
            // sound server's client (which would stay for good) is in the program.
            QVERIFY(!mapsLibrary(app.processId(), "libQt6Multimedia"));
            QVERIFY(!mapsLibrary(app.processId(), "libpulse"));
            return;
        }
        if (!console.contains("Triggering alarm: Wake up"))
            console += readConsoleUntil(app, "Triggering alarm: Wake up", 20000);
        QVERIFY2(console.contains("Triggering alarm: Wake up"), console.constData());
        QTRY_VERIFY_WITH_TIMEOUT(
            mapsLibrary(app.processId(), "libQt6Multimedia") && mapsLibrary(app.processId(), "libpulse"), 10000);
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
