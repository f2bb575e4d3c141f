#include "ui/style/Glow.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cmath>

namespace {

// The blur by its definition: three box passes per direction, each output pixel the rounded mean
// of the 2r+1 pixels around it, with transparent pixels beyond the edges; the box widths are those
// of the usual three-box approximation of a Gaussian.
QImage blurredByDefinition(const QImage& source, qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int count = static_cast<int>(
        std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4)));
    QImage image = source;
    for (int pass = 0; pass < 3; ++pass) {
        const int r = ((pass < count ? lower : lower + 2) - 1) / 2;
        for (const bool across : {true, false}) {
            const QImage in = image;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    std::array<int, 4> sum {};
                    for (int d = -r; d <= r; ++d) {
                        const int sx = across ? x + d : x;
                        const int sy = across ? y : y + d;
                        if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height())
                            continue;
                        const QRgb p = in.pixel(sx, sy);
                        sum[0] += qRed(p);
                        sum[1] += qGreen(p);
                        sum[2] += qBlue(p);
                        sum[3] += qAlpha(p);
                    }
                    const int width = 2 * r + 1;
                    auto mean = [width](int s) { return (s + width / 2) / width; };
                    image.setPixel(x, y, qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
                }
            }
        }
    }
    return image;
}

} // namespace

class TestBlur : public QObject
{
    Q_OBJECT

private slots:
    void blurMatchesItsDefinition_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("sigma");
        QTest::newRow("one pixel") << QSize(1, 1) << 3.0;
        QTest::newRow("small box") << QSize(40, 30) << 1.0;
        QTest::newRow("wide line, tall box") << QSize(300, 3) << 7.5;
        QTest::newRow("tall line, box wider than it") << QSize(2, 120) << 15.0;
        QTest::newRow("digit-sized glow") << QSize(90, 110) << 30.0;
    }
    void blurMatchesItsDefinition()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, sigma);
        // A premultiplied image of random pixels with a few opaque spots.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(size.width() * 1000 + size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = random.bounded(8) == 0 ? 255 : random.bounded(256);
                image.setPixel(x, y,
                    qRgba(random.bounded(alpha + 1), random.bounded(alpha + 1), random.bounded(alpha + 1), alpha));
            }
        }
        const QImage expected = blurredByDefinition(image, sigma);
        blurImage(image, sigma);
        QCOMPARE(image, expected);
    }
};

QTEST_MAIN(TestBlur)
#include "tst_blur.moc"
