// The two ways of waking the computer: pmset (macOS, driven through a stub pmset on PATH that
// records its arguments) and a real CLOCK_REALTIME_ALARM timerfd (Linux, needs CAP_WAKE_ALARM).

#include "helper/PmsetWaker.h"
#include "tests/support/ManualClock.h"

#ifdef Q_OS_LINUX
#include "helper/TimerfdWaker.h"
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kOwner = u"de.feinkram.lerchruf.wake-helper"_s;

// A stub pmset that appends its arguments, joined by '|', as one line to calls.txt and exits
// with the status stored in exit.txt (0 when absent). Like the real one it refuses a command line
// outside the form that pmset(1) documents for one-time events:
//   pmset schedule [cancel | cancelall] type date+time [owner]
// with type one of sleep, wake, poweron, shutdown, wakeorpoweron and date+time "MM/dd/yy HH:mm:ss"
// (24-hour time) as a single argument.
class StubPmset
{
public:
    StubPmset()
    {
        const QString script = m_dir.filePath(u"pmset"_s);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the stub pmset");
        file.write("#!/bin/sh\n"
                   "dir=$(dirname \"$0\")\n"
                   "(IFS='|'; printf '%s\\n' \"$*\") >>\"$dir/calls.txt\"\n"
                   "usage() { echo \"pmset: not a documented command line: $*\" >&2; exit 2; }\n"
                   "[ \"$1\" = schedule ] || usage \"$@\"\n"
                   "shift\n"
                   "case \"$1\" in cancel | cancelall) shift ;; esac\n"
                   "case \"$1\" in sleep | wake | poweron | shutdown | wakeorpoweron) ;; *) usage \"$@\" ;; esac\n"
                   "printf '%s\\n' \"$2\" | grep -Eqx "
                   "'(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{2} ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]' "
                   "|| usage \"$@\"\n"
                   "[ $# -le 3 ] || usage \"$@\"\n"
                   "[ -f \"$dir/exit.txt\" ] || exit 0\n"
                   "echo 'pmset: refused' >&2\n"
                   "exit \"$(cat \"$dir/exit.txt\")\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~StubPmset() { qputenv("PATH", m_oldPath); }

    void setExitStatus(int status)
    {
        QFile file(m_dir.filePath(u"exit.txt"_s));
        if (status == 0) {
            file.remove();
            return;
        }
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(status));
    }
    QStringList calls() const
    {
        QFile file(m_dir.filePath(u"calls.txt"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

class TestWakers : public QObject
{
    Q_OBJECT

private slots:
    void pmsetCancelsExactlyItsOwnLastEvent_data();
    void pmsetCancelsExactlyItsOwnLastEvent();
    void pmsetDatesHaveTheDocumentedForm_data();
    void pmsetDatesHaveTheDocumentedForm();
    void timerfdArmsAndClearsTheAlarmClock();
    void timerfdReportsExpiry();
};

void TestWakers::pmsetCancelsExactlyItsOwnLastEvent_data()
{
    // Steps: "arm <minutes from 08:00>", "clear", "fail" (pmset exits 1 from now on),
    // "ok" (pmset succeeds again), "wait <minutes>".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QList<bool>>("expectedResults"); // one per arm/clear step

    const QString wakeA = u"schedule|wake|03/03/25 09:00:00|"_s + kOwner;
    const QString cancelA = u"schedule|cancel|wake|03/03/25 09:00:00|"_s + kOwner;
    const QString wakeB = u"schedule|wake|03/04/25 06:28:00|"_s + kOwner;

    QTest::newRow("arm") << QStringList {u"arm 60"_s} << QStringList {wakeA} << QList<bool> {true};
    QTest::newRow("arm elsewhere cancels the first")
        << QStringList {u"arm 60"_s, u"arm 1348"_s} << QStringList {wakeA, cancelA, wakeB} << QList<bool> {true, true};
    QTest::newRow("arm the same again does nothing")
        << QStringList {u"arm 60"_s, u"arm 60"_s} << QStringList {wakeA} << QList<bool> {true, true};
    QTest::newRow("clear cancels") << QStringList {u"arm 60"_s, u"clear"_s} << QStringList {wakeA, cancelA}
                                   << QList<bool> {true, true};
    QTest::newRow("clear twice cancels once") << QStringList {u"arm 60"_s, u"clear"_s, u"clear"_s}
                                              << QStringList {wakeA, cancelA} << QList<bool> {true, true, true};
    QTest::newRow("clear with nothing scheduled") << QStringList {u"clear"_s} << QStringList {} << QList<bool> {true};
    QTest::newRow("failed arm leaves nothing to cancel") << QStringList {u"fail"_s, u"arm 60"_s, u"ok"_s, u"clear"_s}
                                                         << QStringList {wakeA} << QList<bool> {false, true};
    QTest::newRow("an event that went off is not cancelled") << QStringList {u"arm 60"_s, u"wait 61"_s, u"arm 1348"_s}
                                                             << QStringList {wakeA, wakeB} << QList<bool> {true, true};
    QTest::newRow("failed cancel is reported") << QStringList {u"arm 60"_s, u"fail"_s, u"clear"_s}
                                               << QStringList {wakeA, cancelA} << QList<bool> {true, false};
}

void TestWakers::pmsetCancelsExactlyItsOwnLastEvent()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QList<bool>, expectedResults);

    StubPmset pmset;
    const QDateTime start(QDate(2025, 3, 3), QTime(8, 0));
    ManualClock clock(start);
    PmsetWaker waker(kOwner, clock);
    QList<bool> results;
    for (const QString& step : std::as_const(steps)) {
        const QStringList parts = step.split(u' ');
        if (parts[0] == u"arm")
            results << waker.arm(start.addSecs(parts[1].toInt() * 60LL));
        else if (parts[0] == u"clear")
            results << waker.clear();
        else if (parts[0] == u"fail")
            pmset.setExitStatus(1);
        else if (parts[0] == u"ok")
            pmset.setExitStatus(0);
        else if (parts[0] == u"wait")
            clock.advance(parts[1].toInt() * 60'000LL);
    }
    QCOMPARE(pmset.calls(), expectedCalls);
    QCOMPARE(results, expectedResults);
    if (results.contains(false))
        QVERIFY2(waker.error().contains(u"pmset: refused"_s), qPrintable(waker.error()));
}

void TestWakers::pmsetDatesHaveTheDocumentedForm_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("date");

    QTest::newRow("single digits padded") << QDateTime(QDate(2025, 1, 5), QTime(7, 5, 9)) << u"01/05/25 07:05:09"_s;
    QTest::newRow("midnight in 24-hour time") << QDateTime(QDate(2025, 3, 4), QTime(0, 0)) << u"03/04/25 00:00:00"_s;
    QTest::newRow("afternoon in 24-hour time")
        << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << u"12/31/25 23:59:59"_s;
    QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(6, 28)) << u"02/29/28 06:28:00"_s;
}

void TestWakers::pmsetDatesHaveTheDocumentedForm()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, date);

    StubPmset pmset;
    ManualClock clock(at.addDays(-1));
    PmsetWaker waker(kOwner, clock);
    QVERIFY2(waker.arm(at), qPrintable(waker.error()));
    QVERIFY2(waker.clear(), qPrintable(waker.error()));
    QCOMPARE(pmset.calls(),
        QStringList({u"schedule|wake|"_s + date + u'|' + kOwner, u"schedule|cancel|wake|"_s + date + u'|' + kOwner}));
}

void TestWakers::timerfdArmsAndClearsTheAlarmClock()
{
#ifndef Q_OS_LINUX
    QSKIP("timerfd is Linux only");
#else
    TimerfdWaker waker;
    if (!waker.available())
        QSKIP(qPrintable(waker.unavailableReason()));

    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(waker.arm(now.addSecs(3600)));
    QVERIFY2(
        waker.secondsLeft() > 3590 && waker.secondsLeft() <= 3600, qPrintable(QString::number(waker.secondsLeft())));
    QVERIFY(waker.arm(now.addSecs(2 * 3600)));
    QVERIFY(waker.secondsLeft() > 2 * 3600 - 10 && waker.secondsLeft() <= 2 * 3600);
    // The kernel keeps reporting the old remaining time of a disarmed alarm timer (timerfd_gettime
    // reads the alarm's stale expiry), so only the call's success can be checked here.
    QVERIFY(waker.clear());
    QCOMPARE(waker.mechanism(), u"timerfd CLOCK_REALTIME_ALARM"_s);
#endif
}

void TestWakers::timerfdReportsExpiry()
{
#ifndef Q_OS_LINUX
    QSKIP("timerfd is Linux only");
#else
    TimerfdWaker waker;
    if (!waker.available())
        QSKIP(qPrintable(waker.unavailableReason()));

    int fired = 0;
    waker.setOnFired([&] { ++fired; });
    // An instant already passed expires at once; its report arrives through the event loop.
    QVERIFY(waker.arm(QDateTime::currentDateTime().addSecs(-1)));
    QTRY_COMPARE(fired, 1);
    QCOMPARE(waker.secondsLeft(), 0);
#endif
}

QTEST_GUILESS_MAIN(TestWakers)
#include "tst_wakers.moc"
