#include "ui/clock/RingingClock.h"

#include "i18n/widgets/TextMarkers.h"
#include "ui/clock/HollowControls.h"
#include "ui/clock/RingingMotion.h"
#include "ui/style/BandedPainting.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/DimEffect.h"
#include "ui/style/FocusMark.h"
#include "ui/style/Fonts.h"
#include "ui/style/GlowCache.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#ifdef Q_OS_LINUX
#ifdef __GLIBC__
#include <malloc.h>
#endif
#endif

using namespace Qt::StringLiterals;

namespace {

using ClockPainting::kBodyWidth;
using ClockPainting::kClockWidth;
using ClockPainting::kSidePieceWidth;
using ClockPainting::kTitleBarHeight;
using RingingMotion::ease;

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

const std::vector<Glow>& timeGlow()
{
    static const std::vector<Glow> glow {{30, Palette::digitGlow}};
    return glow;
}

// What a layer's picture shows, as one text: the picture is rendered anew when it changes.
QString keyOf(std::initializer_list<QVariant> parts)
{
    QString key;
    for (const QVariant& part : parts) {
        key += part.typeId() == QMetaType::Double ? QString::number(part.toDouble(), 'g', 17) : part.toString();
        key += QChar(0x1f);
    }
    return key;
}

QString textOf(const QRect& rect)
{
    return u"%1,%2,%3,%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Hands the memory of the frames just freed (some 18 MB) back to the system: glibc's allocator keeps
// freed heap pages of this size for the process otherwise.
void releaseFreedMemory()
{
#ifdef Q_OS_LINUX
#ifdef __GLIBC__
    malloc_trim(0);
#endif
#endif
}

// Covers what the shaking picture always covers, opaque, so that Qt need not repaint what lies
// beneath it; draws its part of the clock's frame.
class ClockCore final : public QWidget
{
public:
    ClockCore(QWidget* parent, std::function<void(QPainter&, const QRegion&, QPoint)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setObjectName(u"alarm-clock-core"_s);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_paint(painter, event->region(), pos());
    }

private:
    std::function<void(QPainter&, const QRegion&, QPoint)> m_paint;
};

// How far inside the clock at rest the core stays: any point of the picture moves by at most 5 px
// plus the turn's 1 degree at the corner (6.7 px), and the side pieces' outer corners are rounded
// by 12 px, so every point this far in is covered by an opaque part of the clock in every frame.
constexpr int kCoreInset = 14;

} // namespace

RingingClock::RingingClock(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"alarm-clock"_s);
    setProperty("ringing", true);
    // First, so that the controls lie above it.
    m_core = new ClockCore(
        this, [this](QPainter& painter, const QRegion& region, QPoint origin) { paintFrame(painter, region, origin); });
    QElapsedTimer steady;
    steady.start();
    m_now = [steady] { return steady.elapsed(); };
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
        connect(button, &HollowButton::lookChanged, this, &RingingClock::refresh);
    }

    m_frameTimer.setInterval(1000 / RingingMotion::kFramesPerSecond);
    connect(&m_frameTimer, &QTimer::timeout, this, &RingingClock::advance);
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
    m_core->setGeometry(clockRect().toAlignedRect().adjusted(kCoreInset, kCoreInset, -kCoreInset, -kCoreInset));
    m_staticKey.clear();
    refresh();
}

void RingingClock::resizeEvent(QResizeEvent*)
{
    relayout();
}

void RingingClock::setAnimating(bool on)
{
    if (on) {
        m_startMs = m_now();
        m_frame = 0;
        m_lastFrameSeconds = 0;
        m_frameTimer.start();
    } else {
        m_frameTimer.stop();
        m_frame = 0;
        m_static = QImage();
        m_staticKey.clear();
        m_body.clear();
        m_timeLayer.clear();
        releaseFreedMemory();
    }
    refresh();
}

void RingingClock::setAnimationClock(std::function<qint64()> monotonicMs)
{
    m_now = std::move(monotonicMs);
    m_startMs = m_now();
}

void RingingClock::setDimming(double factor, bool animate)
{
    factor = std::clamp(factor, 0.05, 1.0);
    if (m_dimAnimation)
        m_dimAnimation->stop();
    if (!animate || factor == m_dimming) {
        m_dimming = factor;
        refresh();
        return;
    }
    if (!m_dimAnimation) {
        m_dimAnimation = new QVariantAnimation(this);
        m_dimAnimation->setDuration(1000);
        m_dimAnimation->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_dimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_dimming = value.toDouble();
            refresh();
        });
    }
    m_dimAnimation->setStartValue(m_dimming);
    m_dimAnimation->setEndValue(factor);
    m_dimAnimation->start();
}

void RingingClock::advance()
{
    const qint64 ms = m_now() - m_startMs;
    advanceHover(ms / 1000.0);
    const qint64 frame = RingingMotion::frameAt(ms);
    if (frame == m_frame)
        return;
    m_frame = frame;
    const QRect extent = ShakenLayer::clockExtent(clockRect(), static_cast<int>(m_frame % RingingMotion::kShakeFrames));
    update(m_shownExtent | extent);
    m_core->update();
    m_shownExtent = extent;
}

void RingingClock::refresh()
{
    m_shownExtent = rect();
    update();
    m_core->update();
}

void RingingClock::advanceHover(qreal seconds)
{
    const qreal step = std::max<qreal>(0, seconds - m_lastFrameSeconds) / 0.2; // hover glides over 0.2 s
    m_lastFrameSeconds = seconds;
    const std::array<HollowButton*, 2> buttons {m_snooze, m_dismiss};
    bool moved = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const qreal target = buttons[i]->underMouse() ? 1 : 0;
        const qreal next
            = target > m_hover[i] ? std::min(target, m_hover[i] + step) : std::max(target, m_hover[i] - step);
        moved = moved || next != m_hover[i];
        m_hover[i] = next;
    }
    if (moved)
        refresh();
}

QImage RingingClock::bodyPicture()
{
    const qreal dpr = devicePixelRatioF();
    const QRectF clock = clockRect();
    const QString key = m_title->text() + QChar(0x1f) + m_label->text() + QChar(0x1f) + QString::number(dpr)
        + QChar(0x1f) + QString::number(m_clockHeight);
    if (key != m_staticKey) {
        m_static = QImage((clock.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_static.setDevicePixelRatio(dpr);
        m_static.fill(Qt::transparent);
        QPainter painter(&m_static);
        // In bands: the frame's fills are too tall to be done at once on this thread.
        BandedPainting::paintInBands(painter, QRect(QPoint(0, 0), clock.size().toSize()), [&] {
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
        });
        m_staticKey = key;
    }

    QImage picture = m_static.copy();
    picture.setDevicePixelRatio(dpr);
    QPainter painter(&picture);
    BandedPainting::paintInBands(painter, QRect(QPoint(0, 0), clock.size().toSize()), [&] {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-clock.topLeft());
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
    });
    painter.end();
    dimImage(picture, m_dimming);
    return picture;
}

QImage RingingClock::timePicture(QPoint& offset)
{
    const qreal dpr = devicePixelRatioF();
    const GlowCache::Sprite sprite = GlowCache::text(m_time->text(), timeFont(), Palette::digitColor, timeGlow(), dpr);
    const QPointF centre = QRectF(m_time->geometry()).center() - clockRect().topLeft();
    // A pixel of room on each side keeps the sprite's place within a pixel the same as in the picture.
    const QRect area = sprite->extentAt(centre).adjusted(-1, -1, 1, 1);
    offset = area.topLeft();
    QImage picture((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.translate(-area.topLeft());
    sprite->drawCentred(painter, centre);
    painter.end();
    dimImage(picture, m_dimming);
    return picture;
}

void RingingClock::updateLayers()
{
    const QRectF clock = clockRect();
    const QString place = textOf(clock.toAlignedRect());
    const QString bodyKey = keyOf({devicePixelRatioF(), place, m_dimming, m_title->text(), m_label->text(), m_hover[0],
        m_hover[1], m_snooze->isHidden(), m_snooze->hasFocus(), m_dismiss->hasFocus(), textOf(m_snooze->geometry()),
        textOf(m_dismiss->geometry()), m_snooze->text(), m_dismiss->text()});
    if (!m_body.holds(bodyKey))
        m_body.setPicture(bodyKey, bodyPicture(), QPoint(0, 0), clock);
    const QString timeKey = keyOf({devicePixelRatioF(), place, m_dimming, m_time->text(), textOf(m_time->geometry())});
    if (!m_timeLayer.holds(timeKey)) {
        QPoint offset;
        QImage picture = timePicture(offset);
        m_timeLayer.setPicture(timeKey, std::move(picture), offset, clock);
    }
}

void RingingClock::paintFrame(QPainter& painter, const QRegion& region, QPoint origin)
{
    updateLayers();
    const int shakeFrame = static_cast<int>(m_frame % RingingMotion::kShakeFrames);
    const ShakenLayer::Frame& body = m_body.frame(shakeFrame);
    const ShakenLayer::Frame& time = m_timeLayer.frame(shakeFrame);
    const qreal pulse = RingingMotion::pulseAt(RingingMotion::frameSeconds(m_frame));
    // Rectangle by rectangle: an image over one rectangle is a plain copy, where over several at once
    // Qt's raster engine would hand it to its paint threads (see BandedPainting).
    for (const QRect& dirty : region) {
        painter.save();
        painter.setClipRect(dirty);
        painter.drawImage(body.topLeft - origin, body.image);
        painter.setOpacity(pulse);
        painter.drawImage(time.topLeft - origin, time.image);
        painter.restore();
    }
}

void RingingClock::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintFrame(painter, event->region(), QPoint(0, 0));
}
