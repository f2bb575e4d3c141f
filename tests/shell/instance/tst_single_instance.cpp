// The single-instance check between real processes (instance_peer) on real Unix domain sockets.
#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

// A started peer and what it has printed so far.
class Peer
{
public:
    explicit Peer(const QString& socketPath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(INSTANCE_PEER), {socketPath});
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
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
