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

} // namespace

class TestHelperLog : public QObject
{
    Q_OBJECT

private slots:
    void writesTimestampedLinesReadableByAll();
    void refusesFilesThatAreNotItsOwn_data();
    void refusesFilesThatAreNotItsOwn();
    void rotatesAndKeepsOneOldFile();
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

QTEST_GUILESS_MAIN(TestHelperLog)
#include "tst_helperlog.moc"
