// Qt's paint threads, once started, idle for 30 s before they end: a clock face that starts them
// whenever a minute turns keeps them alive all day. Its own process, as it counts the process's
// threads.

#include "tests/support/PaintCounter.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Threads of Qt's pools (paint threads among them) alive in this process now.
int pooledThreads()
{
    int count = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// What Qt's pooled threads have done so far: how many there are and the time they have run (ns).
struct PooledWork
{
    int threads = 0;
    qint64 ranNs = 0;
    bool operator==(const PooledWork&) const = default;
};
PooledWork pooledWork()
{
    PooledWork work;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("Thread (pooled)"))
            continue;
        QFile schedstat(tasks.filePath(task + u"/schedstat"_s));
        if (schedstat.open(QIODevice::ReadOnly)) {
            ++work.threads;
            work.ranNs += schedstat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return work;
}

} // namespace

class TestPaintThreads : public QObject
{
    Q_OBJECT

private slots:
    void theClockFacePaintsOnItsOwnThread()
    {
#ifndef Q_OS_LINUX
        QSKIP("threads are counted from /proc");
#endif
        QCOMPARE(pooledThreads(), 0);
        ClockFaceView face;
        face.setAttribute(Qt::WA_TranslucentBackground);
        PaintCounter counter;
        face.installEventFilter(&counter);
        face.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face));
        QTRY_VERIFY(counter.paints > 0);
        // Every face a day shows, in both displays, with the pill lit and plain.
        auto runThroughADay = [&face] {
            for (const bool use24Hour : {true, false}) {
                face.setUse24HourFormat(use24Hour);
                face.setNextAlarmText(use24Hour ? u"Tomorrow, 06:30"_s : u"No alarm set"_s, use24Hour);
                for (int minute = 0; minute < 24 * 60; minute += 7) {
                    face.showTime(QDateTime(QDate(2025, 3, 3 + minute % 7), QTime(minute / 60, minute % 60)));
                    QCoreApplication::processEvents();
                }
            }
        };
        // The first day renders each glow image, the next draws from them, and the status line
        // changes between them.
        runThroughADay();
        QCOMPARE(pooledThreads(), 0);
        runThroughADay();
        const int painted = counter.paints;
        QTRY_VERIFY(counter.paints >= painted + 2);
        QCOMPARE(pooledThreads(), 0);
    }

    // While an alarm rings the clock shakes for as long as nobody stops it: its frames, and the
    // pictures they are rendered from, must not wake the paint threads either.
    void theRingingClockPaintsOnItsOwnThread()
    {
#ifndef Q_OS_LINUX
        QSKIP("threads are read from /proc");
#endif
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(700, 650);
        auto* overlay = new RingingOverlay(&window);
        overlay->setGeometry(window.rect());
        QWidget* clock = overlay->findChild<QWidget*>(u"alarm-clock"_s);
        PaintCounter counter;
        clock->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QJsonObject record {{u"time"_s, u"06:30"_s}, {u"label"_s, u"Wake up"_s},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}};
        // The first ring of a process renders the title's and the time's glow images, once.
        overlay->showAlarm(record);
        QTRY_VERIFY(counter.paints >= 3);
        overlay->hideAlarm();

        const PooledWork before = pooledWork();
        // Rung again, every frame of the shake is rendered anew and then copied; dimming renders
        // the pictures again.
        overlay->showAlarm(record);
        int painted = counter.paints;
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= painted + 40, 20000);
        overlay->setDimming(0.4, false);
        painted = counter.paints;
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= painted + 20, 20000);
        QCOMPARE(pooledWork(), before);
    }
};

QTEST_MAIN(TestPaintThreads)
#include "tst_paint_threads.moc"
