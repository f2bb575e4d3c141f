// Latency from AudioPlayer::playAlarm to the first sound leaving the audio output, measured on the
// test audio server's null sink "test" (scripts/test-audio-server.sh).
//
// Method: the monitor of the sink is recorded in this process with a QAudioSource (small buffer).
// At the moment of playAlarm, the frames received so far mark "now" on the monitor's timeline;
// the first sample above the noise floor after that mark is the start of the first note. The
// difference in frames, divided by the rate, is the latency. Data that sits in the recording
// buffer at the mark counts as latency too, so the figure is an upper bound.

#include "AudioPlayer.h"
#include "Clock.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRate = 48000;
constexpr int kTrials = 10;
constexpr int kThreshold = 100; // of 32767: well above silence, reached within the note's first ms

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QAudioDevice monitor;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id() == "test_monitor")
            monitor = device;
    }
    if (monitor.isNull() || QMediaDevices::defaultAudioOutput().id() != "test") {
        std::printf("No test audio server (sink \"test\" as default output and its monitor): nothing measured.\n");
        return 1;
    }

    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSource source(monitor, format);
    source.setBufferSize(format.bytesForDuration(10'000));
    std::vector<qint16> recorded;
    QIODevice* input = source.start();
    if (!input) {
        std::printf("Cannot record the monitor.\n");
        return 1;
    }
    auto drain = [&] {
        const QByteArray bytes = input->readAll();
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
        recorded.insert(recorded.end(), samples, samples + bytes.size() / 2);
    };
    QObject::connect(input, &QIODevice::readyRead, drain);
    spin(500);

    SystemClock clock;
    AudioPlayer player(clock);
    std::vector<double> latencies;
    for (int trial = 0; trial < kTrials; ++trial) {
        drain();
        const std::size_t mark = recorded.size();
        QElapsedTimer callTime;
        callTime.start();
        player.playAlarm(u"gentle-rise"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
        const qint64 callUs = callTime.nsecsElapsed() / 1000;
        spin(400);
        drain();
        player.stop();
        const auto first = std::find_if(recorded.begin() + static_cast<std::ptrdiff_t>(mark), recorded.end(),
            [](qint16 s) { return std::abs(s) > kThreshold; });
        if (first == recorded.end()) {
            std::printf("  trial %d: no sound recorded\n", trial + 1);
        } else {
            const double ms
                = static_cast<double>(first - recorded.begin() - static_cast<std::ptrdiff_t>(mark)) * 1000.0 / kRate;
            latencies.push_back(ms);
            std::printf("  trial %2d: %6.1f ms (playAlarm itself took %lld us)\n", trial + 1, ms,
                static_cast<long long>(callUs));
        }
        spin(300);
    }
    source.stop();
    if (latencies.empty())
        return 1;
    std::sort(latencies.begin(), latencies.end());
    std::printf("Latency playAlarm -> first sound on the null sink's monitor: median %.1f ms, min %.1f ms, max %.1f ms"
                " over %zu trials (goal < 50 ms; upper bound, includes the recorder's 10 ms buffer)\n",
        latencies[latencies.size() / 2], latencies.front(), latencies.back(), latencies.size());
    return 0;
}
