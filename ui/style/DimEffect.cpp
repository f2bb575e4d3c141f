#include "ui/style/DimEffect.h"

#include "ui/style/BandedPainting.h"

#include <QPainter>

#include <algorithm>

DimEffect::DimEffect(QObject* parent)
    : QGraphicsEffect(parent)
{ }

void DimEffect::setFactor(double factor)
{
    factor = std::clamp(factor, 0.0, 1.0);
    if (factor == m_factor)
        return;
    m_factor = factor;
    update();
}

void DimEffect::draw(QPainter* painter)
{
    if (m_factor >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    dimImage(image, m_factor);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, image);
    painter->restore();
}

void dimImage(QImage& image, double factor)
{
    if (factor >= 1.0)
        return;
    QPainter painter(&image);
    // Source-atop with black at opacity (1 - f) turns each premultiplied channel c into c * f and
    // keeps alpha as it is.
    // In bands, so that the fill stays on this thread (see BandedPainting).
    const QRect all(QPoint(0, 0), image.size() / image.devicePixelRatio() + QSize(1, 1));
    const QColor shade(0, 0, 0, std::clamp(static_cast<int>(std::lround((1.0 - factor) * 255)), 0, 255));
    BandedPainting::paintInBands(painter, all, [&] {
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(all, shade);
    });
}
