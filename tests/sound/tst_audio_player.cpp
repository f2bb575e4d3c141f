// The player without any sound server: the warning, the playing flag, preview timing on the
// injected clock, the options' defaults, and what the renderer is told to play.

#include "sound/AudioPlayer.h"
#include "sound/RendererDevice.h"
#include "tests/sound/SignalAnalysis.h"
#include "tests/support/ManualClock.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The build tree's sound output module.
const QString kModule = QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE);
// Anchored at the prefix alone, so a warning matches whatever reason follows it.
const QRegularExpression kUnavailable(u"^Audio output unavailable: "_s);

// Renders from the player's source (no output pulls from it here) and returns the samples.
std::vector<float> renderFrom(AudioPlayer& player, double seconds)
{
    // The cast cuts the product down to whole samples: 0.5 s at 48,000 per second gives 24,000.
    std::vector<float> out(static_cast<std::size_t>(seconds * ToneRenderer::kDefaultSampleRate));
    // Rendering moves the renderer's own sample position and leaves the manual clock alone. A
    // second call therefore goes on where the first one ended.
    player.source().withRenderer(
        [&](ToneRenderer& renderer) { renderer.render(out.data(), static_cast<int>(out.size())); });
    return out;
}

// Reads the gain without rendering, so asking for it does not move the sound forward.
double gainOf(AudioPlayer& player)
{
    return player.source().withRenderer([](ToneRenderer& renderer) { return renderer.masterGain(); });
}
} // namespace

class TstAudioPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutOutputWarnsAndKeepsPlaying();
    void stopWhenIdleChangesNothing();
    void preparationWithoutOutput();
    void previewEndsOnTime_data();
    void previewEndsOnTime();
    void replacedPreviewStopsNothingLater_data();
    void replacedPreviewStopsNothingLater();
    void options_data();
    void options();
    void unknownIdPlaysGentleRise_data();
    void unknownIdPlaysGentleRise();
    void availableSounds();

private:
    // Shared by the test functions, so its time keeps adding up from one to the next and the tests
    // advance it by differences. A timer left over from an earlier test would show up in a later
    // pendingTimers() count.
    ManualClock m_clock;
};

void TstAudioPlayer::initTestCase()
{
    // A skip in initTestCase skips the whole class. With a reachable output the expected warnings
    // would not come, and each unmet ignoreMessage would fail its test.
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("an audio output is reachable; these tests need none");
}

void TstAudioPlayer::withoutOutputWarnsAndKeepsPlaying()
{
    AudioPlayer player(m_clock, kModule, 1);
    // Has to come before the call that warns. It takes up one matching message and fails the test
    // if none arrives, so it also proves that the warning was given.
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.playAlarm(u"rooster"_s, {});
    QVERIFY(player.isPlaying());
    QVERIFY(!player.hasOpenOutput());
    // An alarm has no end of its own: a minute on the clock leaves it playing.
    m_clock.advance(60'000);
    QVERIFY(player.isPlaying());

    // Each call tries a fresh output again.
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.playAlarm(u"harp"_s, {});
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.preview(u"harp"_s);
    player.stop();
    QVERIFY(!player.isPlaying());
}

void TstAudioPlayer::stopWhenIdleChangesNothing()
{
    // The pattern matches any non-empty text, so a stop that tried to open an output would fail
    // here by its warning.
    QTest::failOnWarning(QRegularExpression(u"."_s));
    AudioPlayer player(m_clock, kModule, 1);
    player.stop();
    player.stop();
    QVERIFY(!player.isPlaying());
    QCOMPARE(m_clock.pendingTimers(), 0);
    // What the renderer produces is checked too, not just the flag: half a second of it must be
    // silent.
    QVERIFY(soundingPart(renderFrom(player, 0.5)).empty());
}

void TstAudioPlayer::preparationWithoutOutput()
{
    AudioPlayer player(m_clock, kModule, 1);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.prepareOutput(1000);
    // The preparation counts as held although opening failed; the flag tells about the hold time,
    // not about an open output.
    QVERIFY(player.isOutputPrepared());
    QVERIFY(!player.hasOpenOutput());
    // The hold ends exactly at 1000 ms and takes its timer with it.
    m_clock.advance(1000);
    QVERIFY(!player.isOutputPrepared());
    QCOMPARE(m_clock.pendingTimers(), 0);

    // A ring after a failed preparation tries a fresh output and plays on.
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.prepareOutput(1000);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.playAlarm(u"rooster"_s, {});
    QVERIFY(player.isPlaying());
    // The ring comes while the second preparation is still held. It takes that over and cancels
    // its timer, which would otherwise still be pending in the count below.
    QVERIFY(!player.isOutputPrepared());
    QCOMPARE(m_clock.pendingTimers(), 0);
}

void TstAudioPlayer::previewEndsOnTime_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("endMs");
    // The end is the number of preview steps times 250 ms: two steps give 500, three give 750. The
    // harp's ten notes are cut to six, hence 1500, and an unknown id gets the four notes of
    // gentle-rise.
    QTest::newRow("classic-alarm") << u"classic-alarm"_s << 500;
    QTest::newRow("zen-bells") << u"zen-bells"_s << 750;
    QTest::newRow("gentle-rise") << u"gentle-rise"_s << 1000;
    QTest::newRow("digital-beep") << u"digital-beep"_s << 1250;
    QTest::newRow("harp") << u"harp"_s << 1500;
    QTest::newRow("unknown id") << u"nope"_s << 1000;
}

void TstAudioPlayer::previewEndsOnTime()
{
    QFETCH(QString, id);
    QFETCH(int, endMs);
    AudioPlayer player(m_clock, kModule, 1);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.preview(id);
    QVERIFY(player.isPlaying());
    // Nothing renders in this test, so the end must come from a timer on the injected clock. The
    // two advances pin it to the millisecond: still playing at endMs - 1, over at endMs.
    m_clock.advance(endMs - 1);
    QVERIFY(player.isPlaying());
    m_clock.advance(1);
    QVERIFY(!player.isPlaying());
    QCOMPARE(m_clock.pendingTimers(), 0);
}

void TstAudioPlayer::replacedPreviewStopsNothingLater_data()
{
    QTest::addColumn<bool>("byAlarm"); // else by a second preview
    QTest::addColumn<int>("stillPlayingUntilMs");
    // The second preview starts at 600 ms and gentle-rise previews for 1000 ms, so it ends at 1600
    // ms.
    QTest::newRow("by a preview") << false << 600 + 1000;
    QTest::newRow("by an alarm") << true << 60'000;
}

void TstAudioPlayer::replacedPreviewStopsNothingLater()
{
    QFETCH(bool, byAlarm);
    QFETCH(int, stillPlayingUntilMs);
    AudioPlayer player(m_clock, kModule, 1);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.preview(u"harp"_s);
    m_clock.advance(600);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    if (byAlarm)
        player.playAlarm(u"gentle-rise"_s, {});
    else
        player.preview(u"gentle-rise"_s);
    m_clock.advance(900); // past the first preview's end at 1500 ms
    QVERIFY(player.isPlaying());
    // The clock stands at 1500 ms after the start. For the preview row this adds 99 ms and reaches
    // 1599; for the alarm row it adds 58,499 ms and reaches 59,999.
    m_clock.advance(stillPlayingUntilMs - 1 - 1500);
    QVERIFY(player.isPlaying());
    m_clock.advance(1);
    // At the last millisecond the second preview is over, while an alarm goes on.
    QCOMPARE(player.isPlaying(), byAlarm);
}

void TstAudioPlayer::options_data()
{
    QTest::addColumn<AlarmPlayOptions>("options");
    QTest::addColumn<QList<double>>("gains"); // at 0 s, 15 s and 31 s

    // An option left out gets its default: start 0.1, end 1.0, 30 s. Halfway, at 15 s, that is 0.1
    // + 0.9 / 2 = 0.55.
    QTest::newRow("defaults") << AlarmPlayOptions {} << QList<double> {0.1, 0.55, 1.0};
    // Tells a given 0 from an option left out; taking 0 for missing would start this row at 0.1.
    QTest::newRow("given zeros stay zero") << AlarmPlayOptions {0.0, 0.0, 0.0} << QList<double> {0.0, 0.0, 0.0};
    QTest::newRow("start 0, rest defaults") << AlarmPlayOptions {0.0, {}, {}} << QList<double> {0.0, 0.5, 1.0};
    QTest::newRow("end only") << AlarmPlayOptions {{}, 0.7, {}} << QList<double> {0.1, 0.4, 0.7};
    // Without a duration there is no fade: the gain stays at the start value and does not jump to
    // the end value.
    QTest::newRow("duration 0") << AlarmPlayOptions {0.3, 0.9, 0.0} << QList<double> {0.3, 0.3, 0.3};
}

void TstAudioPlayer::options()
{
    QFETCH(AlarmPlayOptions, options);
    QFETCH(QList<double>, gains);
    AudioPlayer player(m_clock, kModule, 1);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    player.playAlarm(u"soft-piano"_s, options);
    QVERIFY(qAbs(gainOf(player) - gains[0]) < 1e-6);
    // The samples are dropped; rendering them is what carries the fade to 15 s, and the next 16 s
    // carry it past its end at 30 s.
    renderFrom(player, 15.0);
    QVERIFY(qAbs(gainOf(player) - gains[1]) < 1e-6);
    renderFrom(player, 16.0);
    QVERIFY(qAbs(gainOf(player) - gains[2]) < 1e-6);
}

void TstAudioPlayer::unknownIdPlaysGentleRise_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("alarm1") << u"alarm1"_s;
    QTest::newRow("empty") << QString();
    // Ids are matched with their case, so this is not the rooster.
    QTest::newRow("different case") << u"Rooster"_s;
}

void TstAudioPlayer::unknownIdPlaysGentleRise()
{
    QFETCH(QString, id);
    AudioPlayer player(m_clock, kModule, 1);
    QTest::ignoreMessage(QtWarningMsg, kUnavailable);
    // Start and end are equal and the duration is 0, which keeps the gain at 1 throughout.
    player.playAlarm(id, AlarmPlayOptions {1.0, 1.0, 0.0});
    const auto out = renderFrom(player, 2.0);
    const auto candidates = allTableFrequencies();
    const QList<double> expected {262, 330, 392, 523};
    for (qsizetype k = 0; k < expected.size(); ++k) {
        // At 48,000 samples per second a step of 500 ms is 24,000 samples and its note of 400 ms
        // is 19,200. The last note ends at 72,000 + 19,200 = 91,200, inside the 96,000 rendered.
        const auto note = std::span<const float>(out).subspan(static_cast<std::size_t>(k * 24000), 19200);
        QCOMPARE(dominantFrequency(note, candidates, ToneRenderer::kDefaultSampleRate), expected[k]);
    }
}

void TstAudioPlayer::availableSounds()
{
    AudioPlayer player(m_clock, kModule, 1);
    const QList<AudioPlayer::SoundEntry> expected {
        {u"gentle-rise"_s, u"🌅 Gentle Rise"_s},
        {u"morning-birds"_s, u"🐦 Morning Birds"_s},
        {u"ocean-waves"_s, u"🌊 Ocean Waves"_s},
        {u"wind-chimes"_s, u"🎐 Wind Chimes"_s},
        {u"soft-piano"_s, u"🎹 Soft Piano"_s},
        {u"zen-bells"_s, u"🔔 Zen Bells"_s},
        {u"digital-beep"_s, u"📟 Digital Beep"_s},
        {u"classic-alarm"_s, u"⏰ Classic Alarm"_s},
        {u"rooster"_s, u"🐓 Rooster"_s},
        {u"harp"_s, u"🎵 Harp"_s},
    };
    // Comparing whole lists fixes the order of the entries as well as their ids and labels.
    QCOMPARE(player.getAvailableSounds(), expected);
}

// Written out because the environment must be set before the first question about audio devices,
// which initTestCase asks.
int main(int argc, char** argv)
{
    // No sound server: a socket that does not exist (and no autospawn of one).
    qputenv("PULSE_SERVER", "unix:/nonexistent/lerchruf-no-sound-server");
    QCoreApplication app(argc, argv);
    TstAudioPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audio_player.moc"
