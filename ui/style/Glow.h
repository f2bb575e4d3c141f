#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <vector>

// Soft glows, rendered once into images and reused: blurring is far too costly to redo each second.

// A soft shadow in `color`, centred on the shape, fading out over about `radius` px around it.
struct Glow
{
    qreal radius = 0;
    QColor color;
};

// A pre-rendered glowing text: `image` holds the glows and the sharp text; `textBox` is where the
// text's own box (advance width x font height) lies inside the image, in device-independent pixels.
struct GlowSprite
{
    QImage image;
    QRectF textBox;

    // Draws the sprite so that its text box is centred on `centre`.
    void drawCentred(class QPainter& painter, QPointF centre, qreal opacity = 1.0) const;
    // The pixels drawCentred at `centre` may touch, glows included, rounded out to whole px.
    QRect extentAt(QPointF centre) const;
};

namespace GlowCache {

// The glowing text for these parameters, rendered on first use and cached for the process.
// devicePixelRatio is the target's (1 offscreen, 2 on Retina displays).
const GlowSprite& text(const QString& text, const QFont& font, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio);

// A glowing filled shape (e.g. the colon's squares, a lit pill); `key` names the shape and must
// change whenever the path does. textBox is the path's bounding rectangle.
const GlowSprite& shape(const QString& key, const QPainterPath& path, const QColor& color,
    const std::vector<Glow>& glows, qreal devicePixelRatio);

// Where text(...) and shape(...) drawn centred on `centre` would touch (as GlowSprite::extentAt),
// worked out without rendering them: for a change's repaint before anything is drawn.
QRect textExtentAt(
    const QString& text, const QFont& font, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre);
QRect shapeExtentAt(const QRectF& pathBox, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre);

// Number of cached sprites (for benchmarks and tests of the cache).
int size();

} // namespace GlowCache

// Blurs a coverage mask (width x height values, row after row) in place with a Gaussian of standard
// deviation sigma (in mask pixels), using three box passes per direction.
void blurMask(std::vector<quint8>& mask, int width, int height, qreal sigma);
