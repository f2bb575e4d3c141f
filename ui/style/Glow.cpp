#include "ui/style/Glow.h"

#include "ui/style/BandedPainting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Three box widths whose successive application approximates a Gaussian of the given sigma.
std::array<int, 3> boxesForGauss(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4);
    const int count = static_cast<int>(std::round(m));
    std::array<int, 3> sizes {};
    for (int i = 0; i < 3; ++i)
        sizes[static_cast<size_t>(i)] = i < count ? lower : upper;
    return sizes;
}

// One box pass of radius r over a coverage mask: each value becomes the rounded mean of the 2r+1
// values around it along rows (across) or columns (down), with zeros beyond the edges. The means
// come from a table: a division per value would cost more than the rest of the pass.
class BoxPass
{
public:
    explicit BoxPass(int r)
        : m_r(r)
        , m_means(static_cast<size_t>(255 * (2 * r + 1) + 1))
    {
        const int width = 2 * r + 1;
        for (size_t sum = 0; sum < m_means.size(); ++sum)
            m_means[sum] = static_cast<quint8>((static_cast<int>(sum) + width / 2) / width);
    }

    void across(std::vector<quint8>& mask, int w, int h) const
    {
        std::vector<quint8> line(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            quint8* row = mask.data() + static_cast<ptrdiff_t>(y) * w;
            std::copy_n(row, w, line.begin());
            int sum = 0;
            for (int i = 0; i <= std::min(m_r, w - 1); ++i)
                sum += line[static_cast<size_t>(i)];
            for (int i = 0; i < w; ++i) {
                row[i] = m_means[static_cast<size_t>(sum)];
                if (i + m_r + 1 < w)
                    sum += line[static_cast<size_t>(i + m_r + 1)];
                if (i - m_r >= 0)
                    sum -= line[static_cast<size_t>(i - m_r)];
            }
        }
    }

    // Row by row with a running sum per column, so the mask is read in memory order.
    void down(std::vector<quint8>& mask, int w, int h) const
    {
        const std::vector<quint8> source = mask;
        std::vector<int> sums(static_cast<size_t>(w));
        auto addRow = [&](int y, int sign) {
            const quint8* row = source.data() + static_cast<ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x)
                sums[static_cast<size_t>(x)] += sign * row[x];
        };
        for (int y = 0; y <= std::min(m_r, h - 1); ++y)
            addRow(y, 1);
        for (int y = 0; y < h; ++y) {
            quint8* row = mask.data() + static_cast<ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = m_means[static_cast<size_t>(sums[static_cast<size_t>(x)])];
            if (y + m_r + 1 < h)
                addRow(y + m_r + 1, 1);
            if (y - m_r >= 0)
                addRow(y - m_r, -1);
        }
    }

private:
    int m_r;
    std::vector<quint8> m_means; // the rounded mean of each possible sum
};

// A sprite's image size and where the box lies in it: room for the blur on every side, rounded up to
// whole pixels of the glow image.
struct SpriteGeometry
{
    QSize pixels; // device pixels, a multiple of glowScale each way
    QRectF textBox; // device-independent pixels within the image

    SpriteGeometry(const QSizeF& box, const std::vector<Glow>& glows, qreal dpr, int glowScale)
    {
        qreal margin = 2;
        for (const Glow& glow : glows)
            margin = std::max(margin, glow.radius * 1.5 + 2);
        const QSize exact = (QSizeF(box.width() + 2 * margin, box.height() + 2 * margin) * dpr).toSize() + QSize(1, 1);
        auto roundUp = [glowScale](int n) { return (n + glowScale - 1) / glowScale * glowScale; };
        pixels = QSize(roundUp(exact.width()), roundUp(exact.height()));
        textBox = QRectF(QPointF(margin, margin), box);
    }
    QRect extentAt(QPointF centre, qreal dpr) const
    {
        return QRectF(centre - textBox.center(), QSizeF(pixels) / dpr).toAlignedRect();
    }
};

QRectF textBoxOf(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QRectF(0, 0, std::max<qreal>(1, metrics.horizontalAdvance(text)), metrics.height());
}

// Lays `path` down on `painter` (whose device is `pixels` large) in `fill`, blurred by sigma
// (device px). A translucent colour is filled opaque into a layer that is laid down at the colour's
// alpha: the same pixels to a rounding step, and a fill that Qt's raster engine keeps on this thread
// (see BandedPainting.h).
void layDown(QPainter& painter, const QPainterPath& path, QSize pixels, qreal dpr, const QColor& fill, qreal sigma)
{
    if (fill.alpha() == 0)
        return;
    if (fill.alpha() == 255 && sigma <= 0) {
        painter.fillPath(path, fill);
        return;
    }
    // The path's coverage (filled opaque, so alpha is coverage), blurred, in the opaque colour.
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.setTransform(painter.transform());
        layerPainter.fillPath(path, Qt::black);
    }
    const int w = layer.width();
    const int h = layer.height();
    std::vector<quint8> mask(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x)
            mask[static_cast<size_t>(y) * w + x] = static_cast<quint8>(row[x] >> 24);
    }
    blurMask(mask, w, h, sigma);
    std::array<quint32, 256> tinted {}; // the opaque colour at each coverage, premultiplied
    for (int a = 0; a < 256; ++a)
        tinted[static_cast<size_t>(a)] = qPremultiply(qRgba(fill.red(), fill.green(), fill.blue(), a));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(layer.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = tinted[mask[static_cast<size_t>(y) * w + x]];
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(fill.alphaF());
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

// Each scale x scale block of `image` (premultiplied, its size a multiple of scale) averaged into one
// pixel: premultiplied values average to the colour the block shows.
QImage shrunk(const QImage& image, int scale)
{
    QImage result(image.width() / scale, image.height() / scale, QImage::Format_ARGB32_Premultiplied);
    const int area = scale * scale;
    for (int y = 0; y < result.height(); ++y) {
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            std::array<int, 4> sums {};
            for (int dy = 0; dy < scale; ++dy) {
                const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y * scale + dy)) + x * scale;
                for (int dx = 0; dx < scale; ++dx) {
                    for (size_t c = 0; c < 4; ++c)
                        sums[c] += static_cast<int>((in[dx] >> (8 * c)) & 0xff);
                }
            }
            quint32 pixel = 0;
            for (size_t c = 0; c < 4; ++c)
                pixel |= static_cast<quint32>((sums[c] + area / 2) / area) << (8 * c);
            out[x] = pixel;
        }
    }
    return result;
}

// Renders `path` (whose box is `box`) filled with `color` over its glows, with room for the blur.
GlowSprite renderSprite(const QPainterPath& shapePath, const QRectF& box, const QColor& color,
    const std::vector<Glow>& glows, qreal dpr, int glowScale)
{
    glowScale = std::max(1, glowScale);
    const SpriteGeometry geometry(box.size(), glows, dpr, glowScale);
    const qreal margin = geometry.textBox.left();
    const QSize pixels = geometry.pixels;
    const QPainterPath path = shapePath.translated(margin - box.left(), margin - box.top());

    QImage glowsImage(pixels, QImage::Format_ARGB32_Premultiplied);
    glowsImage.setDevicePixelRatio(dpr);
    glowsImage.fill(Qt::transparent);
    QPainter painter(&glowsImage);
    painter.setRenderHint(QPainter::Antialiasing);
    // Later glows lie beneath earlier ones, as with stacked text shadows.
    for (auto it = glows.rbegin(); it != glows.rend(); ++it)
        layDown(painter, path, pixels, dpr, it->color, it->radius / 2 * dpr);
    GlowSprite sprite;
    sprite.textBox = geometry.textBox;
    sprite.glowScale = glowScale;
    if (glowScale == 1) {
        layDown(painter, path, pixels, dpr, color, 0);
        painter.end();
        sprite.image = glowsImage;
        return sprite;
    }
    painter.end();
    sprite.image = shrunk(glowsImage, glowScale);
    sprite.image.setDevicePixelRatio(dpr / glowScale);
    if (color.alpha() == 0)
        return sprite;
    // The sharp text in the device pixels it covers, a pixel of room for its antialiasing around.
    const QRectF shapeBox = path.boundingRect();
    const QRect covered = QRectF(shapeBox.topLeft() * dpr, shapeBox.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1)
        & QRect(QPoint(0, 0), pixels);
    if (covered.isEmpty())
        return sprite;
    sprite.sharp = QImage(covered.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.sharp.setDevicePixelRatio(dpr);
    sprite.sharp.fill(Qt::transparent);
    sprite.sharpAt = QPointF(covered.topLeft()) / dpr;
    QPainter sharpPainter(&sprite.sharp);
    sharpPainter.setRenderHint(QPainter::Antialiasing);
    // Whole device pixels away from the big image's origin: the same coverage to the last bit.
    sharpPainter.translate(-sprite.sharpAt);
    layDown(sharpPainter, path, covered.size(), dpr, color, 0);
    return sprite;
}

// A colour emoji has no outline. Asking for the outline of a text with one (addText below) left the
// emoji out of the same text drawn sharp right after, so the first ringing title of a process read
// "ALARM!" without its alarm clock. Drawn once in the colour emoji face itself, the emoji is there
// again for every text.
void restoreColourEmoji(const QString& text, const QFont& font)
{
    static const QStringList faces = [] {
        QStringList found;
        for (const QString& family : {QStringLiteral("Apple Color Emoji"), QStringLiteral("Noto Color Emoji")}) {
            if (QFontDatabase::hasFamily(family))
                found << family;
        }
        return found;
    }();
    if (faces.isEmpty())
        return;
    const bool hasSymbol = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2000; });
    if (!hasSymbol)
        return;
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    for (const QString& family : faces) {
        QFont emoji(family);
        emoji.setPixelSize(std::max(1, font.pixelSize()));
        painter.setFont(emoji);
        painter.drawText(scratch.rect(), Qt::AlignCenter, text);
    }
}

// Where Qt's raster engine puts an image drawn unscaled at `position`: on whole device pixels. A
// glow image scaled up is put exactly where asked, so it goes there too, to lie under its text as
// in one image.
QPointF onDevicePixels(const QPainter& painter, QPointF position)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale)
        return position;
    const QPointF device = toDevice.map(position);
    return toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
}

} // namespace

void GlowSprite::drawCentred(QPainter& painter, QPointF centre, qreal opacity) const
{
    const QPointF topLeft = onDevicePixels(painter, centre - textBox.center());
    const qreal previous = painter.opacity();
    if (glowScale == 1) {
        painter.setOpacity(previous * opacity);
        painter.drawImage(topLeft, image);
        painter.setOpacity(previous);
        return;
    }
    if (opacity < 1) {
        // Faded as one image: the text's own pixels must not darken the glow beneath twice.
        const qreal dpr = image.devicePixelRatio() * glowScale;
        QImage whole(image.size() * glowScale, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(dpr);
        whole.fill(Qt::transparent);
        QPainter wholePainter(&whole);
        drawCentred(wholePainter, textBox.center());
        wholePainter.end();
        painter.setOpacity(previous * opacity);
        painter.drawImage(topLeft, whole);
        painter.setOpacity(previous);
        return;
    }
    // Scaled up smoothly, in bands: Qt's raster engine would hand a tall scaled image to its paint
    // threads (see BandedPainting.h).
    const QRectF place(topLeft, image.deviceIndependentSize());
    QRect area = place.toAlignedRect();
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect();
    BandedPainting::paintInBands(painter, area, [&] {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, image);
    });
    if (!sharp.isNull())
        painter.drawImage(topLeft + sharpAt, sharp);
}

QRect GlowSprite::extentAt(QPointF centre) const
{
    return QRectF(centre - textBox.center(), image.deviceIndependentSize()).toAlignedRect();
}

qsizetype GlowSprite::bytes() const
{
    return image.sizeInBytes() + sharp.sizeInBytes();
}

int glowScaleFor(const std::vector<Glow>& glows, qreal devicePixelRatio)
{
    if (glows.empty())
        return 1;
    qreal narrowest = glows.front().radius;
    for (const Glow& glow : glows)
        narrowest = std::min(narrowest, glow.radius);
    const qreal sigma = narrowest / 2 * devicePixelRatio;
    return std::max(1, static_cast<int>(std::floor(sigma / kGlowPixelsPerSigma)));
}

GlowSprite renderGlowingText(const QString& text, const QFont& font, const QColor& color,
    const std::vector<Glow>& glows, qreal devicePixelRatio, int glowScale)
{
    QPainterPath path;
    path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, text);
    restoreColourEmoji(text, font);
    return renderSprite(path, textBoxOf(text, font), color, glows, devicePixelRatio, glowScale);
}

GlowSprite renderGlowingShape(const QPainterPath& path, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio, int glowScale)
{
    return renderSprite(path, path.boundingRect(), color, glows, devicePixelRatio, glowScale);
}

QRect glowingTextExtentAt(
    const QString& text, const QFont& font, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre)
{
    return SpriteGeometry(textBoxOf(text, font).size(), glows, devicePixelRatio, glowScaleFor(glows, devicePixelRatio))
        .extentAt(centre, devicePixelRatio);
}

QRect glowingShapeExtentAt(
    const QRectF& pathBox, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre)
{
    return SpriteGeometry(pathBox.size(), glows, devicePixelRatio, glowScaleFor(glows, devicePixelRatio))
        .extentAt(centre, devicePixelRatio);
}

void blurMask(std::vector<quint8>& mask, int width, int height, qreal sigma)
{
    if (sigma <= 0.1 || width <= 0 || height <= 0)
        return;
    for (int box : boxesForGauss(sigma)) {
        const BoxPass pass((box - 1) / 2);
        pass.across(mask, width, height);
        pass.down(mask, width, height);
    }
}
