// Whether a ring plays without gaps on the test audio server's null sink "test"
// (scripts/test-audio-server.sh). The sink's monitor is recorded, the recording is laid over the
// same sound rendered offline and compared in 5 ms windows. A window where the offline sound is loud
// and the recording is nearly silent is part of a gap (an underrun of the output, or a piece the
// server dropped); neighbouring windows make one gap, printed with its start (after the ring's
// first sound) and its length. After a gap the recording runs late against the offline sound, so
// windows after it may count as further gaps: the first gap's start and length are the exact ones.
//
// Usage: bench_ring_continuity [--busy N] [--interface [--trials N]]
//   --busy N      N processes that spin (`sh -c 'while :; do :; done'`) run beside the rings
//   (default)     the player alone rings from a prepared output, as the engine does, five times,
//                 recorded in this process; a last control trial holds the renderer's lock (so the
//                 output thread cannot feed) for 300 ms longer than the output's buffer and must
//                 find a gap
//   --interface   the real application (the shell's run(), the same wiring as `lerchruf`, on the
//                 display in DISPLAY) with a throw-away settings folder holding one alarm a minute
//                 (classic-alarm, full volume, no fade); each alarm is prepared at second 30 and rings
//                 at its minute with the ringing overlay shown and animating, is recorded by `parec`
//                 from outside the process and is stopped with the overlay's Stop after 10 s.
//                 N trials (default 3, about a minute each), then a control trial that stops the
//                 whole process for a second (SIGSTOP) and must find a gap.
// Exits 1 when any trial has a gap or nothing was heard, or when the control finds none.

#include "base/Clock.h"
#include "bench/sound/TestSink.h"
#include "shell/Run.h"
#include "sound/AudioPlayer.h"
#include "sound/RendererDevice.h"
#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"
#include "ui/clock/RingingOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QAudioSource>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaDevices>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

extern char** environ;

namespace {
constexpr int kRate = ToneRenderer::kDefaultSampleRate;
constexpr int kTrials = 5;
constexpr int kRingMs = 8000;
constexpr int kInterfaceRingMs = 10'000;
constexpr std::size_t kWindow = kRate / 200; // 5 ms
constexpr std::uint64_t kSeed = 1;
constexpr int kControlStallOverBufferMs = 300; // the player's control stall: its buffer and this
constexpr int kControlStopMs = 1000; // the application's control stop: well over its output's buffer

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

std::vector<float> offlineRing(int ms)
{
    std::vector<float> offline(static_cast<std::size_t>(kRate) * static_cast<std::size_t>(ms) / 1000);
    ToneRenderer renderer(kRate, kSeed);
    renderer.playAlarm(findSound("classic-alarm"), FadePlan {1.0, 1.0, 0.0});
    renderer.render(offline.data(), static_cast<int>(offline.size()));
    return offline;
}

struct Gap
{
    std::size_t startMs = 0;
    std::size_t lengthMs = 0;
};

struct Comparison
{
    bool heard = false;
    std::size_t windows = 0;
    std::vector<Gap> gaps;
};

// Lays `recorded` over `offline` (both from their first sound) up to 100 ms before the recording's
// end, where a stop may already have cut the ring.
Comparison compare(const std::vector<float>& offline, const std::vector<float>& recorded)
{
    Comparison result;
    const std::size_t offlineOnset = onset(offline, 0.01f);
    const std::size_t recordedOnset = onset(recorded, 0.01f);
    if (recordedOnset >= recorded.size())
        return result;
    result.heard = true;
    const std::size_t length = std::min(offline.size() - offlineOnset, recorded.size() - recordedOnset);
    result.windows = length > kRate / 10 ? (length - kRate / 10) / kWindow : 0;
    bool inGap = false;
    for (std::size_t w = 0; w < result.windows; ++w) {
        const double expected = rms(offline.data() + offlineOnset + w * kWindow, kWindow);
        const double heard = rms(recorded.data() + recordedOnset + w * kWindow, kWindow);
        const bool silent = expected > 0.05 && heard < 0.2 * expected;
        // Windows where the sound itself is quiet neither start nor end a gap.
        if (silent) {
            if (!inGap)
                result.gaps.push_back({w * 5, 0});
            result.gaps.back().lengthMs = w * 5 + 5 - result.gaps.back().startMs;
            inGap = true;
        } else if (expected > 0.05) {
            inGap = false;
        }
    }
    return result;
}

// Prints one trial; answers whether it passed (a control passes when it finds a gap).
bool report(const char* kind, int number, const Comparison& c, bool control)
{
    if (!c.heard) {
        std::printf("  %s %d: no sound recorded\n", kind, number);
        return false;
    }
    std::size_t silentMs = 0;
    for (const Gap& gap : c.gaps)
        silentMs += gap.lengthMs;
    std::printf("  %s %d: %.1f s compared, %zu gap(s), %zu ms silent where the sound plays%s\n", kind, number,
        static_cast<double>(c.windows * kWindow) / kRate, c.gaps.size(), silentMs, control ? " (a gap expected)" : "");
    for (const Gap& gap : c.gaps)
        std::printf("      gap at %zu ms, %zu ms long\n", gap.startMs, gap.lengthMs);
    if (control && c.gaps.empty())
        std::printf("  The control found no gap: the comparison cannot be trusted.\n");
    return control ? !c.gaps.empty() : c.gaps.empty() && c.windows > 0;
}

pid_t spawn(const std::vector<const char*>& arguments, const char* outputFile = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFile)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::printf("Cannot start %s: %s\n", argv[0], std::strerror(failed));
        return 0;
    }
    return pid;
}

void end(pid_t pid, int signal)
{
    if (pid <= 0)
        return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
}

// Processes that spin for as long as this lives.
class BusyProcesses
{
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i)
            m_pids.push_back(spawn({"sh", "-c", "while :; do :; done"}));
    }
    ~BusyProcesses()
    {
        for (const pid_t pid : m_pids)
            end(pid, SIGKILL);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> m_pids;
};

// ---- The player alone --------------------------------------------------------------------------

int ringPlayerAlone(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QAudioDevice monitor = requireTestSinkMonitor();
    if (monitor.isNull())
        return 1;
    const std::vector<float> offline = offlineRing(kRingMs);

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
        AudioPlayer player(clock, QStringLiteral(LERCHRUF_SOUND_OUTPUT_MODULE), kSeed);
        player.prepareOutput(10'000);
        spin(500);
        player.playAlarm(u"classic-alarm"_s, AlarmPlayOptions {1.0, 1.0, 0.0});
        if (trial == 0)
            std::printf("  (the output holds %lld ms)\n", static_cast<long long>(player.outputBufferMs()));
        if (control) {
            spin(kRingMs / 2);
            // The output thread waits for the renderer's lock: nothing is fed meanwhile.
            const qint64 stallMs = player.outputBufferMs() + kControlStallOverBufferMs;
            player.source().withRenderer([&](ToneRenderer&) { QThread::msleep(static_cast<unsigned long>(stallMs)); });
            spin(kRingMs / 2 - static_cast<int>(stallMs));
        } else {
            spin(kRingMs);
        }
        player.stop();
        spin(300);
        drain();
        source.stop();
        allWhole = report(control ? "control" : "trial", trial + 1, compare(offline, recorded), control) && allWhole;
    }
    std::printf(allWhole ? "The ring played without gaps in every trial.\n" : "Gaps or no sound: see above.\n");
    return allWhole ? 0 : 1;
}

// ---- Through the real application -------------------------------------------------------------

int interfaceTrials = 3;
QString recordingFolder;
int finishedTrials = 0;

QString recordingPath(int trial)
{
    return recordingFolder + u"/trial-%1.raw"_s.arg(trial);
}

RingingOverlay* findOverlay()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* overlay = qobject_cast<RingingOverlay*>(widget))
            return overlay;
    }
    return nullptr;
}

// Runs inside the application: starts a recording, waits for the overlay, lets it ring, presses
// Stop, and goes on with the next trial; quits after the control.
class RingDriver : public QObject
{
public:
    RingDriver()
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        startRecording();
        m_poll.start();
    }
    ~RingDriver() override { end(m_recorder, SIGINT); }

private:
    bool control() const { return finishedTrials == interfaceTrials; }

    void startRecording()
    {
        const QByteArray path = QFile::encodeName(recordingPath(finishedTrials));
        m_recorder = spawn({"parec", "--device=test.monitor", "--rate=48000", "--channels=1", "--format=s16le", "--raw",
                               "--latency-msec=20"},
            path.constData());
    }

    void poll()
    {
        RingingOverlay* overlay = findOverlay();
        if (!overlay || !overlay->isShown() || m_ringing)
            return;
        m_ringing = true;
        std::printf("  %s %d rings at %s\n", control() ? "control" : "trial", finishedTrials + 1,
            qPrintable(QTime::currentTime().toString(u"HH:mm:ss.zzz"_s)));
        std::fflush(stdout);
        if (control()) {
            const QByteArray stall = u"sleep 4; kill -STOP %1; sleep %2; kill -CONT %1"_s.arg(getpid())
                                         .arg(kControlStopMs / 1000.0)
                                         .toUtf8();
            m_staller = spawn({"sh", "-c", stall.constData()});
        }
        QTimer::singleShot(kInterfaceRingMs, this, [this, overlay] {
            if (auto* stop = overlay->findChild<QAbstractButton*>(u"dismiss-btn"_s))
                stop->click();
            QTimer::singleShot(500, this, [this] { nextTrial(); });
        });
    }

    void nextTrial()
    {
        end(std::exchange(m_recorder, 0), SIGINT);
        end(std::exchange(m_staller, 0), SIGKILL);
        m_ringing = false;
        if (finishedTrials++ == interfaceTrials) {
            QCoreApplication::quit();
            return;
        }
        startRecording();
    }

    QTimer m_poll;
    pid_t m_recorder = 0;
    pid_t m_staller = 0;
    bool m_ringing = false;
};

void startDriver()
{
    if (!recordingFolder.isEmpty())
        new RingDriver; // lives until the application ends
}
Q_COREAPP_STARTUP_FUNCTION(startDriver)

std::vector<float> readRecording(const QString& path)
{
    QFile file(path);
    std::vector<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    samples.resize(static_cast<std::size_t>(bytes.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        qint16 value;
        std::memcpy(&value, bytes.constData() + 2 * i, sizeof value);
        samples[i] = static_cast<float>(value) / 32768.0f;
    }
    return samples;
}

// Alarms from the first minute at least 35 s away (so that its second 30 comes first), one a minute.
QJsonArray alarmsAhead(int count)
{
    QDateTime first = QDateTime::currentDateTime().addSecs(35);
    first = first.addSecs(60 - first.time().second()).addMSecs(-first.time().msec());
    QJsonArray alarms;
    for (int i = 0; i < count; ++i) {
        const QString time = first.addSecs(60 * i).toString(u"HH:mm"_s);
        alarms.append(QJsonObject {{u"id"_s, QString(u"bench-"_s + time)}, {u"time"_s, time}, {u"label"_s, u"Bench"_s},
            {u"enabled"_s, true}, {u"repeatType"_s, u"weekly"_s},
            {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
            {u"sound"_s, u"classic-alarm"_s}, {u"volume"_s, 1.0}, {u"fadeEnabled"_s, false},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}});
    }
    return alarms;
}

int ringThroughInterface()
{
    QProcess defaultSink;
    defaultSink.start(u"pactl"_s, {u"get-default-sink"_s});
    if (!defaultSink.waitForFinished() || defaultSink.readAllStandardOutput().trimmed() != "test") {
        std::printf("No test audio server (sink \"test\" as default output): nothing measured.\n");
        return 1;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        std::printf("Cannot make a working folder.\n");
        return 1;
    }
    recordingFolder = work.path();
    const QString config = work.path() + u"/config"_s;
    {
        QSettings settings(config + u"/feinkram/Lerchruf.conf"_s, QSettings::IniFormat);
        settings.setValue(u"rezede-rur-rezede-rur-alarms"_s,
            QString::fromUtf8(QJsonDocument(alarmsAhead(interfaceTrials + 1)).toJson(QJsonDocument::Compact)));
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            std::printf("Cannot write the settings file.\n");
            return 1;
        }
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    std::printf("Ringing through the application, %d trial(s) and a control, about a minute each:\n", interfaceTrials);
    std::fflush(stdout);
    if (const int status = run(); status != 0 || finishedTrials <= interfaceTrials) {
        std::printf("The application ended before the trials did (status %d).\n", status);
        return 1;
    }

    // Half a second short of the ring: the overlay is noticed by a poll, a little before or after the
    // first sound, so Stop may come somewhat before the ring's tenth second.
    const std::vector<float> offline = offlineRing(kInterfaceRingMs - 500);
    bool allWhole = true;
    for (int trial = 0; trial <= interfaceTrials; ++trial) {
        const bool control = trial == interfaceTrials;
        allWhole = report(control ? "control" : "trial", trial + 1,
                       compare(offline, readRecording(recordingPath(trial))), control)
            && allWhole;
    }
    std::printf(allWhole ? "The ring played without gaps in every trial.\n" : "Gaps or no sound: see above.\n");
    return allWhole ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    int busy = 0;
    bool throughInterface = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray option = argv[i];
        if (option == "--busy" && i + 1 < argc)
            busy = std::max(0, std::atoi(argv[++i]));
        else if (option == "--trials" && i + 1 < argc)
            interfaceTrials = std::max(1, std::atoi(argv[++i]));
        else if (option == "--interface")
            throughInterface = true;
        else {
            std::printf("usage: bench_ring_continuity [--busy N] [--interface [--trials N]]\n");
            return 2;
        }
    }
    std::printf("%d busy process(es) beside the rings, on %ld core(s).\n", busy, sysconf(_SC_NPROCESSORS_ONLN));
    const BusyProcesses load(busy);
    return throughInterface ? ringThroughInterface() : ringPlayerAlone(argc, argv);
}
