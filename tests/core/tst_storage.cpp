#include "core/Storage.h"
#include "tests/core/CoreDoubles.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The modification time to the nanosecond, named differently by Linux and macOS.
timespec modified(const struct stat& info)
{
#ifdef Q_OS_MACOS
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
}

// Every entry below folder with its type, size and modification time. The times are first set far
// into the past (setOldTimes), so that a file created and removed again in between still shows as
// a changed folder time.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths {folder};
    while (it.hasNext())
        paths.append(it.next());
    for (const QString& path : std::as_const(paths)) {
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        entries.append(u"%1 %2 %3 %4.%5"_s.arg(path)
                           .arg(info.st_mode, 0, 8)
                           .arg(info.st_size)
                           .arg(modified(info).tv_sec)
                           .arg(modified(info).tv_nsec));
    }
    entries.sort();
    return entries;
}

void setOldTimes(const QString& folder)
{
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths {folder};
    while (it.hasNext())
        paths.append(it.next());
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    for (const QString& path : std::as_const(paths))
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW) == 0);
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

    QString path() const { return m_dir.filePath(u"Lerchruf.conf"_s); }

private slots:
    void init() { QFile::remove(path()); }

    void setWritesPrefixedCompactJson()
    {
        KeyValueStore store(path());
        Storage storage(store);
        const QJsonArray list {QJsonObject {{u"volume"_s, QJsonObject {{u"end"_s, 1.0}, {u"start"_s, 0.7}}}}};
        QVERIFY(storage.set(u"rezede-rur-alarms"_s, list));
        QCOMPARE(store.value(u"rezede-rur-rezede-rur-alarms"_s).value_or(QString()),
            u"[{\"volume\":{\"end\":1,\"start\":0.7}}]"_s);
        QCOMPARE(storage.get(u"rezede-rur-alarms"_s), std::optional<QJsonValue>(list));
        QCOMPARE(storage.keys(), QStringList {u"rezede-rur-alarms"_s});
    }

    void getDecodesAnyJsonValue_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QJsonValue>>("expected");
        QTest::addColumn<bool>("loadError");
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QJsonValue>() << false;
        QTest::newRow("empty text") << std::optional<QString>(u""_s) << std::optional<QJsonValue>() << false;
        QTest::newRow("number") << std::optional<QString>(u"0.55"_s) << std::optional<QJsonValue>(0.55) << false;
        QTest::newRow("json text") << std::optional<QString>(u"\"x\""_s) << std::optional<QJsonValue>(u"x"_s) << false;
        QTest::newRow("null") << std::optional<QString>(u"null"_s) << std::optional<QJsonValue>(QJsonValue::Null)
                              << false;
        QTest::newRow("not json") << std::optional<QString>(u"[{\"id\":"_s) << std::optional<QJsonValue>() << true;
        QTest::newRow("two values") << std::optional<QString>(u"1],[2"_s) << std::optional<QJsonValue>() << true;
        QTest::newRow("bare word") << std::optional<QString>(u"alarms"_s) << std::optional<QJsonValue>() << true;
    }
    void getDecodesAnyJsonValue()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QJsonValue>, expected);
        QFETCH(bool, loadError);
        KeyValueStore store(path());
        if (stored)
            QVERIFY(store.setValue(Storage::kPrefix + u"k"_s, *stored));
        if (loadError)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Load error: .+"_s));
        QCOMPARE(Storage(store).get(u"k"_s), expected);
    }

    void failedWriteIsReportedAndKeepsTheOldValue()
    {
        FailingKeyValueStore store(path());
        Storage storage(store);
        QVERIFY(storage.set(u"k"_s, 1));
        store.failWrites = true;
        QTest::ignoreMessage(QtCriticalMsg, "Save error: quota exceeded");
        QVERIFY(!storage.set(u"k"_s, 2));
        QTest::ignoreMessage(QtCriticalMsg, "Delete error: quota exceeded");
        QVERIFY(!storage.remove(u"k"_s));
        store.failWrites = false;
        QCOMPARE(Storage(store).get(u"k"_s), std::optional<QJsonValue>(1));
    }

    void unavailableStore()
    {
        // The settings file would live below a regular file: nothing can be written.
        QFile blocker(m_dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeyValueStore store(m_dir.filePath(u"blocker/Lerchruf.conf"_s));
        Storage storage(store);
        QVERIFY(!storage.isAvailable());
        QTest::ignoreMessage(QtWarningMsg, "Storage not available");
        QVERIFY(!storage.set(u"k"_s, 1));
        QCOMPARE(storage.get(u"k"_s), std::nullopt); // nothing there to read; reads never warn
        QCOMPARE(storage.lastObstacle(), SaveObstacle::NotAFolder);
        QVERIFY(!storage.remove(u"k"_s));
        QVERIFY(!storage.clear());
        QCOMPARE(storage.keys(), QStringList());
        QCOMPARE(storage.getUsage().used, 0);
    }

    // The engine reads the alarm list once a second while it is empty, and every read checks the
    // store first: the check must only look, wherever the settings file would live.
    void availabilityCheckLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("settingsFile"); // below a fresh folder
        QTest::addColumn<QString>("existing"); // what is there already: "", "folder", "file", "blocker"
        QTest::addColumn<bool>("available");
        QTest::newRow("no settings folder yet") << u"feinkram/Lerchruf.conf"_s << QString() << true;
        QTest::newRow("folder without settings file") << u"feinkram/Lerchruf.conf"_s << u"folder"_s << true;
        QTest::newRow("settings file") << u"feinkram/Lerchruf.conf"_s << u"file"_s << true;
        QTest::newRow("below a regular file") << u"blocker/Lerchruf.conf"_s << u"blocker"_s << false;
        QTest::newRow("deep below a regular file") << u"blocker/a/b/Lerchruf.conf"_s << u"blocker"_s << false;
        QTest::newRow("a folder at the file's name") << u"feinkram/Lerchruf.conf"_s << u"folder at file"_s << false;
    }
    void availabilityCheckLeavesNoTrace()
    {
        QFETCH(QString, settingsFile);
        QFETCH(QString, existing);
        QFETCH(bool, available);
        QTemporaryDir dir;
        const QString path = dir.filePath(settingsFile);
        if (existing == u"folder"_s || existing == u"file"_s)
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (existing == u"folder at file"_s)
            QVERIFY(QDir().mkpath(path));
        if (existing == u"file"_s) {
            KeyValueStore writer(path);
            QVERIFY(writer.setValue(Storage::kPrefix + u"k"_s, u"1"_s));
        }
        if (existing == u"blocker"_s) {
            QFile blocker(dir.filePath(u"blocker"_s));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        KeyValueStore store(path);
        Storage storage(store);
        setOldTimes(dir.path());
        const QStringList before = snapshot(dir.path());
        for (int i = 0; i < 100; ++i)
            QCOMPARE(storage.isAvailable(), available);
        if (available) {
            for (int i = 0; i < 10; ++i)
                QCOMPARE(storage.get(u"k"_s), existing == u"file"_s ? std::optional<QJsonValue>(1) : std::nullopt);
        }
        QCOMPARE(snapshot(dir.path()), before);

        // Where it is available, a write does reach the disk.
        if (available) {
            QVERIFY(storage.set(u"k"_s, 2));
            KeyValueStore reread(path);
            QCOMPARE(Storage(reread).get(u"k"_s), std::optional<QJsonValue>(2));
        }
    }

    void clearAndKeysTouchOnlyPrefixedKeys()
    {
        KeyValueStore store(path());
        Storage storage(store);
        QVERIFY(store.setValue(u"use24HourFormat"_s, u"true"_s));
        QVERIFY(storage.set(u"a"_s, 1));
        QVERIFY(storage.set(u"b"_s, u"x"_s));
        QStringList keys = storage.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList {u"a"_s, u"b"_s}));
        QVERIFY(storage.remove(u"a"_s));
        QCOMPARE(storage.keys(), QStringList {u"b"_s});
        QVERIFY(storage.clear());
        QCOMPARE(storage.keys(), QStringList());
        QCOMPARE(store.value(u"use24HourFormat"_s), std::optional<QString>(u"true"_s));
    }

    void usageCountsTwoBytesPerUnit()
    {
        KeyValueStore store(path());
        Storage storage(store);
        QVERIFY(store.setValue(u"use24HourFormat"_s, u"false"_s)); // not counted
        QVERIFY(storage.set(u"a"_s, u"abc"_s)); // "\"abc\"" = 5 units
        QVERIFY(storage.set(u"b"_s, QJsonArray())); // "[]" = 2 units
        const StorageUsage usage = storage.getUsage();
        QCOMPARE(usage.used, 14);
        QCOMPARE(usage.usedFormatted, u"14 Bytes"_s);
        QCOMPARE(usage.available, 5 * 1024 * 1024);
        QCOMPARE(usage.availableFormatted, u"5 MB"_s);
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0 Bytes"_s;
        QTest::newRow("one byte") << qint64(1) << u"1 Bytes"_s;
        QTest::newRow("just below a KB") << qint64(1023) << u"1023 Bytes"_s;
        QTest::newRow("one KB") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("one and a half KB") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("two decimals") << qint64(1234) << u"1.21 KB"_s;
        QTest::newRow("rounds to whole") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("five MB") << qint64(5 * 1024 * 1024) << u"5 MB"_s;
        QTest::newRow("beyond MB stays MB") << qint64(3) * 1024 * 1024 * 1024 << u"3072 MB"_s;
    }
    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Storage::formatSize(bytes), text);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
