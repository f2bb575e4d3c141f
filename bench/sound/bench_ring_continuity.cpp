// Whether a ring plays without gaps on the test audio server's null sink "test"
// (scripts/test-audio-server.sh): the player rings from a prepared output, as the engine does,
// while this process records the sink's monitor; the recording is then laid over the same sound
// rendered offline and compared in 5 ms windows. A window where the offline sound is loud and the
// recording is nearly silent is a gap (an underrun of the output, or a piece the server dropped).
//
// Prints, per trial, the windows compared and the gaps found; exits 1 when any trial has a gap or
// nothing was heard. Run it on an idle machine and again while the machine is busy. A last control
// trial blocks this thread (which feeds the output) for longer than the output's buffer in the
// middle of the ring and must find a gap, which shows that the comparison can see one.

#include "base/Clock.h"
#include "bench/sound/TestSink.h"
#include "sound/AudioPlayer.h"
#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRate = ToneRenderer::kDefaultSampleRate;
constexpr int kTrials = 5;
constexpr int kRingMs = 8000;
constexpr std::size_t kWindow = kRate / 200; // 5 ms
constexpr std::uint64_t kSeed = 1;
constexpr int kControlStallMs = 200; // well over the output's buffer of about 70 ms

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double rms(const float* samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Index of the first sample whose magnitude exceeds threshold, or size() when none does.
std::size_t onset(const std::vector<float>& samples, float threshold)
{
    std::size_t i = 0;
    while (i < samples.size() && std::abs(samples[i]) <= threshold)
        ++i;
    return i;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QAudioDevice monitor = requireTestSinkMonitor();
    if (monitor.isNull())
        return 1;

    const SoundDefinition& sound = findSound("classic-alarm");
    std::vector<float> offline(static_cast<std::size_t>(kRate) * kRingMs / 1000);
    {
        ToneRenderer renderer(kRate, kSeed);
        renderer.playAlarm(sound, FadePlan {1.0, 1.0, 0.0});
        renderer.render(offline.data(), static_cast<int>(offline.size()));
    }
    const std::size_t offlineOnset = onset(offline, 0.01f);

    bool allWhole = true;
    for (int trial = 0; trial <= kTrials; ++trial) {
        const bool control = trial == kTrials;
        QAudioFormat format;
        format.setSampleRate(kRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        QAudioSource source(monitor, format);
        // Room for a stall of this process without the server dropping what it recorded.
        source.setBufferSize(format.bytesForDuration(2'000'000));
        QIODevice* input = source.start();
        if (!input) {
            std::printf("Cannot record the monitor.\n");
            return 1;
        }
        std::vector<float> recorded;
        QByteArray pending;
        const auto drain = [&] {
            pending += input->readAll();
            const qsizetype whole = pending.size() / 2 * 2;
            const auto* values = reinterpret_cast<const qint16*>(pending.constData());
            for (qsizetype i = 0; i < whole / 2; ++i)
                recorded.push_back(static_cast<float>(values[i]) / 32768.0f);
            pending.remove(0, whole);
        };
        QObject::connect(input, &QIODevice::readyRead, drain);

        SystemClock clock;
        AudioPlayer player(clock, kSeed);
        player.prepareOutput(10'000);
        spin(500);
        player.playAlarm(u"classic-alarm"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
        if (control) {
            spin(kRingMs / 2);
            QThread::msleep(kControlStallMs);
            spin(kRingMs / 2 - kControlStallMs);
        } else {
            spin(kRingMs);
        }
        player.stop();
        spin(300);
        drain();
        source.stop();

        const std::size_t recordedOnset = onset(recorded, 0.01f);
        if (recordedOnset >= recorded.size()) {
            std::printf("  trial %d: no sound recorded\n", trial + 1);
            allWhole = false;
            continue;
        }
        // Compare up to 100 ms before the ring's end, where the stop may already have cut it.
        const std::size_t length = std::min(offline.size() - offlineOnset, recorded.size() - recordedOnset);
        const std::size_t compared = length > kRate / 10 ? (length - kRate / 10) / kWindow : 0;
        std::size_t gaps = 0;
        for (std::size_t w = 0; w < compared; ++w) {
            const double expected = rms(offline.data() + offlineOnset + w * kWindow, kWindow);
            const double heard = rms(recorded.data() + recordedOnset + w * kWindow, kWindow);
            if (expected > 0.05 && heard < 0.2 * expected)
                ++gaps;
        }
        std::printf("  %s %d: %zu windows of 5 ms compared (%.1f s), %zu silent where the sound plays%s\n",
            control ? "control" : "trial", trial + 1, compared, static_cast<double>(compared * kWindow) / kRate, gaps,
            control ? " (a gap expected)" : "");
        if (control) {
            if (gaps == 0) {
                std::printf("The control found no gap: the comparison cannot be trusted.\n");
                allWhole = false;
            }
        } else {
            allWhole = allWhole && gaps == 0 && compared > 0;
        }
    }
    std::printf(allWhole ? "The ring played without gaps in every trial.\n" : "Gaps or no sound: see above.\n");
    return allWhole ? 0 : 1;
}
