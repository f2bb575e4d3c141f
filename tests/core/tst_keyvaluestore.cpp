#include "core/KeyValueStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The value of save number n: a counter and a payload that depends on it, large enough that one
// save takes a while and a torn write would show.
QString payloadFor(qint64 n)
{
    return u"save-"_s + QString::number(n) + u':' + QString(1500, QChar(u'a' + static_cast<char16_t>(n % 26)));
}

bool isIntactPayload(const QString& value, qint64* counter)
{
    const qsizetype colon = value.indexOf(u':');
    if (!value.startsWith(u"save-"_s) || colon < 0)
        return false;
    bool ok = false;
    *counter = value.mid(5, colon - 5).toLongLong(&ok);
    return ok && value == payloadFor(*counter);
}

// Child mode: save forever, reporting each finished save on stdout.
int saveLoop(const QString& path)
{
    KeyValueStore store(path);
    for (qint64 n = 1;; ++n) {
        if (!store.setValue(u"value"_s, payloadFor(n)) || !store.setValue(u"plain"_s, u"true"_s))
            return 2;
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}

} // namespace

class TestKeyValueStore : public QObject
{
    Q_OBJECT

private slots:
    // Must run before anything in this process asks QSettings for a user-scope path.
    void defaultStoreLivesUnderTheConfigHome()
    {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const std::unique_ptr<KeyValueStore> store = KeyValueStore::openDefault();
        QCOMPARE(store->fileName(), home.filePath(u"feinkram/Lerchruf.conf"_s));
        QVERIFY(store->setValue(u"use24HourFormat"_s, u"false"_s));
        QCOMPARE(KeyValueStore(home.filePath(u"feinkram/Lerchruf.conf"_s)).value(u"use24HourFormat"_s),
            std::optional<QString>(u"false"_s));
        qunsetenv("XDG_CONFIG_HOME");
    }

    void valuesRoundTripThroughTheFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("json array with commas") << u"[{\"id\":\"a\",\"days\":[\"mo\",\"di\"],\"volume\":0.55}]"_s;
        QTest::newRow("json object") << u"{\"enabled\":false,\"brightness\":20,\"autoStartTime\":\"22:00\"}"_s;
        QTest::newRow("switch text") << u"true"_s;
        QTest::newRow("empty text") << QString();
        QTest::newRow("leading at sign") << u"@Variant(x)"_s;
        QTest::newRow("quotes, semicolon, equals") << u"a \"b\"; c=d"_s;
        QTest::newRow("umlauts and emoji") << u"Früh \U0001F514"_s;
        QTest::newRow("line break") << u"one\ntwo"_s;
        QTest::newRow("surrounding blanks") << u"  x  "_s;
    }
    void valuesRoundTripThroughTheFile()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Lerchruf.conf"_s);
        {
            KeyValueStore store(path);
            QVERIFY(store.setValue(u"rezede-rur-rezede-rur-alarms"_s, value));
            QCOMPARE(store.value(u"rezede-rur-rezede-rur-alarms"_s), std::optional<QString>(value));
        }
        KeyValueStore reopened(path);
        QCOMPARE(reopened.value(u"rezede-rur-rezede-rur-alarms"_s), std::optional<QString>(value));
    }

    void keysRemoveAndAbsence()
    {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        QCOMPARE(store.value(u"use24HourFormat"_s), std::nullopt);
        QVERIFY(store.setValue(u"use24HourFormat"_s, u"false"_s));
        QVERIFY(store.setValue(u"lerchruf-language"_s, u"de"_s));
        QStringList keys = store.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList {u"lerchruf-language"_s, u"use24HourFormat"_s}));
        QVERIFY(store.remove(u"use24HourFormat"_s));
        QVERIFY(store.remove(u"never-there"_s));
        QCOMPARE(store.value(u"use24HourFormat"_s), std::nullopt);
        QCOMPARE(KeyValueStore(store.fileName()).keys(), QStringList {u"lerchruf-language"_s});
    }

    void writeThatCannotReachTheDiskFails()
    {
        QTemporaryDir dir;
        // The parent "directory" is a regular file, so the settings file can never be created.
        QFile blocker(dir.filePath(u"not-a-dir"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeyValueStore store(dir.filePath(u"not-a-dir/Lerchruf.conf"_s));
        QVERIFY(!store.isWritable());
        QVERIFY(!store.setValue(u"k"_s, u"v"_s));
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(store.value(u"k"_s), std::nullopt);
    }

    void failedWriteDoesNotPoisonTheNextOne()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath(u"feinkram"_s);
        QFile blocker(sub);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KeyValueStore store(sub + u"/Lerchruf.conf"_s);
        QVERIFY(!store.setValue(u"k"_s, u"lost"_s));
        // The obstacle goes away (space freed, folder made): the next write succeeds and says so.
        QVERIFY(QFile::remove(sub));
        QVERIFY(QDir().mkpath(sub));
        QVERIFY(store.setValue(u"k"_s, u"kept"_s));
        QVERIFY(store.lastError().isEmpty());
        QCOMPARE(KeyValueStore(sub + u"/Lerchruf.conf"_s).value(u"k"_s), std::optional<QString>(u"kept"_s));
    }

    void staleEmptyLockIsClearedAtOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Lerchruf.conf"_s);
        KeyValueStore(path).setValue(u"k"_s, u"old"_s);
        QFile lock(path + u".lock"_s);
        QVERIFY(lock.open(QIODevice::WriteOnly)); // empty, as a crash right after creating it leaves it
        lock.close();

        KeyValueStore store(path);
        QVERIFY(!QFile::exists(path + u".lock"_s));
        QVERIFY(store.setValue(u"k"_s, u"new"_s));
        QCOMPARE(KeyValueStore(path).value(u"k"_s), std::optional<QString>(u"new"_s));
    }

    void lockWithContentIsLeftToQt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Lerchruf.conf"_s);
        QFile lock(path + u".lock"_s);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999\nsomeone\nelsewhere\n");
        lock.close();
        KeyValueStore store(path);
        QVERIFY(QFile::exists(path + u".lock"_s));
    }

    // A saving process killed at random moments leaves the old or the new value, never a damaged
    // file, and never a lock that stalls the next start.
    void killedWhileSavingLeavesAnIntactValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Lerchruf.conf"_s);
        qint64 lastReported = 0;
        auto* random = QRandomGenerator::global();
        for (int round = 0; round < 50; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--save-loop"_s, path});
            QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
            // Let it finish a random number of saves, then kill it in the middle of the next ones.
            const int savesToSee = 1 + static_cast<int>(random->bounded(3));
            int seen = 0;
            while (seen < savesToSee) {
                QVERIFY2(child.waitForReadyRead(10000), "the saving child stalled");
                while (child.canReadLine()) {
                    lastReported = std::max(lastReported, child.readLine().trimmed().toLongLong());
                    ++seen;
                }
            }
            volatile quint32 spin = random->bounded(200000u);
            while (spin > 0)
                spin = spin - 1;
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished(5000));
            while (child.canReadLine())
                lastReported = std::max(lastReported, child.readAll().split('\n').first().toLongLong());

            KeyValueStore store(path);
            const std::optional<QString> value = store.value(u"value"_s);
            QVERIFY2(value.has_value(), qPrintable(u"round %1: value missing"_s.arg(round)));
            qint64 counter = 0;
            QVERIFY2(isIntactPayload(*value, &counter), qPrintable(u"round %1: damaged value"_s.arg(round)));
            QVERIFY2(counter >= 1, qPrintable(u"round %1: counter %2"_s.arg(round).arg(counter)));
            QCOMPARE(store.value(u"plain"_s).value_or(QString()), u"true"_s);
        }
        QVERIFY(lastReported > 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save-loop") == 0)
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestKeyValueStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyvaluestore.moc"
