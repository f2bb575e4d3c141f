#include "ui/style/Glow.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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

// One box pass of radius r: each pixel becomes the rounded mean of the 2r+1 pixels around it along
// rows (across) or columns, with transparent pixels beyond the edges. Sums run over the four 8-bit
// channels of premultiplied ARGB32; the means come from a table, as a division per channel and pixel
// cost more than the rest of the pass.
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

    void across(quint32* bits, int w, int h, qsizetype stride) const
    {
        std::vector<quint32> line(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            quint32* row = bits + y * stride;
            std::copy_n(row, w, line.begin());
            std::array<int, 4> sum {};
            for (int i = 0; i <= std::min(m_r, w - 1); ++i)
                add(sum, line[static_cast<size_t>(i)], 1);
            for (int i = 0; i < w; ++i) {
                row[i] = mean(sum);
                if (i + m_r + 1 < w)
                    add(sum, line[static_cast<size_t>(i + m_r + 1)], 1);
                if (i - m_r >= 0)
                    add(sum, line[static_cast<size_t>(i - m_r)], -1);
            }
        }
    }

    // Row by row with a running sum per column, so the image is read in memory order.
    void down(quint32* bits, int w, int h, qsizetype stride) const
    {
        std::vector<quint32> source(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(bits + y * stride, w, source.begin() + static_cast<ptrdiff_t>(y) * w);
        std::vector<std::array<int, 4>> sums(static_cast<size_t>(w));
        auto addRow = [&](int y, int sign) {
            const quint32* row = source.data() + static_cast<ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x)
                add(sums[static_cast<size_t>(x)], row[x], sign);
        };
        for (int y = 0; y <= std::min(m_r, h - 1); ++y)
            addRow(y, 1);
        for (int y = 0; y < h; ++y) {
            quint32* row = bits + y * stride;
            for (int x = 0; x < w; ++x)
                row[x] = mean(sums[static_cast<size_t>(x)]);
            if (y + m_r + 1 < h)
                addRow(y + m_r + 1, 1);
            if (y - m_r >= 0)
                addRow(y - m_r, -1);
        }
    }

private:
    static void add(std::array<int, 4>& sum, quint32 pixel, int sign)
    {
        sum[0] += sign * static_cast<int>(pixel & 0xff);
        sum[1] += sign * static_cast<int>((pixel >> 8) & 0xff);
        sum[2] += sign * static_cast<int>((pixel >> 16) & 0xff);
        sum[3] += sign * static_cast<int>(pixel >> 24);
    }
    quint32 mean(const std::array<int, 4>& sum) const
    {
        return static_cast<quint32>(m_means[static_cast<size_t>(sum[0])])
            | static_cast<quint32>(m_means[static_cast<size_t>(sum[1])]) << 8
            | static_cast<quint32>(m_means[static_cast<size_t>(sum[2])]) << 16
            | static_cast<quint32>(m_means[static_cast<size_t>(sum[3])]) << 24;
    }

    int m_r;
    std::vector<quint8> m_means; // the rounded mean of each possible sum
};

QString glowKey(const std::vector<Glow>& glows)
{
    QString key;
    for (const Glow& glow : glows)
        key += QString::number(glow.radius) + QLatin1Char('@') + glow.color.name(QColor::HexArgb) + QLatin1Char(';');
    return key;
}

QString spriteKey(
    const QString& text, const QFont& font, const QColor& color, const std::vector<Glow>& glows, qreal dpr)
{
    return u"text:"_s + text + QChar(0x1f) + font.key() + QChar(0x1f) + color.name(QColor::HexArgb) + QChar(0x1f)
        + QString::number(dpr) + QChar(0x1f) + glowKey(glows);
}

// A sprite's image size and where the box lies in it: room for the blur on every side.
struct SpriteGeometry
{
    QSize pixels; // device pixels
    QRectF textBox; // device-independent pixels within the image

    SpriteGeometry(const QSizeF& box, const std::vector<Glow>& glows, qreal dpr)
    {
        qreal margin = 2;
        for (const Glow& glow : glows)
            margin = std::max(margin, glow.radius * 1.5 + 2);
        pixels = (QSizeF(box.width() + 2 * margin, box.height() + 2 * margin) * dpr).toSize() + QSize(1, 1);
        textBox = QRectF(QPointF(margin, margin), box);
    }
    QRect extentAt(QPointF centre, qreal dpr) const
    {
        return QRectF(centre - textBox.center(), QSizeF(pixels) / dpr).toAlignedRect();
    }
};

QRectF textBox(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QRectF(0, 0, std::max<qreal>(1, metrics.horizontalAdvance(text)), metrics.height());
}

// Renders `path` (whose box is `box`) filled with `color` over its glows, with room for the blur.
GlowSprite renderSprite(
    const QPainterPath& shapePath, const QRectF& box, const QColor& color, const std::vector<Glow>& glows, qreal dpr)
{
    const SpriteGeometry geometry(box.size(), glows, dpr);
    const qreal margin = geometry.textBox.left();
    const QSize pixels = geometry.pixels;
    const QPainterPath path = shapePath.translated(margin - box.left(), margin - box.top());

    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lays the path down in `fill`, blurred by sigma (image px). A translucent colour is filled
    // opaque into a layer that is laid down at the colour's alpha: the same pixels to a rounding
    // step, and a fill that Qt's raster engine keeps on this thread (see BandedPainting.h).
    auto layDown = [&](const QColor& fill, qreal sigma) {
        if (fill.alpha() == 0)
            return;
        if (fill.alpha() == 255 && sigma <= 0) {
            painter.fillPath(path, fill);
            return;
        }
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            QColor opaque = fill;
            opaque.setAlpha(255);
            layerPainter.fillPath(path, opaque);
        }
        blurImage(layer, sigma);
        painter.setOpacity(fill.alphaF());
        painter.drawImage(QPointF(0, 0), layer);
        painter.setOpacity(1);
    };
    // Later glows lie beneath earlier ones, as with stacked text shadows.
    for (auto it = glows.rbegin(); it != glows.rend(); ++it)
        layDown(it->color, it->radius / 2 * dpr);
    layDown(color, 0);
    painter.end();
    return GlowSprite {result, geometry.textBox};
}

QHash<QString, std::shared_ptr<GlowSprite>>& cache()
{
    static QHash<QString, std::shared_ptr<GlowSprite>> sprites;
    return sprites;
}

} // namespace

void GlowSprite::drawCentred(QPainter& painter, QPointF centre, qreal opacity) const
{
    const qreal previous = painter.opacity();
    painter.setOpacity(previous * opacity);
    painter.drawImage(centre - textBox.center(), image);
    painter.setOpacity(previous);
}

QRect GlowSprite::extentAt(QPointF centre) const
{
    return QRectF(centre - textBox.center(), image.deviceIndependentSize()).toAlignedRect();
}

namespace GlowCache {

const GlowSprite& text(
    const QString& text, const QFont& font, const QColor& color, const std::vector<Glow>& glows, qreal devicePixelRatio)
{
    const QString key = spriteKey(text, font, color, glows, devicePixelRatio);
    auto& sprites = cache();
    auto it = sprites.find(key);
    if (it == sprites.end()) {
        const QRectF box = textBox(text, font);
        QPainterPath path;
        path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, text);
        it = sprites.insert(key, std::make_shared<GlowSprite>(renderSprite(path, box, color, glows, devicePixelRatio)));
    }
    return *it.value();
}

const GlowSprite& shape(const QString& key, const QPainterPath& path, const QColor& color,
    const std::vector<Glow>& glows, qreal devicePixelRatio)
{
    const QString fullKey = u"shape:"_s + key + QChar(0x1f) + color.name(QColor::HexArgb) + QChar(0x1f)
        + QString::number(devicePixelRatio) + QChar(0x1f) + glowKey(glows);
    auto& sprites = cache();
    auto it = sprites.find(fullKey);
    if (it == sprites.end())
        it = sprites.insert(fullKey,
            std::make_shared<GlowSprite>(renderSprite(path, path.boundingRect(), color, glows, devicePixelRatio)));
    return *it.value();
}

QRect textExtentAt(
    const QString& text, const QFont& font, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre)
{
    return SpriteGeometry(textBox(text, font).size(), glows, devicePixelRatio).extentAt(centre, devicePixelRatio);
}

QRect shapeExtentAt(const QRectF& pathBox, const std::vector<Glow>& glows, qreal devicePixelRatio, QPointF centre)
{
    return SpriteGeometry(pathBox.size(), glows, devicePixelRatio).extentAt(centre, devicePixelRatio);
}

int size()
{
    return static_cast<int>(cache().size());
}

} // namespace GlowCache

void blurImage(QImage& image, qreal sigma)
{
    if (sigma <= 0.1 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    for (int box : boxesForGauss(sigma)) {
        const BoxPass pass((box - 1) / 2);
        pass.across(bits, w, h, stride);
        pass.down(bits, w, h, stride);
    }
}
