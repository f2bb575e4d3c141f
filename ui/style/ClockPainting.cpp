#include "ui/style/ClockPainting.h"

#include "ui/style/Fonts.h"
#include "ui/style/GlowCache.h"
#include "ui/style/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace ClockPainting {

namespace {

const QColor kBorder {0x1a, 0x30, 0x50};

QPainterPath sidePieceOutline(const QRectF& rect, Side side)
{
    constexpr qreal radius = 12;
    QPainterPath path;
    if (side == Side::Left) {
        path.moveTo(rect.topRight());
        path.lineTo(rect.left() + radius, rect.top());
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, 2 * radius), 90, 90);
        path.lineTo(rect.left(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
        path.lineTo(rect.bottomRight());
    } else {
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right() - radius, rect.top());
        path.arcTo(QRectF(rect.right() - 2 * radius, rect.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.right() - 2 * radius, rect.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        path.lineTo(rect.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paintSidePiece(QPainter& painter, const QRectF& rect, Side side)
{
    QLinearGradient wood(rect.topLeft(), rect.topRight());
    wood.setColorAt(0.0, Palette::woodDark);
    wood.setColorAt(0.3, Palette::woodLight);
    wood.setColorAt(0.5, Palette::woodGrain);
    wood.setColorAt(0.7, Palette::woodLight);
    wood.setColorAt(1.0, Palette::woodDark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(sidePieceOutline(rect, side), wood);
    painter.restore();
    paintScrewHead(painter, QPointF(rect.center().x(), rect.top() + 20));
    paintScrewHead(painter, QPointF(rect.center().x(), rect.bottom() - 20));
}

void paintScrewHead(QPainter& painter, QPointF centre)
{
    constexpr qreal radius = 5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient metal(centre, radius);
    metal.setColorAt(0.0, QColor(0x88, 0x88, 0x88));
    metal.setColorAt(0.5, QColor(0x44, 0x44, 0x44));
    metal.setColorAt(1.0, QColor(0x22, 0x22, 0x22));
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawEllipse(disc);
    // Inner highlight (light rim at the top) and inner shade (dark rim at the bottom).
    // Within any clip already set (the clock paints its frame in bands).
    painter.setClipRegion(
        QRegion(disc.toAlignedRect(), QRegion::Ellipse), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 77), 1.2));
    painter.drawArc(disc.adjusted(0.6, 1.2, -0.6, 0.2), 30 * 16, 120 * 16);
    painter.setPen(QPen(QColor(0, 0, 0, 128), 1.2));
    painter.drawArc(disc.adjusted(0.6, -0.2, -0.6, -1.2), 210 * 16, 120 * 16);
    painter.restore();
}

void paintBody(QPainter& painter, const QRectF& rect)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, Palette::clockBgGradientTop);
    fill.setColorAt(1, Palette::clockBgGradientBottom);
    painter.fillRect(rect, fill);
    painter.save();
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

QRectF paintTitleBar(QPainter& painter, const QRectF& bodyRect, const QString& title)
{
    const QRectF bar(bodyRect.left() + 1, bodyRect.top() + 1, bodyRect.width() - 2, kTitleBarHeight - 1);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, QColor(0x4a, 0x55, 0x68));
    fill.setColorAt(1, QColor(0x2d, 0x37, 0x48));
    painter.fillRect(bar, fill);
    painter.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), kBorder);
    if (!title.isEmpty()) {
        painter.save();
        const QFont font = Fonts::interface(18, 500, 0.5);
        const QRectF textRect = bar.adjusted(20, 0, -20, -1);
        // The shadow: black at 0.5, 1 px down, blurred by 2 px (rendered once and cached).
        static const std::vector<Glow> shadow {{2, QColor(0, 0, 0, 128)}};
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        GlowCache::text(title, font, Qt::transparent, shadow, dpr)
            ->drawCentred(painter, textRect.center() + QPointF(0, 1));
        painter.setFont(font);
        painter.setPen(QColor(0xe2, 0xe8, 0xf0));
        painter.drawText(textRect, Qt::AlignCenter, title);
        painter.restore();
    }
    return bar;
}

QRectF paintClockFrame(QPainter& painter, const QRectF& clockRect)
{
    const QRectF left(clockRect.left(), clockRect.top(), kSidePieceWidth, clockRect.height());
    const QRectF body(left.right(), clockRect.top(), kBodyWidth, clockRect.height());
    const QRectF right(body.right(), clockRect.top(), kSidePieceWidth, clockRect.height());
    paintSidePiece(painter, left, Side::Left);
    paintBody(painter, body);
    paintSidePiece(painter, right, Side::Right);
    return body;
}

QPainterPath gearSymbol(const QRectF& box)
{
    // Eight teeth on a ring, drawn on a 24-unit grid and scaled into the box.
    const QPointF c = box.center();
    const qreal unit = box.width() / 24;
    const qreal outer = 10.5 * unit;
    const qreal inner = 7.8 * unit;
    constexpr int teeth = 8;
    QPainterPath path;
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal angle = (i - 0.5) * std::numbers::pi / (teeth * 2);
        const bool onTooth = (i % 4) == 0 || (i % 4) == 1;
        const qreal r = onTooth ? outer : inner;
        const QPointF p(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    path.addEllipse(c, 3 * unit, 3 * unit);
    return path;
}

QPainterPath powerSymbol(const QRectF& box)
{
    const QPointF c = box.center();
    const qreal unit = box.width() / 24;
    const qreal radius = 9 * unit;
    const QRectF circle(c.x() - radius, c.y() - radius + unit, 2 * radius, 2 * radius);
    QPainterPath path;
    // Open at the top: a gap of 80 degrees centred on twelve o'clock. Angles count anticlockwise
    // from three o'clock, so the arc runs from 130 degrees (upper left) over the bottom to 50.
    path.arcMoveTo(circle, 130);
    path.arcTo(circle, 130, 280);
    path.moveTo(c.x(), box.top() + 2 * unit);
    path.lineTo(c.x(), c.y());
    return path;
}

void strokeSymbol(QPainter& painter, const QPainterPath& symbol, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, box.width() * 2 / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(symbol);
    painter.restore();
}

} // namespace ClockPainting
