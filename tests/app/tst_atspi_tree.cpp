// The real program as a screen reader on Linux sees it: on a private X display, with a private
// session bus and the accessibility bus of at-spi2-core, its tree read over AT-SPI with pyatspi
// (tests/app/atspi_probe.py). In English and in German, with the ringing overlay, the clock face,
// the settings panel and the alarm editor in turn, driven through the controls' own actions as a
// screen reader drives them: no showing control is without a name, and the ringing overlay comes up
// as an alert named with the alarm's label and time. Skips where a tool is missing, saying which.
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "i18n/Catalogue.h"
#include "tests/support/ProgramConsole.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The roles of the nodes a person operates; each one showing must carry a name.
const QSet<QString> kControlRoles {u"push button"_s, u"toggle button"_s, u"check box"_s, u"radio button"_s, u"slider"_s,
    u"spin button"_s, u"text"_s, u"password text"_s, u"entry"_s, u"combo box"_s, u"list item"_s, u"menu item"_s,
    u"check menu item"_s, u"radio menu item"_s, u"page tab"_s, u"link"_s, u"scroll bar"_s};

const QString kAlarmLabel = u"Wake up"_s;

// A python with pyatspi: the system's own first (a python found first on PATH may be another
// installation without the system's packages).
std::optional<QString> pythonWithPyatspi()
{
    QStringList candidates {u"/usr/bin/python3"_s};
    if (const QString onPath = QStandardPaths::findExecutable(u"python3"_s); !onPath.isEmpty())
        candidates << onPath;
    for (const QString& python : candidates) {
        if (!QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        probe.start(python, {u"-c"_s, u"import pyatspi"_s});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return std::nullopt;
}

QString busLauncher()
{
    for (const QString& path :
        {u"/usr/libexec/at-spi-bus-launcher"_s, u"/usr/lib/at-spi2-core/at-spi-bus-launcher"_s}) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(u"at-spi-bus-launcher"_s);
}

// Reads from the process until a line holding text came; the lines read so far.
QByteArray readUntil(QProcess& process, QByteArray& seen, const QByteArray& text, qint64 ms)
{
    const QDeadlineTimer deadline(ms);
    while (!seen.contains(text) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            seen += process.readAll();
    }
    seen += process.readAll();
    return seen;
}

// The probe script, running beside the program: the tree and the actions on request, and the
// events it heard meanwhile.
class ScreenReader
{
public:
    ScreenReader(const QString& python, const QProcessEnvironment& environment, qint64 pid)
    {
        m_probe.setProcessEnvironment(environment);
        m_probe.start(python, {QStringLiteral(LERCHRUF_ATSPI_PROBE), QString::number(pid)});
    }
    ~ScreenReader()
    {
        m_probe.closeWriteChannel();
        if (!m_probe.waitForFinished(5000))
            m_probe.kill();
        m_probe.waitForFinished();
    }

    // Whether the program came up on the accessibility bus; what the probe said otherwise.
    bool ready() { return nextAnswer(30000) == "ready"; }
    QString said() { return QString::fromUtf8(m_probe.readAllStandardError()); }

    QJsonArray tree()
    {
        m_probe.write("dump\n");
        const QByteArray answer = nextAnswer(30000);
        if (!answer.startsWith("tree "))
            qWarning("no tree: %s %s", answer.constData(), qPrintable(said()));
        return QJsonDocument::fromJson(answer.mid(5)).array();
    }

    bool act(const QString& name)
    {
        m_probe.write("act " + name.toUtf8() + "\n");
        const QByteArray answer = nextAnswer(30000);
        if (answer != "acted")
            qWarning("%s: %s %s", qPrintable(name), answer.constData(), qPrintable(said()));
        return answer == "acted";
    }

    // The events heard so far.
    const QList<QJsonObject>& events()
    {
        while (const std::optional<QByteArray> line = nextLine(0))
            m_answers << *line;
        return m_events;
    }

private:
    // The next line that answers a command (events are kept aside), empty when none came in time.
    QByteArray nextAnswer(int ms)
    {
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return nextLine(ms).value_or(QByteArray());
    }

    // The next line that is not an event, waiting up to ms for it.
    std::optional<QByteArray> nextLine(int ms)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            while (m_probe.canReadLine()) {
                const QByteArray line = m_probe.readLine().trimmed();
                if (!line.startsWith("event "))
                    return line;
                m_events << QJsonDocument::fromJson(line.mid(6)).object();
            }
            if (deadline.hasExpired() || m_probe.state() == QProcess::NotRunning
                || !m_probe.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                return std::nullopt;
        }
    }

    QProcess m_probe;
    QList<QByteArray> m_answers;
    QList<QJsonObject> m_events;
};

} // namespace

class TestAtspiTree : public QObject
{
    Q_OBJECT

    QString m_python;
    QTemporaryDir m_runtime;
    QProcess m_xvfb;
    QProcess m_bus;
    QProcess m_launcher;
    QProcessEnvironment m_environment;
    Catalogue m_catalogue = Catalogue::fromResources();

    void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString text(const QString& language, const QString& key) const
    {
        return m_catalogue.text(language, key).value_or(key);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShowingControlIsNamed_data();
    void everyShowingControlIsNamed();
};

void TestAtspiTree::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("AT-SPI is the accessibility bus of Linux desktops; VoiceOver on macOS reads the same Qt interfaces, "
          "which tst_accessible_names checks in the process");
#else
    for (const char* tool : {"Xvfb", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(u"needs "_s + QLatin1String(tool)));
    }
    const QString launcher = busLauncher();
    if (launcher.isEmpty())
        QSKIP("needs at-spi-bus-launcher (Debian: at-spi2-core)");
    const std::optional<QString> python = pythonWithPyatspi();
    if (!python)
        QSKIP("needs python3 with pyatspi (Debian: python3-pyatspi)");
    m_python = *python;
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Xvfb picks a free display and writes its number to the descriptor given.
    m_xvfb.start(
        u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x900x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY2(m_xvfb.waitForStarted(), qPrintable(m_xvfb.errorString()));
    QByteArray number;
    readUntil(m_xvfb, number, "\n", 20000);
    QVERIFY2(number.contains('\n'), "Xvfb did not tell its display");

    m_environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"WAYLAND_DISPLAY"_s, u"AT_SPI_BUS_ADDRESS"_s, u"QT_MESSAGE_PATTERN"_s,
             u"QT_LOGGING_RULES"_s, u"QT_ACCESSIBILITY"_s})
        m_environment.remove(name);
    m_environment.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(number.trimmed()));
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());

    // The session bus, of this test alone.
    m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
    QByteArray address;
    readUntil(m_bus, address, "\n", 20000);
    QVERIFY2(address.contains('\n'), "the session bus did not tell its address");
    m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address.trimmed()));

    // The accessibility bus, up before the program starts: Qt's bridge looks for it only at the
    // program's start and never asks the session bus to start it.
    m_launcher.setProcessEnvironment(m_environment);
    m_launcher.setProcessChannelMode(QProcess::MergedChannels);
    m_launcher.start(launcher, {u"--launch-immediately"_s});
    QVERIFY2(m_launcher.waitForStarted(), qPrintable(m_launcher.errorString()));
    QDBusConnection session = QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), u"atspi-test"_s);
    QVERIFY2(session.isConnected(), qPrintable(session.lastError().message()));
    QTRY_VERIFY_WITH_TIMEOUT(session.interface()->isServiceRegistered(u"org.a11y.Bus"_s), 20000);
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty(),
        qPrintable(reply.errorMessage()));
    QDBusConnection::disconnectFromBus(u"atspi-test"_s);
#endif
}

void TestAtspiTree::cleanupTestCase()
{
    stop(m_launcher);
    stop(m_bus);
    stop(m_xvfb);
}

void TestAtspiTree::everyShowingControlIsNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << u"en"_s;
    QTest::newRow("German") << u"de"_s;
}

void TestAtspiTree::everyShowingControlIsNamed()
{
    QFETCH(QString, language);

    // An alarm of this minute, which rings as soon as the program runs, with a snooze of about a
    // second. Close to the end of a minute the test waits for the next one, so that even a slow
    // start still finds the alarm's minute.
    QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().second() < 50, 20000);
    const QString time = QTime::currentTime().toString(u"HH:mm"_s);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    {
        KeyValueStore store(config.filePath(u"feinkram/Lerchruf.conf"_s));
        const QJsonObject alarm {{u"id"_s, u"atspi"_s}, {u"time"_s, time}, {u"label"_s, kAlarmLabel},
            {u"enabled"_s, true},
            {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
            {u"sound"_s, u"gentle-rise"_s}, {u"fadeEnabled"_s, false},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 0.02}}}};
        QVERIFY(store.setValue(settingsFileKey(AlarmManager::kStorageKey),
            QString::fromUtf8(QJsonDocument(QJsonArray {alarm}).toJson(QJsonDocument::Compact))));
        QVERIFY(store.setValue(u"lerchruf-language"_s, language));
    }

    QTemporaryDir appRuntime;
    QVERIFY(appRuntime.isValid());
    QProcessEnvironment environment = m_environment;
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, appRuntime.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(LERCHRUF_EXECUTABLE), {});
    QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
    const auto stopApp = qScopeGuard([&app] {
        app.kill();
        app.waitForFinished();
    });
    const QByteArray rings = QByteArray("Triggering alarm: ") + kAlarmLabel.toUtf8();
    QByteArray console;
    readUntil(app, console, rings, 30000);
    QVERIFY2(console.contains(rings), console.constData());
    ScreenReader reader(m_python, m_environment, app.processId());
    QVERIFY2(reader.ready(), qPrintable(reader.said()));

    // A showing node of role and name, or none.
    const auto find = [](const QJsonArray& tree, const QString& role, const QString& name) {
        return std::any_of(tree.begin(), tree.end(), [&](const QJsonValue& node) {
            return node[u"showing"_s].toBool() && node[u"role"_s].toString() == role
                && node[u"name"_s].toString() == name;
        });
    };
    // Each showing control without a name, by its role and the node before it.
    const auto unnamed = [](const QJsonArray& tree) {
        QStringList found;
        for (qsizetype i = 0; i < tree.size(); ++i) {
            const QJsonValue node = tree.at(i);
            if (node[u"showing"_s].toBool() && kControlRoles.contains(node[u"role"_s].toString())
                && node[u"name"_s].toString().trimmed().isEmpty())
                found << u"%1 (node %2, after \"%3\")"_s.arg(node[u"role"_s].toString())
                             .arg(i)
                             .arg(i > 0 ? tree.at(i - 1)[u"name"_s].toString() : QString());
        }
        return found.join(u"; "_s);
    };
    const auto controls = [](const QJsonArray& tree) {
        return std::count_if(tree.begin(), tree.end(), [](const QJsonValue& node) {
            return node[u"showing"_s].toBool() && kControlRoles.contains(node[u"role"_s].toString());
        });
    };
    const QString alertName
        = text(language, u"alarmAlert"_s).replace(u"{label}"_s, kAlarmLabel).replace(u"{time}"_s, time);
    const QString settings = text(language, u"settings"_s);
    const QString addAlarm = text(language, u"addAlarm"_s);

    // Ringing: the alert with its name, and its buttons.
    QJsonArray tree;
    QTRY_VERIFY_WITH_TIMEOUT(find(tree = reader.tree(), u"alert"_s, alertName), 20000);
    QVERIFY(find(tree, u"push button"_s, text(language, u"snooze"_s)));
    QVERIFY2(unnamed(tree).isEmpty(), qPrintable(u"ringing overlay: "_s + unnamed(tree)));

    // Snoozed, the alarm rings again a second later: the screen reader hears the alert come up,
    // with its name.
    QVERIFY(reader.act(text(language, u"snooze"_s)));
    const auto alertCameUp = [&] {
        return std::any_of(reader.events().begin(), reader.events().end(), [&](const QJsonObject& event) {
            return event[u"type"_s] == u"object:state-changed:showing"_s && event[u"detail1"_s].toInt() == 1
                && event[u"role"_s] == u"alert"_s && event[u"name"_s] == alertName;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(alertCameUp(), 20000);

    // Stopped: the clock face.
    QVERIFY(reader.act(text(language, u"stop"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!find(tree = reader.tree(), u"alert"_s, alertName), 20000);
    QVERIFY(find(tree, u"push button"_s, settings));
    QVERIFY2(controls(tree) >= 3, QJsonDocument(tree).toJson().constData());
    QVERIFY2(unnamed(tree).isEmpty(), qPrintable(u"clock face: "_s + unnamed(tree)));

    // The settings panel, opened with the gear.
    QVERIFY(reader.act(settings));
    QTRY_VERIFY_WITH_TIMEOUT(find(tree = reader.tree(), u"push button"_s, addAlarm), 20000);
    QVERIFY2(controls(tree) >= 8, QJsonDocument(tree).toJson().constData());
    QVERIFY2(unnamed(tree).isEmpty(), qPrintable(u"settings panel: "_s + unnamed(tree)));

    // The alarm editor, opened with "+ Add Alarm".
    QVERIFY(reader.act(addAlarm));
    QTRY_VERIFY_WITH_TIMEOUT(find(tree = reader.tree(), u"push button"_s, text(language, u"save"_s)), 20000);
    QVERIFY2(controls(tree) >= 15, QJsonDocument(tree).toJson().constData());
    QVERIFY2(unnamed(tree).isEmpty(), qPrintable(u"alarm editor: "_s + unnamed(tree)));
}

QTEST_GUILESS_MAIN(TestAtspiTree)
#include "tst_atspi_tree.moc"
