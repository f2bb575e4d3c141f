// A process whose first drawn text is the ringing title: the alarm-clock emoji in it is drawn in
// colour from the first frame on. It must be the only test in its process, so that nothing drawn
// before has brought the emoji font in.
#include "ui/clock/RingingOverlay.h"

#include <QJsonObject>
#include <QTest>

namespace {
// The red of the emoji's bell; nothing else in the ringing clock is red.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 170 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}
} // namespace

class TestRingingEmoji : public QObject
{
    Q_OBJECT

private slots:
    void firstRingShowsTheEmojiInColour();
};

void TestRingingEmoji::firstRingShowsTheEmojiInColour()
{
    QWidget window;
    window.resize(700, 650);
    auto* overlay = new RingingOverlay(&window);
    overlay->setGeometry(window.rect());
    window.show();
    overlay->showAlarm(QJsonObject {{QStringLiteral("time"), QStringLiteral("07:00")}});
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage first = window.grab().toImage();
    QVERIFY2(redPixels(first) > 20, qPrintable(QStringLiteral("red pixels: %1").arg(redPixels(first))));
}

QTEST_MAIN(TestRingingEmoji)
#include "tst_ringing_emoji.moc"
