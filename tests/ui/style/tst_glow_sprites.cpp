// Wide glows are kept at a lower resolution and scaled up when drawn; the clock must look as it did
// when every glow was kept at full resolution. And the cache of glowing texts keeps to its budget
// without pulling an image from under whoever still draws it.

#include "ui/style/Fonts.h"
#include "ui/style/GlowCache.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const std::vector<Glow> kDigitGlows {{20, Palette::digitGlow}, {40, Palette::digitGlow}, {60, QColor(0, 188, 212, 77)}};

// The sprite drawn centred on a canvas in the clock body's colour, at the sprite's resolution.
QImage drawnOnBody(const GlowSprite& sprite, qreal dpr, qreal opacity, QPointF centre = {240, 195})
{
    const QSize logical(500, 400);
    QImage canvas((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Palette::clockBgGradientTop);
    QPainter painter(&canvas);
    // Within a clip and with a translation, as the clock face draws.
    painter.translate(10, 5);
    painter.setClipRect(QRect(-10, -5, logical.width(), logical.height()));
    sprite.drawCentred(painter, centre, opacity);
    painter.end();
    return canvas;
}

struct Difference
{
    int largest = 0; // levels, in any channel
    int pixelsOffByMoreThanTwo = 0;
    int pixels = 0;
};
Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference difference;
    difference.pixels = a.width() * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int off
                = std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                    std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
            difference.largest = std::max(difference.largest, off);
            if (off > 2)
                ++difference.pixelsOffByMoreThanTwo;
        }
    }
    return difference;
}

QPainterPath roundedBar()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 260, 42), 21, 21);
    return path;
}

} // namespace

class TestGlowSprites : public QObject
{
    Q_OBJECT

private slots:
    void wideGlowsLookAsAtFullResolution_data()
    {
        QTest::addColumn<QString>("text"); // empty: the rounded bar
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<std::vector<Glow>>("glows");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<qreal>("opacity");

        const QFont digit = Fonts::digit(130, 700);
        const QFont ringTime = Fonts::digit(72, 400);
        const std::vector<Glow> ringGlow {{30, Palette::digitGlow}};
        QTest::newRow("digit") << u"7"_s << digit << Palette::digitColor << kDigitGlows << 1.0 << 1.0;
        QTest::newRow("digit, Retina") << u"0"_s << digit << Palette::digitColor << kDigitGlows << 2.0 << 1.0;
        QTest::newRow("digit, faded") << u"4"_s << digit << Palette::digitColor << kDigitGlows << 1.0 << 0.3;
        QTest::newRow("ringing time") << u"07:45"_s << ringTime << Palette::digitColor << ringGlow << 1.0 << 1.0;
        QTest::newRow("ringing time, Retina, faded")
            << u"23:59"_s << ringTime << Palette::digitColor << ringGlow << 2.0 << 0.6;
        QTest::newRow("translucent text") << u"8"_s << digit << QColor(79, 195, 247, 128) << kDigitGlows << 1.0 << 1.0;
        QTest::newRow("shadow alone") << u"12"_s << ringTime << QColor(Qt::transparent)
                                      << std::vector<Glow> {{24, QColor(0, 0, 0, 160)}} << 1.0 << 1.0;
        QTest::newRow("shape") << QString() << QFont() << Palette::digitColor << ringGlow << 1.0 << 1.0;
    }
    void wideGlowsLookAsAtFullResolution()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QColor, color);
        QFETCH(std::vector<Glow>, glows);
        QFETCH(qreal, dpr);
        QFETCH(qreal, opacity);

        const int scale = glowScaleFor(glows, dpr);
        QVERIFY2(scale > 1, "the row's glows are wide enough to be kept at a lower resolution");
        auto render = [&](int glowScale) {
            return text.isEmpty() ? renderGlowingShape(roundedBar(), color, glows, dpr, glowScale)
                                  : renderGlowingText(text, font, color, glows, dpr, glowScale);
        };
        const GlowSprite full = render(1);
        const GlowSprite kept = render(scale);
        QCOMPARE(kept.glowScale, scale);
        QVERIFY(kept.bytes() * 2 < full.bytes());
        QCOMPARE(kept.sharp.isNull(), color.alpha() == 0);
        // Its place: the full-resolution sprite's, grown by less than a pixel of the glow image.
        const QRect fullExtent = full.extentAt(QPointF(240, 195));
        const QRect keptExtent = kept.extentAt(QPointF(240, 195));
        QVERIFY(keptExtent.contains(fullExtent));
        QVERIFY(keptExtent.width() - fullExtent.width() < scale && keptExtent.height() - fullExtent.height() < scale);

        // Wherever it lies within a pixel.
        for (const QPointF centre : {QPointF(240, 195), QPointF(240.5, 195.5), QPointF(240.3, 194.8)}) {
            const Difference difference
                = differenceOf(drawnOnBody(full, dpr, opacity, centre), drawnOnBody(kept, dpr, opacity, centre));
            // Half a pixel off, a glow reads 5 to 10 levels apart at its steepest.
            QVERIFY2(difference.largest <= 4, qPrintable(u"largest difference %1 levels"_s.arg(difference.largest)));
            QVERIFY2(difference.pixelsOffByMoreThanTwo <= difference.pixels / 200,
                qPrintable(u"%1 pixels off by more than 2 levels"_s.arg(difference.pixelsOffByMoreThanTwo)));
        }
    }

    void theCacheKeepsToItsBudget()
    {
        const std::vector<Glow> glows {{15, Palette::digitGlow}, {30, Palette::digitGlow}};
        auto bar = [&glows](int width) {
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, width, 42), 21, 21);
            return GlowCache::shape(u"budget-bar-%1"_s.arg(width), path, Palette::digitColor, glows, 1.0);
        };
        const GlowCache::Sprite first = bar(200);
        const int renders = GlowCache::renders();
        QCOMPARE(bar(200), first); // from the cache
        QCOMPARE(GlowCache::renders(), renders);

        // A pill for every next-alarm text's width: far more than the budget in all.
        qsizetype rendered = first->bytes();
        for (int width = 201; rendered < 4 * GlowCache::kBudgetBytes; ++width) {
            rendered += bar(width)->bytes();
            QVERIFY2(GlowCache::bytes() <= GlowCache::kBudgetBytes, qPrintable(QString::number(GlowCache::bytes())));
            bar(210); // used again and again: stays
        }
        const int rendersBefore = GlowCache::renders();
        bar(210);
        QCOMPARE(GlowCache::renders(), rendersBefore);
        // The first is gone from the cache, but not from under its holder.
        QVERIFY(bar(200) != first);
        QCOMPARE(GlowCache::renders(), rendersBefore + 1);
        const QImage drawn = drawnOnBody(*first, 1.0, 1.0);
        QCOMPARE(drawn.pixelColor(240, 195), Palette::digitColor);
    }
};

QTEST_MAIN(TestGlowSprites)
#include "tst_glow_sprites.moc"
