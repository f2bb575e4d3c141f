#include "ui/clock/RingingClock.h"

#include "i18n/widgets/TextMarkers.h"
#include "ui/clock/HollowControls.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/DimEffect.h"
#include "ui/style/FocusMark.h"
#include "ui/style/Fonts.h"
#include "ui/style/Glow.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using ClockPainting::kBodyWidth;
using ClockPainting::kClockWidth;
using ClockPainting::kSidePieceWidth;
using ClockPainting::kTitleBarHeight;

const QFont& timeFont()
{
    static const QFont font = Fonts::digit(72, 400);
    return font;
}
const QFont& labelFont()
{
    static const QFont font = Fonts::interface(18);
    return font;
}
const QFont& buttonFont()
{
    static const QFont font = Fonts::interface(16, 500);
    return font;
}

// Eases between key points: slow out of one, fast in the middle, slow into the next (a sine curve).
qreal ease(qreal progress)
{
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

struct Shake
{
    qreal dx = 0;
    qreal degrees = 0;
};

// 0.5 s cycle: at rest at 0 % and 100 %, 5 px left and 1 degree anticlockwise at 25 %, 5 px right
// and 1 degree clockwise at 75 %.
Shake shakeAt(qreal seconds)
{
    const qreal phase = std::fmod(seconds, 0.5) / 0.5;
    auto between = [](Shake a, Shake b, qreal p) {
        const qreal e = ease(p);
        return Shake {a.dx + (b.dx - a.dx) * e, a.degrees + (b.degrees - a.degrees) * e};
    };
    const Shake rest {0, 0};
    const Shake left {-5, -1};
    const Shake right {5, 1};
    if (phase < 0.25)
        return between(rest, left, phase / 0.25);
    if (phase < 0.75)
        return between(left, right, (phase - 0.25) / 0.5);
    return between(right, rest, (phase - 0.75) / 0.25);
}

// 1 s cycle: opacity 1 at 0 % and 100 %, 0.7 at 50 %.
qreal pulseAt(qreal seconds)
{
    const qreal phase = std::fmod(seconds, 1.0);
    const qreal towardsLow = phase < 0.5 ? ease(phase / 0.5) : 1 - ease((phase - 0.5) / 0.5);
    return 1.0 - 0.3 * towardsLow;
}

} // namespace

RingingClock::RingingClock(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"alarm-clock"_s);
    setProperty("ringing", true);
    m_title = new HollowLabel(u"alarm-title"_s, this);
    m_title->setProperty(TextMarkers::kText, u"alarmRinging"_s);
    m_title->setText(u"⏰ ALARM!"_s);
    m_time = new HollowLabel(u"alarm-display-time"_s, this);
    m_label = new HollowLabel(u"alarm-display-label"_s, this);
    m_snooze = new HollowButton(u"snooze-btn"_s, this);
    m_snooze->setProperty(TextMarkers::kText, u"snooze"_s);
    m_snooze->setText(u"Snooze"_s);
    m_dismiss = new HollowButton(u"dismiss-btn"_s, this);
    m_dismiss->setProperty(TextMarkers::kText, u"stop"_s);
    m_dismiss->setText(u"Stop"_s);
    for (HollowButton* button : {m_snooze, m_dismiss}) {
        connect(button, &HollowButton::textChangedForDrawing, this, &RingingClock::relayout);
        // Its mark shakes with the clock picture, so the picture draws it.
        button->setProperty(FocusMark::kDrawsOwn, true);
        connect(button, &HollowButton::lookChanged, this, [this] { update(); });
    }

    m_frameTimer.setInterval(33);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { update(); });
    relayout();
}

QRectF RingingClock::clockRect() const
{
    return QRectF((width() - kClockWidth) / 2.0, (height() - m_clockHeight) / 2.0, kClockWidth, m_clockHeight);
}

void RingingClock::relayout()
{
    const QFontMetrics timeMetrics(timeFont());
    const QFontMetrics labelMetrics(labelFont());
    const QFontMetrics buttonMetrics(buttonFont());
    const int timeTop = kTitleBarHeight + 40;
    const int labelTop = timeTop + timeMetrics.height() + 10;
    const int rowTop = labelTop + labelMetrics.height() + 40;
    const int buttonHeight = buttonMetrics.height() + 30;
    m_clockHeight = rowTop + 20 + buttonHeight + 20 + 1;

    const QPoint origin = clockRect().topLeft().toPoint();
    m_title->setGeometry(QRect(origin + QPoint(kSidePieceWidth, 0), QSize(kBodyWidth, kTitleBarHeight)));
    m_time->setGeometry(
        QRect(origin + QPoint(kSidePieceWidth + 30, timeTop), QSize(kBodyWidth - 60, timeMetrics.height())));
    m_label->setGeometry(
        QRect(origin + QPoint(kSidePieceWidth + 30, labelTop), QSize(kBodyWidth - 60, labelMetrics.height())));

    const int snoozeWidth = buttonMetrics.horizontalAdvance(m_snooze->text()) + 70;
    const int dismissWidth = buttonMetrics.horizontalAdvance(m_dismiss->text()) + 70;
    const bool withSnooze = !m_snooze->isHidden();
    const int rowWidth = dismissWidth + (withSnooze ? snoozeWidth + 15 : 0);
    int x = origin.x() + (kClockWidth - rowWidth) / 2;
    const int y = origin.y() + rowTop + 20;
    if (withSnooze) {
        m_snooze->setGeometry(x, y, snoozeWidth, buttonHeight);
        x += snoozeWidth + 15;
    }
    m_dismiss->setGeometry(x, y, dismissWidth, buttonHeight);
    m_staticKey.clear();
    update();
}

void RingingClock::resizeEvent(QResizeEvent*)
{
    relayout();
}

void RingingClock::setAnimating(bool on)
{
    if (on) {
        m_elapsed.start();
        m_lastFrameSeconds = 0;
        m_frameTimer.start();
    } else {
        m_frameTimer.stop();
    }
}

void RingingClock::setDimming(double factor, bool animate)
{
    factor = std::clamp(factor, 0.05, 1.0);
    if (m_dimAnimation)
        m_dimAnimation->stop();
    if (!animate || factor == m_dimming) {
        m_dimming = factor;
        update();
        return;
    }
    if (!m_dimAnimation) {
        m_dimAnimation = new QVariantAnimation(this);
        m_dimAnimation->setDuration(1000);
        m_dimAnimation->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_dimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_dimming = value.toDouble();
            update();
        });
    }
    m_dimAnimation->setStartValue(m_dimming);
    m_dimAnimation->setEndValue(factor);
    m_dimAnimation->start();
}

void RingingClock::advanceHover(qreal seconds)
{
    const qreal step = std::max<qreal>(0, seconds - m_lastFrameSeconds) / 0.2; // hover glides over 0.2 s
    m_lastFrameSeconds = seconds;
    const std::array<HollowButton*, 2> buttons {m_snooze, m_dismiss};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const qreal target = buttons[i]->underMouse() ? 1 : 0;
        m_hover[i] = target > m_hover[i] ? std::min(target, m_hover[i] + step) : std::max(target, m_hover[i] - step);
    }
}

void RingingClock::renderFrame(qreal seconds)
{
    const qreal dpr = devicePixelRatioF();
    const QRectF clock = clockRect();
    const QSize pixels = (clock.size() * dpr).toSize();
    const QString key = m_title->text() + QChar(0x1f) + m_label->text() + QChar(0x1f) + QString::number(dpr)
        + QChar(0x1f) + QString::number(m_clockHeight);
    if (key != m_staticKey) {
        m_static = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_static.setDevicePixelRatio(dpr);
        m_static.fill(Qt::transparent);
        QPainter painter(&m_static);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body = ClockPainting::paintClockFrame(painter, QRectF(QPointF(0, 0), clock.size()));
        ClockPainting::paintTitleBar(painter, body, m_title->text());
        const QRectF labelRect = QRectF(m_label->geometry()).translated(-clock.topLeft());
        painter.setFont(labelFont());
        painter.setPen(Palette::textDim);
        painter.drawText(labelRect, Qt::AlignCenter,
            painter.fontMetrics().elidedText(m_label->text(), Qt::ElideRight, qRound(labelRect.width())));
        const qreal rowTop = m_dismiss->geometry().top() - clock.top() - 20;
        painter.fillRect(
            QRectF(body.left() + 1, rowTop, body.width() - 2, body.bottom() - 1 - rowTop), QColor(0, 0, 0, 77));
        m_staticKey = key;
    }

    m_frame = m_static.copy();
    m_frame.setDevicePixelRatio(dpr);
    QPainter painter(&m_frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-clock.topLeft());
    static const std::vector<Glow> timeGlow {{30, Palette::digitGlow}};
    GlowCache::text(m_time->text(), timeFont(), Palette::digitColor, timeGlow, dpr)
        .drawCentred(painter, QRectF(m_time->geometry()).center(), pulseAt(seconds));

    const std::array<HollowButton*, 2> buttons {m_snooze, m_dismiss};
    const std::array<std::pair<QColor, QColor>, 2> fills {
        std::pair {QColor(0xff, 0x98, 0x00), QColor(0xf5, 0x7c, 0x00)},
        std::pair {QColor(0x4c, 0xaf, 0x50), QColor(0x38, 0x8e, 0x3c)}};
    painter.setFont(buttonFont());
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isHidden())
            continue;
        const QRectF r = buttons[i]->geometry();
        painter.save();
        const qreal scale = 1 + 0.05 * ease(m_hover[i]);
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
        if (buttons[i]->hasFocus()) { // the focus mark: the clock's glowing ring around the button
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
    dimImage(m_frame, m_dimming);
}

void RingingClock::paintEvent(QPaintEvent*)
{
    const qreal seconds = m_elapsed.isValid() ? m_elapsed.elapsed() / 1000.0 : 0.0;
    advanceHover(seconds);
    renderFrame(seconds);
    const QRectF clock = clockRect();
    const Shake shake = m_frameTimer.isActive() ? shakeAt(seconds) : Shake {};
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(clock.center() + QPointF(shake.dx, 0));
    painter.rotate(shake.degrees);
    painter.drawImage(-QPointF(clock.width(), clock.height()) / 2, m_frame);
}
