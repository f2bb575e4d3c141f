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

// A pre-rendered glowing text or shape. `textBox` is where the text's own box (advance width x font
// height), or the shape's bounding box, lies in the sprite, in device-independent pixels; the sprite
// reaches `glowScale`-aligned room for the blur around it on every side.
//
// Either one image holds the glows with the sharp text over them (glowScale 1), or the glows are
// kept apart at 1/glowScale of the device resolution and scaled up smoothly when drawn, with the
// sharp text in an image of its own at full resolution (see glowScaleFor).
struct GlowSprite
{
    QImage image; // the glows and the text (glowScale 1), or the glows alone at a lower resolution
    QImage sharp; // the text alone at full resolution when glowScale > 1; null when it is invisible
    QPointF sharpAt; // where `sharp` lies in the sprite, device-independent px
    QRectF textBox;
    int glowScale = 1; // device pixels one pixel of `image` spans, each way

    // Draws the sprite so that its text box is centred on `centre`. Within the painter's clip; the
    // painter may carry a translation, no other transformation.
    void drawCentred(class QPainter& painter, QPointF centre, qreal opacity = 1.0) const;
    // The pixels drawCentred at `centre` may touch, glows included, rounded out to whole px.
    QRect extentAt(QPointF centre) const;
    // The bytes its images hold.
    qsizetype bytes() const;
};

// How many device pixels one pixel of these glows' image spans, each way. A wide, soft glow holds
// no detail finer than its blur, so it is kept at a lower resolution: with at least
// kGlowPixelsPerSigma pixels to the narrowest glow's standard deviation (radius / 2), scaling it up
// smoothly changes a pixel by a few levels at most. Narrow glows stay at full resolution (1).
inline constexpr qreal kGlowPixelsPerSigma = 5;
int glowScaleFor(const std::vector<Glow>& glows, qreal devicePixelRatio);

// Renders a glowing text or filled shape (not cached; see GlowCache), its glows at glowScale.
// devicePixelRatio is the target's (1 offscreen, 2 on Retina displays).
GlowSprite renderGlowingText(const QString& text, const QFont& font, const QColor& color,
    const std::vector<Glow>& glows, qreal devicePixelRatio, int glowScale);
GlowSprite renderGlowingShape(const QPainterPath& path, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio, int glowScale);

// Where renderGlowingText(...) / renderGlowingShape(...) with glowScaleFor(glows, dpr), drawn
// centred on `centre`, would touch (as GlowSprite::extentAt), worked out without rendering them:
// for a change's repaint before anything is drawn.
QRect glowingTextExtentAt(
    const QString& text, const QFont& font, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre);
QRect glowingShapeExtentAt(
    const QRectF& pathBox, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre);

// Blurs a coverage mask (width x height values, row after row) in place with a Gaussian of standard
// deviation sigma (in mask pixels), using three box passes per direction.
void blurMask(std::vector<quint8>& mask, int width, int height, qreal sigma);
