/*
 * Checks blurMask against a slow, direct computation of the same blur. The test fills a mask with
 * repeatable noise, keeps the result of the direct computation, lets blurMask work on the mask in
 * place and then asks for equality in every byte, with no tolerance for rounding.
 */
#include "ui/style/Glow.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

// The blur by its definition: three box passes per direction, each value the rounded mean of the
// 2r+1 values around it, with zeros beyond the edges; the box widths are those of the usual
// three-box approximation of a Gaussian.
std::vector<quint8> blurredByDefinition(std::vector<quint8> mask, int w, int h, qreal sigma)
{
    // Picks two neighbouring odd box widths and how many passes use the smaller one. For sigma 3
    // the ideal width is sqrt(37), about 6.08, so lower goes from 6 to 5; count is -36 / -24 =
    // 1.5, rounded to 2, and the passes are 5, 5 and 7 wide.
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int count = static_cast<int>(
        std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4)));
    for (int pass = 0; pass < 3; ++pass) {
        const int r = ((pass < count ? lower : lower + 2) - 1) / 2;
        for (const bool across : {true, false}) {
            // The pass reads from a copy, since writing into its own input would smear values
            // already averaged.
            const std::vector<quint8> in = mask;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int sum = 0;
                    for (int d = -r; d <= r; ++d) {
                        const int sx = across ? x + d : x;
                        const int sy = across ? y : y + d;
                        if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                            sum += in[static_cast<size_t>(sy * w + sx)];
                    }
                    // Adding r, half the odd width, rounds to nearest: with r = 2 a sum of 12
                    // gives 2 and a sum of 13 gives 3.
                    mask[static_cast<size_t>(y * w + x)] = static_cast<quint8>((sum + r) / (2 * r + 1));
                }
            }
        }
    }
    return mask;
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
        // Random coverage with a few fully covered spots.
        std::vector<quint8> mask(static_cast<size_t>(size.width() * size.height()));
        // Seeded from the size, so a failing row fails again with the same mask.
        QRandomGenerator random(size.width() * 1000 + size.height());
        for (quint8& value : mask)
            value = static_cast<quint8>(random.bounded(8) == 0 ? 255 : random.bounded(256));
        const std::vector<quint8> expected = blurredByDefinition(mask, size.width(), size.height(), sigma);
        blurMask(mask, size.width(), size.height(), sigma);
        QVERIFY(mask == expected);
    }
};

QTEST_MAIN(TestBlur)
#include "tst_blur.moc"
