#include "ui/style/Glow.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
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
        // The path's coverage (filled opaque, so alpha is coverage), blurred, in the opaque colour.
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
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

namespace {
// A colour emoji has no outline. Asking for the outline of a text with one (addText above) left the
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
} // namespace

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
        restoreColourEmoji(text, font);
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
