#include "tests/support/PaintCounter.h"
#include "tests/support/ScreenMatch.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/NextAlarmText.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/GlowCache.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestClockFace : public QObject
{
    Q_OBJECT

private:
    static QString shownDigits(const ClockFaceView& face)
    {
        QString digits;
        for (const QString& id : {u"hour1"_s, u"hour2"_s, u"min1"_s, u"min2"_s})
            digits += face.findChild<QLabel*>(id)->text();
        return digits;
    }
    static bool mark(const ClockFaceView& face, const QString& id, const char* name)
    {
        const QWidget* control = face.findChild<QWidget*>(id);
        // `visible` is QWidget's own property: marked means not hidden.
        return qstrcmp(name, "visible") == 0 ? !control->isHidden() : control->property(name).toBool();
    }
    static QString activeWeekday(const ClockFaceView& face)
    {
        QStringList active;
        const auto items = face.findChildren<QLabel*>(u"weekday-item"_s);
        for (const QLabel* item : items) {
            if (item->property("active").toBool())
                active << item->property("day").toString();
        }
        return active.join(u',');
    }

private slots:
    void display_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("use24Hour");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("indicatorVisible");
        QTest::addColumn<bool>("amActive");
        QTest::addColumn<bool>("pmActive");
        QTest::newRow("12h just after midnight") << QTime(0, 5) << false << u"1205"_s << true << true << false;
        QTest::newRow("12h half past noon") << QTime(12, 30) << false << u"1230"_s << true << false << true;
        QTest::newRow("12h afternoon keeps leading zero")
            << QTime(13, 7) << false << u"0107"_s << true << false << true;
        QTest::newRow("12h morning keeps leading zero") << QTime(7, 0) << false << u"0700"_s << true << true << false;
        QTest::newRow("12h last minute") << QTime(23, 59) << false << u"1159"_s << true << false << true;
        QTest::newRow("24h just after midnight") << QTime(0, 5) << true << u"0005"_s << false << false << false;
        QTest::newRow("24h afternoon") << QTime(13, 7) << true << u"1307"_s << false << false << false;
    }
    void display()
    {
        QFETCH(QTime, time);
        QFETCH(bool, use24Hour);
        QFETCH(QString, digits);
        QFETCH(bool, indicatorVisible);
        QFETCH(bool, amActive);
        QFETCH(bool, pmActive);
        ClockFaceView face;
        face.setUse24HourFormat(use24Hour);
        face.showTime(QDateTime(QDate(2025, 3, 3), time));
        QCOMPARE(shownDigits(face), digits);
        QCOMPARE(mark(face, u"ampm-indicator"_s, "visible"), indicatorVisible);
        QCOMPARE(mark(face, u"am-indicator"_s, "active"), amActive);
        QCOMPARE(mark(face, u"pm-indicator"_s, "active"), pmActive);
    }

    void switchingTo24HourClearsBothMarks()
    {
        ClockFaceView face;
        face.setUse24HourFormat(false);
        face.showTime(QDateTime(QDate(2025, 3, 3), QTime(15, 0)));
        face.setUse24HourFormat(true);
        face.showTime(QDateTime(QDate(2025, 3, 3), QTime(15, 0)));
        QCOMPARE(shownDigits(face), u"1500"_s);
        QVERIFY(!mark(face, u"ampm-indicator"_s, "visible"));
        QVERIFY(!mark(face, u"am-indicator"_s, "active"));
        QVERIFY(!mark(face, u"pm-indicator"_s, "active"));
    }

    void formatButtonNamesTheDisplayThatIsOn_data()
    {
        QTest::addColumn<bool>("use24Hour");
        QTest::addColumn<QString>("label");
        QTest::newRow("24-hour") << true << u"24H"_s;
        QTest::newRow("12-hour") << false << u"12H"_s;
    }
    void formatButtonNamesTheDisplayThatIsOn()
    {
        QFETCH(bool, use24Hour);
        QFETCH(QString, label);
        ClockFaceView face;
        face.setUse24HourFormat(use24Hour);
        QCOMPARE(face.findChild<QLabel*>(u"format-label"_s)->text(), label);
        QCOMPARE(mark(face, u"time-format-btn"_s, "active-12h"), !use24Hour);
    }

    void weekdayMarkFollowsTheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("day");
        QTest::newRow("Sunday") << QDate(2025, 3, 2) << u"so"_s;
        QTest::newRow("Monday") << QDate(2025, 3, 3) << u"mo"_s;
        QTest::newRow("Saturday") << QDate(2025, 3, 8) << u"sa"_s;
    }
    void weekdayMarkFollowsTheDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, day);
        ClockFaceView face;
        face.showTime(QDateTime(date, QTime(12, 0)));
        QCOMPARE(activeWeekday(face), day);
    }

    void nextAlarmTextCarriesItsMark()
    {
        ClockFaceView face;
        face.setNextAlarmText(u"Tomorrow, 06:45"_s, true);
        QCOMPARE(face.findChild<QLabel*>(u"next-alarm-text"_s)->text(), u"Tomorrow, 06:45"_s);
        QVERIFY(mark(face, u"next-alarm-text"_s, "alarm-set"));
        face.setNextAlarmText(u"No alarm set"_s, false);
        QVERIFY(!mark(face, u"next-alarm-text"_s, "alarm-set"));
    }

    void dragsMoveOnlyWithThePrimaryButtonOnTheBody()
    {
        ClockFaceView face;
        face.show();
        QSignalSpy moves(&face, &ClockFaceView::moveRequested);
        QWidget* body = face.findChild<QWidget*>(u"clock-body"_s);
        QWidget* digit = face.findChild<QWidget*>(u"hour1"_s);
        // Press, travel 20 px with the button held, release.
        auto drag = [](QWidget* widget, Qt::MouseButton button, QPoint at) {
            QTest::mousePress(widget, button, {}, at);
            QTest::mouseMove(widget, at + QPoint(10, 0));
            QTest::mouseMove(widget, at + QPoint(20, 0));
            QTest::mouseRelease(widget, button, {}, at + QPoint(20, 0));
        };

        drag(body, Qt::RightButton, QPoint(20, 100));
        QCOMPARE(moves.size(), 0);

        // A click without motion is no move.
        QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(20, 100));
        QCOMPARE(moves.size(), 0);

        // A drag from a digit falls through to the body, and asks once.
        drag(digit, Qt::LeftButton, QPoint(10, 10));
        QCOMPARE(moves.size(), 1);

        // The primary and the secondary button together: no move.
        QTest::mousePress(body, Qt::LeftButton, {}, QPoint(20, 100));
        QTest::mousePress(body, Qt::RightButton, {}, QPoint(20, 100));
        QTest::mouseMove(body, QPoint(40, 100));
        QTest::mouseRelease(body, Qt::RightButton, {}, QPoint(40, 100));
        QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(40, 100));
        QCOMPARE(moves.size(), 1);

        for (const QString& id : {u"time-format-btn"_s, u"settings-btn"_s, u"quit-btn"_s})
            drag(face.findChild<QWidget*>(id), Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(moves.size(), 1);

        // A press on a side piece never moves the window.
        drag(&face, Qt::LeftButton, QPoint(10, 100));
        QCOMPARE(moves.size(), 1);
    }

    // The clock repaints only where something changed; what is then on screen must be what a
    // full paint draws, glows included, after every kind of change.
    void repaintsLeaveWhatAFullPaintDraws_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("held"); // the face holds its painting as one image (under a ring)
        for (const bool held : {false, true}) {
            const char* mode = held ? ", held" : "";
            QTest::addRow("colon blinks%s", mode) << 0 << held;
            QTest::addRow("one digit turns%s", mode) << 1 << held;
            QTest::addRow("three digits turn%s", mode) << 2 << held;
            QTest::addRow("next alarm goes out%s", mode) << 3 << held;
            QTest::addRow("next alarm comes on%s", mode) << 4 << held;
            QTest::addRow("format button relabelled%s", mode) << 5 << held;
        }
    }
    void repaintsLeaveWhatAFullPaintDraws()
    {
        QFETCH(int, change);
        QFETCH(bool, held);
        ClockFaceView face;
        face.setAttribute(Qt::WA_TranslucentBackground);
        const QDateTime start(QDate(2025, 3, 3), QTime(9, 59));
        face.showTime(start);
        face.setNextAlarmText(change == 4 ? u"No alarm set"_s : u"Tomorrow, 06:30"_s, change != 4);
        PaintCounter counter;
        face.installEventFilter(&counter);
        face.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face));
        QTRY_VERIFY(counter.paints > 0);
        QCoreApplication::processEvents();
        if (held) {
            face.holdPaintedImage(true);
            face.update(); // painted from the held image from now on
            const int painted = counter.paints;
            QTRY_VERIFY(counter.paints > painted);
        }

        const int before = counter.paints;
        switch (change) {
        case 1:
            face.showTime(start.addSecs(-60));
            break;
        case 2:
            face.showTime(start.addSecs(60));
            break;
        case 3:
            face.setNextAlarmText(u"No alarm set"_s, false);
            break;
        case 4:
            face.setNextAlarmText(u"Tomorrow, 06:30"_s, true);
            break;
        case 5:
            face.setUse24HourFormat(false); // the digits follow at the next tick
            break;
        default:
            break; // the blink comes by itself
        }
        QTRY_VERIFY(counter.paints > before);
        if (held) {
            // What the held image left on screen, against a full paint without it (letting go
            // repaints nothing).
            face.holdPaintedImage(false);
            QTRY_COMPARE(whereTheScreenDiffersFromAFullPaint(face), QRect());
            return;
        }
        // What is on screen against a full paint, at one instant. No change here starts a glide: a
        // glide's look follows the wall clock, so the two would differ by the time between them. A
        // blink's paint may land before the change's, so the two may differ until the change's
        // paint is in; what a repaint leaves wrong stays wrong.
        QTRY_COMPARE(whereTheScreenDiffersFromAFullPaint(face), QRect());
        QCOMPARE(whereTheScreenDiffersThroughRepaints(face, 4), QRect());
    }

    // The frame's parts are rendered apart and the plain fills drawn straight: together they must
    // look as the frame drawn in one go, where no control draws over it.
    void theFrameLooksAsDrawnInOneGo()
    {
        ClockFaceView face;
        face.setAttribute(Qt::WA_TranslucentBackground);
        face.showTime(QDateTime(QDate(2025, 3, 3), QTime(7, 38)));
        const QImage shown = face.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage inOneGo(face.size(), QImage::Format_ARGB32_Premultiplied);
        inOneGo.fill(Qt::transparent);
        QPainter painter(&inOneGo);
        ClockPainting::paintTitleBar(
            painter, ClockPainting::paintClockFrame(painter, QRectF(face.rect())), u"Lerchruf"_s);
        painter.end();
        using ClockPainting::kSidePieceWidth;
        const QRegion frameOnly = QRegion(0, 0, kSidePieceWidth, face.height())
            + QRegion(face.width() - kSidePieceWidth, 0, kSidePieceWidth, face.height())
            + QRegion(0, 0, face.width(), ClockPainting::kTitleBarHeight);
        QRect differs;
        for (const QRect& part : frameOnly) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                for (int x = part.left(); x <= part.right(); ++x) {
                    if (shown.pixel(x, y) != inOneGo.pixel(x, y))
                        differs |= QRect(x, y, 1, 1);
                }
            }
        }
        QCOMPARE(differs, QRect());
    }

    void colonBlinksInStepWithTheSeconds()
    {
        ClockFaceView face;
        face.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face));
        const QWidget* colon = face.findChild<QWidget*>(u"colon"_s);
        const QPoint upperSquare = colon->mapTo(&face, QPoint(colon->width() / 2, 31));
        auto lit = [&] { return qBlue(face.grab().toImage().pixel(upperSquare)) > 200; };
        for (int second = 0; second < 3; ++second) {
            QTRY_VERIFY(!lit());
            face.showTime(QDateTime(QDate(2025, 3, 3), QTime(7, 30, second)));
            QVERIFY(lit());
        }
        QTRY_VERIFY(!lit());
        QTRY_VERIFY(lit());
    }

    void titleShadowIsSoft()
    {
        // The title bar drawn with and without its title: where the title darkens the bar, that is
        // its shadow. Black at 0.5 blurred by 2 px: no pixel is darkened as much as a sharp copy
        // at half opacity would darken it, yet the shadow is there.
        auto titleBar = [](const QString& title) {
            QImage image(620, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            ClockPainting::paintTitleBar(painter, QRectF(0, 0, 620, 60), title);
            return image;
        };
        const QImage bare = titleBar(QString());
        const QImage titled = titleBar(u"Lerchruf"_s);
        double deepest = 0;
        for (int y = 0; y < bare.height(); ++y) {
            for (int x = 0; x < bare.width(); ++x) {
                const int before = qGray(bare.pixel(x, y));
                const int after = qGray(titled.pixel(x, y));
                if (before > 0 && after < before)
                    deepest = std::max(deepest, double(before - after) / before);
            }
        }
        QVERIFY2(deepest > 0.1, qPrintable(QString::number(deepest)));
        QVERIFY2(deepest < 0.42, qPrintable(QString::number(deepest)));
    }

    void textsCarryCatalogueMarkers()
    {
        ClockFaceView face;
        QCOMPARE(face.findChild<QWidget*>(u"quit-btn"_s)->property("i18nTitle").toString(), u"quit"_s);
        QCOMPARE(face.findChild<QWidget*>(u"quit-btn"_s)->property("i18nAriaLabel").toString(), u"quit"_s);
        QCOMPARE(face.findChild<QWidget*>(u"settings-btn"_s)->property("i18nTitle").toString(), u"settings"_s);
        QCOMPARE(
            face.findChild<QWidget*>(u"time-format-btn"_s)->property("i18nTitle").toString(), u"toggleTimeFormat"_s);
        const auto items = face.findChildren<QLabel*>(u"weekday-item"_s);
        QCOMPARE(items.size(), 7);
        QCOMPARE(items.first()->property("i18n").toString(), u"weekdays.short.so"_s);
        QCOMPARE(items.first()->text(), u"SUN"_s);
    }

    void aTickDrawsFromTheCacheOnly()
    {
        ClockFaceView face;
        face.show();
        auto runThroughADay = [&face] {
            for (int minute = 0; minute < 24 * 60; minute += 7) {
                face.showTime(QDateTime(QDate(2025, 3, 3), QTime(minute / 60, minute % 60)));
                face.grab();
            }
        };
        runThroughADay();
        const int renders = GlowCache::renders();
        // The second day draws from the images the first one made: they all fit in the cache.
        runThroughADay();
        QCOMPARE(GlowCache::renders(), renders);
    }

    void dimmingMultipliesTheColours()
    {
        ClockFaceView face;
        face.showTime(QDateTime(QDate(2025, 3, 3), QTime(7, 30)));
        const QPoint woodPixel(17, 100);
        const QColor bright = face.grab().toImage().pixelColor(woodPixel);
        face.setDimming(0.5, false);
        const QColor dim = face.grab().toImage().pixelColor(woodPixel);
        QVERIFY(qAbs(dim.red() - bright.red() / 2) <= 2);
        QCOMPARE(dim.alpha(), bright.alpha());
        face.setDimming(1.0, false);
        QCOMPARE(face.grab().toImage().pixelColor(woodPixel), bright);
        QCOMPARE(face.graphicsEffect(), nullptr);
    }
    // A long label shortens, never the time: the time is what a glance at the pill looks for.
    void nextAlarmTextKeepsItsTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const QString longLabel = u"Morning run with the dog around the lake before work"_s.repeated(10);
        QTest::newRow("fits unchanged") << u"Gym, 06:30"_s << u"Gym, 06:30"_s << u"Gym, 06:30"_s;
        QTest::newRow("day word fits") << u"Tomorrow, 06:30"_s << u"Tomorrow"_s << u", 06:30"_s;
        QTest::newRow("long label") << longLabel + u", 06:45"_s << u"Morning run"_s << u"…, 06:45"_s;
        QTest::newRow("comma inside the label")
            << u"Run, swim, "_s.repeated(40) + u"ride, 6:45 AM"_s << u"Run, swim"_s << u"…, 6:45 AM"_s;
        QTest::newRow("emoji label") << u"🐕☕🏃"_s.repeated(60) + u", 06:45"_s << u"🐕"_s << u"…, 06:45"_s;
        QTest::newRow("no time to keep") << longLabel << u"Morning run"_s << u"…"_s;
    }
    void nextAlarmTextKeepsItsTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QFontMetrics metrics(QFont(u"DejaVu Sans"_s, 14));
        const int width = 300;
        const QString fitted = fitNextAlarmText(text, metrics, width);
        QVERIFY2(fitted.startsWith(start) && fitted.endsWith(end), qPrintable(fitted));
        QVERIFY(metrics.horizontalAdvance(fitted) <= width);
    }
};

QTEST_MAIN(TestClockFace)
#include "tst_clockface.moc"
