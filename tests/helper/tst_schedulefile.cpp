// The daemon's reading of the untrusted schedule file: content rules and the file itself.

#include "base/Clock.h"
#include "helper/ScheduleFile.h"
#include "host/WakeScheduleWriter.h"
#include "schedule/HelperPaths.h"
#include "tests/support/TimeZoneScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Local time on a clock with daylight-saving time, so that a skipped hour can be tested.
QDateTime now()
{
    return QDateTime(QDate(2025, 3, 29), QTime(12, 0));
}

QByteArray object(const QByteArray& members)
{
    return "{\n" + members + "\n}";
}

// A valid disabled schedule of exactly `size` bytes, padded through its label.
QByteArray objectOfSize(qsizetype size)
{
    const QByteArray frame = object(R"("enabled": false, "label": "")");
    return object(R"("enabled": false, "label": ")" + QByteArray(size - frame.size(), 'a') + "\"");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestScheduleFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void interpretsContent_data();
    void interpretsContent();
    void daylightSavingTimeChanges_data();
    void daylightSavingTimeChanges();
    void readsOnlyARegularFileInPlace_data();
    void readsOnlyARegularFileInPlace();
    void readsWhatTheHostWrites_data();
    void readsWhatTheHostWrites();

private:
    TimeZoneScope m_zone {"Europe/Berlin"};
};

void TestScheduleFile::initTestCase()
{
    QVERIFY2(QDateTime(QDate(2025, 3, 30), QTime(12, 0)).offsetFromUtc() == 7200,
        "the Europe/Berlin time zone is needed (tzdata)");
}

void TestScheduleFile::interpretsContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QDateTime>("dueAt");

    constexpr int read = int(ScheduleReading::Outcome::Read);
    constexpr int ignored = int(ScheduleReading::Outcome::Ignored);
    const QString notFormat = u"it is not in the schedule format"_s;
    const QDateTime none;

    QTest::newRow("as the app writes it")
        << writeWakeSchedule({u"2025-03-30T06:30:00"_s, true, u"06:30"_s, u"Wake up"_s}) << read << QString()
        << QDateTime(QDate(2025, 3, 30), QTime(6, 30));
    QTest::newRow("four-element array") << QByteArray(R"(["2025-03-30T06:30:00", true, "06:30", null])") << read
                                        << QString() << QDateTime(QDate(2025, 3, 30), QTime(6, 30));
    QTest::newRow("cleared") << writeWakeSchedule({}) << read << QString() << none;
    QTest::newRow("disabled with a far nextWake is not judged")
        << object(R"("nextWake": "2099-01-01T00:00:00", "enabled": false)") << read << QString() << none;
    QTest::newRow("one byte too large") << objectOfSize(kMaxWakeScheduleBytes + 1) << ignored
                                        << u"it is larger than 1048576 bytes"_s << none;
    QTest::newRow("largest") << objectOfSize(kMaxWakeScheduleBytes) << read << QString() << none;
    QTest::newRow("broken json") << QByteArray(R"({"enabled": true,)") << ignored << notFormat << none;
    QTest::newRow("empty file") << QByteArray() << ignored << notFormat << none;
    QTest::newRow("repeated key") << object(R"("nextWake": "2025-03-30T06:30:00", "enabled": false, "enabled": true)")
                                  << ignored << notFormat << none;
    QTest::newRow("enabled as a text") << object(R"("nextWake": "2025-03-30T06:30:00", "enabled": "true")") << ignored
                                       << notFormat << none;
    QTest::newRow("nextWake as a number")
        << object(R"("nextWake": 1743309000, "enabled": true)") << ignored << notFormat << none;
    QTest::newRow("enabled missing") << object(R"("nextWake": "2025-03-30T06:30:00")") << ignored << notFormat << none;
    QTest::newRow("array of three") << QByteArray(R"(["2025-03-30T06:30:00", true, "06:30"])") << ignored << notFormat
                                    << none;
    QTest::newRow("far future") << object(R"("nextWake": "2025-04-07T12:00:01", "enabled": true)") << ignored
                                << u"nextWake 2025-04-07T12:00:01 is not within the next 8 days"_s << none;
    QTest::newRow("year 9999") << object(R"("nextWake": "9999-12-31T23:59:59", "enabled": true)") << ignored
                               << u"nextWake 9999-12-31T23:59:59 is not within the next 8 days"_s << none;
    QTest::newRow("eight days ahead") << object(R"("nextWake": "2025-04-06T12:00:00", "enabled": true)") << read
                                      << QString() << QDateTime(QDate(2025, 4, 6), QTime(12, 0));
    QTest::newRow("now is not ahead") << object(R"("nextWake": "2025-03-29T12:00:00", "enabled": true)") << ignored
                                      << u"nextWake 2025-03-29T12:00:00 is not within the next 8 days"_s << none;
    QTest::newRow("no such day") << object(R"("nextWake": "2025-02-30T06:30:00", "enabled": true)") << ignored
                                 << u"nextWake \"2025-02-30T06:30:00\" is not a local date and time"_s << none;
    QTest::newRow("with a time zone") << object(R"("nextWake": "2025-03-30T06:30:00Z", "enabled": true)") << ignored
                                      << u"nextWake \"2025-03-30T06:30:00Z\" is not a local date and time"_s << none;
    QTest::newRow("without seconds") << object(R"("nextWake": "2025-03-30T06:30", "enabled": true)") << ignored
                                     << u"nextWake \"2025-03-30T06:30\" is not a local date and time"_s << none;
    QTest::newRow("empty nextWake") << object(R"("nextWake": "", "enabled": true)") << ignored
                                    << u"nextWake \"\" is not a local date and time"_s << none;
    QTest::newRow("a long text with a line break is cut for the log")
        << object(R"("nextWake": "2025-03-30\n)" + QByteArray(60, 'x') + R"(", "enabled": true)") << ignored
        << u"nextWake \"2025-03-30?xxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a local date and time"_s << none;
}

void TestScheduleFile::interpretsContent()
{
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QFETCH(QDateTime, dueAt);

    const ScheduleReading reading = interpretSchedule(content, now());
    QCOMPARE(int(reading.outcome), outcome);
    QCOMPARE(reading.reason, reason);
    QCOMPARE(reading.dueAt().value_or(QDateTime()), dueAt);
}

// The app's alarm goes off when the clock first shows its time: after a skipped hour that is the
// moment the clock jumps past it, in a repeated hour the first of the two.
void TestScheduleFile::daylightSavingTimeChanges_data()
{
    QTest::addColumn<QString>("nextWake");
    QTest::addColumn<QDateTime>("expectedUtc");

    QTest::newRow("skipped 02:30") << u"2025-03-30T02:30:00"_s << QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC);
    QTest::newRow("skipped 02:00") << u"2025-03-30T02:00:00"_s << QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC);
    QTest::newRow("03:00 after the gap") << u"2025-03-30T03:00:00"_s
                                         << QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC);
    QTest::newRow("01:59:59 before the gap")
        << u"2025-03-30T01:59:59"_s << QDateTime(QDate(2025, 3, 30), QTime(0, 59, 59), Qt::UTC);
    QTest::newRow("repeated 02:30, first time")
        << u"2025-10-26T02:30:00"_s << QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC);
    QTest::newRow("03:00 after the repeat")
        << u"2025-10-26T03:00:00"_s << QDateTime(QDate(2025, 10, 26), QTime(2, 0), Qt::UTC);
}

void TestScheduleFile::daylightSavingTimeChanges()
{
    QFETCH(QString, nextWake);
    QFETCH(QDateTime, expectedUtc);

    const QDateTime dayBefore = expectedUtc.toLocalTime().addDays(-1);
    const ScheduleReading reading = interpretSchedule(writeWakeSchedule({nextWake, true, {}, {}}), dayBefore);
    QCOMPARE(int(reading.outcome), int(ScheduleReading::Outcome::Read));
    QCOMPARE(reading.dueAt().value_or(QDateTime()).toUTC(), expectedUtc);
}

void TestScheduleFile::readsOnlyARegularFileInPlace_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");

    QTest::newRow("regular file") << u"file"_s << int(ScheduleReading::Outcome::Read) << QString();
    QTest::newRow("no file") << u"none"_s << int(ScheduleReading::Outcome::Missing) << QString();
    QTest::newRow("no folder") << u"no-folder"_s << int(ScheduleReading::Outcome::Missing) << QString();
    QTest::newRow("symbolic link to a valid schedule")
        << u"symlink"_s << int(ScheduleReading::Outcome::Ignored) << u"it is a symbolic link"_s;
    QTest::newRow("dangling symbolic link")
        << u"dangling"_s << int(ScheduleReading::Outcome::Ignored) << u"it is a symbolic link"_s;
    QTest::newRow("folder is a symbolic link") << u"folder-symlink"_s << int(ScheduleReading::Outcome::Ignored)
                                               << u"its folder cannot be opened: it is a symbolic link"_s;
    QTest::newRow("fifo does not hang") << u"fifo"_s << int(ScheduleReading::Outcome::Ignored)
                                        << u"it is not a regular file"_s;
    QTest::newRow("directory") << u"directory"_s << int(ScheduleReading::Outcome::Ignored)
                               << u"it is not a regular file"_s;
    QTest::newRow("large sparse file") << u"sparse"_s << int(ScheduleReading::Outcome::Ignored)
                                       << u"it is larger than 1048576 bytes"_s;
}

void TestScheduleFile::readsOnlyARegularFileInPlace()
{
    QFETCH(QString, setup);
    QFETCH(int, outcome);
    QFETCH(QString, reason);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = temp.filePath(u"data"_s);
    const QString elsewhere = temp.filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(elsewhere));
    const QByteArray valid = writeWakeSchedule({u"2025-03-30T06:30:00"_s, true, u"06:30"_s, {}});
    const QString path = folder + u"/schedule.json"_s;
    writeFile(elsewhere + u"/schedule.json"_s, valid);

    QString readFolder = folder;
    if (setup == u"file") {
        writeFile(path, valid);
    } else if (setup == u"no-folder") {
        readFolder = temp.filePath(u"absent"_s);
    } else if (setup == u"symlink") {
        QVERIFY(QFile::link(elsewhere + u"/schedule.json"_s, path));
    } else if (setup == u"dangling") {
        QVERIFY(QFile::link(elsewhere + u"/nothing.json"_s, path));
    } else if (setup == u"folder-symlink") {
        readFolder = temp.filePath(u"linked"_s);
        QVERIFY(QFile::link(elsewhere, readFolder));
    } else if (setup == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    } else if (setup == u"directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (setup == u"sparse") {
        writeFile(path, valid);
        QCOMPARE(::truncate(QFile::encodeName(path).constData(), 1 << 30), 0);
    }

    const ScheduleReading reading = ScheduleFile(readFolder, u"schedule.json"_s).read(now());
    QCOMPARE(int(reading.outcome), outcome);
    QCOMPARE(reading.reason, reason);
    if (reading.outcome == ScheduleReading::Outcome::Read)
        QCOMPARE(reading.dueAt(), QDateTime(QDate(2025, 3, 30), QTime(6, 30)));
}

// Whatever the app can ask the host to write, the daemon reads: labels have no length limit.
void TestScheduleFile::readsWhatTheHostWrites_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("whole"); // false: the label is too long for any file and is shortened

    const QString emoji = u"\U0001F424"_s; // four bytes in UTF-8, two UTF-16 units
    QTest::newRow("4,000 characters") << QString(4000, u'x') << true;
    QTest::newRow("100,000 characters") << QString(100000, u'x') << true;
    QTest::newRow("1,100 emoji") << emoji.repeated(1100) << true;
    QTest::newRow("100,000 emoji") << emoji.repeated(100000) << true;
    QTest::newRow("100,000 control characters, six bytes each") << QString(100000, QChar(1)) << true;
    QTest::newRow("umlauts and quotes") << u"Wecker \"Lerche\" für Björn\\"_s.repeated(20000) << true;
    QTest::newRow("300,000 emoji, beyond any file") << emoji.repeated(300000) << false;
    QTest::newRow("2 million characters, beyond any file") << QString(2000000, u'y') << false;
}

void TestScheduleFile::readsWhatTheHostWrites()
{
    QFETCH(QString, label);
    QFETCH(bool, whole);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const HelperPaths paths(root.path(), HostPlatform::Linux);
    const SystemClock clock;
    const QDateTime wake(clock.now().date().addDays(1), QTime(6, 30));
    const QString nextWake = wake.toString(u"yyyy-MM-ddTHH:mm:ss"_s);

    if (!whole)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^Wake schedule label shortened from \\d+ to \\d+ characters"_s));
    const CommandReply reply = WakeScheduleWriter(paths, clock).updateWakeSchedule(nextWake, u"06:30"_s, label);
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.value.toString(), u"Wake schedule updated: "_s + nextWake);

    const ScheduleReading reading = ScheduleFile(paths.current().dataDir, u"schedule.json"_s).read(clock.now());
    QCOMPARE(reading.reason, QString());
    QCOMPARE(int(reading.outcome), int(ScheduleReading::Outcome::Read));
    QCOMPARE(reading.dueAt(), wake);
    QCOMPARE(reading.schedule.alarmTime, u"06:30"_s);
    QVERIFY(reading.schedule.label);
    const QString& read = *reading.schedule.label;
    if (whole) {
        QCOMPARE(read.size(), label.size());
        QVERIFY(read == label);
        return;
    }
    // As much of the label as fits, cut between two characters.
    QVERIFY(read.size() < label.size());
    QVERIFY(label.startsWith(read));
    QVERIFY(!read.isEmpty() && !read.back().isHighSurrogate());
    const qint64 fileSize = QFileInfo(paths.current().scheduleFile).size();
    QVERIFY2(fileSize <= kMaxWakeScheduleBytes && fileSize > kMaxWakeScheduleBytes - 4,
        qPrintable(QString::number(fileSize)));
}

QTEST_GUILESS_MAIN(TestScheduleFile)
#include "tst_schedulefile.moc"
