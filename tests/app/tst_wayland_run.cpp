// The real program on a Wayland display: a headless sway, the program with Qt's Wayland plugin,
// an alarm set a minute ahead. The window shows (in sway's tree and in a screenshot), the alarm
// rings with its sound on the test sink, and Escape, typed as a key on the compositor's keyboard,
// stops it. Skips where sway, its tools or the test audio server are missing.
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "tests/support/ProgramConsole.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr char kAppId[] = "com.hornwache.clock";
constexpr uid_t kNobody = 65534;

// A node of sway's tree showing the program's window, searched depth first.
std::optional<QJsonObject> findWindow(const QJsonObject& node)
{
    if (node.value(u"app_id"_s).toString() == QLatin1String(kAppId))
        return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = findWindow(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

// The loudest sample of 16-bit little-endian mono audio.
int peak(const QByteArray& samples)
{
    int loudest = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        const auto value = static_cast<qint16>(
            static_cast<quint16>(static_cast<quint8>(samples[i]) | (static_cast<quint8>(samples[i + 1]) << 8)));
        loudest = std::max(loudest, std::abs(static_cast<int>(value)));
    }
    return loudest;
}

} // namespace

class TestWaylandRun : public QObject
{
    Q_OBJECT

private slots:
    void showsRingsAndStopsWithEscape();
};

void TestWaylandRun::showsRingsAndStopsWithEscape()
{
    for (const char* tool : {"sway", "swaymsg", "wtype", "grim", "parec", "pactl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(u"needs "_s + QLatin1String(tool)));
    }
    const QString audioRuntime = qEnvironmentVariable("LERCHRUF_TEST_AUDIO_RUNTIME_DIR");
    if (audioRuntime.isEmpty())
        QSKIP("needs the test audio server (scripts/test-audio-server.sh)");
    const QString pulseServer = u"unix:"_s + audioRuntime + u"/pulse/native"_s;

    // As root, sway runs as nobody (it refuses root), which must reach its runtime folder: it goes
    // into the system's shared temporary folder, whatever private one this test was given.
    QTemporaryDir runtime((::geteuid() == 0 ? u"/tmp"_s : QDir::tempPath()) + u"/lerchruf-wayland-XXXXXX"_s);
    QTemporaryDir config;
    QVERIFY(runtime.isValid() && config.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s,
             u"QT_MESSAGE_PATTERN"_s, u"QT_LOGGING_RULES"_s, u"SWAYSOCK"_s})
        base.remove(name);
    base.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    base.insert(u"PULSE_SERVER"_s, pulseServer);

    // The compositor.
    QFile swayConfig(runtime.filePath(u"sway.conf"_s));
    QVERIFY(swayConfig.open(QIODevice::WriteOnly));
    swayConfig.write("output HEADLESS-1 resolution 1280x800\ndefault_border none\n");
    swayConfig.close();
    QProcessEnvironment swayEnvironment = base;
    swayEnvironment.insert(u"WLR_BACKENDS"_s, u"headless"_s);
    swayEnvironment.insert(u"WLR_LIBINPUT_NO_DEVICES"_s, u"1"_s);
    swayEnvironment.insert(u"HOME"_s, runtime.path());
    QProcess sway;
    sway.setProcessEnvironment(swayEnvironment);
    sway.setStandardOutputFile(runtime.filePath(u"sway.log"_s));
    sway.setStandardErrorFile(runtime.filePath(u"sway.log"_s));
    if (::geteuid() == 0) {
        // sway refuses to run as root: it runs as nobody, whose runtime folder this is; the
        // program and the tools, as root, still reach its sockets.
        QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), kNobody, kNobody) == 0);
        sway.start(u"setpriv"_s,
            {u"--reuid=%1"_s.arg(kNobody), u"--regid=%1"_s.arg(kNobody), u"--clear-groups"_s, u"sway"_s, u"-c"_s,
                swayConfig.fileName()});
    } else {
        sway.start(u"sway"_s, {u"-c"_s, swayConfig.fileName()});
    }
    QVERIFY2(sway.waitForStarted(20000), qPrintable(sway.errorString()));
    const auto stopSway = qScopeGuard([&sway] {
        sway.terminate();
        if (!sway.waitForFinished(10000))
            sway.kill();
        sway.waitForFinished();
    });
    const auto entry = [&runtime](const QString& pattern) {
        const QStringList found = QDir(runtime.path()).entryList({pattern}, QDir::System | QDir::Files);
        return found.isEmpty() ? QString() : found.first();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!entry(u"wayland-*.lock"_s).isEmpty() && !entry(u"sway-ipc.*.sock"_s).isEmpty(), 30000);
    QString display = entry(u"wayland-*.lock"_s);
    display.chop(5);
    base.insert(u"WAYLAND_DISPLAY"_s, display);
    base.insert(u"SWAYSOCK"_s, runtime.filePath(entry(u"sway-ipc.*.sock"_s)));
    const auto run = [&base](const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(base);
        tool.start(program, arguments);
        tool.waitForFinished(20000);
        return tool.readAllStandardOutput();
    };

    // An alarm a minute ahead, rung once at full volume from its first sample.
    {
        KeyValueStore store(config.filePath(u"feinkram/Lerchruf.conf"_s));
        const QJsonObject alarm {{u"id"_s, u"wayland-run"_s},
            {u"time"_s, QTime::currentTime().addSecs(60).toString(u"HH:mm"_s)}, {u"label"_s, u"Wake up"_s},
            {u"enabled"_s, true}, {u"repeatType"_s, u"once"_s},
            {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
            {u"sound"_s, u"classic-alarm"_s}, {u"volume"_s, 1.0}, {u"fadeEnabled"_s, false}};
        QVERIFY(store.setValue(settingsFileKey(AlarmManager::kStorageKey),
            QString::fromUtf8(QJsonDocument(QJsonArray {alarm}).toJson(QJsonDocument::Compact))));
    }

    // The program has a runtime folder of its own and reaches the compositor by the socket's full path.
    QTemporaryDir appRuntime;
    QVERIFY(appRuntime.isValid());
    QProcess app;
    QProcessEnvironment appEnvironment = base;
    appEnvironment.insert(u"XDG_RUNTIME_DIR"_s, appRuntime.path());
    appEnvironment.insert(u"WAYLAND_DISPLAY"_s, runtime.filePath(display));
    appEnvironment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    appEnvironment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    app.setProcessEnvironment(appEnvironment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(LERCHRUF_EXECUTABLE), {});
    QVERIFY2(app.waitForStarted(20000), qPrintable(app.errorString()));
    QByteArray console;
    const auto waitForLine = [&app, &console](const QByteArray& text, int ms) {
        const QDeadlineTimer deadline(ms);
        while (!console.contains(text) && !deadline.hasExpired() && app.state() == QProcess::Running) {
            if (app.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                console += app.readAll();
        }
        console += app.readAll();
        return console.contains(text);
    };
    const auto stopApp = qScopeGuard([&app] {
        app.kill();
        app.waitForFinished();
    });
    QVERIFY2(waitForLine("Lerchruf - Initialized", 30000), console.constData());

    // The window is mapped and visible on the output, and drawn: its part of the screen is more
    // than a plain fill.
    QRect windowRect;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto tree = QJsonDocument::fromJson(run(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s, u"-r"_s})).object();
            const auto window = findWindow(tree);
            if (!window || !window->value(u"visible"_s).toBool())
                return false;
            const QJsonObject rect = window->value(u"rect"_s).toObject();
            windowRect = QRect(rect.value(u"x"_s).toInt(), rect.value(u"y"_s).toInt(), rect.value(u"width"_s).toInt(),
                rect.value(u"height"_s).toInt());
            return true;
        }(),
        20000);
    const QString shot = runtime.filePath(u"window.png"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            run(u"grim"_s, {shot});
            const QImage screen(shot);
            QSet<QRgb> colours;
            const QRect inside = windowRect.intersected(screen.rect());
            for (int y = inside.top(); y <= inside.bottom(); y += 4) {
                for (int x = inside.left(); x <= inside.right(); x += 4)
                    colours.insert(screen.pixel(x, y));
            }
            return colours.size() > 50;
        }(),
        20000);
    if (const QByteArray keep = qgetenv("LERCHRUF_WAYLAND_SHOT"); !keep.isEmpty())
        QFile::copy(shot, QString::fromLocal8Bit(keep));

    // A second start asks the running window to come to the front through the compositor, passing
    // on its activation token, and says that it came only when it did: sway's tree shows the
    // window focused exactly then. Behind an empty workspace, without a token or with one the
    // compositor never gave, it stays behind, and the second start says so.
    const auto secondStart = [&appEnvironment](const QString& token) {
        QProcessEnvironment environment = appEnvironment;
        if (!token.isEmpty())
            environment.insert(u"XDG_ACTIVATION_TOKEN"_s, token);
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(LERCHRUF_EXECUTABLE), {});
        second.waitForFinished(30000);
        return second.readAll();
    };
    const auto focused = [&] {
        const auto tree = QJsonDocument::fromJson(run(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s, u"-r"_s})).object();
        const auto window = findWindow(tree);
        return window && window->value(u"focused"_s).toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(focused(), 20000);
    QByteArray said = secondStart({});
    QVERIFY2(said.contains("Lerchruf is already running; brought it to the front"), said.constData());
    run(u"swaymsg"_s, {u"workspace"_s, u"2"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!focused(), 20000);
    for (const QString& token : {QString(), u"not-given-by-the-compositor"_s}) {
        said = secondStart(token);
        QVERIFY2(said.contains("Lerchruf is already running; asked it to come to the front, but the compositor kept "
                               "it behind"),
            said.constData());
        QVERIFY(!said.contains("brought it to the front"));
        QVERIFY(!focused());
    }
    run(u"swaymsg"_s, {u"workspace"_s, u"1"_s});
    QTRY_VERIFY_WITH_TIMEOUT(focused(), 20000);

    // The alarm rings, and its sound reaches the test sink.
    QVERIFY2(waitForLine("Triggering alarm: Wake up", 100000), console.constData());
    QProcess recorder;
    recorder.setProcessEnvironment(base);
    recorder.start(u"parec"_s,
        {u"--device=test.monitor"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=48000"_s, u"--channels=1"_s,
            u"--latency-msec=20"_s});
    QVERIFY2(recorder.waitForStarted(20000), qPrintable(recorder.errorString()));
    const auto stopRecorder = qScopeGuard([&recorder] {
        recorder.kill();
        recorder.waitForFinished();
    });
    constexpr int kHalfSecondBytes = 48000;
    const auto nextHalfSecond = [&recorder] {
        QByteArray chunk;
        const QDeadlineTimer deadline(10000);
        while (chunk.size() < kHalfSecondBytes && !deadline.hasExpired()) {
            if (recorder.bytesAvailable() > 0 || recorder.waitForReadyRead(1000))
                chunk += recorder.read(kHalfSecondBytes - chunk.size());
        }
        return chunk;
    };
    QTRY_VERIFY_WITH_TIMEOUT(peak(nextHalfSecond()) > 3000, 20000);

    // Escape, as a key on the compositor's keyboard, stops it: the once alarm is gone and the
    // sink falls silent.
    // Each wtype brings its own keyboard to the seat, and a key sent before the program has taken
    // up that keyboard is lost: the pause lets it, and the key is sent again until it arrived.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            run(u"wtype"_s, {u"-s"_s, u"300"_s, u"-k"_s, u"Escape"_s});
            return waitForLine("Once alarm deleted: wayland-run", 1000);
        }(),
        30000);
    QTRY_VERIFY_WITH_TIMEOUT(peak(nextHalfSecond()) < 100, 20000);
    QVERIFY2(!console.contains("xset"), console.constData()); // no X11 tool on Wayland
}

QTEST_GUILESS_MAIN(TestWaylandRun)
#include "tst_wayland_run.moc"
