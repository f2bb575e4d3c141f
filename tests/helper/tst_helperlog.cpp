// The daemon's log in a folder that every user may write: line format, refusal of files that are
// not its own, and rotation.

#include "helper/HelperLog.h"
#include "tests/support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The console's warnings while it is installed.
QStringList g_warnings;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

class TestHelperLog : public QObject
{
    Q_OBJECT

private slots:
    void writesTimestampedLinesReadableByAll();
    void refusesFilesThatAreNotItsOwn_data();
    void refusesFilesThatAreNotItsOwn();
    void rotatesAndKeepsOneOldFile();
    void rotatesPastWhateverStandsAtTheOldName_data();
    void rotatesPastWhateverStandsAtTheOldName();
};

void TestHelperLog::writesTimestampedLinesReadableByAll()
{
    QTemporaryDir temp;
    ManualClock clock(QDateTime(QDate(2025, 3, 3), QTime(6, 28, 5)));
    HelperLog log(temp.path(), u"helper.log"_s, ::getuid(), clock);

    const mode_t oldMask = ::umask(077); // a strict umask must not hide the log from the app
    QVERIFY(log.write(u"started"_s));
    ::umask(oldMask);
    clock.advance(61'000);
    QVERIFY(log.write(u"wake armed for 2025-03-04 06:28:00 (timerfd CLOCK_REALTIME_ALARM)"_s));

    QCOMPARE(readAll(log.path()),
        "2025-03-03 06:28:05 started\n"
        "2025-03-03 06:29:06 wake armed for 2025-03-04 06:28:00 (timerfd CLOCK_REALTIME_ALARM)\n");
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(log.path()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0644));
}

void TestHelperLog::refusesFilesThatAreNotItsOwn_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("symbolic link to another file") << u"symlink"_s;
    QTest::newRow("dangling symbolic link") << u"dangling"_s;
    QTest::newRow("owned by someone else") << u"owner"_s;
    QTest::newRow("second hard link of another file") << u"hardlink"_s;
    QTest::newRow("fifo") << u"fifo"_s;
    QTest::newRow("directory") << u"directory"_s;
    QTest::newRow("folder is a symbolic link") << u"folder-symlink"_s;
}

void TestHelperLog::refusesFilesThatAreNotItsOwn()
{
    QFETCH(QString, setup);

    QTemporaryDir temp;
    const QString folder = temp.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString victim = temp.filePath(u"victim"_s);
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious\n");
    }
    const QString path = folder + u"/helper.log"_s;
    QString logFolder = folder;
    uid_t owner = ::getuid();

    if (setup == u"symlink") {
        QVERIFY(QFile::link(victim, path));
    } else if (setup == u"dangling") {
        QVERIFY(QFile::link(temp.filePath(u"created-through-link"_s), path));
    } else if (setup == u"owner") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        owner = ::getuid() + 1;
    } else if (setup == u"hardlink") {
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
    } else if (setup == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    } else if (setup == u"directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (setup == u"folder-symlink") {
        logFolder = temp.filePath(u"linked"_s);
        QVERIFY(QFile::link(temp.path(), logFolder));
    }

    ManualClock clock;
    HelperLog log(logFolder, u"helper.log"_s, owner, clock);
    QVERIFY(!log.write(u"started"_s));

    QCOMPARE(readAll(victim), "precious\n");
    QVERIFY(!QFileInfo::exists(temp.filePath(u"created-through-link"_s)));
    QVERIFY(!QFileInfo::exists(temp.filePath(u"helper.log"_s)));
}

void TestHelperLog::rotatesAndKeepsOneOldFile()
{
    QTemporaryDir temp;
    ManualClock clock;
    HelperLog log(temp.path(), u"helper.log"_s, ::getuid(), clock);
    const QString oldPath = log.path() + u".1"_s;
    QLoggingCategory::setFilterRules(u"lerchruf.helper.info=false"_s); // thousands of console lines otherwise

    // 100-byte lines: 2,621 fit in 256 KiB; write enough for three files' worth.
    const QString filler(100 - 21, u'x');
    const int lines = 3 * 2621 + 10;
    for (int i = 0; i < lines; ++i)
        QVERIFY(log.write(u"%1 "_s.arg(i, 6, 10, QLatin1Char('0')) + filler.left(filler.size() - 7)));

    const QByteArray current = readAll(log.path());
    const QByteArray old = readAll(oldPath);
    QVERIFY(current.size() <= HelperLog::kRotateBytes);
    QCOMPARE(old.size(), 2621 * 100);
    QVERIFY(old.endsWith('\n') && current.endsWith('\n'));
    // The newest line is last in the current file, and the old file ends where the current begins.
    QVERIFY(current.contains(QByteArray(u"%1 x"_s.arg(lines - 1, 6, 10, QLatin1Char('0')).toUtf8())));
    const int firstCurrent = current.mid(20, 6).toInt();
    const int lastOld = old.mid(old.lastIndexOf('\n', old.size() - 2) + 21, 6).toInt();
    QCOMPARE(firstCurrent, lastOld + 1);
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files), (QStringList {u"helper.log"_s, u"helper.log.1"_s}));
}

void TestHelperLog::rotatesPastWhateverStandsAtTheOldName_data()
{
    // Another user may put anything at the old file's name in the shared folder. Rotation puts the
    // old log there without following or writing into what stood there; where that cannot be
    // removed (a folder with files in it), the log starts afresh and says so, once.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("keepsOldLog");
    QTest::newRow("empty folder") << u"folder"_s << true;
    QTest::newRow("folder with a file in it") << u"full folder"_s << false;
    QTest::newRow("symbolic link to another file") << u"symlink"_s << true;
    QTest::newRow("file of another user") << u"foreign file"_s << true;
    QTest::newRow("fifo") << u"fifo"_s << true;
}

void TestHelperLog::rotatesPastWhateverStandsAtTheOldName()
{
    QFETCH(QString, planted);
    QFETCH(bool, keepsOldLog);
    QTemporaryDir temp;
    const QString folder = temp.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777))); // every user may write
    const QString victim = temp.filePath(u"victim"_s);
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious\n");
    }
    const QString oldPath = folder + u"/helper.log.1"_s;
    const QByteArray oldOldPath = QFile::encodeName(oldPath);
    if (planted == u"folder") {
        QVERIFY(QDir().mkpath(oldPath));
    } else if (planted == u"full folder") {
        QVERIFY(QDir().mkpath(oldPath));
        QFile inside(oldPath + u"/keep"_s);
        QVERIFY(inside.open(QIODevice::WriteOnly));
    } else if (planted == u"symlink") {
        QVERIFY(QFile::link(victim, oldPath));
    } else if (planted == u"foreign file") {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QFile file(oldPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
        file.close();
        QCOMPARE(::chown(oldOldPath.constData(), 65534, 65534), 0);
    } else {
        QCOMPARE(::mkfifo(oldOldPath.constData(), 0666), 0);
    }

    ManualClock clock(QDateTime(QDate(2025, 3, 3), QTime(6, 28, 5)));
    HelperLog log(folder, u"helper.log"_s, ::getuid(), clock);
    // A log one line short of its bound.
    const QByteArray full(HelperLog::kRotateBytes - 10, 'x');
    {
        QFile file(log.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(full + '\n'), full.size() + 1);
    }
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    bool written = true;
    for (const QString& event : {u"first"_s, u"second"_s, u"third"_s})
        written = log.write(event) && written;
    qInstallMessageHandler(previous);

    QVERIFY(written);
    const QByteArray current = readAll(log.path());
    QVERIFY2(current.endsWith("2025-03-03 06:28:05 first\n2025-03-03 06:28:05 second\n2025-03-03 06:28:05 third\n"),
        current.right(200).constData());
    QVERIFY(current.size() <= HelperLog::kRotateBytes);
    QCOMPARE(readAll(victim), "precious\n");
    struct stat old
    {
    };
    QCOMPARE(::lstat(oldOldPath.constData(), &old), 0);
    if (keepsOldLog) {
        QVERIFY(S_ISREG(old.st_mode));
        QCOMPARE(old.st_uid, ::getuid());
        QCOMPARE(readAll(oldPath), full + '\n');
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    } else {
        // Left as it was; the lines before are gone, and the log and the console say why, once.
        QVERIFY(S_ISDIR(old.st_mode));
        QVERIFY(QFileInfo::exists(oldPath + u"/keep"_s));
        QVERIFY(!current.contains(full));
        QCOMPARE(current.count("helper.log.1"), 1);
        QCOMPARE(g_warnings.filter(u"helper.log.1"_s).size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestHelperLog)
#include "tst_helperlog.moc"
