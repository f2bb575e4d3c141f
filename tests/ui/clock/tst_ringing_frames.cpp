// The ringing clock draws its shake and pulse from frames it renders once and then copies. Each
// frame must show what drawing the clock straight away shows: the picture of that moment, turned and
// moved about its centre. The straightforward drawing is kept here as the reference, and the
// animations run on a simulated clock, frame by frame.

#include "tests/support/ScreenMatch.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/HollowControls.h"
#include "ui/clock/RingingClock.h"
#include "ui/clock/RingingMotion.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/DimEffect.h"
#include "ui/style/Fonts.h"
#include "ui/style/GlowCache.h"
#include "ui/style/Palette.h"

#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The whole ringing clock drawn at `seconds` the straightforward way: the picture with the time at
// its pulse's opacity, dimmed, then turned and moved by the shake onto a widget-sized image filled
// with `background`.
QImage drawnStraight(RingingClock& clock, qreal seconds, std::array<qreal, 2> hover, QColor background)
{
    const QFont timeFont = Fonts::digit(72, 400);
    const QFont labelFont = Fonts::interface(18);
    const QFont buttonFont = Fonts::interface(16, 500);
    const QRectF at((clock.width() - ClockPainting::kClockWidth) / 2.0, (clock.height() - clock.clockHeight()) / 2.0,
        ClockPainting::kClockWidth, clock.clockHeight());

    QImage picture(at.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = ClockPainting::paintClockFrame(painter, QRectF(QPointF(0, 0), at.size()));
    ClockPainting::paintTitleBar(painter, body, clock.title()->text());
    const QRectF labelRect = QRectF(clock.label()->geometry()).translated(-at.topLeft());
    painter.setFont(labelFont);
    painter.setPen(Palette::textDim);
    painter.drawText(labelRect, Qt::AlignCenter,
        painter.fontMetrics().elidedText(clock.label()->text(), Qt::ElideRight, qRound(labelRect.width())));
    const qreal rowTop = clock.dismissButton()->geometry().top() - at.top() - 20;
    painter.fillRect(
        QRectF(body.left() + 1, rowTop, body.width() - 2, body.bottom() - 1 - rowTop), QColor(0, 0, 0, 77));

    painter.translate(-at.topLeft());
    GlowCache::text(clock.timeLabel()->text(), timeFont, Palette::digitColor, {{30, Palette::digitGlow}}, 1.0)
        ->drawCentred(painter, QRectF(clock.timeLabel()->geometry()).center(), RingingMotion::pulseAt(seconds));
    const std::array<HollowButton*, 2> buttons {clock.snoozeButton(), clock.dismissButton()};
    const std::array<std::pair<QColor, QColor>, 2> fills {
        std::pair {QColor(0xff, 0x98, 0x00), QColor(0xf5, 0x7c, 0x00)},
        std::pair {QColor(0x4c, 0xaf, 0x50), QColor(0x38, 0x8e, 0x3c)}};
    painter.setFont(buttonFont);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isHidden())
            continue;
        const QRectF r = buttons[i]->geometry();
        painter.save();
        const qreal scale = 1 + 0.05 * RingingMotion::ease(hover[i]);
        painter.translate(r.center());
        painter.scale(scale, scale);
        painter.translate(-r.center());
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, fills[i].first);
        fill.setColorAt(1, fills[i].second);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter, buttons[i]->text());
        if (buttons[i]->hasFocus()) {
            QColor glow = Palette::digitGlow;
            glow.setAlpha(110);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(glow, 5));
            painter.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 11, 11);
            painter.setPen(QPen(Palette::digitColor, 2));
            painter.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 11, 11);
        }
        painter.restore();
    }
    painter.end();
    dimImage(picture, clock.dimming());

    QImage whole(clock.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(background);
    QPainter onWidget(&whole);
    onWidget.setRenderHint(QPainter::SmoothPixmapTransform);
    const RingingMotion::Shake shake = RingingMotion::shakeAt(seconds);
    onWidget.translate(at.center() + QPointF(shake.dx, 0));
    onWidget.rotate(shake.degrees);
    onWidget.drawImage(-QPointF(at.width(), at.height()) / 2, picture);
    return whole;
}

// The largest difference of one channel between two images of the same size, and how many pixels
// differ by more than `noise`.
struct Difference
{
    int largest = 0;
    int pixels = 0;
    QRect where;
};
Difference differenceOf(const QImage& a, const QImage& b, int noise)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.largest = std::max(d.largest, most);
            if (most > noise) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
        }
    }
    return d;
}

// Notes the frame the ringing clock showed when it last painted.
class FrameWatch final : public QObject
{
public:
    explicit FrameWatch(RingingClock* clock)
        : m_clock(clock)
    {
        clock->installEventFilter(this);
    }
    qint64 painted = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = m_clock->shownFrame();
        return false;
    }

private:
    RingingClock* m_clock;
};

// A window with the ringing overlay, whose animations follow `ms`.
struct Ringing
{
    QWidget window;
    RingingOverlay* overlay = nullptr;
    RingingClock* clock = nullptr;
    std::unique_ptr<FrameWatch> watch;
    qint64 ms = 1000;
    qint64 startMs = 1000;

    Ringing()
    {
        window.resize(700, 650);
        overlay = new RingingOverlay(&window);
        overlay->setGeometry(window.rect());
        overlay->setAnimationClock([this] { return ms; });
        clock = overlay->findChild<RingingClock*>();
        watch = std::make_unique<FrameWatch>(clock);
    }

    void ring(const QJsonObject& record)
    {
        overlay->showAlarm(record);
        startMs = ms;
    }

    // Moves the simulated clock to frame `frame` since the ring began and waits until the clock has
    // painted it.
    bool goTo(qint64 frame)
    {
        ms = startMs + std::llround(frame * 1000.0 / RingingMotion::kFramesPerSecond);
        return QTest::qWaitFor([&] { return clock->shownFrame() == frame && watch->painted == frame; }, 5000);
    }

    std::array<qreal, 2> hover() const
    {
        return {clock->snoozeButton()->underMouse() ? 1.0 : 0.0, clock->dismissButton()->underMouse() ? 1.0 : 0.0};
    }
};

const QJsonObject kMorning {{u"time"_s, u"06:30"_s}, {u"label"_s, u"Wake up"_s},
    {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}};

} // namespace

class TestRingingFrames : public QObject
{
    Q_OBJECT

private slots:
    void framesShowTheClockDrawnStraight_data();
    void framesShowTheClockDrawnStraight();
    void theScreenShowsEachFrameWhole();
};

void TestRingingFrames::framesShowTheClockDrawnStraight_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("frames");
    // Frames of the first and later cycles: rest, the turns to either side, the pulse at its
    // faintest (frame 15, half a second) and between; 26 and 37 fall between the shake's key points.
    const QList<int> cycle {0, 4, 7, 11, 15, 26, 37, 45, 52};
    QTest::newRow("as shown") << u""_s << cycle;
    QTest::newRow("another alarm rings") << u"another alarm"_s << cycle;
    QTest::newRow("the label is translated") << u"label"_s << QList<int> {3, 15, 22};
    QTest::newRow("Tab puts the focus mark on a button") << u"tab"_s << QList<int> {2, 9, 15};
    QTest::newRow("night dimming") << u"dim"_s << QList<int> {0, 8, 15, 40};
    QTest::newRow("pointer on Stop") << u"hover"_s << QList<int> {12, 19, 30};
    QTest::newRow("snooze off") << u"no snooze"_s << QList<int> {5, 15};
}

void TestRingingFrames::framesShowTheClockDrawnStraight()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, frames);
    Ringing r;
    r.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window));
    r.ring(kMorning);
    // A whole shake and pulse cycle first, so that every frame has been rendered before the change.
    for (int frame = 0; frame <= RingingMotion::kFramesPerSecond; frame += 2)
        QVERIFY(r.goTo(frame));
    QVERIFY(r.goTo(0));

    if (change == u"another alarm"_s) {
        r.ring(QJsonObject {{u"time"_s, u"13:45"_s}, {u"label"_s, u"Gym"_s},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}});
    } else if (change == u"label"_s) {
        r.clock->title()->setText(u"⏰ WECKER!"_s);
        r.clock->dismissButton()->setText(u"Aus"_s);
    } else if (change == u"tab"_s) {
        QTest::keyClick(&r.window, Qt::Key_Tab);
        QTRY_VERIFY(r.clock->snoozeButton()->hasFocus() || r.clock->dismissButton()->hasFocus());
    } else if (change == u"dim"_s) {
        r.overlay->setDimming(0.35, false);
    } else if (change == u"hover"_s) {
        QTest::mouseMove(&r.window, r.clock->dismissButton()->geometry().center());
        QTRY_VERIFY(r.clock->dismissButton()->underMouse());
        QVERIFY(r.goTo(frames.first() - 8)); // past the hover's 0.2 s glide
        QVERIFY(r.goTo(frames.first() - 1));
    } else if (change == u"no snooze"_s) {
        r.ring(QJsonObject {{u"time"_s, u"07:10"_s}});
    }

    const QWidget* core = r.clock->findChild<QWidget*>(u"alarm-clock-core"_s);
    QVERIFY(core);
    for (const int frame : frames) {
        QVERIFY(r.goTo(frame));
        const QImage shown = r.clock->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage straight
            = drawnStraight(*r.clock, RingingMotion::frameSeconds(frame), r.hover(), shown.pixelColor(0, 0));
        const Difference d = differenceOf(shown, straight, 2);
        // Turning the time and the rest of the picture apart rounds a few of the digits' edge pixels
        // differently: scattered, by less than 5 %. A stale frame, a wrong pulse or a wrong turn
        // changes thousands of pixels by far more.
        QVERIFY2(d.largest <= 12 && d.pixels <= 200,
            qPrintable(
                u"frame %1: %2 pixels differ by more than 2, at most by %3"_s.arg(frame).arg(d.pixels).arg(d.largest)));
        // What the opaque core covers is covered by the clock in this frame.
        for (int y = core->y(); y <= core->geometry().bottom(); y += 3) {
            for (int x = core->x(); x <= core->geometry().right(); x += 3)
                QVERIFY2(
                    qAlpha(straight.pixel(x, y)) == 255, qPrintable(u"frame %1 at %2,%3"_s.arg(frame).arg(x).arg(y)));
        }
    }
}

// The frames are repainted piece by piece (the rectangle the clock moves in, an opaque core inside
// it, what lies beneath along its edges): what the screen shows after each repaint is what painting
// the whole window at that moment shows.
void TestRingingFrames::theScreenShowsEachFrameWhole()
{
    Ringing r;
    auto* face = new ClockFaceView(&r.window);
    face->move(5, (r.window.height() - face->height()) / 2);
    face->setNextAlarmText(u"Tomorrow, 06:30"_s, true);
    r.overlay->raise();
    r.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window));
    r.ring(kMorning);
    QRect differs;
    for (int frame = 0; frame < 2 * RingingMotion::kFramesPerSecond; frame += 1) {
        QVERIFY(r.goTo(frame));
        differs |= whereTheScreenDiffersFromAFullPaint(r.window);
    }
    QVERIFY2(differs.isNull(),
        qPrintable(
            u"differs in %1,%2 %3x%4"_s.arg(differs.x()).arg(differs.y()).arg(differs.width()).arg(differs.height())));
}

QTEST_MAIN(TestRingingFrames)
#include "tst_ringing_frames.moc"
