/*
 * Draws the same picture twice, once in bands and once in a single pass, and compares the two
 * images pixel for pixel. The rows of the table hand over drawings as functions, so one test body
 * serves the clock frame, the title bar and the stroked symbols.
 */
#include "ui/style/BandedPainting.h"
#include "ui/style/ClockPainting.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using Drawing = std::function<void(QPainter&)>;
// The test table keeps its cells as metatype values, so the function type is declared as one for a
// column to hold it.
Q_DECLARE_METATYPE(Drawing)

class TestBandedPainting : public QObject
{
    Q_OBJECT

private slots:
    // Painting in bands must give the picture painted at once: a drawing that sets its own clip
    // instead of narrowing the band's would paint outside the band, once per band.
    void bandsGiveThePictureAtOnce_data()
    {
        QTest::addColumn<Drawing>("drawing");
        QTest::newRow("clock frame") << Drawing(
            [](QPainter& p) { ClockPainting::paintClockFrame(p, QRectF(0, 0, 690, 379)); });
        QTest::newRow("title bar") << Drawing(
            [](QPainter& p) { ClockPainting::paintTitleBar(p, QRectF(35, 0, 620, 379), u"Lerchruf"_s); });
        QTest::newRow("symbols") << Drawing([](QPainter& p) {
            const QRectF box(100, 100, 18, 18);
            ClockPainting::strokeSymbol(p, ClockPainting::gearSymbol(box), box, Qt::white);
            const QRectF other(140, 100, 18, 18);
            ClockPainting::strokeSymbol(p, ClockPainting::powerSymbol(other), other, Qt::white);
        });
    }
    void bandsGiveThePictureAtOnce()
    {
        QFETCH(Drawing, drawing);
        auto paint = [&](bool banded) {
            QImage image(690, 379, QImage::Format_ARGB32_Premultiplied);
            // Both pictures start out transparent, so a translucent edge that is painted in two
            // bands comes out denser than in the single pass and fails the comparison.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            if (banded)
                BandedPainting::paintInBands(painter, image.rect(), [&] { drawing(painter); });
            else
                drawing(painter);
            return image;
        };
        QCOMPARE(paint(true), paint(false));
    }
};

QTEST_MAIN(TestBandedPainting)
#include "tst_bandedpainting.moc"
