#include "base/Clock.h"

#include <QTest>

#include <vector>

// The real clock's timers on the real event loop. The clock reuses its timers, so these cases are
// about ids and slots: a fired or cancelled id must never reach a later timer that took its place.
class TestSystemClock : public QObject
{
    Q_OBJECT

private slots:
    void manyTimersRunInTheOrderOfTheirDelays()
    {
        SystemClock clock;
        std::vector<int> fired;
        constexpr int count = 40;
        // Asked for in order, so the deadlines rise even when the machine stalls between two calls.
        for (int i = 0; i < count; ++i)
            clock.callAfter(i * 3, [&fired, i] { fired.push_back(i); });
        QTRY_COMPARE(fired.size(), std::size_t(count));
        for (int i = 0; i < count; ++i)
            QCOMPARE(fired[std::size_t(i)], i);
    }

    void cancelledTimersNeverRun()
    {
        SystemClock clock;
        std::vector<int> fired;
        std::vector<Clock::TimerId> ids;
        for (int i = 0; i < 20; ++i)
            ids.push_back(clock.callAfter(i, [&fired, i] { fired.push_back(i); }));
        for (int i = 0; i < 20; i += 2)
            clock.cancel(ids[std::size_t(i)]);
        bool last = false;
        clock.callAfter(40, [&last] { last = true; });
        QTRY_VERIFY(last);
        QCOMPARE(fired, (std::vector<int> {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    }

    // A timer asked for inside a callback may take the slot of the one that just ran; cancelling the
    // old id, or an unknown one, must leave it alone.
    void staleIdsDoNotCancelTheirSuccessors_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("later") << 5;
    }
    void staleIdsDoNotCancelTheirSuccessors()
    {
        QFETCH(int, delayMs);
        SystemClock clock;
        int chained = 0;
        Clock::TimerId first = 0;
        Clock::TimerId second = 0;
        first = clock.callAfter(delayMs, [&] {
            second = clock.callAfter(delayMs, [&] { ++chained; });
            clock.cancel(first); // already fired: ignored
        });
        QTRY_VERIFY(second != 0);
        QVERIFY(second != first);
        clock.cancel(first);
        clock.cancel(0);
        clock.cancel(second + 1000);
        QTRY_COMPARE(chained, 1);
        clock.cancel(second); // fired: ignored, and nothing runs twice
        bool after = false;
        clock.callAfter(delayMs, [&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(chained, 1);
    }

    // The engine's tick: one timer after another, each asked for by the previous one's callback,
    // while other timers come and go.
    void aChainOfTicksKeepsRunning()
    {
        SystemClock clock;
        int ticks = 0;
        std::function<void()> tick = [&] {
            if (++ticks < 200)
                clock.callAfter(0, tick);
        };
        clock.callAfter(0, tick);
        int others = 0;
        for (int i = 0; i < 50; ++i) {
            const Clock::TimerId id = clock.callAfter(1, [&others] { ++others; });
            if (i % 5 == 0)
                clock.cancel(id);
        }
        QTRY_COMPARE(ticks, 200);
        QTRY_COMPARE(others, 40);
    }

    void destroyingTheClockDropsItsTimers()
    {
        bool ran = false;
        {
            SystemClock clock;
            clock.callAfter(0, [&ran] { ran = true; });
        }
        bool probe = false;
        SystemClock other;
        other.callAfter(5, [&probe] { probe = true; });
        QTRY_VERIFY(probe);
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestSystemClock)
#include "tst_systemclock.moc"
