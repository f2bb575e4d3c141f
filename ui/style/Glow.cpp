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

// One box pass of radius r along a line of `length` pixels spaced `stride` uint32 apart; writes the
// result contiguously into dst.
void boxLine(const quint32* src, int stride, quint32* dst, int length, int r)
{
    if (r <= 0) {
        for (int i = 0; i < length; ++i)
            dst[i] = src[i * stride];
        return;
    }
    const int width = 2 * r + 1;
    std::array<int, 4> sum {};
    auto channel = [](quint32 p, int c) { return static_cast<int>((p >> (8 * c)) & 0xff); };
    auto at = [&](int i) { return (i < 0 || i >= length) ? 0u : src[i * stride]; };
    for (int i = -r; i <= r; ++i)
        for (int c = 0; c < 4; ++c)
            sum[static_cast<size_t>(c)] += channel(at(i), c);
    for (int i = 0; i < length; ++i) {
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= static_cast<quint32>((sum[static_cast<size_t>(c)] + width / 2) / width) << (8 * c);
        dst[i] = out;
        const quint32 leaving = at(i - r);
        const quint32 entering = at(i + r + 1);
        for (int c = 0; c < 4; ++c)
            sum[static_cast<size_t>(c)] += channel(entering, c) - channel(leaving, c);
    }
}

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

// Renders `path` (whose box is `box`) filled with `color` over its glows, with room for the blur.
GlowSprite renderSprite(
    const QPainterPath& shapePath, const QRectF& box, const QColor& color, const std::vector<Glow>& glows, qreal dpr)
{
    qreal margin = 2;
    for (const Glow& glow : glows)
        margin = std::max(margin, glow.radius * 1.5 + 2);
    const QSize pixels((QSizeF(box.width() + 2 * margin, box.height() + 2 * margin) * dpr).toSize() + QSize(1, 1));
    const QPainterPath path = shapePath.translated(margin - box.left(), margin - box.top());

    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        // Later glows lie beneath earlier ones, as with stacked text shadows.
        for (auto it = glows.rbegin(); it != glows.rend(); ++it) {
            QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                QPainter layerPainter(&layer);
                layerPainter.setRenderHint(QPainter::Antialiasing);
                layerPainter.fillPath(path, it->color);
            }
            blurImage(layer, it->radius / 2 * dpr);
            painter.drawImage(QPointF(0, 0), layer);
        }
        painter.fillPath(path, color);
    }
    return GlowSprite {result, QRectF(QPointF(margin, margin), box.size())};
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
        const QFontMetricsF metrics(font);
        const QRectF box(0, 0, std::max<qreal>(1, metrics.horizontalAdvance(text)), metrics.height());
        QPainterPath path;
        path.addText(QPointF(0, metrics.ascent()), font, text);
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
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    std::vector<quint32> scratch(static_cast<size_t>(std::max(w, h)));
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y) {
            quint32* row = bits + static_cast<ptrdiff_t>(y) * stride;
            boxLine(row, 1, scratch.data(), w, r);
            std::copy_n(scratch.data(), w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(bits + x, stride, scratch.data(), h, r);
            for (int y = 0; y < h; ++y)
                bits[static_cast<ptrdiff_t>(y) * stride + x] = scratch[static_cast<size_t>(y)];
        }
    }
}
