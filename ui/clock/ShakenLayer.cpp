/*
 * Keeps one picture and renders from it, on demand, an image for each frame of the shake.
 * setPicture() starts afresh with a picture, its offset and the clock's resting place; frame()
 * then fills its slot once and returns that slot on later calls. A null image marks a slot not yet
 * rendered.
 */
#include "ui/clock/ShakenLayer.h"

#include "ui/style/BandedPainting.h"

#include <QPainter>

namespace {

QTransform transformOf(const QRectF& clockAtRest, int shakeFrame)
{
    return RingingMotion::shaken(clockAtRest, RingingMotion::shakeAt(RingingMotion::frameSeconds(shakeFrame)));
}

// The pixels `area` (in the clock picture's coordinates) may touch once turned: a smooth turn
// reaches at most one pixel past the rectangle it maps to.
QRect touched(const QTransform& transform, const QRectF& area)
{
    return transform.mapRect(area).toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace

void ShakenLayer::setPicture(const QString& key, QImage picture, QPoint offset, const QRectF& clockAtRest)
{
    clear();
    m_key = key;
    m_picture = std::move(picture);
    m_offset = offset;
    m_clock = clockAtRest;
}

const ShakenLayer::Frame& ShakenLayer::frame(int shakeFrame)
{
    // at() throws for an index outside the cycle. The reference points into the layer, so
    // setPicture() or clear() changes what it shows.
    Frame& frame = m_frames.at(static_cast<size_t>(shakeFrame));
    if (!frame.image.isNull() || m_picture.isNull())
        return frame;
    const QTransform transform = transformOf(m_clock, shakeFrame);
    const QRect area = touched(transform, QRectF(m_offset, m_picture.deviceIndependentSize()));
    const qreal dpr = m_picture.devicePixelRatio();
    // Sized in device pixels: a 200 x 100 area at ratio 1.5 needs 300 x 150.
    frame.image = QImage((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.image.setDevicePixelRatio(dpr);
    frame.image.fill(Qt::transparent);
    frame.topLeft = area.topLeft();
    QPainter painter(&frame.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    BandedPainting::paintInBands(painter, QRect(QPoint(0, 0), area.size()), [&] {
        // Drawing coordinates pass through the shake transform first and this shift second, which
        // brings the area's corner to the image's 0,0.
        painter.translate(-area.topLeft());
        painter.setTransform(transform, true);
        painter.drawImage(m_offset, m_picture);
    });
    return frame;
}

void ShakenLayer::clear()
{
    m_key.clear();
    m_picture = QImage();
    m_frames = {};
}

QRect ShakenLayer::clockExtent(const QRectF& clockAtRest, int shakeFrame)
{
    return touched(transformOf(clockAtRest, shakeFrame), QRectF(QPointF(0, 0), clockAtRest.size()));
}
