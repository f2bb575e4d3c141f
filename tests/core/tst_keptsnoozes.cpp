#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/KeptSnoozes.h"
#include "core/KeyValueStore.h"
#include "core/Storage.h"
#include "tests/core/CoreDoubles.h"
#include "tests/support/ManualClock.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDate MONDAY(2025, 3, 3);

QDateTime at(int h, int m, int s = 0)
{
    return QDateTime(MONDAY, QTime(h, m, s), Qt::LocalTime);
}

const QString kAlarms = uR"([{"id":"a","time":"07:30","label":"Work","enabled":true,"days":["mo"],
    "snooze":{"enabled":true,"duration":9}}])"_s;

} // namespace

// One run of the program over a settings file that outlives it: the store, the alarm list and the
// engine as the application assembles them, on a simulated clock that starts at `start`. Ending a
// run without dropPendingSnoozes() is what a kill leaves behind.
struct Run
{
    Run(const QString& file, const QDateTime& start)
        : store(file)
        , clock(start)
    {
        AlarmEngine::HandOvers handOvers;
        handOvers.ringingStarted = [this](const QJsonObject& a) {
            events.append(u"ring "_s + a.value("id"_L1).toString() + u' ' + clock.now().toString(u"HH:mm:ss"_s));
        };
        handOvers.missedAlarm = [this](const QJsonObject& a, const QDate& day) {
            events.append(u"missed "_s + a.value("id"_L1).toString() + u' ' + a.value("time"_L1).toString() + u' '
                + day.toString(Qt::ISODate));
        };
        engine.attach(std::move(handOvers));
    }
    QStringList take() { return std::exchange(events, {}); }
    QJsonValue stored() const { return storage.get(KeptSnoozes::kStorageKey).value_or(QJsonValue()); }
    bool kept() const { return storage.get(KeptSnoozes::kStorageKey).has_value(); }

    KeyValueStore store;
    Storage storage {store};
    ManualClock clock;
    AlarmManager manager {storage, clock};
    RecordingSound sound;
    KeptSnoozes keptSnoozes {storage};
    AlarmEngine engine {manager, sound, clock, &keptSnoozes};
    QStringList events;
};

class TestKeptSnoozes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

    // A first run that rings alarm "a" at its first tick of 07:30 and snoozes it at 07:30:05 (9 minutes, due at
    // 07:39:05), then ends without a quit.
    void snoozeAndKill()
    {
        Run first(m_file, at(7, 29, 50));
        QVERIFY(first.manager.importAlarms(kAlarms));
        first.engine.start();
        first.clock.advanceTo(at(7, 30, 5));
        QCOMPARE(first.take(), QStringList {u"ring a 07:30:00"_s});
        first.engine.snoozeAlarm();
        const QJsonArray stored = first.stored().toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0)["alarm"_L1]["id"_L1].toString(), u"a"_s);
        QCOMPARE(QDateTime::fromString(stored.at(0)["ringAt"_L1].toString(), Qt::ISODateWithMs), at(7, 39, 5));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u"-"_s
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".conf"_s);
    }

    void keptWhileRunningUntilItRings()
    {
        Run run(m_file, at(7, 29, 50));
        QVERIFY(run.manager.importAlarms(kAlarms));
        run.engine.start();
        run.clock.advanceTo(at(7, 30, 5));
        run.engine.snoozeAlarm();
        QCOMPARE(run.stored().toArray().size(), 1);
        run.clock.advanceTo(at(7, 39, 4));
        QCOMPARE(run.stored().toArray().size(), 1);
        run.clock.advanceTo(at(7, 39, 5));
        QCOMPARE(run.take(), (QStringList {u"ring a 07:30:00"_s, u"ring a 07:39:05"_s}));
        QVERIFY2(!run.kept(), "a rung snooze is no longer kept");
    }

    void aSnoozeDroppedWhileAnotherRingsIsNoLongerKept()
    {
        Run run(m_file, at(7, 29, 50));
        QVERIFY(run.manager.importAlarms(uR"([{"id":"a","time":"07:30","enabled":true,"days":["mo"]},
            {"id":"b","time":"07:30","enabled":true,"days":["mo"]}])"_s));
        run.engine.start();
        run.clock.advanceTo(at(7, 30, 5));
        run.engine.snoozeAlarm(); // a; b rings at the next tick and is left ringing
        run.clock.advanceTo(at(7, 39, 30));
        QCOMPARE(run.take(), (QStringList {u"ring a 07:30:00"_s, u"ring b 07:30:05"_s}));
        QVERIFY(!run.kept());
    }

    void restartedRun_data()
    {
        QTest::addColumn<QDateTime>("restartAt");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("before its time: rings at its time")
            << at(7, 35) << QStringList {u"ring a 07:39:05"_s} << QString();
        QTest::newRow("at its time: rings at once") << at(7, 39, 5) << QStringList {u"ring a 07:39:05"_s} << QString();
        QTest::newRow("later in its minute: rings at once")
            << at(7, 39, 58) << QStringList {u"ring a 07:39:58"_s} << QString();
        QTest::newRow("after its minute: told as missed, with its own time")
            << at(7, 40, 0) << QStringList {u"missed a 07:39 2025-03-03"_s} << u"Missed alarm: Work 07:39"_s;
        QTest::newRow("a day later: told as missed")
            << at(7, 35).addDays(1) << QStringList {u"missed a 07:39 2025-03-03"_s} << u"Missed alarm: Work 07:39"_s;
    }
    void restartedRun()
    {
        QFETCH(QDateTime, restartAt);
        QFETCH(QStringList, events);
        QFETCH(QString, consoleLine);
        snoozeAndKill();
        if (QTest::currentTestFailed())
            return;

        Run second(m_file, restartAt);
        if (!consoleLine.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, consoleLine.toUtf8().constData());
        second.engine.start();
        // Nothing rings early; the alarm's own minute (07:30) is long past on the restarted clock.
        second.clock.advanceTo(restartAt.addSecs(15 * 60));
        QCOMPARE(second.take(), events);
        QVERIFY2(!second.kept(), "rung or told, the snooze is forgotten");

        // Told once: a third run finds nothing.
        Run third(m_file, restartAt.addSecs(20 * 60));
        third.engine.start();
        third.clock.advanceTo(restartAt.addSecs(25 * 60));
        QCOMPARE(third.take(), QStringList());
    }

    void aCleanQuitDropsThem()
    {
        {
            Run first(m_file, at(7, 29, 50));
            QVERIFY(first.manager.importAlarms(kAlarms));
            first.engine.start();
            first.clock.advanceTo(at(7, 30, 5));
            first.engine.snoozeAlarm();
            first.engine.dropPendingSnoozes();
            QCOMPARE(first.engine.pendingSnoozes(), 0);
            QVERIFY(!first.kept());
            first.clock.advanceTo(at(7, 45));
            QCOMPARE(first.take(), QStringList {u"ring a 07:30:00"_s});
        }
        Run second(m_file, at(7, 35));
        second.engine.start();
        second.clock.advanceTo(at(7, 45));
        QCOMPARE(second.take(), QStringList());
    }

    void unreadableEntriesAreLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("events");
        const QString good = uR"({"alarm":{"id":"g"},"ringAt":"2025-03-03T06:36:00.000Z"})"_s; // 07:36 in Berlin
        QTest::newRow("not a list") << u"{\"alarm\":{}}"_s << QStringList();
        QTest::newRow("not JSON") << u"[{"_s << QStringList();
        QTest::newRow("entries without an alarm or a valid time beside a good one")
            << u"[1,{\"ringAt\":\"2025-03-03T06:36:00.000Z\"},{\"alarm\":{\"id\":\"x\"},\"ringAt\":\"soon\"},"_s + good
                + u"]"_s
            << QStringList {u"ring g 07:36:00"_s};
    }
    void unreadableEntriesAreLeftOut()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, events);
        const TimeZoneScope berlin("Europe/Berlin");
        {
            KeyValueStore store(m_file);
            QVERIFY(store.setValue(Storage::kPrefix + KeptSnoozes::kStorageKey, text));
        }
        if (text == u"[{"_s)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Load error:"_s));
        Run run(m_file, at(7, 30));
        run.engine.start();
        run.clock.advanceTo(at(7, 45));
        QCOMPARE(run.take(), events);
    }
};

QTEST_GUILESS_MAIN(TestKeptSnoozes)
#include "tst_keptsnoozes.moc"
