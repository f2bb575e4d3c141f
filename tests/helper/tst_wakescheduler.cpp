// The daemon's scheduling rules on a simulated clock, with a waker that records what it is asked.

#include "helper/ScheduleFile.h"
#include "helper/WakeScheduler.h"
#include "helper/Waker.h"
#include "tests/support/ManualClock.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class RecordingWaker final : public Waker
{
public:
    QStringList calls;
    bool failArm = false;

    bool arm(const QDateTime& at) override
    {
        calls << u"arm "_s + WakeScheduler::logTime(at);
        if (failArm)
            setError(u"no wake clock"_s);
        return !failArm;
    }
    bool clear() override
    {
        calls << u"clear"_s;
        return true;
    }
    QString mechanism() const override { return u"recorder"_s; }
    void goOff() { fired(); }
};

QByteArray scheduleFor(const QDateTime& nextWake, bool enabled = true)
{
    return writeWakeSchedule(WakeSchedule {
        nextWake.toString(u"yyyy-MM-ddTHH:mm:ss"_s), enabled, nextWake.toString(u"HH:mm"_s), u"Wake up"_s});
}

// One daemon on a ManualClock, reading `content` (or a missing file) as its schedule.
struct Daemon
{
    ManualClock clock {QDateTime(QDate(2025, 3, 3), QTime(8, 0))};
    RecordingWaker waker;
    std::optional<QByteArray> content;
    QStringList log;
    WakeScheduler scheduler {clock, waker,
        [this](const QDateTime& now) { return content ? interpretSchedule(*content, now) : ScheduleReading {}; },
        [this](const QString& event) { log << event; }};

    QDateTime at(int minutesFromStart) const
    {
        return QDateTime(QDate(2025, 3, 3), QTime(8, 0)).addSecs(minutesFromStart * 60LL);
    }
    QString logText() const { return log.join(u'\n'); }
};

} // namespace

class TestWakeScheduler : public QObject
{
    Q_OBJECT

private slots:
    void armsForTheSchedule_data();
    void armsForTheSchedule();
    void changeIsNoticedAndRearmed_data();
    void changeIsNoticedAndRearmed();
    void unchangedRereadsDoNothing();
    void wakeGoesOffAndIsRearmedForTheNextOne_data();
    void wakeGoesOffAndIsRearmedForTheNextOne();
    void failedArmIsLoggedOnceAndRetriedOnChange();
    void stopRemovesTheWake();
};

void TestWakeScheduler::armsForTheSchedule_data()
{
    QTest::addColumn<std::optional<QByteArray>>("content");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QString>("expectedLog");

    const QDateTime start(QDate(2025, 3, 3), QTime(8, 0));
    QTest::newRow("two minutes before nextWake")
        << std::optional(scheduleFor(start.addSecs(3600))) << QStringList {u"arm 2025-03-03 08:58:00"_s}
        << u"wake armed for 2025-03-03 08:58:00 (recorder)"_s;
    QTest::newRow("exactly eight days ahead")
        << std::optional(scheduleFor(start.addDays(8))) << QStringList {u"arm 2025-03-11 07:58:00"_s}
        << u"wake armed for 2025-03-11 07:58:00"_s;
    QTest::newRow("one second beyond eight days")
        << std::optional(scheduleFor(start.addDays(8).addSecs(1))) << QStringList {}
        << u"file ignored because nextWake 2025-03-11T08:00:01 is not within the next 8 days"_s;
    QTest::newRow("nextWake in the past")
        << std::optional(scheduleFor(start.addSecs(-60))) << QStringList {}
        << u"file ignored because nextWake 2025-03-03T07:59:00 is not within the next 8 days"_s;
    QTest::newRow("nextWake within the lead time") << std::optional(scheduleFor(start.addSecs(90))) << QStringList {}
                                                   << u"schedule read: next wake 2025-03-03 08:01:30"_s;
    QTest::newRow("disabled") << std::optional(scheduleFor(start.addSecs(3600), false)) << QStringList {}
                              << u"schedule read: nothing due"_s;
    QTest::newRow("enabled without nextWake") << std::optional(QByteArray(R"({"nextWake": null, "enabled": true})"))
                                              << QStringList {} << u"schedule read: nothing due"_s;
    QTest::newRow("missing file") << std::optional<QByteArray>() << QStringList {} << u"schedule file missing"_s;
    QTest::newRow("not a date") << std::optional(QByteArray(R"({"nextWake": "tomorrow\nwoke", "enabled": true})"))
                                << QStringList {}
                                << u"file ignored because nextWake \"tomorrow?woke\" is not a local date and time"_s;
    QTest::newRow("broken json") << std::optional(QByteArray(R"({"nextWake": )")) << QStringList {}
                                 << u"file ignored because it is not in the schedule format"_s;
}

void TestWakeScheduler::armsForTheSchedule()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QString, expectedLog);

    Daemon daemon;
    daemon.content = content;
    daemon.scheduler.start();

    QCOMPARE(daemon.waker.calls, expectedCalls);
    QCOMPARE(daemon.log.value(0), u"started"_s);
    QVERIFY2(daemon.logText().contains(expectedLog), qPrintable(daemon.logText()));
    QCOMPARE(daemon.scheduler.armedFor().has_value(), !expectedCalls.isEmpty());
}

void TestWakeScheduler::changeIsNoticedAndRearmed_data()
{
    QTest::addColumn<bool>("byWatch"); // else by the periodic re-read
    QTest::addColumn<int>("newMinutes"); // new nextWake, minutes from start; 0 = disabled; -1 = file removed
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QString>("expectedLastLog");

    QTest::newRow("watch: moved") << true << 90 << QStringList {u"arm 2025-03-03 09:28:00"_s}
                                  << u"wake armed for 2025-03-03 09:28:00 (recorder)"_s;
    QTest::newRow("re-read: moved") << false << 90 << QStringList {u"arm 2025-03-03 09:28:00"_s}
                                    << u"wake armed for 2025-03-03 09:28:00 (recorder)"_s;
    QTest::newRow("watch: disabled") << true << 0 << QStringList {u"clear"_s} << u"wake cancelled"_s;
    QTest::newRow("re-read: disabled") << false << 0 << QStringList {u"clear"_s} << u"wake cancelled"_s;
    QTest::newRow("watch: removed") << true << -1 << QStringList {u"clear"_s} << u"wake cancelled"_s;
}

void TestWakeScheduler::changeIsNoticedAndRearmed()
{
    QFETCH(bool, byWatch);
    QFETCH(int, newMinutes);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QString, expectedLastLog);

    Daemon daemon;
    daemon.content = scheduleFor(daemon.at(60));
    daemon.scheduler.start();
    QCOMPARE(daemon.waker.calls, QStringList {u"arm 2025-03-03 08:58:00"_s});
    daemon.waker.calls.clear();

    if (newMinutes > 0)
        daemon.content = scheduleFor(daemon.at(newMinutes));
    else if (newMinutes == 0)
        daemon.content = scheduleFor(daemon.at(60), false);
    else
        daemon.content.reset();

    if (byWatch) {
        daemon.clock.advance(1'000);
        daemon.scheduler.scheduleChanged();
    } else {
        daemon.clock.advance(WakeScheduler::kRereadMs - 1);
        QVERIFY(daemon.waker.calls.isEmpty());
        daemon.clock.advance(1);
    }
    QCOMPARE(daemon.waker.calls, expectedCalls);
    QCOMPARE(daemon.log.constLast(), expectedLastLog);
}

void TestWakeScheduler::unchangedRereadsDoNothing()
{
    Daemon daemon;
    daemon.content = scheduleFor(daemon.at(600));
    daemon.scheduler.start();
    const QStringList logAfterStart = daemon.log;

    daemon.clock.advance(30 * WakeScheduler::kRereadMs);
    daemon.scheduler.scheduleChanged();

    QCOMPARE(daemon.waker.calls, QStringList {u"arm 2025-03-03 17:58:00"_s});
    QCOMPARE(daemon.log, logAfterStart);
}

void TestWakeScheduler::wakeGoesOffAndIsRearmedForTheNextOne_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expectedWoke");

    QTest::newRow("clock timer") << u"timer"_s << u"woke: wake time 2025-03-03 08:58:00 reached"_s;
    QTest::newRow("waker went off") << u"waker"_s << u"woke: recorder went off for 2025-03-03 08:58:00"_s;
    // A sleeping computer holds timers back: the wall clock has moved past the wake when the
    // next re-read runs.
    QTest::newRow("noticed by the next re-read") << u"reread"_s << u"woke: wake time 2025-03-03 08:58:00 reached"_s;
}

void TestWakeScheduler::wakeGoesOffAndIsRearmedForTheNextOne()
{
    QFETCH(QString, how);
    QFETCH(QString, expectedWoke);

    Daemon daemon;
    daemon.content = scheduleFor(daemon.at(60));
    daemon.scheduler.start();
    daemon.clock.advanceTo(daemon.at(58).addMSecs(-1));
    // The app has written the following alarm by the time the wake goes off.
    daemon.content = scheduleFor(daemon.at(60 + 24 * 60));

    if (how == u"timer") {
        daemon.clock.advance(1);
    } else if (how == u"waker") {
        daemon.clock.setNow(daemon.at(58));
        daemon.waker.goOff();
    } else {
        daemon.clock.setNow(daemon.at(58).addSecs(5));
        daemon.scheduler.scheduleChanged();
    }

    QVERIFY2(daemon.log.count(expectedWoke) == 1, qPrintable(daemon.logText()));
    QCOMPARE(daemon.waker.calls, (QStringList {u"arm 2025-03-03 08:58:00"_s, u"arm 2025-03-04 08:58:00"_s}));
    QCOMPARE(daemon.scheduler.armedFor(), daemon.at(58 + 24 * 60));

    // The same wake is never reported twice, whichever way it is noticed later.
    daemon.waker.goOff();
    daemon.clock.advance(WakeScheduler::kRereadMs);
    QCOMPARE(daemon.log.filter(u"woke"_s).size(), 1);
}

void TestWakeScheduler::failedArmIsLoggedOnceAndRetriedOnChange()
{
    Daemon daemon;
    daemon.waker.failArm = true;
    daemon.content = scheduleFor(daemon.at(60));
    daemon.scheduler.start();
    daemon.clock.advance(10 * WakeScheduler::kRereadMs);

    QCOMPARE(daemon.waker.calls, QStringList {u"arm 2025-03-03 08:58:00"_s});
    QCOMPARE(daemon.log.filter(u"wake not armed for 2025-03-03 08:58:00: no wake clock"_s).size(), 1);
    QVERIFY(!daemon.scheduler.armedFor());

    daemon.waker.failArm = false;
    daemon.content = scheduleFor(daemon.at(120));
    daemon.scheduler.scheduleChanged();
    QCOMPARE(daemon.waker.calls.constLast(), u"arm 2025-03-03 09:58:00"_s);
    QCOMPARE(daemon.scheduler.armedFor(), daemon.at(118));
}

void TestWakeScheduler::stopRemovesTheWake()
{
    Daemon daemon;
    daemon.content = scheduleFor(daemon.at(60));
    daemon.scheduler.start();
    daemon.scheduler.stop();

    QCOMPARE(daemon.waker.calls, (QStringList {u"arm 2025-03-03 08:58:00"_s, u"clear"_s}));
    QCOMPARE(daemon.log.mid(daemon.log.size() - 2), (QStringList {u"wake cancelled"_s, u"stopped"_s}));
    QCOMPARE(daemon.clock.pendingTimers(), 0);
}

QTEST_GUILESS_MAIN(TestWakeScheduler)
#include "tst_wakescheduler.moc"
