// Qt's paint threads, once started, idle for 30 s before they end: a clock face that starts them
// whenever a minute turns keeps them alive all day. Its own process, as it counts the process's
// threads.

#include "tests/support/PaintCounter.h"
#include "ui/clock/ClockFaceView.h"

#include <QDir>
#include <QFile>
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
};

QTEST_MAIN(TestPaintThreads)
#include "tst_paint_threads.moc"
