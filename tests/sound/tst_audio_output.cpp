// The real output path: QAudioSink on the test audio server's null sink "test", recorded through
// its monitor (the source "test_monitor", see scripts/test-audio-server.sh). Skips when no such
// server is reachable. These cases wait in real time, as the device plays. On a loaded machine the
// process can stall for a moment, the device then plays a gap or drops a piece, so the cases wait
// for what they listen for instead of a fixed time, and a note only counts when it lasts.

#include "base/Clock.h"
#include "sound/AudioPlayer.h"
#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"
#include "tests/sound/SignalAnalysis.h"
#include "tests/support/ManualClock.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The build tree's sound output module.
const QString kModule = QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE);
constexpr int kRate = 48000;

// Records the sink's monitor as mono floats while it lives.
class MonitorRecorder
{
public:
    explicit MonitorRecorder(const QAudioDevice& monitor)
    {
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        m_source = std::make_unique<QAudioSource>(monitor, format);
        // Room for a stall of the test process without the server dropping what it recorded.
        m_source->setBufferSize(format.bytesForDuration(2'000'000));
        m_input = m_source->start();
        if (m_input)
            QObject::connect(m_input, &QIODevice::readyRead, [this] { drain(); });
    }
    bool recording() const { return m_input != nullptr; }
    std::vector<float> samples()
    {
        drain();
        return m_samples;
    }

private:
    void drain()
    {
        // A read may end inside a sample; the odd byte waits for the next read.
        m_pending += m_input->readAll();
        const qsizetype whole = m_pending.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            qint16 value;
            std::memcpy(&value, m_pending.constData() + i, sizeof value);
            m_samples.push_back(static_cast<float>(value) / 32768.0f);
        }
        m_pending.remove(0, whole);
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
    QByteArray m_pending;
    std::vector<float> m_samples;
};

// The notes heard, in order: per 20 ms window the loudest candidate above a floor; a note counts once
// it leads three windows in a row (60 ms), so that the splash of a cut-off piece, which spreads over
// neighbouring frequencies, is not taken for a note. Repeats are merged.
QList<double> notesHeard(const std::vector<float>& samples, std::span<const double> candidates)
{
    constexpr std::size_t kWindow = kRate / 50;
    constexpr int kWindowsToCount = 3;
    QList<double> notes;
    double leading = 0;
    int leadingFor = 0;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const auto window = std::span<const float>(samples).subspan(at, kWindow);
        double best = 0;
        double bestAmplitude = 0.05;
        for (const double f : candidates) {
            const double amplitude = amplitudeAt(window, f, kRate);
            if (amplitude > bestAmplitude) {
                bestAmplitude = amplitude;
                best = f;
            }
        }
        leadingFor = best == leading ? leadingFor + 1 : 1;
        leading = best;
        if (best > 0 && leadingFor == kWindowsToCount && (notes.isEmpty() || notes.last() != best))
            notes.append(best);
    }
    return notes;
}

double rms(std::span<const float> samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Start (ms after the first sound) of each 5 ms window of the first `ms` of `heard` that is nearly
// silent where `expected` is loud: a gap in what the device played. Both are aligned at their
// first sample above a small threshold.
QList<int> gapsAgainst(const std::vector<float>& expected, const std::vector<float>& heard, int ms)
{
    constexpr std::size_t kWindow = kRate / 200;
    const SoundingPart expectedPart = soundingPart(expected, 0.01f);
    const SoundingPart heardPart = soundingPart(heard, 0.01f);
    QList<int> gaps;
    for (std::size_t w = 0; w < static_cast<std::size_t>(ms / 5); ++w) {
        const std::size_t e = static_cast<std::size_t>(expectedPart.begin) + w * kWindow;
        const std::size_t h = static_cast<std::size_t>(heardPart.begin) + w * kWindow;
        if (e + kWindow > expected.size() || h + kWindow > heard.size())
            break;
        const double loud = rms(std::span(expected).subspan(e, kWindow));
        if (loud > 0.05 && rms(std::span(heard).subspan(h, kWindow)) < 0.2 * loud)
            gaps.append(static_cast<int>(w * 5));
    }
    return gaps;
}
} // namespace

class TstAudioOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gentleRiseReachesTheDevice();
    void previewEndsAndClosesItsOutput();
    void preparedOutputPlaysTheAlarm();
    void preparationEnds_data();
    void preparationEnds();
    void stopAndPreviewKeepAPreparedOutput();
    void ringGoesOnWhileTheInterfaceThreadIsBusy();
    void outputThreadComesAndGoesWithTheOutput();

private:
    QAudioDevice m_monitor;
};

void TstAudioOutput::initTestCase()
{
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id() == "test_monitor")
            m_monitor = device;
    }
    if (m_monitor.isNull() || QMediaDevices::defaultAudioOutput().id() != "test")
        QSKIP("no test audio server with the null sink \"test\" (scripts/test-audio-server.sh)");
}

void TstAudioOutput::gentleRiseReachesTheDevice()
{
    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    MonitorRecorder recorder(m_monitor);
    QVERIFY(recorder.recording());
    SystemClock clock;
    AudioPlayer player(clock, kModule);
    player.playAlarm(u"gentle-rise"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
    QVERIFY(player.hasOpenOutput());
    const double candidates[] {262, 330, 392, 523};
    // Four notes take 1.9 s; the timeout only matters when the machine stalls for long.
    QTRY_VERIFY_WITH_TIMEOUT(notesHeard(recorder.samples(), candidates).size() >= 4, 15000);
    player.stop();
    QVERIFY(!player.hasOpenOutput());

    const QList<double> heard = notesHeard(recorder.samples(), candidates);
    QCOMPARE(heard.first(4), QList<double>({262, 330, 392, 523}));
}

void TstAudioOutput::previewEndsAndClosesItsOutput()
{
    MonitorRecorder recorder(m_monitor);
    SystemClock clock;
    AudioPlayer player(clock, kModule);
    player.preview(u"classic-alarm"_s);
    QVERIFY(player.isPlaying());
    QVERIFY(player.hasOpenOutput());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.hasOpenOutput(), 1000);
    const double candidates[] {660, 880};
    // What was played before the close may still be on its way through the monitor.
    QTRY_COMPARE_WITH_TIMEOUT(notesHeard(recorder.samples(), candidates), QList<double>({660, 880}), 5000);
}

void TstAudioOutput::preparedOutputPlaysTheAlarm()
{
    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    MonitorRecorder recorder(m_monitor);
    QVERIFY(recorder.recording());
    ManualClock clock;
    AudioPlayer player(clock, kModule);
    player.prepareOutput(60'000);
    QVERIFY(player.isOutputPrepared());
    QVERIFY(player.hasOpenOutput());
    QCOMPARE(player.outputsOpened(), 1);

    player.playAlarm(u"gentle-rise"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
    QCOMPARE(player.outputsOpened(), 1);
    QVERIFY(!player.isOutputPrepared());
    const double candidates[] {262, 330, 392, 523};
    QTRY_VERIFY_WITH_TIMEOUT(notesHeard(recorder.samples(), candidates).size() >= 4, 15000);
    QCOMPARE(notesHeard(recorder.samples(), candidates).first(4), QList<double>({262, 330, 392, 523}));

    // The ring used up the preparation: its stop closes the output, and the module goes a moment
    // later with the last timer.
    player.stop();
    QVERIFY(!player.hasOpenOutput());
    QVERIFY(!player.hasOutputThread());
    QVERIFY(player.hasOutputModule());
    clock.advance(AudioPlayer::kUnloadAfterMs);
    QVERIFY(!player.hasOutputModule());
    QCOMPARE(clock.pendingTimers(), 0);
}

void TstAudioOutput::preparationEnds_data()
{
    QTest::addColumn<bool>("released"); // else the hold passes
    QTest::newRow("released") << true;
    QTest::newRow("hold passed") << false;
}

void TstAudioOutput::preparationEnds()
{
    QFETCH(bool, released);
    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    ManualClock clock;
    AudioPlayer player(clock, kModule);
    player.prepareOutput(30'000);
    QCOMPARE(player.outputsOpened(), 1);
    QVERIFY(player.hasOutputThread());
    clock.advance(20'000);
    // A second preparation keeps the output and restarts the hold.
    player.prepareOutput(30'000);
    QCOMPARE(player.outputsOpened(), 1);
    clock.advance(29'999);
    QVERIFY(player.isOutputPrepared());
    QVERIFY(player.hasOpenOutput());

    if (released)
        player.releasePreparedOutput();
    else
        clock.advance(1);
    QVERIFY(!player.isOutputPrepared());
    QVERIFY(!player.hasOpenOutput());
    QVERIFY(!player.hasOutputThread());
    QVERIFY(player.hasOutputModule());
    clock.advance(AudioPlayer::kUnloadAfterMs);
    QVERIFY(!player.hasOutputModule());
    QCOMPARE(clock.pendingTimers(), 0);
}

void TstAudioOutput::stopAndPreviewKeepAPreparedOutput()
{
    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    MonitorRecorder recorder(m_monitor);
    ManualClock clock;
    AudioPlayer player(clock, kModule);
    player.prepareOutput(60'000);
    QCOMPARE(player.outputsOpened(), 1);
    player.stop();
    QVERIFY(player.isOutputPrepared());
    QCOMPARE(player.outputsOpened(), 1);

    player.preview(u"classic-alarm"_s);
    QCOMPARE(player.outputsOpened(), 1);
    const double candidates[] {660, 880};
    QTRY_COMPARE_WITH_TIMEOUT(notesHeard(recorder.samples(), candidates), QList<double>({660, 880}), 5000);
    clock.advance(1000); // the preview's end and its drain
    QVERIFY(!player.isPlaying());
    QVERIFY(player.isOutputPrepared());
    QCOMPARE(player.outputsOpened(), 1);

    // The alarm after them still starts in the prepared output.
    player.playAlarm(u"classic-alarm"_s, {});
    QCOMPARE(player.outputsOpened(), 1);
    player.stop();
    QVERIFY(!player.hasOpenOutput());
}

void TstAudioOutput::ringGoesOnWhileTheInterfaceThreadIsBusy()
{
    // The ring's first second, as the same sound rendered offline.
    const SoundDefinition& sound = findSound("classic-alarm");
    std::vector<float> expected(kRate);
    ToneRenderer renderer(kRate, 1);
    renderer.playAlarm(sound, FadePlan {1.0, 1.0, 0.0});
    renderer.render(expected.data(), static_cast<int>(expected.size()));

    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    MonitorRecorder recorder(m_monitor);
    QVERIFY(recorder.recording());
    SystemClock clock;
    AudioPlayer player(clock, kModule, 1);
    player.prepareOutput(60'000);
    player.playAlarm(u"classic-alarm"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
    // The thread that called playAlarm is held for 300 ms, as by a long first paint of the
    // ringing overlay on a busy machine; the sound must go on meanwhile.
    QThread::msleep(300);
    QTRY_VERIFY_WITH_TIMEOUT(
        soundingPart(recorder.samples(), 0.01f).begin + kRate < static_cast<std::int64_t>(recorder.samples().size()),
        10000);
    player.stop();
    QCOMPARE(gapsAgainst(expected, recorder.samples(), 900), QList<int>());
}

void TstAudioOutput::outputThreadComesAndGoesWithTheOutput()
{
    // Every opening starts the output thread and every closing ends it, through the blocking calls
    // between the two threads; many rounds, so that a call that can hang or a thread that is left
    // behind shows.
    QTest::failOnWarning(QRegularExpression(u"^Audio output"_s));
    ManualClock clock;
    AudioPlayer player(clock, kModule, 1);
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        player.prepareOutput(60'000);
        QVERIFY(player.hasOutputThread());
        player.playAlarm(u"rooster"_s, AlarmPlayOptions {0.2, 0.2, 0.0});
        player.stop();
        QVERIFY(!player.hasOpenOutput());
        QVERIFY(!player.hasOutputThread());
        player.preview(u"harp"_s);
        QVERIFY(player.hasOutputThread());
        clock.advance(10'000); // the preview's end and the drain after it
        QVERIFY(!player.hasOpenOutput());
        QVERIFY(!player.hasOutputThread());
    }
    QCOMPARE(player.outputsOpened(), 2 * kRounds);
    QCOMPARE(clock.pendingTimers(), 0);
}

QTEST_GUILESS_MAIN(TstAudioOutput)
#include "tst_audio_output.moc"
