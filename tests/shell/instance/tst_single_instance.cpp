// The single-instance check between real processes (instance_peer) on real Unix domain sockets.
#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kNobody = 65534;

// A started peer and what it has printed so far.
class Peer
{
public:
    enum class User
    {
        Same,
        Nobody // another local user (needs root)
    };
    explicit Peer(const QString& argument,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), User user = User::Same)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(environment);
        if (user == User::Nobody) {
            m_process.start(u"setpriv"_s,
                {u"--reuid=%1"_s.arg(kNobody), u"--regid=%1"_s.arg(kNobody), u"--clear-groups"_s,
                    QStringLiteral(INSTANCE_PEER), argument});
        } else {
            m_process.start(QStringLiteral(INSTANCE_PEER), {argument});
        }
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the peer has printed the line (true) or ended without it, for up to 20 s.
    bool waitForLine(const QByteArray& line)
    {
        const QDeadlineTimer deadline(20000);
        while (!hasLine(line) && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))
                && m_process.state() == QProcess::NotRunning) {
                break;
            }
        }
        return hasLine(line);
    }
    // The first line it printed, waiting for it.
    QByteArray firstLine()
    {
        const QDeadlineTimer deadline(20000);
        while ((read(), !m_printed.contains('\n')) && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))
                && m_process.state() == QProcess::NotRunning) {
                break;
            }
        }
        read();
        return m_printed.left(m_printed.indexOf('\n'));
    }
    bool finishes(int exitCode)
    {
        return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == exitCode;
    }
    QByteArray printed()
    {
        read();
        return m_printed;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Ends it the ordinary way (its input closes), so that it cleans up after itself.
    bool quit()
    {
        m_process.closeWriteChannel();
        return finishes(0);
    }

private:
    void read() { m_printed += m_process.readAllStandardOutput(); }
    bool hasLine(const QByteArray& line)
    {
        read();
        return m_printed.split('\n').contains(line);
    }

    QProcess m_process;
    QByteArray m_printed;
};

struct stat statusOf(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

// A listening socket bound at path by this test process; left in place when the object goes.
class TestSocket
{
public:
    explicit TestSocket(const QString& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_bound
            = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 4) == 0;
    }
    ~TestSocket() { ::close(m_fd); }
    bool isBound() const { return m_bound; }
    // Whether anyone has connected (without waiting).
    bool hasPendingConnection() const
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return false;
        ::close(client);
        return true;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// What one start of the program is given by the system: the settings folder, the runtime folder
// (none: unset) and the temporary folder.
QProcessEnvironment startEnvironment(const QString& config, const QString& runtime, const QString& temp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    if (runtime.isEmpty())
        environment.remove(u"XDG_RUNTIME_DIR"_s);
    else
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"TMPDIR"_s, temp);
    return environment;
}

bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), mode) == 0 && ::chmod(native.constData(), mode) == 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void aLaterStartBringsTheRunningOneToTheFront()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"instance"_s);
        Peer first(path);
        QCOMPARE(first.firstLine(), QByteArray("listening"));

        const struct stat socketFile = statusOf(path);
        QVERIFY(S_ISSOCK(socketFile.st_mode));
        QCOMPARE(socketFile.st_uid, ::geteuid());
        QCOMPARE(socketFile.st_mode & 0777, mode_t(0700));

        // Each later start is answered, not just the first one.
        for (int start = 1; start <= 3; ++start) {
            Peer later(path);
            QVERIFY(later.finishes(3));
            QCOMPARE(later.printed(), QByteArray("handed over\n"));
            QTRY_COMPARE_WITH_TIMEOUT(first.printed().count("activated\n"), start, 20000);
        }

        // An ordinary end removes the socket; the next start then runs.
        QVERIFY(first.quit());
        QCOMPARE(statusOf(path).st_mode, mode_t(0));
        Peer next(path);
        QCOMPARE(next.firstLine(), QByteArray("listening"));
    }

    void aSocketLeftByAKilledInstanceIsTakenOver()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"instance"_s);
        {
            Peer killed(path);
            QCOMPARE(killed.firstLine(), QByteArray("listening"));
            killed.kill();
        }
        QVERIFY(S_ISSOCK(statusOf(path).st_mode));

        Peer successor(path);
        QCOMPARE(successor.firstLine(), QByteArray("listening"));
        Peer later(path);
        QVERIFY(later.finishes(3));
        QVERIFY(successor.waitForLine("activated"));
    }

    void somethingElseAtThePathIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain file") << u"file"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("link to a live socket") << u"link"_s;
        QTest::newRow("another user's live socket") << u"foreign socket"_s;
    }
    void somethingElseAtThePathIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"instance"_s);
        std::unique_ptr<TestSocket> listener;
        if (kind == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a socket");
        } else if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(u"instance"_s));
        } else if (kind == u"link") {
            listener = std::make_unique<TestSocket>(folder.filePath(u"elsewhere"_s));
            QVERIFY(listener->isBound());
            QVERIFY(QFile::link(folder.filePath(u"elsewhere"_s), path));
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a socket to another user needs root");
            listener = std::make_unique<TestSocket>(path);
            QVERIFY(listener->isBound());
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        const struct stat before = statusOf(path);

        // It runs (a stranger's file must not keep the clock from starting) without touching it.
        Peer peer(path);
        QCOMPARE(peer.firstLine(), QByteArray("unguarded"));
        const struct stat after = statusOf(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        if (listener)
            QVERIFY(!listener->hasPendingConnection());
        if (kind == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("not a socket"));
        }
        QVERIFY(peer.quit());
        QCOMPARE(statusOf(path).st_ino, before.st_ino);
    }

    void startsAtTheSameMomentLeaveOneRunning_data()
    {
        QTest::addColumn<bool>("staleSocket");
        QTest::newRow("nothing at the path") << false;
        QTest::newRow("a stale socket at the path") << true;
    }
    void startsAtTheSameMomentLeaveOneRunning()
    {
        QFETCH(bool, staleSocket);
        for (int round = 0; round < 15; ++round) {
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            const QString path = folder.filePath(u"instance"_s);
            if (staleSocket) {
                QVERIFY(TestSocket(path).isBound()); // closed at once, the file stays
                QVERIFY(S_ISSOCK(statusOf(path).st_mode));
            }
            std::vector<std::unique_ptr<Peer>> peers;
            for (int i = 0; i < 3; ++i)
                peers.push_back(std::make_unique<Peer>(path));
            QByteArrayList firstLines;
            for (const auto& peer : peers)
                firstLines << peer->firstLine();
            QCOMPARE(firstLines.count("listening"), 1);
            QCOMPARE(firstLines.count("handed over"), 2);
        }
    }

    // The program's own check: one settings file, one running instance, however the second start
    // names the file and whatever temporary and runtime folders the system gives it.
    void twoStartsOnOneSettingsFileLeaveOneRunning_data()
    {
        QTest::addColumn<QString>("runtime"); // of both starts: private, none, open
        QTest::addColumn<QString>("secondStart"); // what differs for the second start
        QTest::addColumn<QByteArray>("secondLine");
        QTest::newRow("another temporary folder") << u"private"_s << u"temp"_s << QByteArray("handed over");
        QTest::newRow("the settings folder with a trailing slash")
            << u"private"_s << u"slash"_s << QByteArray("handed over");
        QTest::newRow("the settings folder through a link") << u"private"_s << u"link"_s << QByteArray("handed over");
        QTest::newRow("no runtime folder, another temporary folder")
            << u"none"_s << u"temp"_s << QByteArray("handed over");
        QTest::newRow("a runtime folder open to everyone, a trailing slash")
            << u"open"_s << u"slash"_s << QByteArray("handed over");
        // It cannot reach the first one, but it does not run beside it either.
        QTest::newRow("another runtime folder") << u"private"_s << u"runtime"_s << QByteArray("refused");
    }
    void twoStartsOnOneSettingsFileLeaveOneRunning()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, secondStart);
        QFETCH(QByteArray, secondLine);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString config = root.filePath(u"config"_s);
        QVERIFY(makeFolder(config, 0700));
        QVERIFY(QFile::link(config, root.filePath(u"config-link"_s)));
        for (const QString& temp : {u"temp-1"_s, u"temp-2"_s})
            QVERIFY(makeFolder(root.filePath(temp), 01777));
        QVERIFY(makeFolder(root.filePath(u"run-1"_s), 0700));
        QVERIFY(makeFolder(root.filePath(u"run-2"_s), 0700));
        QVERIFY(makeFolder(root.filePath(u"run-open"_s), 01777));
        const QString firstRuntime = runtime == u"private"_s ? root.filePath(u"run-1"_s)
            : runtime == u"open"_s                           ? root.filePath(u"run-open"_s)
                                                             : QString();

        Peer first(u"--settings"_s, startEnvironment(config, firstRuntime, root.filePath(u"temp-1"_s)));
        QCOMPARE(first.firstLine(), QByteArray("listening"));
        const QProcessEnvironment second = startEnvironment(secondStart == u"slash"_s ? config + u"/"_s
                : secondStart == u"link"_s                                            ? root.filePath(u"config-link"_s)
                                                                                      : config,
            secondStart == u"runtime"_s ? root.filePath(u"run-2"_s) : firstRuntime,
            root.filePath(secondStart == u"temp"_s ? u"temp-2"_s : u"temp-1"_s));
        for (int start = 1; start <= 2; ++start) {
            Peer later(u"--settings"_s, second);
            QCOMPARE(later.firstLine(), secondLine);
            QVERIFY(later.finishes(secondLine == "handed over" ? 3 : 4));
            if (secondLine == "handed over")
                QTRY_COMPARE_WITH_TIMEOUT(first.printed().count("activated\n"), start, 20000);
        }
        // Once the first one has ended, the second start runs.
        QVERIFY(first.quit());
        Peer next(u"--settings"_s, second);
        QCOMPARE(next.firstLine(), QByteArray("listening"));
    }

    // Another local user plants live sockets wherever it can: in the shared temporary folder, in a
    // runtime folder that is open to it or its own, beside the settings. The two starts still
    // meet each other and none of them talks to the stranger.
    void aStrangersSocketNeitherStopsNorSplitsTheStarts_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("a private runtime folder") << u"private"_s;
        QTest::newRow("no runtime folder") << u"none"_s;
        QTest::newRow("a runtime folder open to everyone") << u"open"_s;
        QTest::newRow("a runtime folder of the other user") << u"stranger's"_s;
    }
    void aStrangersSocketNeitherStopsNorSplitsTheStarts()
    {
        QFETCH(QString, runtime);
        if (::geteuid() != 0)
            QSKIP("starting a process as another user needs root");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QFile::setPermissions(root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        const QString config = root.filePath(u"config"_s);
        const QString temp = root.filePath(u"temp"_s);
        QVERIFY(makeFolder(config, 0700));
        QVERIFY(makeFolder(temp, 01777));
        QString runtimeFolder;
        if (runtime == u"private"_s) {
            runtimeFolder = root.filePath(u"run"_s);
            QVERIFY(makeFolder(runtimeFolder, 0700));
        } else if (runtime == u"open"_s) {
            runtimeFolder = root.filePath(u"run"_s);
            QVERIFY(makeFolder(runtimeFolder, 01777));
        } else if (runtime == u"stranger's"_s) {
            runtimeFolder = root.filePath(u"run"_s);
            QVERIFY(makeFolder(runtimeFolder, 0700));
            QCOMPARE(::chown(QFile::encodeName(runtimeFolder).constData(), kNobody, kNobody), 0);
        }
        const QProcessEnvironment environment = startEnvironment(config, runtimeFolder, temp);

        Peer where(u"--where"_s, environment);
        QVERIFY(where.finishes(0));
        const QString rendezvous = QString::fromLocal8Bit(where.printed().trimmed());
        QVERIFY(!rendezvous.isEmpty());
        const QString name = QFileInfo(rendezvous).fileName();
        QStringList places {rendezvous, QDir(temp).filePath(name)};
        if (!runtimeFolder.isEmpty())
            places << QDir(runtimeFolder).filePath(name);
        std::vector<std::unique_ptr<Peer>> planted;
        for (const QString& place : places) {
            auto stranger = std::make_unique<Peer>(place, QProcessEnvironment::systemEnvironment(), Peer::User::Nobody);
            if (stranger->firstLine() == "listening")
                planted.push_back(std::move(stranger));
        }

        Peer first(u"--settings"_s, environment);
        QCOMPARE(first.firstLine(), QByteArray("listening"));
        Peer later(u"--settings"_s, environment);
        QCOMPARE(later.firstLine(), QByteArray("handed over"));
        QVERIFY(first.waitForLine("activated"));
        for (const auto& stranger : planted)
            QVERIFY(!stranger->printed().contains("activated"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
