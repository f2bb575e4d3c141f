// The real output path: QAudioSink on the test audio server's null sink "test", recorded through
// its monitor (the source "test_monitor", see scripts/test-audio-server.sh). Skips when no such
// server is reachable. These cases wait in real time, as the device plays.

#include "AudioPlayer.h"
#include "Clock.h"
#include "SignalAnalysis.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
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
        const QByteArray bytes = m_input->readAll();
        const auto* data = reinterpret_cast<const qint16*>(bytes.constData());
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            m_samples.push_back(static_cast<float>(data[i]) / 32768.0f);
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
    std::vector<float> m_samples;
};

// The notes heard, in order: per 20 ms window the loudest candidate above a floor, repeats merged.
QList<double> notesHeard(const std::vector<float>& samples, std::span<const double> candidates)
{
    constexpr std::size_t kWindow = kRate / 50;
    QList<double> notes;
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
        if (best > 0 && (notes.isEmpty() || notes.last() != best))
            notes.append(best);
    }
    return notes;
}
} // namespace

class TstAudioOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gentleRiseReachesTheDevice();
    void previewEndsAndClosesItsOutput();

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
    AudioPlayer player(clock);
    player.playAlarm(u"gentle-rise"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
    QVERIFY(player.hasOpenOutput());
    QTest::qWait(2100);
    player.stop();
    QVERIFY(!player.hasOpenOutput());
    QTest::qWait(100);

    const double candidates[] {262, 330, 392, 523};
    const QList<double> heard = notesHeard(recorder.samples(), candidates);
    QVERIFY2(heard.size() >= 4, qPrintable(u"heard %1 notes"_s.arg(heard.size())));
    QCOMPARE(heard.first(4), QList<double>({262, 330, 392, 523}));
}

void TstAudioOutput::previewEndsAndClosesItsOutput()
{
    MonitorRecorder recorder(m_monitor);
    SystemClock clock;
    AudioPlayer player(clock);
    player.preview(u"classic-alarm"_s);
    QVERIFY(player.isPlaying());
    QVERIFY(player.hasOpenOutput());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.hasOpenOutput(), 1000);
    QTest::qWait(100);
    const double candidates[] {660, 880};
    QCOMPARE(notesHeard(recorder.samples(), candidates), QList<double>({660, 880}));
}

QTEST_GUILESS_MAIN(TstAudioOutput)
#include "tst_audio_output.moc"
