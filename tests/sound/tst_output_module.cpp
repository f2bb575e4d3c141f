// The sound output module loaded on demand, in a process that does not link the audio library
// itself, so that unloading the module really takes the audio library and its threads out: the
// module is in only while a sound is prepared or plays, through many load, play and unload rounds
// (also beside start-up checks on another thread), and a broken module is said and rings on
// silently.

#include "base/Clock.h"
#include "sound/AudioPlayer.h"
#include "sound/OutputModule.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
const QString kModule = QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE);

// Whether the audio library is mapped into this process (Linux: /proc/self/maps).
bool audioLibraryMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6Multimedia");
}

int threadCount()
{
    return static_cast<int>(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

class TstOutputModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void inOnlyWhileNeeded_data();
    void inOnlyWhileNeeded();
    void manyRoundsBesideChecks();
    void brokenModule_data();
    void brokenModule();

private:
    SystemClock m_clock;
    int m_restingThreads = 0;
};

void TstOutputModule::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's threads and mappings from /proc");
#endif
    QVERIFY(!audioLibraryMapped());
    m_restingThreads = threadCount();
    AudioPlayer player(m_clock, kModule, 1);
    player.prepareOutput(30'000);
    if (!player.hasOpenOutput())
        QSKIP("no sound server to open an output on (scripts/test-audio-server.sh)");
    player.releasePreparedOutput();
    QTRY_VERIFY(!player.hasOutputModule());
}

void TstOutputModule::inOnlyWhileNeeded_data()
{
    QTest::addColumn<QString>("ending"); // how the sound or preparation ends
    QTest::newRow("preview ends by itself") << u"preview"_s;
    QTest::newRow("preparation held out") << u"hold"_s;
    QTest::newRow("preparation released") << u"release"_s;
    QTest::newRow("prepared ring stopped") << u"ring"_s;
    QTest::newRow("ring stopped") << u"cold ring"_s;
}

void TstOutputModule::inOnlyWhileNeeded()
{
    QFETCH(QString, ending);
    QTest::failOnWarning(QRegularExpression(u"."_s));
    AudioPlayer player(m_clock, kModule, 1);
    QVERIFY(!player.hasOutputModule());

    if (ending == u"preview") {
        player.preview(u"classic-alarm"_s);
    } else if (ending == u"cold ring") {
        player.playAlarm(u"rooster"_s, {});
    } else {
        player.prepareOutput(ending == u"hold" ? 300 : 30'000);
    }
    QVERIFY(player.hasOpenOutput());
    QVERIFY(player.hasOutputModule());
    QVERIFY(audioLibraryMapped());

    if (ending == u"preview") {
        QTRY_VERIFY(!player.isPlaying());
        QTRY_VERIFY(!player.hasOpenOutput()); // once what it rendered ahead has played
    } else if (ending == u"hold") {
        QTRY_VERIFY(!player.isOutputPrepared());
    } else if (ending == u"release") {
        player.releasePreparedOutput();
    } else {
        if (ending == u"ring")
            player.playAlarm(u"rooster"_s, {});
        QVERIFY(player.hasOutputModule());
        player.stop();
    }
    QVERIFY(!player.hasOpenOutput());
    QVERIFY(!player.hasOutputThread());
    // A second later (AudioPlayer::kUnloadAfterMs).
    QTRY_VERIFY(!player.hasOutputModule());
    QVERIFY(!audioLibraryMapped());
    // The audio library's own threads went with it.
    QTRY_COMPARE(threadCount(), m_restingThreads);
}

void TstOutputModule::manyRoundsBesideChecks()
{
    // Start-up checks load and unload the same module on another thread meanwhile; half the rounds
    // wait for the unload, the others find the module still loaded.
    std::atomic<bool> done = false;
    std::atomic<int> checks = 0;
    std::atomic<int> failedChecks = 0;
    std::thread checker([&] {
        while (!done.load()) {
            if (!OutputModule::check(kModule))
                ++failedChecks;
            ++checks;
        }
    });
    // The rounds fail by returning from this function; the checker is stopped after it either way.
    [&] {
        AudioPlayer player(m_clock, kModule, 1);
        for (int round = 0; round < 12; ++round) {
            switch (round % 4) {
            case 0: // a ring from a prepared output
                player.prepareOutput(30'000);
                player.playAlarm(u"classic-alarm"_s, {});
                player.stop();
                break;
            case 1: // a preview replaced by another, then stopped
                player.preview(u"harp"_s);
                player.preview(u"rooster"_s);
                player.stop();
                break;
            case 2: // a preview inside a preparation, then the preparation released
                player.prepareOutput(30'000);
                player.preview(u"zen-bells"_s);
                player.releasePreparedOutput();
                QTRY_VERIFY(!player.hasOpenOutput());
                break;
            case 3: // stopped while opening: the stop comes before the output was fed once
                player.playAlarm(u"rooster"_s, {});
                QMetaObject::invokeMethod(
                    &player, [&player] { player.stop(); }, Qt::QueuedConnection);
                QCoreApplication::processEvents();
                break;
            }
            QVERIFY(!player.hasOutputThread());
            if (round % 2 == 1) // every other round opens the next output before the unload
                QTRY_VERIFY2(!player.hasOutputModule(), qPrintable(QString::number(round)));
        }
        QTRY_VERIFY(!player.hasOutputModule());
    }();
    done = true;
    checker.join();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(checks.load() > 0);
    QCOMPARE(failedChecks.load(), 0);
    QVERIFY(!audioLibraryMapped());
    QTRY_COMPARE(threadCount(), m_restingThreads);
}

void TstOutputModule::brokenModule_data()
{
    QTest::addColumn<QString>("file"); // in a throw-away folder, or the build tree's module
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << u"missing.so"_s << u"^no sound output module at .*missing\\.so$"_s;
    QTest::newRow("not a library") << u"text.so"_s << u"^the sound output module cannot be loaded: .*text\\.so"_s;
    QTest::newRow("no factory") << QStringLiteral(LERCHRUF_NO_FACTORY_MODULE)
                                << u"^the sound output module has no lerchrufSoundOutputV1 \\(.*\\)$"_s;
}

void TstOutputModule::brokenModule()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile text(folder.filePath(u"text.so"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    QVERIFY(text.write("not a library\n") > 0);
    text.close();
    const QString path = QDir(folder.path()).filePath(file);

    const Result<> checked = OutputModule::check(path);
    QVERIFY(!checked);
    QVERIFY2(QRegularExpression(error).match(checked.error()).hasMatch(), qPrintable(checked.error()));

    // The player says so and plays on without sound.
    AudioPlayer player(m_clock, path, 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Audio output unavailable: "_s + error.mid(1)));
    player.playAlarm(u"rooster"_s, {});
    QVERIFY(player.isPlaying());
    QVERIFY(!player.hasOpenOutput());
    QVERIFY(!player.hasOutputModule());
    player.stop();
}

QTEST_GUILESS_MAIN(TstOutputModule)
#include "tst_output_module.moc"
