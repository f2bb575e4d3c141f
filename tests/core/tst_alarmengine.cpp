#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/Storage.h"
#include "tests/core/CoreDoubles.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TimeZoneScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(QDate date, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(date, QTime(h, m, s, ms), Qt::LocalTime);
}

const QDate MONDAY(2025, 3, 3);

QString alarm(const char* id, const char* time, const char* extra = "")
{
    return u"{\"id\":\"%1\",\"time\":\"%2\",\"enabled\":true,\"days\":[\"mo\"]%3}"_s.arg(
        QLatin1StringView(id), QLatin1StringView(time), QLatin1StringView(extra));
}

} // namespace

// One engine on a simulated clock, with every hand-over recorded in order.
struct EngineFixture
{
    explicit EngineFixture(const QDateTime& start, const QString& alarmsJson, bool withScreenWake = true)
        : clock(start)
    {
        QVERIFY(manager.importAlarms(alarmsJson));
        // What listeners of the list see after a dismissal: nothing rings any more.
        QObject::connect(&manager, &AlarmManager::alarmsChanged,
            [this] { events.append(engine.isRinging() ? u"after, still ringing"_s : u"after"_s); });
        AlarmEngine::HandOvers handOvers;
        handOvers.tick = [this](const QDateTime& now) { ticks.append(now); };
        handOvers.ringingStarted
            = [this](const QJsonObject& a) { events.append(u"ring "_s + a.value("id"_L1).toString()); };
        handOvers.ringingEnded = [this] { events.append(u"end"_s); };
        handOvers.snoozeStarted = [this](int minutes) { events.append(u"snooze "_s + QString::number(minutes)); };
        handOvers.missedAlarm = [this](const QJsonObject& a, const QDate& day) {
            events.append(u"missed "_s + a.value("id"_L1).toString() + u' ' + day.toString(Qt::ISODate));
        };
        if (withScreenWake)
            handOvers.wakeScreen = [this] { events.append(u"wake "_s + clock.now().toString(u"HH:mm:ss"_s)); };
        engine.attach(std::move(handOvers));
    }
    // Runs the engine's own tick until the given instant.
    void runUntil(const QDateTime& instant) { clock.advanceTo(instant); }
    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }

    QTemporaryDir dir;
    KeyValueStore store {dir.filePath(u"Lerchruf.conf"_s)};
    Storage storage {store};
    ManualClock clock;
    AlarmManager manager {storage, clock};
    RecordingSound sound;
    AlarmEngine engine {manager, sound, clock};
    QList<QDateTime> ticks;
    QStringList events;
};

class TestAlarmEngine : public QObject
{
    Q_OBJECT

private slots:

    void startRingsAtOnceAndTicksJustAfterEachSecond()
    {
        EngineFixture f(at(MONDAY, 7, 30, 45, 300), u"["_s + alarm("a", "07:30") + u"]"_s);
        QTest::ignoreMessage(QtInfoMsg, "Triggering alarm: 07:30 at second: 45");
        f.engine.start();
        QCOMPARE(f.take(), QStringList {u"ring a"_s});
        QCOMPARE(f.ticks.size(), 1);
        f.runUntil(at(MONDAY, 7, 30, 56));
        QCOMPARE(f.ticks.size(), 11);
        for (qsizetype i = 1; i < f.ticks.size(); ++i) {
            QCOMPARE(f.ticks.at(i).time().msec(), 5);
            QCOMPARE(f.ticks.at(i - 1).secsTo(f.ticks.at(i)), i == 1 ? 0 : 1); // first from .300 to .005
        }
        QCOMPARE(f.take(), QStringList()); // the ringing alarm is not rung again
        QCOMPARE(AlarmEngine::msUntilNextTick(at(MONDAY, 7, 0, 0, 0)), 5);
        QCOMPARE(AlarmEngine::msUntilNextTick(at(MONDAY, 7, 0, 0, 5)), 1000);
        QCOMPARE(AlarmEngine::msUntilNextTick(at(MONDAY, 7, 0, 0, 999)), 6);
    }

    void tickHandsTheInstantOverBeforeChecking()
    {
        EngineFixture f(at(MONDAY, 7, 29, 59, 900), u"["_s + alarm("a", "07:30") + u"]"_s);
        QStringList order;
        AlarmEngine::HandOvers handOvers;
        handOvers.tick = [&](const QDateTime& now) { order.append(now.toString(u"ss.zzz"_s)); };
        handOvers.ringingStarted = [&](const QJsonObject&) { order.append(u"ring"_s); };
        f.engine.attach(handOvers);
        QTest::ignoreMessage(QtInfoMsg, "Triggering alarm: 07:30 at second: 0");
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 0, 500));
        QCOMPARE(order, (QStringList {u"59.900"_s, u"00.005"_s, u"ring"_s}));
    }

    void sharedMinute_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QTime>("actionAt");
        QTest::addColumn<QStringList>("afterwards");
        QTest::newRow("A dismissed within the minute: B rings")
            << u"dismiss"_s << QTime(7, 30, 20) << QStringList {u"end"_s, u"after"_s, u"ring b"_s};
        QTest::newRow("A dismissed after the minute: B missed")
            << u"dismiss"_s << QTime(7, 31, 5) << QStringList {u"end"_s, u"after"_s};
        QTest::newRow("A snoozed within the minute: B rings")
            << u"snooze"_s << QTime(7, 30, 20) << QStringList {u"end"_s, u"snooze 9"_s, u"ring b"_s};
    }
    void sharedMinute()
    {
        QFETCH(QString, action);
        QFETCH(QTime, actionAt);
        QFETCH(QStringList, afterwards);
        EngineFixture f(at(MONDAY, 7, 29, 55),
            u"["_s + alarm("a", "07:30", ",\"label\":\"A\"") + u","_s + alarm("b", "07:30", ",\"label\":\"B\"")
                + u"]"_s,
            false);
        QTest::ignoreMessage(QtInfoMsg, "Triggering alarm: A at second: 0");
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 1));
        QCOMPARE(f.take(), QStringList {u"ring a"_s});
        f.runUntil(QDateTime(MONDAY, actionAt));
        if (afterwards.contains(u"ring b"_s))
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Triggering alarm: B at second: 2[01]$"_s));
        if (action == "dismiss"_L1)
            f.engine.dismissAlarm();
        else
            f.engine.snoozeAlarm();
        f.runUntil(QDateTime(MONDAY, actionAt).addSecs(3));
        QCOMPARE(f.take(), afterwards);
    }

    void snoozeThatFallsDueWhileAnotherRingsIsDropped()
    {
        EngineFixture f(
            at(MONDAY, 7, 29, 55), u"["_s + alarm("a", "07:30") + u","_s + alarm("b", "07:30") + u"]"_s, false);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 20));
        f.engine.snoozeAlarm(); // a, 9 minutes
        f.runUntil(at(MONDAY, 7, 39, 30));
        QCOMPARE(f.take(), (QStringList {u"ring a"_s, u"end"_s, u"snooze 9"_s, u"ring b"_s}));
        QCOMPARE(f.engine.currentlyRingingAlarm()->value("id"_L1), QJsonValue(u"b"_s));
        QCOMPARE(f.engine.pendingSnoozes(), 0);
        f.engine.dismissAlarm();
        f.runUntil(at(MONDAY, 7, 59, 0));
        QCOMPARE(f.take(), (QStringList {u"end"_s, u"after"_s}));
        QCOMPARE(f.sound.plays.size(), 2);
    }

    void screenWake_data()
    {
        QTest::addColumn<QString>("alarms");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("once, at second 30 of the minute before")
            << u"["_s + alarm("a", "07:30") + u"]"_s << at(MONDAY, 7, 28, 50) << at(MONDAY, 7, 30, 5)
            << QStringList {u"wake 07:29:30"_s, u"ring a"_s};
        QTest::newRow("two alarms, two calls in one tick")
            << u"["_s + alarm("a", "07:30") + u","_s + alarm("b", "07:30") + u"]"_s << at(MONDAY, 7, 29, 0)
            << at(MONDAY, 7, 30, 5) << QStringList {u"wake 07:29:30"_s, u"wake 07:29:30"_s, u"ring a"_s};
        QTest::newRow("disabled alarm neither wakes nor rings")
            << u"[{\"id\":\"a\",\"time\":\"07:30\",\"enabled\":false,\"days\":[\"mo\"]}]"_s << at(MONDAY, 7, 29, 0)
            << at(MONDAY, 7, 31, 0) << QStringList();
        QTest::newRow("other weekday neither wakes nor rings")
            << u"[{\"id\":\"a\",\"time\":\"07:30\",\"enabled\":true,\"days\":[\"di\"]}]"_s << at(MONDAY, 7, 29, 0)
            << at(MONDAY, 7, 31, 0) << QStringList();
        QTest::newRow("midnight alarm never wakes the screen")
            << u"[{\"id\":\"a\",\"time\":\"00:00\",\"enabled\":true,\"days\":[\"so\",\"mo\"]}]"_s
            << at(MONDAY.addDays(-1), 23, 59, 0) << at(MONDAY, 0, 0, 5) << QStringList {u"ring a"_s};
        QTest::newRow("no wake while another alarm rings")
            << u"["_s + alarm("early", "07:29") + u","_s + alarm("a", "07:30") + u"]"_s << at(MONDAY, 7, 28, 59)
            << at(MONDAY, 7, 29, 40) << QStringList {u"ring early"_s};
        QTest::newRow("records without time or days do not stop the others")
            << u"[{\"id\":\"x\",\"enabled\":true},{\"id\":\"y\",\"time\":730,\"days\":\"mo\",\"enabled\":true},"
               "{\"id\":\"w\",\"time\":\"7:30\",\"enabled\":true,\"days\":[\"mo\"]},"
               "{\"id\":\"v\",\"time\":\"07:30\",\"enabled\":true,\"days\":[\"mo\",5,null]}]"_s
            << at(MONDAY, 7, 29, 0) << at(MONDAY, 7, 30, 5) << QStringList {u"wake 07:29:30"_s, u"ring v"_s};
    }
    void screenWake()
    {
        QFETCH(QString, alarms);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, until);
        QFETCH(QStringList, expected);
        EngineFixture f(from, alarms);
        for (const QString& event : std::as_const(expected)) {
            if (event.startsWith(u"wake"_s))
                QTest::ignoreMessage(QtInfoMsg, "Waking screen, alarm in 30 seconds");
            else
                QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Triggering alarm: "_s));
        }
        f.engine.start();
        f.runUntil(until);
        QCOMPARE(f.take(), expected);
    }

    void screenWakeNeedsATickInSecond30()
    {
        EngineFixture f(at(MONDAY, 7, 29, 0), u"["_s + alarm("a", "07:30") + u"]"_s);
        f.engine.checkAlarms(at(MONDAY, 7, 29, 29, 999));
        f.engine.checkAlarms(at(MONDAY, 7, 29, 31));
        QCOMPARE(f.take(), QStringList());
        EngineFixture noBridge(at(MONDAY, 7, 29, 0), u"["_s + alarm("a", "07:30") + u"]"_s, false);
        noBridge.engine.checkAlarms(at(MONDAY, 7, 29, 30));
        QCOMPARE(noBridge.take(), QStringList());
    }

    // The sound's output is readied at second 30 of the minute before a ring, host or not, and the
    // ring uses it up.
    void soundIsPreparedAtSecond30BeforeARing_data()
    {
        QTest::addColumn<bool>("withHost");
        QTest::addColumn<QString>("alarms");
        QTest::newRow("with a host") << true << u"["_s + alarm("a", "07:30") + u"]"_s;
        QTest::newRow("without a host") << false << u"["_s + alarm("a", "07:30") + u"]"_s;
        QTest::newRow("two alarms, one preparation")
            << false << u"["_s + alarm("a", "07:30") + u","_s + alarm("b", "07:30") + u"]"_s;
    }
    void soundIsPreparedAtSecond30BeforeARing()
    {
        QFETCH(bool, withHost);
        QFETCH(QString, alarms);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Triggering alarm: "_s));
        if (withHost)
            QTest::ignoreMessage(QtInfoMsg, "Waking screen, alarm in 30 seconds");
        EngineFixture f(at(MONDAY, 7, 28, 50), alarms, withHost);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 29, 29, 999));
        QVERIFY(f.sound.holds.isEmpty());
        f.runUntil(at(MONDAY, 7, 29, 30, 5));
        QCOMPARE(f.sound.holds, QList<qint64> {60'000});
        QVERIFY(f.sound.prepared);
        f.runUntil(at(MONDAY, 7, 30, 0, 5));
        QCOMPARE(f.sound.plays.size(), 1);
        QVERIFY(!f.sound.prepared);
        f.runUntil(at(MONDAY, 7, 32, 0));
        QCOMPARE(f.sound.holds.size(), 1);
        QCOMPARE(f.sound.releases, 0);
    }

    void noPreparationWithoutARing_data()
    {
        QTest::addColumn<QString>("alarms");
        QTest::addColumn<QDateTime>("from");
        QTest::newRow("disabled alarm") << u"[{\"id\":\"a\",\"time\":\"07:30\",\"enabled\":false,\"days\":[\"mo\"]}]"_s
                                        << at(MONDAY, 7, 29, 0);
        QTest::newRow("alarm on another day")
            << u"[{\"id\":\"a\",\"time\":\"07:30\",\"enabled\":true,\"days\":[\"di\"]}]"_s << at(MONDAY, 7, 29, 0);
        QTest::newRow("alarm at another minute") << u"["_s + alarm("a", "07:45") + u"]"_s << at(MONDAY, 7, 29, 0);
    }
    void noPreparationWithoutARing()
    {
        QFETCH(QString, alarms);
        QFETCH(QDateTime, from);
        EngineFixture f(from, alarms, false);
        f.engine.start();
        f.runUntil(from.addSecs(150));
        QVERIFY(f.sound.holds.isEmpty());
        QCOMPARE(f.sound.releases, 0);
        QVERIFY(f.sound.plays.isEmpty());
    }

    // An alarm that is gone by its minute leaves a prepared output behind: the minute's tick ends it.
    void preparationIsReleasedWhenNothingRings_data()
    {
        using Change = std::function<void(AlarmManager&)>;
        QTest::addColumn<Change>("change");
        QTest::newRow("deleted") << Change([](AlarmManager& m) { QVERIFY(m.deleteAlarm(u"a"_s)); });
        QTest::newRow("disabled") << Change([](AlarmManager& m) { QVERIFY(m.toggleAlarm(u"a"_s)); });
        QTest::newRow("moved to later") << Change([](AlarmManager& m) {
            QVERIFY(m.updateAlarm(u"a"_s, {{u"time"_s, u"08:00"_s}}));
        });
    }
    void preparationIsReleasedWhenNothingRings()
    {
        using Change = std::function<void(AlarmManager&)>;
        QFETCH(Change, change);
        EngineFixture f(at(MONDAY, 7, 29, 20), u"["_s + alarm("a", "07:30") + u"]"_s, false);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 29, 40));
        QVERIFY(f.sound.prepared);
        change(f.manager);
        f.runUntil(at(MONDAY, 7, 29, 59, 999));
        QCOMPARE(f.sound.releases, 0); // held for the whole minute
        f.runUntil(at(MONDAY, 7, 30, 0, 5));
        QCOMPARE(f.sound.releases, 1);
        QVERIFY(!f.sound.prepared);
        f.runUntil(at(MONDAY, 7, 31, 0));
        QCOMPARE(f.sound.releases, 1);
        QVERIFY(f.sound.plays.isEmpty());
    }

    void preparationIsReleasedWhileAnotherAlarmRings()
    {
        EngineFixture f(
            at(MONDAY, 7, 28, 59), u"["_s + alarm("early", "07:29") + u","_s + alarm("a", "07:30") + u"]"_s, false);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 30));
        // The ringing alarm wakes nothing and readies nothing for the next one.
        QVERIFY(f.sound.holds.isEmpty());
        QCOMPARE(f.sound.plays.size(), 1);
    }

    void snoozeCopyIsPrepared30SecondsAhead()
    {
        const QDateTime start = at(MONDAY, 7, 30, 0);
        EngineFixture f(start, u"["_s + alarm("a", "07:30", ",\"snooze\":{\"enabled\":true,\"duration\":5}") + u"]"_s);
        f.engine.start();
        f.engine.snoozeAlarm();
        f.runUntil(start.addSecs(5 * 60 - 31));
        QVERIFY(f.sound.holds.isEmpty());
        f.runUntil(start.addSecs(5 * 60 - 30));
        QCOMPARE(f.sound.holds, QList<qint64> {60'000});
        f.runUntil(start.addSecs(5 * 60));
        QCOMPARE(f.sound.plays.size(), 2);
        QVERIFY(!f.sound.prepared);
        QCOMPARE(f.sound.releases, 0);
    }

    void droppedSnoozeCopyReleasesItsPreparation()
    {
        // b rings at 07:35 and is still ringing when a's copy, readied at 07:35:30, falls due.
        EngineFixture f(at(MONDAY, 7, 30, 0),
            u"["_s + alarm("a", "07:30", ",\"snooze\":{\"enabled\":true,\"duration\":6}") + u","_s
                + alarm("b", "07:35:40") + u"]"_s,
            false);
        f.engine.start();
        f.engine.snoozeAlarm();
        f.runUntil(at(MONDAY, 7, 35, 35));
        QVERIFY(f.sound.prepared);
        f.engine.triggerAlarm(f.manager.alarms().at(1));
        f.runUntil(at(MONDAY, 7, 36, 5));
        QCOMPARE(f.engine.currentlyRingingAlarm()->value("id"_L1), QJsonValue(u"b"_s));
        QCOMPARE(f.sound.plays.size(), 2);
        QCOMPARE(f.sound.releases, 1);
        QVERIFY(!f.sound.prepared);
    }

    void wakeScreenThroughTheBridge()
    {
        RecordingBridge bridge;
        const std::function<void()> wake = AlarmEngine::wakeScreenThrough(bridge);
        wake();
        QCOMPARE(bridge.calls().size(), 1);
        QCOMPARE(bridge.calls().at(0).command, u"wake_screen"_s);
        QCOMPARE(bridge.calls().at(0).args, QJsonObject());
        QVERIFY(bridge.answerOldest(RecordingBridge::ok(QJsonValue::Null)));
        wake();
        QTest::ignoreMessage(QtCriticalMsg, "Wake screen error: Failed to run caffeinate: not found");
        QVERIFY(bridge.answerOldest(RecordingBridge::failure(u"Failed to run caffeinate: not found"_s)));
    }

    // Ticks at the given local instants ("yyyy-MM-dd HH:mm:ss.zzz", or "dismiss" to press Stop).
    // Whole minutes that passed without a tick are reported for each enabled alarm of theirs, once
    // per alarm at its last missed minute; nothing ever rings late and nothing is deleted.
    void missedAlarms_data()
    {
        QTest::addColumn<QString>("alarms");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("consoleLines");

        const QString everyDay = u"\"days\":[\"so\",\"mo\",\"di\",\"mi\",\"do\",\"fr\",\"sa\"]"_s;
        QTest::newRow("asleep from 06:00 to 07:10 over an alarm at 06:30")
            << u"["_s + alarm("a", "06:30", ",\"label\":\"Gym\"") + u"]"_s
            << QStringList {u"2025-03-03 06:00:00.005"_s, u"2025-03-03 07:10:00.005"_s}
            << QStringList {u"missed a 2025-03-03"_s} << QStringList {u"Missed alarm: Gym 06:30"_s};
        QTest::newRow("two alarms in the gap; the gap's ends are the normal check's")
            << u"["_s + alarm("edge", "06:00") + u","_s + alarm("a", "06:30") + u","_s
                + alarm("b", "06:45", ",\"label\":\"Bus\"") + u","_s + alarm("now", "07:10") + u"]"_s
            << QStringList {u"2025-03-03 06:00:30.005"_s, u"dismiss"_s, u"2025-03-03 07:10:00.005"_s}
            << QStringList {u"ring edge"_s, u"end"_s, u"after"_s, u"missed a 2025-03-03"_s, u"missed b 2025-03-03"_s,
                   u"ring now"_s}
            << QStringList {u"Missed alarm: 06:30 06:30"_s, u"Missed alarm: Bus 06:45"_s};
        QTest::newRow("disabled, or not on that day: nothing")
            << u"[{\"id\":\"off\",\"time\":\"06:30\",\"enabled\":false,\"days\":[\"mo\"]},"
               "{\"id\":\"tue\",\"time\":\"06:30\",\"enabled\":true,\"days\":[\"di\"]}]"_s
            << QStringList {u"2025-03-03 06:00:00.005"_s, u"2025-03-03 07:10:00.005"_s} << QStringList()
            << QStringList();
        QTest::newRow("wall clock set back over an alarm: nothing, it rings again")
            << u"["_s + alarm("a", "06:30") + u"]"_s
            << QStringList {u"2025-03-03 06:30:00.005"_s, u"dismiss"_s, u"2025-03-03 06:40:00.005"_s,
                   u"2025-03-03 06:20:00.005"_s, u"2025-03-03 06:29:59.005"_s, u"2025-03-03 06:30:00.005"_s}
            << QStringList {u"ring a"_s, u"end"_s, u"after"_s, u"ring a"_s} << QStringList();
        QTest::newRow("spring gap in Berlin swallows 02:30")
            << u"[{\"id\":\"a\",\"time\":\"02:30\",\"enabled\":true,\"days\":[\"so\"]}]"_s
            << QStringList {u"2025-03-30 01:59:59.005"_s, u"2025-03-30 03:00:00.005"_s}
            << QStringList {u"missed a 2025-03-30"_s} << QStringList {u"Missed alarm: 02:30 02:30"_s};
        QTest::newRow("a tick 1.5 s late across a minute boundary: nothing missed")
            << u"["_s + alarm("a", "06:30") + u"]"_s
            << QStringList {u"2025-03-03 06:29:59.900"_s, u"2025-03-03 06:30:01.400"_s} << QStringList {u"ring a"_s}
            << QStringList();
        QTest::newRow("a 75 s gap swallows the whole minute 06:30")
            << u"["_s + alarm("a", "06:30") + u"]"_s
            << QStringList {u"2025-03-03 06:29:50.005"_s, u"2025-03-03 06:31:05.005"_s}
            << QStringList {u"missed a 2025-03-03"_s} << QStringList {u"Missed alarm: 06:30 06:30"_s};
        QTest::newRow("three days away: each alarm once, at its last missed day")
            << u"[{\"id\":\"a\",\"time\":\"06:30\",\"enabled\":true,"_s + everyDay + u"}]"_s
            << QStringList {u"2025-03-03 07:00:00.005"_s, u"2025-03-06 06:00:00.005"_s}
            << QStringList {u"missed a 2025-03-05"_s} << QStringList {u"Missed alarm: 06:30 06:30"_s};
        QTest::newRow("more than 8 days away: each alarm once, at its last missed day")
            << u"[{\"id\":\"daily\",\"time\":\"06:30\",\"enabled\":true,"_s + everyDay
                + u"},{\"id\":\"tue\",\"time\":\"06:45\",\"enabled\":true,\"repeatType\":\"once\",\"days\":[\"di\"]}]"_s
            << QStringList {u"2025-03-03 07:00:00.005"_s, u"2025-03-13 06:00:00.005"_s}
            << QStringList {u"missed tue 2025-03-11"_s, u"missed daily 2025-03-12"_s}
            << QStringList {u"Missed alarm: 06:45 06:45"_s, u"Missed alarm: 06:30 06:30"_s};
        QTest::newRow("the first tick after start has nothing to compare with")
            << u"["_s + alarm("a", "06:30") + u"]"_s << QStringList {u"2025-03-03 07:10:00.005"_s} << QStringList()
            << QStringList();
        QTest::newRow("a gap while another alarm rings is reported too, the ringing goes on")
            << u"["_s + alarm("first", "06:00") + u","_s + alarm("a", "06:30") + u"]"_s
            << QStringList {u"2025-03-03 06:00:00.005"_s, u"2025-03-03 07:10:00.005"_s}
            << QStringList {u"ring first"_s, u"missed a 2025-03-03"_s} << QStringList {u"Missed alarm: 06:30 06:30"_s};
    }
    void missedAlarms()
    {
        QFETCH(QString, alarms);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, consoleLines);
        const TimeZoneScope berlin("Europe/Berlin");
        EngineFixture f(at(MONDAY, 5, 0), alarms, false);
        const qsizetype stored = f.manager.alarms().size();
        for (const QString& line : std::as_const(consoleLines))
            QTest::ignoreMessage(QtInfoMsg, line.toUtf8().constData());
        for (const QString& tick : std::as_const(ticks)) {
            if (tick == u"dismiss"_s) {
                f.engine.dismissAlarm();
                continue;
            }
            const QDateTime instant = QDateTime::fromString(tick, u"yyyy-MM-dd HH:mm:ss.zzz"_s);
            QVERIFY2(instant.isValid(), qPrintable(tick));
            f.clock.setNow(instant);
            f.engine.updateClock();
        }
        QCOMPARE(f.take(), expected);
        QCOMPARE(f.manager.alarms().size(), stored); // a missed one-time alarm stays in the list
    }

    void missedAlarmNotificationThroughTheBridge_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("catalogueLoaded");
        QTest::addColumn<QJsonObject>("args");
        QTest::newRow("labelled") << u"Gym \"early\" \\ run"_s << true
                                  << QJsonObject {{u"label"_s, u"Gym \"early\" \\ run"_s}, {u"time"_s, u"06:30"_s},
                                         {u"title"_s, u"T:missedAlarmTitle"_s},
                                         {u"body"_s, u"T:missedAlarmBody label=Gym \"early\" \\ run time=06:30"_s}};
        QTest::newRow("no label: the body names it as an alarm")
            << u""_s << true
            << QJsonObject {{u"label"_s, u""_s}, {u"time"_s, u"06:30"_s}, {u"title"_s, u"T:missedAlarmTitle"_s},
                   {u"body"_s, u"T:missedAlarmBody label=T:alarm time=06:30"_s}};
        QTest::newRow("no catalogue: the host's own texts")
            << u"Gym"_s << false << QJsonObject {{u"label"_s, u"Gym"_s}, {u"time"_s, u"06:30"_s}};
    }
    void missedAlarmNotificationThroughTheBridge()
    {
        QFETCH(QString, label);
        QFETCH(bool, catalogueLoaded);
        QFETCH(QJsonObject, args);
        // A catalogue stand-in that shows which key and values it was asked for; without a
        // catalogue the key comes back, as the interface's lookup wrapper does.
        const Translate translate = [catalogueLoaded](const QString& key, const QVariantMap& values) {
            if (!catalogueLoaded)
                return key;
            QString text = u"T:"_s + key;
            for (auto it = values.begin(); it != values.end(); ++it)
                text += u' ' + it.key() + u'=' + it.value().toString();
            return text;
        };
        RecordingBridge bridge;
        const auto notify = AlarmEngine::notifyMissedAlarmThrough(bridge, translate);
        QVERIFY(notify);
        QJsonObject record {{u"id"_s, u"a"_s}, {u"time"_s, u"06:30"_s}, {u"label"_s, label}};
        notify(record, MONDAY);
        QCOMPARE(bridge.commands(), QStringList {u"notify_missed_alarm"_s});
        QCOMPARE(bridge.calls().at(0).args, args);
        QVERIFY(bridge.answerOldest(RecordingBridge::ok(u"Notification sent"_s)));
        notify(record, MONDAY);
        QTest::ignoreMessage(QtWarningMsg, "Missed alarm notification error: Error: No such file or directory");
        QVERIFY(bridge.answerOldest(RecordingBridge::failure(u"Error: No such file or directory"_s)));
    }

    void oneTimeAlarm_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Stop deletes") << u"stop"_s << true;
        QTest::newRow("Escape deletes") << u"escape"_s << true;
        QTest::newRow("Snooze keeps") << u"snooze"_s << false;
    }
    void oneTimeAlarm()
    {
        QFETCH(QString, how);
        QFETCH(bool, deleted);
        EngineFixture f(at(MONDAY, 7, 29, 59),
            u"[{\"id\":\"once\",\"time\":\"07:30\",\"enabled\":true,\"repeatType\":\"once\","
            "\"days\":[\"mo\",\"mi\"]},"_s
                + alarm("keep", "08:00") + u"]"_s);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 10));
        QVERIFY(f.engine.isRinging());
        if (deleted)
            QTest::ignoreMessage(QtInfoMsg, "Once alarm deleted: once");
        if (how == "stop"_L1)
            f.engine.dismissAlarm();
        else if (how == "escape"_L1)
            QVERIFY(f.engine.handleEscape(false, {}));
        else
            f.engine.snoozeAlarm();
        QCOMPARE(f.manager.getAlarm(u"once"_s).has_value(), !deleted);
        QVERIFY(f.manager.getAlarm(u"keep"_s).has_value());
        QVERIFY(!f.engine.isRinging());
        // Deleted for good: a fresh store does not know it either.
        AlarmManager reloaded(f.storage, f.clock);
        QCOMPARE(reloaded.getAlarm(u"once"_s).has_value(), !deleted);
    }

    // Ids repeat in a hand-edited file or an import; Stop on a one-time alarm must delete the record
    // that rang, never another alarm that had the same id.
    void stopDeletesTheRecordThatRang_data()
    {
        QTest::addColumn<bool>("imported"); // else loaded from the store
        QTest::addColumn<bool>("onceFirst"); // the one-time alarm comes first in the list
        QTest::newRow("loaded, recurring first") << false << false;
        QTest::newRow("loaded, one-time first") << false << true;
        QTest::newRow("imported, recurring first") << true << false;
        QTest::newRow("imported, one-time first") << true << true;
    }
    void stopDeletesTheRecordThatRang()
    {
        QFETCH(bool, imported);
        QFETCH(bool, onceFirst);
        const QString recurring = alarm("same", "07:00");
        const QString once = alarm("same", "07:30", ",\"repeatType\":\"once\"");
        const QString list = u"["_s + (onceFirst ? once : recurring) + u',' + (onceFirst ? recurring : once) + u']';
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        if (!imported)
            QVERIFY(storage.set(AlarmManager::kStorageKey, QJsonDocument::fromJson(list.toUtf8()).array()));
        ManualClock clock(at(MONDAY, 7, 29, 59));
        AlarmManager manager(storage, clock);
        if (imported)
            QVERIFY(manager.importAlarms(list));
        QStringList ids;
        for (const QJsonObject& record : manager.alarms())
            ids << record.value("id"_L1).toString();

        RecordingSound sound;
        AlarmEngine engine(manager, sound, clock);
        engine.start();
        clock.advanceTo(at(MONDAY, 7, 30, 10));
        QVERIFY(engine.isRinging());
        QCOMPARE(engine.currentlyRingingAlarm()->value("time"_L1).toString(), u"07:30"_s);
        engine.dismissAlarm();
        AlarmManager reloaded(storage, clock);
        for (AlarmManager* kept : {&manager, &reloaded}) {
            QCOMPARE(kept->alarms().size(), 1);
            QCOMPARE(kept->alarms().first().value("time"_L1).toString(), u"07:00"_s);
        }
        QCOMPARE(ids.removeDuplicates(), 0); // a repeated id got a fresh one
    }

    void dismissedAlarmStaysQuietForTheRestOfItsMinute()
    {
        EngineFixture f(at(MONDAY, 7, 30, 5), u"["_s + alarm("a", "07:30") + u"]"_s, false);
        f.engine.start();
        f.engine.dismissAlarm();
        f.runUntil(at(MONDAY, 7, 30, 59));
        QCOMPARE(f.take(), (QStringList {u"ring a"_s, u"end"_s, u"after"_s}));
        // One created (or switched on) for the current minute rings at the next tick.
        f.manager.addAlarm(QJsonDocument::fromJson(R"({"time":"07:31","days":["mo"],"label":"new"})").object());
        QCOMPARE(f.take(), QStringList {u"after"_s}); // the store announces the addition
        QTest::ignoreMessage(QtInfoMsg, "Triggering alarm: new at second: 0");
        f.runUntil(at(MONDAY, 7, 31, 0, 500));
        QCOMPARE(f.take().size(), 1);
    }

    void soundOptions_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("soundId");
        QTest::addColumn<double>("startVolume");
        QTest::addColumn<double>("endVolume");
        QTest::addColumn<double>("duration");
        QTest::newRow("fade to a low gain") << u",\"sound\":\"birds\",\"volume\":{\"start\":0.3,\"end\":0.05,"
                                               "\"duration\":10}"_s
                                            << u"birds"_s << 0.1 << 0.05 << 30.0;
        QTest::newRow("no fade, silent") << u",\"fadeEnabled\":false,\"volume\":{\"end\":0}"_s << u"gentle-rise"_s
                                         << 0.0 << 0.0 << 0.0;
        QTest::newRow("plain-number volume 0.55")
            << u",\"volume\":0.55,\"sound\":\"\""_s << u"gentle-rise"_s << 0.1 << 0.55 << 30.0;
        QTest::newRow("volume without end")
            << u",\"volume\":{\"start\":0.2},\"sound\":\"alarm1\""_s << u"alarm1"_s << 0.1 << 0.7 << 30.0;
        QTest::newRow("no volume, fade not exactly false")
            << u",\"fadeEnabled\":0,\"sound\":7"_s << u"gentle-rise"_s << 0.1 << 0.7 << 30.0;
    }
    void soundOptions()
    {
        QFETCH(QString, members);
        QFETCH(QString, soundId);
        QFETCH(double, startVolume);
        QFETCH(double, endVolume);
        QFETCH(double, duration);
        EngineFixture f(at(MONDAY, 7, 30, 0), u"["_s + alarm("a", "07:30", members.toUtf8().constData()) + u"]"_s);
        f.engine.start();
        QCOMPARE(f.sound.plays.size(), 1);
        const RecordingSound::Play& play = f.sound.plays.first();
        QCOMPARE(play.soundId, soundId);
        QCOMPARE(play.options.startVolume, std::optional<double>(startVolume));
        QCOMPARE(play.options.endVolume, std::optional<double>(endVolume));
        QCOMPARE(play.options.duration, std::optional<double>(duration));
        f.engine.dismissAlarm();
        QCOMPARE(f.sound.stops, 1);
    }

    void snoozeLength_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<int>("minutes");
        QTest::newRow("five minutes") << u",\"snooze\":{\"enabled\":true,\"duration\":5}"_s << 5;
        QTest::newRow("no duration") << u",\"snooze\":{\"enabled\":true}"_s << 9;
        QTest::newRow("zero") << u",\"snooze\":{\"enabled\":true,\"duration\":0}"_s << 9;
        QTest::newRow("not a number") << u",\"snooze\":{\"enabled\":true,\"duration\":\"5\"}"_s << 9;
        QTest::newRow("no snooze member") << QString() << 9;
    }
    void snoozeLength()
    {
        QFETCH(QString, members);
        QFETCH(int, minutes);
        const QDateTime start = at(MONDAY, 7, 30, 0);
        EngineFixture f(start, u"["_s + alarm("a", "07:30", members.toUtf8().constData()) + u"]"_s);
        f.engine.start();
        f.engine.snoozeAlarm();
        f.runUntil(start.addSecs(minutes * 60 - 1));
        QCOMPARE(f.take(), (QStringList {u"ring a"_s, u"end"_s, u"snooze "_s + QString::number(minutes)}));
        f.runUntil(start.addSecs(minutes * 60 + 1));
        QCOMPARE(f.take(), QStringList {u"ring a"_s});
        QCOMPARE(f.sound.plays.size(), 2);
    }

    void snoozeCopyCannotBeCancelled()
    {
        const QDateTime start = at(MONDAY, 7, 30, 0);
        EngineFixture f(start,
            u"["_s + alarm("a", "07:30", ",\"label\":\"Gym\",\"snooze\":{\"enabled\":true,\"duration\":5}") + u"]"_s);
        f.engine.start();
        f.engine.snoozeAlarm();
        QVERIFY(f.manager.deleteAlarm(u"a"_s));
        f.engine.snoozeAlarm(); // nothing rings: nothing happens
        f.runUntil(start.addSecs(5 * 60 + 1));
        QCOMPARE(f.engine.currentlyRingingAlarm()->value("label"_L1), QJsonValue(u"Gym"_s));
        f.engine.snoozeAlarm(); // the copy snoozes again, same length
        f.runUntil(start.addSecs(10 * 60 + 1));
        QCOMPARE(f.take(),
            (QStringList {u"ring a"_s, u"end"_s, u"snooze 5"_s, u"after"_s /* the deletion */, u"ring a"_s, u"end"_s,
                u"snooze 5"_s, u"ring a"_s}));
    }

    void escapeRouting_data()
    {
        QTest::addColumn<bool>("ringing");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("editorClosed");
        QTest::newRow("ringing: dismiss, editor untouched") << true << true << true << false;
        QTest::newRow("editor open: close it") << false << true << true << true;
        QTest::newRow("neither: nothing") << false << false << false << false;
    }
    void escapeRouting()
    {
        QFETCH(bool, ringing);
        QFETCH(bool, editorOpen);
        QFETCH(bool, handled);
        QFETCH(bool, editorClosed);
        EngineFixture f(at(MONDAY, 7, 30, 0), u"["_s + alarm("a", ringing ? "07:30" : "09:00") + u"]"_s);
        f.engine.start();
        QCOMPARE(f.engine.isRinging(), ringing);
        bool closed = false;
        QCOMPARE(f.engine.handleEscape(editorOpen, [&closed] { closed = true; }), handled);
        QCOMPARE(closed, editorClosed);
        QVERIFY(!f.engine.isRinging());
        QCOMPARE(f.engine.pendingSnoozes(), 0); // Escape never snoozes
    }

    void wallClockSetBackRingsAgain()
    {
        EngineFixture f(at(MONDAY, 7, 29, 58), u"["_s + alarm("a", "07:30") + u"]"_s, false);
        f.engine.start();
        f.runUntil(at(MONDAY, 7, 30, 10));
        f.engine.dismissAlarm();
        f.runUntil(at(MONDAY, 7, 31, 10));
        f.clock.setNow(at(MONDAY, 7, 29, 50, 5)); // the user sets the clock back
        f.clock.advance(12'000);
        QCOMPARE(f.take(), (QStringList {u"ring a"_s, u"end"_s, u"after"_s, u"ring a"_s}));
    }

    void wallClockJumpingOverTheMinuteMissesIt()
    {
        EngineFixture f(at(MONDAY, 7, 29, 50), u"["_s + alarm("a", "07:30") + u"]"_s, false);
        f.engine.start();
        f.clock.advance(3000);
        f.clock.setNow(at(MONDAY, 7, 31, 0, 5));
        QTest::ignoreMessage(QtInfoMsg, "Missed alarm: 07:30 07:30");
        f.clock.advance(60'000);
        QCOMPARE(f.take(), QStringList {u"missed a 2025-03-03"_s}); // told, but never rung late
    }

    void endOfSummerTimeRingsTheRepeatedMinuteAgain()
    {
        // Sunday 26 October 2025 in Berlin: 03:00 CEST becomes 02:00 CET.
        const QDate sunday(2025, 10, 26);
        // 02:29:55 happens twice; start at the first one, given in UTC.
        EngineFixture f(QDateTime(sunday, QTime(0, 29, 55), Qt::UTC).toLocalTime(),
            u"[{\"id\":\"a\",\"time\":\"02:30\",\"enabled\":true,\"days\":[\"so\"]}]"_s, false);
        QCOMPARE(f.clock.now().offsetFromUtc(), 7200);
        f.engine.start();
        f.clock.advance(10'000);
        f.engine.dismissAlarm();
        f.clock.advance(3600'000); // one real hour later it is 02:30 again, in winter time
        QCOMPARE(f.clock.now().time().hour(), 2);
        QCOMPARE(f.clock.now().offsetFromUtc(), 3600);
        QCOMPARE(f.take(), (QStringList {u"ring a"_s, u"end"_s, u"after"_s, u"ring a"_s}));
    }

    void startOfSummerTimeSkipsTheMinute()
    {
        // Sunday 30 March 2025 in Berlin: 02:00 CET becomes 03:00 CEST; 02:30 never happens.
        const QDate sunday(2025, 3, 30);
        EngineFixture f(at(sunday, 1, 59, 50),
            u"[{\"id\":\"a\",\"time\":\"02:30\",\"enabled\":true,\"days\":[\"so\"]},"
            "{\"id\":\"b\",\"time\":\"03:01\",\"enabled\":true,\"days\":[\"so\"]}]"_s,
            false);
        f.engine.start();
        f.clock.advance(2 * 60'000);
        QCOMPARE(f.clock.now().time().hour(), 3);
        QCOMPARE(f.take(), (QStringList {u"missed a 2025-03-30"_s, u"ring b"_s}));
    }

    // The tick reads the list in memory: at rest, with no alarms or some, the store is not asked.
    void ticksDoNotReadTheStore_data()
    {
        QTest::addColumn<QString>("alarms");
        QTest::newRow("no alarms") << u"[]"_s;
        QTest::newRow("an alarm") << u"["_s + alarm("a", "09:00") + u"]"_s;
    }
    void ticksDoNotReadTheStore()
    {
        QFETCH(QString, alarms);
        struct CountingStore final : KeyValueStore
        {
            using KeyValueStore::KeyValueStore;
            std::optional<QString> value(const QString& key) const override
            {
                ++reads;
                return KeyValueStore::value(key);
            }
            bool isWritable() const override
            {
                ++reads;
                return KeyValueStore::isWritable();
            }
            mutable int reads = 0;
        };
        QTemporaryDir dir;
        CountingStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        ManualClock clock(at(MONDAY, 7, 29, 0));
        AlarmManager manager(storage, clock);
        QVERIFY(manager.importAlarms(alarms));
        RecordingSound sound;
        AlarmEngine engine(manager, sound, clock);
        store.reads = 0;
        engine.start();
        clock.advance(10 * 60'000);
        QCOMPARE(store.reads, 0);
    }

    void runsWithNothingAttached()
    {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        ManualClock clock(at(MONDAY, 7, 29, 0));
        AlarmManager manager(storage, clock);
        QVERIFY(manager.importAlarms(u"["_s + alarm("a", "07:30") + u"]"_s));
        RecordingSound sound;
        {
            AlarmEngine engine(manager, sound, clock);
            engine.start();
            clock.advance(61'000);
            QVERIFY(engine.isRinging());
            engine.snoozeAlarm();
            clock.advance(9 * 60'000);
            QVERIFY(engine.isRinging());
            engine.dismissAlarm();
            engine.triggerAlarm(manager.alarms().first());
            engine.snoozeAlarm();
            QCOMPARE(engine.pendingSnoozes(), 1);
        }
        QCOMPARE(clock.pendingTimers(), 0); // the engine took its tick and snoozes with it
        QCOMPARE(sound.plays.size(), 3);
    }

private:
    TimeZoneScope m_zone {"Europe/Berlin"};
};

QTEST_GUILESS_MAIN(TestAlarmEngine)
#include "tst_alarmengine.moc"
