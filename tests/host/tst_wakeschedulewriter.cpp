/*
 * Checks what ends up on disk when the wake schedule is written, through updateWakeSchedule(),
 * scheduleWake() and, on its own, overwriteFileContent(). Tests of the first two build a Fixture,
 * which roots the helper's paths in a temporary directory and gives the writer a clock the test
 * can set. They then compare the reply or error text with the file's bytes, parsed content,
 * permission bits and neighbours. Expected wall-clock results rest on the time zone held by the
 * test object for its whole life.
 */
#include "host/FileReplace.h"
#include "host/WakeScheduleWriter.h"
#include "schedule/HelperPaths.h"
#include "schedule/WakeScheduleFormat.h"
#include "tests/host/StubTools.h"
#include "tests/support/FailureOf.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TimeZoneScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The test columns carry these types through Qt's meta-type system. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(HostPlatform)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Says which helper installations the Fixture puts on disk before the test calls the writer.
enum class Installed
{
    Neither,
    Current,
    Former,
    Both,
};

// A file that cannot be opened reads as "<missing>", so a comparison can tell an absent file from
// an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives 0 when stat() fails. It follows links, so for a link it reports the bits of the target.
mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type but keeps the sticky bit: a folder's 041777 becomes 01777.
    return info.st_mode & 07777;
}

mode_t currentUmask()
{
    // The mask can only be read by setting it, so 022 stands in for a moment and the old value
    // goes straight back. The mask belongs to the whole process, so nothing else may create files
    // between the two calls.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

struct Fixture
{
    explicit Fixture(HostPlatform platform = HostPlatform::Linux, Installed installed = Installed::Neither)
        : paths(root.path(), platform)
        , writer(paths, clock)
    {
        // These files appear only after the writer has been constructed, so a writer that picked
        // its installation in its constructor would see neither. Both passes this test and the
        // next one.
        if (installed == Installed::Current || installed == Installed::Both) {
            touchFile(paths.current().executable);
            touchFile(paths.current().serviceFile);
        }
        if (installed == Installed::Former || installed == Installed::Both) {
            touchFile(paths.former().executable);
            touchFile(paths.former().serviceFile);
        }
    }

    // Everything in the data folder but the schedule itself (a leftover temporary file, say).
    QStringList strayFiles(const QString& dataDir) const
    {
        // Without Hidden, a leftover temporary file whose name starts with a dot would go
        // unnoticed.
        QStringList entries = QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(u"schedule.json"_s);
        return entries;
    }

    // The order of these members matters: paths is built from root, and writer from paths and
    // clock. Destruction runs backwards, so the directory is removed last.
    QTemporaryDir root;
    ManualClock clock;
    HelperPaths paths;
    WakeScheduleWriter writer;
};

} // namespace

// Test functions share no files, since each works in a temporary directory of its own. A slot
// ending in _data fills the rows for the slot of the same name without that ending.
class TestWakeScheduleWriter : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void location_data();
    void location();
    void permissionBits();
    void failures();
    void replacesWholeAndNeverFollowsALink();
    void dataFolderLinkIsRefused();
    void inPlaceWriteTakesOnlyARegularFile_data();
    void inPlaceWriteTakesOnlyARegularFile();
    void scheduleWake_data();
    void scheduleWake();
    void scheduleWakeRefusesImpossibleTimes_data();
    void scheduleWakeRefusesImpossibleTimes();
    void awkwardLabels_data();
    void awkwardLabels();

private:
    // A zone with daylight-saving changes, for the skipped and repeated wall-clock times.
    TimeZoneScope m_zone {"Europe/Berlin"};
};

// The file column pins the output byte for byte: key order, two-space indent, null for an absent
// value and no newline at the end. Any change to the format has to be made here too.
void TestWakeScheduleWriter::update_data()
{
    QTest::addColumn<std::optional<QString>>("nextWake");
    QTest::addColumn<std::optional<QString>>("alarmTime");
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("file");
    // A value streamed into a row must have exactly the column's type, so a bare std::nullopt
    // would not do.
    const std::optional<QString> none;

    QTest::newRow("alarm") << std::optional(u"2025-03-04T06:30:00"_s) << std::optional(u"06:30"_s)
                           << std::optional(u"Wake up"_s) << u"Wake schedule updated: 2025-03-04T06:30:00"_s
                           << QByteArray("{\n  \"nextWake\": \"2025-03-04T06:30:00\",\n  \"enabled\": true,\n"
                                         "  \"alarmTime\": \"06:30\",\n  \"label\": \"Wake up\"\n}");
    QTest::newRow("cleared") << none << none << none << u"Wake schedule disabled"_s
                             << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                                           "  \"alarmTime\": null,\n  \"label\": null\n}");
    // Presence, not content, decides "enabled": an empty text still gives true, and the reply
    // simply ends after the colon and space.
    QTest::newRow("empty next wake counts as present")
        << std::optional(u""_s) << none << none << u"Wake schedule updated: "_s
        << QByteArray("{\n  \"nextWake\": \"\",\n  \"enabled\": true,\n  \"alarmTime\": null,\n  \"label\": null\n}");
    // Neither text is a valid time, yet both are stored as given.
    QTest::newRow("texts not checked") << std::optional(u"soon"_s) << std::optional(u"25:99"_s) << none
                                       << u"Wake schedule updated: soon"_s
                                       << QByteArray("{\n  \"nextWake\": \"soon\",\n  \"enabled\": true,\n"
                                                     "  \"alarmTime\": \"25:99\",\n  \"label\": null\n}");
    // The label is kept even though the schedule is disabled, and its quotation marks are escaped
    // in the file.
    QTest::newRow("label with quotation mark")
        << none << none << std::optional(u"Say \"hi\""_s) << u"Wake schedule disabled"_s
        << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                      "  \"alarmTime\": null,\n  \"label\": \"Say \\\"hi\\\"\"\n}");
}

void TestWakeScheduleWriter::update()
{
    QFETCH(std::optional<QString>, nextWake);
    QFETCH(std::optional<QString>, alarmTime);
    QFETCH(std::optional<QString>, label);
    QFETCH(QString, reply);
    QFETCH(QByteArray, file);
    Fixture f;
    const CommandReply answer = f.writer.updateWakeSchedule(nextWake, alarmTime, label);
    QVERIFY2(answer.ok, qPrintable(answer.error));
    QCOMPARE(answer.value.toString(), reply);
    QCOMPARE(readFile(f.paths.current().scheduleFile), file);
}

// The former installation is expected only when it is the only one present. With both the current
// one wins, and with neither it is the default.
void TestWakeScheduleWriter::location_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<Installed>("installed");
    QTest::addColumn<bool>("former");

    // The first pair fixes the element type and the second is converted to it. Each platform gets
    // the same four rows.
    for (const auto& [platform, name] : {std::pair {HostPlatform::MacOS, "macOS"}, {HostPlatform::Linux, "Linux"}}) {
        QTest::addRow("%s neither", name) << platform << Installed::Neither << false;
        QTest::addRow("%s current", name) << platform << Installed::Current << false;
        QTest::addRow("%s former only", name) << platform << Installed::Former << true;
        QTest::addRow("%s both", name) << platform << Installed::Both << false;
    }
}

void TestWakeScheduleWriter::location()
{
    QFETCH(HostPlatform, platform);
    QFETCH(Installed, installed);
    QFETCH(bool, former);
    Fixture f(platform, installed);
    const HelperInstallation& expected = former ? f.paths.former() : f.paths.current();
    const HelperInstallation& other = former ? f.paths.current() : f.paths.former();

    QVERIFY(f.writer.updateWakeSchedule(u"x"_s, {}, {}).ok);
    QVERIFY(readWakeSchedule(readFile(expected.scheduleFile)).has_value());
    QVERIFY(!QFile::exists(other.scheduleFile));
    // Without this removal the next check would pass on the file left by updateWakeSchedule(),
    // even if scheduleWake() wrote elsewhere or not at all.
    QVERIFY(QFile::remove(expected.scheduleFile));

    QVERIFY(f.writer.scheduleWake(7, 0).ok);
    QVERIFY(readWakeSchedule(readFile(expected.scheduleFile)).has_value());
    QVERIFY(!QFile::exists(other.scheduleFile));
}

void TestWakeScheduleWriter::permissionBits()
{
    Fixture f(HostPlatform::MacOS);
    const HelperInstallation& at = f.paths.current();
    QVERIFY(!QFile::exists(at.dataDir));
    QVERIFY(f.writer.updateWakeSchedule({}, {}, {}).ok);
    // Creation alone would lose bits to the umask: with 022, 0777 becomes 0755. The full 01777
    // therefore has to be set explicitly, and so does 0666 on the file.
    QCOMPARE(modeOf(at.dataDir), mode_t(01777));
    QCOMPARE(modeOf(at.scheduleFile), mode_t(0666));

    // scheduleWake() sets no bits: a new file gets the usual ones, an existing file keeps its own.
    QVERIFY(QFile::remove(at.scheduleFile));
    QVERIFY(f.writer.scheduleWake(6, 0).ok);
    // With a umask of 022 this is 0644.
    QCOMPARE(modeOf(at.scheduleFile), mode_t(0666 & ~currentUmask()));
    // 0640 differs both from 0666 and from the 0644 a usual umask gives, so bits reset by the next
    // call would show.
    QVERIFY(::chmod(QFile::encodeName(at.scheduleFile).constData(), 0640) == 0);
    QVERIFY(f.writer.scheduleWake(6, 0).ok);
    QCOMPARE(modeOf(at.scheduleFile), mode_t(0640));
    // Unlike scheduleWake(), this call puts 0666 back on a file that already exists with other
    // bits.
    QVERIFY(f.writer.updateWakeSchedule({}, {}, {}).ok);
    QCOMPARE(modeOf(at.scheduleFile), mode_t(0666));
}

// The two entry points word the same trouble differently: updateWakeSchedule() names the step that
// failed, while scheduleWake() puts "Write error: " before the cause.
void TestWakeScheduleWriter::failures()
{
    {
        // A file where the data folder's parent should be: the folder cannot be created.
        Fixture f;
        touchFile(f.root.filePath(u"var/lib"_s));
        CommandReply reply = f.writer.updateWakeSchedule(u"x"_s, {}, {});
        // Creating a folder at a taken name fails with "File exists", while reaching a path
        // through a regular file fails with "Not a directory". Hence two causes for one obstacle.
        QCOMPARE(reply.error, u"Cannot create directory: File exists"_s);
        reply = f.writer.scheduleWake(7, 0);
        QCOMPARE(reply.error, u"Write error: Not a directory"_s);
    }
    {
        // A folder where the schedule should be: the write fails and leaves nothing behind.
        Fixture f;
        // mkpath() makes every part of the path a folder, including the last one, which bears the
        // schedule file's name.
        QVERIFY(QDir().mkpath(f.paths.current().scheduleFile));
        CommandReply reply = f.writer.updateWakeSchedule(u"x"_s, {}, {});
        QCOMPARE(reply.error, u"Cannot write schedule: Is a directory"_s);
        reply = f.writer.scheduleWake(7, 0);
        QCOMPARE(reply.error, u"Write error: Is a directory"_s);
        // strayFiles() leaves out schedule.json, here the folder itself, so an empty list means no
        // temporary file was left beside it.
        QCOMPARE(f.strayFiles(f.paths.current().dataDir), QStringList {});
    }
    {
        // A schedule too large for the wake helper even without its label: refused, the file keeps the
        // schedule before it.
        Fixture f;
        const HelperInstallation& at = f.paths.current();
        QVERIFY(f.writer.updateWakeSchedule(u"2025-03-04T06:30:00"_s, u"06:30"_s, u"Wake up"_s).ok);
        const QByteArray before = readFile(at.scheduleFile);
        // The next wake text alone fills the whole limit, so the keys and punctuation around it
        // always push the document over.
        const QString hugeNextWake(kMaxWakeScheduleBytes, u'1');
        // The size in the message is that of the document with an empty label, although the call
        // below passes "Wake up". Empty is not the same as absent here: "" takes two bytes and
        // null takes four.
        const qsizetype size = writeWakeSchedule({hugeNextWake, true, u"06:30"_s, u""_s}).size();
        const CommandReply reply = f.writer.updateWakeSchedule(hugeNextWake, u"06:30"_s, u"Wake up"_s);
        QCOMPARE(reply.error,
            u"Cannot write schedule: it would be %1 bytes, more than the %2 bytes the wake helper reads"_s.arg(size)
                .arg(kMaxWakeScheduleBytes));
        QCOMPARE(readFile(at.scheduleFile), before);
        QCOMPARE(f.strayFiles(at.dataDir), QStringList {});
    }
}

void TestWakeScheduleWriter::replacesWholeAndNeverFollowsALink()
{
    Fixture f;
    const HelperInstallation& at = f.paths.current();
    // A long schedule comes first and a short one second, so any tail of the old text left in the
    // file would spoil the parse or the comparison.
    QVERIFY(f.writer
                .updateWakeSchedule(u"a much longer next wake text than the next one"_s, u"07:00"_s,
                    u"a long label that must not survive"_s)
                .ok);
    QVERIFY(f.writer.updateWakeSchedule(u"b"_s, {}, {}).ok);
    // The alarm time and label of the first call must be gone: a call replaces the schedule and
    // does not merge with it.
    QCOMPARE(readWakeSchedule(readFile(at.scheduleFile)),
        std::optional(WakeSchedule {u"b"_s, true, std::nullopt, std::nullopt}));
    QCOMPARE(f.strayFiles(at.dataDir), QStringList {});

    // Someone else's file behind a link in the shared folder stays untouched.
    const QString victim = f.root.filePath(u"victim.txt"_s);
    touchFile(victim);
    QVERIFY(QFile::remove(at.scheduleFile));
    QVERIFY(QFile::link(victim, at.scheduleFile));
    QVERIFY(f.writer.updateWakeSchedule(u"c"_s, {}, {}).ok);
    // An empty result shows two things: the file still exists, as a missing one would read
    // "<missing>", and nothing was written through the link.
    QCOMPARE(readFile(victim), QByteArray());
    // The link itself has been replaced by a file of its own.
    QVERIFY(!QFileInfo(at.scheduleFile).isSymLink());
    QCOMPARE(readWakeSchedule(readFile(at.scheduleFile))->nextWake, std::optional(u"c"_s));
}

// A link planted at the shared folder's name must not lead the writers to open up, or write into,
// a folder of the planter's choosing.
void TestWakeScheduleWriter::dataFolderLinkIsRefused()
{
    Fixture f;
    const HelperInstallation& at = f.paths.current();
    const QString elsewhere = f.root.filePath(u"private"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    // 0700 is far from the 01777 given to a data folder, so a permission change made through the
    // link would show in the check below.
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
    // Only the parent is created, which leaves the data folder's own name free for the link.
    QVERIFY(QDir().mkpath(QFileInfo(at.dataDir).path()));
    QVERIFY(QFile::link(elsewhere, at.dataDir));

    QCOMPARE(f.writer.updateWakeSchedule(u"x"_s, {}, {}).error,
        u"Cannot create directory: "_s + at.dataDir + u" is a symbolic link, not a folder"_s);
    QCOMPARE(
        f.writer.scheduleWake(7, 0).error, u"Write error: "_s + at.dataDir + u" is a symbolic link, not a folder"_s);
    QCOMPARE(modeOf(elsewhere), mode_t(0700));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {});
}

// The in-place write is what is left where the shared folder forbids replacing the file. What sits
// at the name may be anything: only a regular file is written, and nothing makes it wait.
void TestWakeScheduleWriter::inPlaceWriteTakesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // after "<path> is "; empty: written
    QTest::newRow("regular file") << u"file"_s << QString();
    QTest::newRow("missing") << u"none"_s << QString();
    QTest::newRow("FIFO nobody reads") << u"fifo"_s << u"a named pipe, not a regular file"_s;
    // Opening a FIFO for writing waits for a reader or, without blocking, fails when there is
    // none. With a reader the open succeeds, so only a check of the file type can refuse this one.
    QTest::newRow("FIFO someone reads") << u"held fifo"_s << u"a named pipe, not a regular file"_s;
    QTest::newRow("link to someone's file") << u"link"_s << u"a symbolic link, not a regular file"_s;
}

void TestWakeScheduleWriter::inPlaceWriteTakesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir folder;
    const QString name = folder.filePath(u"schedule.json"_s);
    const QByteArray path = QFile::encodeName(name);
    const QString victim = folder.filePath(u"victim"_s);
    // Stays -1 unless the test itself holds the FIFO open, and the reads and closes below depend
    // on that.
    int reader = -1;
    if (kind == u"file"_s) {
        touchFile(name);
        // The old content is longer than "new", so a missing truncation would show. The file
        // object is flushed and closed at the end of this block, before the write under test.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a longer old content that must go");
    } else if (kind == u"link"_s) {
        touchFile(victim);
        QVERIFY(QFile::link(victim, name));
    } else if (kind != u"none"_s) {
        QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        if (kind == u"held fifo"_s) {
            // With O_NONBLOCK, opening for reading returns at once even though no writer exists
            // yet.
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
        }
    }

    Result<> failure;
    int unblocker = -1;
    const bool ended = endsWithoutBlocking([&] { failure = overwriteFileContent(name, "new", 0644); },
        [&] {
            // A writer blocked in open() gets a reader, kept until the write is over.
            unblocker = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        });
    // Descriptors are drained and closed before the first check, because a failing QVERIFY or
    // QCOMPARE returns from the function and would skip this.
    if (unblocker >= 0)
        ::close(unblocker);
    QByteArray leaked(16, '\0');
    // Has to come before the close, which would discard what the FIFO holds. An empty FIFO gives 0
    // without a writer and -1 with one, so the check below accepts both.
    const ssize_t leakedBytes = reader >= 0 ? ::read(reader, leaked.data(), leaked.size()) : 0;
    if (reader >= 0)
        ::close(reader);
    // Comes first because the outcome of a write that had to be unblocked says nothing about the
    // cases below.
    QVERIFY2(ended, "the write waited on the FIFO");
    if (error.isEmpty()) {
        QCOMPARE(failureOf(failure), std::nullopt);
        QCOMPARE(readFile(name), QByteArray("new"));
        QCOMPARE(modeOf(name), mode_t(0644));
    } else {
        QCOMPARE(failureOf(failure), std::optional(name + u" is "_s + error));
        QVERIFY2(leakedBytes <= 0, "bytes went into the FIFO");
        // The victim exists only in the link row, where it must still be empty. In the FIFO rows
        // it was never created.
        QCOMPARE(readFile(victim), kind == u"link"_s ? QByteArray() : QByteArray("<missing>"));
    }
}

// The times in "now" carry no zone of their own, so they are local times in the zone set by
// m_zone.
void TestWakeScheduleWriter::scheduleWake_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("nextWake");
    QTest::addColumn<QString>("alarmTime");

    const auto at = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    };
    // The wake time must lie strictly after now. At 07:29:59 today's 07:30 still counts, while at
    // 07:30:00.000 or 07:30:00.500 it moves to the next day.
    QTest::newRow("a second before: today")
        << at(2025, 3, 4, 7, 29, 59) << 7 << 30 << u"2025-03-04T07:30:00"_s << u"07:30"_s;
    QTest::newRow("exactly then: tomorrow")
        << at(2025, 3, 4, 7, 30) << 7 << 30 << u"2025-03-05T07:30:00"_s << u"07:30"_s;
    QTest::newRow("half a second after: tomorrow")
        << at(2025, 3, 4, 7, 30, 0, 500) << 7 << 30 << u"2025-03-05T07:30:00"_s << u"07:30"_s;
    QTest::newRow("new year") << at(2025, 12, 31, 23, 59) << 0 << 0 << u"2026-01-01T00:00:00"_s << u"00:00"_s;
    QTest::newRow("leading zeros") << at(2025, 3, 4, 1, 0) << 7 << 5 << u"2025-03-04T07:05:00"_s << u"07:05"_s;
    // 2024 is a leap year, so the day after 28 February is the 29th.
    QTest::newRow("end of february") << at(2024, 2, 28, 23, 0) << 6 << 0 << u"2024-02-29T06:00:00"_s << u"06:00"_s;
    // On 30 March 2025 Berlin clocks jump from 02:00 to 03:00, so 02:30 does not exist that day.
    // The expected text keeps the requested 02:30 and is not moved to 03:30.
    QTest::newRow("skipped hour still ahead")
        << at(2025, 3, 30, 1, 59) << 2 << 30 << u"2025-03-30T02:30:00"_s << u"02:30"_s;
    // 03:10 is past 02:30 on the clock face, though only eleven minutes after 01:59, so the next
    // day is chosen.
    QTest::newRow("skipped hour passed") << at(2025, 3, 30, 3, 10) << 2 << 30 << u"2025-03-31T02:30:00"_s << u"02:30"_s;
    // On 26 October 2025 the hour from 02:00 to 03:00 comes twice. 02:30 is ahead of 02:10 on the
    // clock face, so the same day is chosen.
    QTest::newRow("repeated hour") << at(2025, 10, 26, 2, 10) << 2 << 30 << u"2025-10-26T02:30:00"_s << u"02:30"_s;
    // Here the step to the next day lands on the skipped hour, and the requested 02:30 must
    // survive that as well.
    QTest::newRow("day before the change")
        << at(2025, 3, 29, 22, 0) << 2 << 30 << u"2025-03-30T02:30:00"_s << u"02:30"_s;
}

void TestWakeScheduleWriter::scheduleWake()
{
    QFETCH(QDateTime, now);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, nextWake);
    QFETCH(QString, alarmTime);
    Fixture f;
    // Has to come before the call, which works out the next occurrence from this clock.
    f.clock.setNow(now);
    const CommandReply reply = f.writer.scheduleWake(std::uint8_t(hour), std::uint8_t(minute));
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.value.toString(), u"Wake scheduled for "_s + nextWake);
    // The expected bytes come from writeWakeSchedule(), so this checks the values only. The exact
    // layout is pinned by the literals in update_data().
    QCOMPARE(readFile(f.paths.current().scheduleFile),
        writeWakeSchedule(WakeSchedule {nextWake, true, alarmTime, std::nullopt}));
}

void TestWakeScheduleWriter::scheduleWakeRefusesImpossibleTimes_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::newRow("hour 24") << 24 << 0;
    QTest::newRow("minute 60") << 7 << 60;
    // 255 is the largest value the std::uint8_t parameters can hold.
    QTest::newRow("both at most") << 255 << 255;
}

void TestWakeScheduleWriter::scheduleWakeRefusesImpossibleTimes()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    Fixture f;
    const CommandReply reply = f.writer.scheduleWake(std::uint8_t(hour), std::uint8_t(minute));
    QVERIFY(!reply.ok);
    QVERIFY2(reply.error.startsWith(u"Invalid wake time: "_s), qPrintable(reply.error));
    // The refusal comes before any work on disk: not even the data folder has been created.
    QVERIFY(!QFile::exists(f.paths.current().dataDir));
}

void TestWakeScheduleWriter::awkwardLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("readBack");
    const QString big(500000, u'ä'); // one megabyte in UTF-8, within what the wake helper reads
    QString controls;
    // Covers U+0000 to U+001F, which JSON allows in a string only in escaped form. The NUL also
    // shows that the label is not cut at a terminator.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("one megabyte") << big << big;
    QTest::newRow("control characters") << controls << controls;
    // fromUtf8() has already replaced the bad bytes before the writer sees the label: \xff becomes
    // one U+FFFD, and \xc3 another because "(" cannot continue it. The "(" itself is kept.
    QTest::newRow("from invalid utf-8") << QString::fromUtf8("a\xff\xc3(") << u"a\uFFFD\uFFFD("_s;
    // Half a surrogate pair has no UTF-8 form, so this label does not come back unchanged: a
    // question mark takes its place.
    QTest::newRow("lone surrogate") << (u"x"_s + QChar(0xD800) + u"y"_s) << u"x?y"_s;
    // Unescaped, the label is five characters: backslash, quote, two backslashes, quote.
    QTest::newRow("quotes and backslashes") << u"\\\"\\\\\""_s << u"\\\"\\\\\""_s;
}

void TestWakeScheduleWriter::awkwardLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, readBack);
    Fixture f;
    QVERIFY(f.writer.updateWakeSchedule(u"2025-03-04T06:30:00"_s, u"06:30"_s, label).ok);
    const auto schedule = readWakeSchedule(readFile(f.paths.current().scheduleFile));
    // Checked before the label is read, since an unreadable file gives an empty optional.
    QVERIFY(schedule.has_value());
    QCOMPARE(schedule->label, std::optional(readBack));
}

// Runs the tests with a QCoreApplication and no GUI. The .moc include below is needed because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestWakeScheduleWriter)
#include "tst_wakeschedulewriter.moc"
