// The output's source read as the output reads it, through QIODevice::read in pieces: a command of
// the player (a sound starts, a stop) shows in the very next bytes the output reads, however much
// the output has read before. Bytes rendered ahead and held back would reach the device first and
// delay the sound or its end.

#include "sound/RendererDevice.h"
#include "sound/SoundTable.h"
#include "tests/sound/SignalAnalysis.h"

#include <QTest>

#include <vector>

namespace {
constexpr int kRate = ToneRenderer::kDefaultSampleRate;
constexpr FadePlan kFullVolume {1.0, 1.0, 0.0};

// Reads `frames` mono float frames the way the output does.
std::vector<float> readFrames(RendererDevice& device, qint64 frames)
{
    std::vector<float> out(static_cast<std::size_t>(frames));
    const qint64 bytes = frames * static_cast<qint64>(sizeof(float));
    const qint64 got = device.read(reinterpret_cast<char*>(out.data()), bytes);
    out.resize(static_cast<std::size_t>(std::max<qint64>(got, 0)) / sizeof(float));
    return out;
}
} // namespace

class TstRendererDevice : public QObject
{
    Q_OBJECT
private slots:
    void commandsShowInTheNextRead_data();
    void commandsShowInTheNextRead();
};

void TstRendererDevice::commandsShowInTheNextRead_data()
{
    QTest::addColumn<qint64>("readBefore"); // frames read in one piece before the command
    QTest::addColumn<qint64>("readAfter"); // frames read in one piece after it
    // A silent output tops up 2 ms at a time, a sounding one writes its buffer (about 70 ms) at once
    // and then 20 ms pieces.
    QTest::newRow("2 ms, then 70 ms") << qint64 {96} << qint64 {3264};
    QTest::newRow("2 ms, then 2 ms") << qint64 {96} << qint64 {96};
    QTest::newRow("20 ms, then 20 ms") << qint64 {960} << qint64 {960};
    QTest::newRow("70 ms, then 10 ms") << qint64 {3360} << qint64 {480};
}

void TstRendererDevice::commandsShowInTheNextRead()
{
    QFETCH(qint64, readBefore);
    QFETCH(qint64, readAfter);
    RendererDevice device(1);

    QVERIFY(soundingPart(readFrames(device, readBefore)).empty());
    device.withRenderer([](ToneRenderer& renderer) { renderer.playAlarm(findSound("classic-alarm"), kFullVolume); });
    const std::vector<float> start = readFrames(device, readAfter);
    QCOMPARE(start.size(), static_cast<std::size_t>(readAfter));
    // The note begins at the first sample read (a sine from phase 0 is silent only at its start).
    const SoundingPart sounding = soundingPart(start, 0.001f);
    QVERIFY(!sounding.empty());
    QVERIFY2(sounding.begin < kRate / 1000, qPrintable(QString::number(sounding.begin)));

    device.withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
    QVERIFY(soundingPart(readFrames(device, readAfter)).empty());
}

QTEST_GUILESS_MAIN(TstRendererDevice)
#include "tst_renderer_device.moc"
