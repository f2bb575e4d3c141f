// Latency from the minute an alarm is due to the first sound leaving the audio output, measured on
// the test audio server's null sink "test" (scripts/test-audio-server.sh), for a cold output (opened
// by playAlarm) and a prepared one (prepareOutput a while before), trial by trial in turn.
//
// The minute is simulated: a time point 200 ms ahead, and a precise timer aimed at it that calls
// playAlarm, as the engine's tick does. The monitor of the sink is recorded in this process with a
// QAudioSource, and every chunk that arrives is stamped with the wall time of its arrival. Per trial:
// - "heard": from the minute to the arrival of the chunk holding the first sample above the noise
//   floor. The sound has left the sink before it comes back through the monitor, so this is an
//   upper bound of the latency (it adds the monitor's and the recorder's own delay).
// - "playAlarm": how late the timer called playAlarm.
// - "first pull": from playAlarm to the moment a 1 ms poll notices the first read from the
//   renderer for the output (late by the poll's own delay when the machine is busy).
// The monitor's frame count is not used as a timeline: the null sink renders in blocks, so its
// samples do not arrive at an even pace.
//
// Resolution: the recorder hands over what it holds once per fragment (Qt polls the stream at the
// fragment's period), so a chunk arrives up to one fragment after its samples were rendered. The
// recorder's fragment is also the lowest latency any client asks of the server, so the null sink
// renders in blocks of that size: the recorder sets the sink's pace as well. The whole measurement
// therefore runs twice, with 10 ms fragments (the figure compared over time) and with 2 ms ones
// (finer, on a sink that then renders in 2 ms blocks), and both tables are printed.

#include "base/Clock.h"
#include "bench/sound/TestSink.h"
#include "sound/AudioPlayer.h"
#include "sound/RendererDevice.h"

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
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRate = 48000;
constexpr int kTrials = 20;
constexpr int kPrepareLeadMs = 1000; // stands for the 30 s the engine prepares ahead
constexpr int kThreshold = 100; // of 32767: well above silence, reached within the note's first ms

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// One pass of all trials with the monitor recorded in fragments of fragmentUs; prints every trial
// and the table. Returns false when a mode heard nothing.
bool measure(const QAudioDevice& monitor, qint64 fragmentUs)
{
    std::printf("Recorder fragments of %lld ms:\n", static_cast<long long>(fragmentUs / 1000));
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSource source(monitor, format);
    source.setBufferSize(format.bytesForDuration(fragmentUs));
    QIODevice* input = source.start();
    if (!input) {
        std::printf("Cannot record the monitor.\n");
        return false;
    }
    QElapsedTimer wall;
    wall.start();
    std::vector<qint16> recorded;
    std::vector<std::pair<std::size_t, qint64>> arrivals; // (frames recorded after the chunk, arrival in us)
    auto drain = [&] {
        const QByteArray bytes = input->readAll();
        if (bytes.isEmpty())
            return;
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
        recorded.insert(recorded.end(), samples, samples + bytes.size() / 2);
        arrivals.emplace_back(recorded.size(), wall.nsecsElapsed() / 1000);
    };
    QObject::connect(input, &QIODevice::readyRead, drain);
    spin(500);

    SystemClock clock;
    AudioPlayer player(clock, QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE));
    const auto renderedSamples
        = [&] { return player.source().withRenderer([](ToneRenderer& renderer) { return renderer.sampleClock(); }); };

    struct Mode
    {
        const char* name;
        bool prepared;
        std::vector<double> heard;
        std::vector<double> pulls;
        std::vector<double> late;
    };
    Mode modes[] {{"cold", false, {}, {}, {}}, {"prepared", true, {}, {}, {}}};
    for (int trial = 0; trial < kTrials; ++trial) {
        for (Mode& mode : modes) {
            if (mode.prepared) {
                // As the engine does at second 30 before the minute; the stream runs on silence
                // until the minute.
                player.prepareOutput(10'000);
                spin(kPrepareLeadMs);
            }
            drain();
            const std::size_t mark = recorded.size();
            // The simulated minute: a time point ahead, and a precise timer aimed at it that calls
            // playAlarm, as the engine's tick does.
            const qint64 minuteUs = wall.nsecsElapsed() / 1000 + 200'000;
            qint64 callUs = -1;
            std::int64_t clockBefore = 0;
            QTimer::singleShot((minuteUs - wall.nsecsElapsed() / 1000) / 1000, Qt::PreciseTimer, [&] {
                clockBefore = renderedSamples();
                callUs = wall.nsecsElapsed() / 1000;
                player.playAlarm(u"gentle-rise"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
            });
            qint64 firstPullUs = -1;
            QTimer poll;
            poll.setTimerType(Qt::PreciseTimer);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (callUs >= 0 && firstPullUs < 0 && renderedSamples() != clockBefore)
                    firstPullUs = wall.nsecsElapsed() / 1000;
            });
            poll.start(1);
            spin(600);
            poll.stop();
            drain();
            player.stop();

            const auto first = std::find_if(recorded.begin() + static_cast<std::ptrdiff_t>(mark), recorded.end(),
                [](qint16 s) { return std::abs(s) > kThreshold; });
            const auto firstIndex = static_cast<std::size_t>(first - recorded.begin());
            const auto chunk = std::ranges::find_if(arrivals, [&](const auto& a) { return a.first > firstIndex; });
            if (first == recorded.end() || chunk == arrivals.end() || firstPullUs < 0 || callUs < 0) {
                std::printf("  trial %2d %-8s: no sound recorded\n", trial + 1, mode.name);
            } else {
                mode.heard.push_back(static_cast<double>(chunk->second - minuteUs) / 1000.0);
                mode.pulls.push_back(static_cast<double>(firstPullUs - callUs) / 1000.0);
                mode.late.push_back(static_cast<double>(callUs - minuteUs) / 1000.0);
                std::printf("  trial %2d %-8s: heard %6.1f ms after the minute (playAlarm %4.1f ms after it, "
                            "first pull %5.1f ms after that)\n",
                    trial + 1, mode.name, mode.heard.back(), mode.late.back(), mode.pulls.back());
            }
            spin(300);
        }
    }
    source.stop();

    const auto stats = [](std::vector<double> values) {
        std::ranges::sort(values);
        struct
        {
            double median, min, max;
        } s {values.empty() ? 0 : values[values.size() / 2], values.empty() ? 0 : values.front(),
            values.empty() ? 0 : values.back()};
        return s;
    };
    std::printf("\nMinute -> first sound heard on the null sink's monitor (upper bound), ms, recorder fragments of "
                "%lld ms; goal for prepared <= 20\n",
        static_cast<long long>(fragmentUs / 1000));
    std::printf("  %-32s %-26s %-26s\n", "", "cold (median min max)", "prepared (median min max)");
    const auto row = [&](const char* label, std::vector<double> Mode::*values) {
        const auto c = stats(modes[0].*values);
        const auto p = stats(modes[1].*values);
        std::printf("  %-32s %6.1f %6.1f %6.1f        %6.1f %6.1f %6.1f\n", label, c.median, c.min, c.max, p.median,
            p.min, p.max);
    };
    row("heard after the minute", &Mode::heard);
    row("playAlarm after the minute", &Mode::late);
    row("first pull after playAlarm", &Mode::pulls);
    std::printf("  trials with sound: cold %zu/%d, prepared %zu/%d\n", modes[0].heard.size(), kTrials,
        modes[1].heard.size(), kTrials);
    std::printf("\n");
    return !modes[0].heard.empty() && !modes[1].heard.empty();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QAudioDevice monitor = requireTestSinkMonitor();
    if (monitor.isNull())
        return 1;
    bool heard = true;
    for (const qint64 fragmentUs : {10'000, 2'000})
        heard = measure(monitor, fragmentUs) && heard;
    return heard ? 0 : 1;
}
