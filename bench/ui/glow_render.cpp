// What the clock's glow images cost to make: the blur of one digit-sized coverage mask for each of
// the digits' three glows, and the clock face's first full paint with an empty image cache (every
// image it shows rendered, as at start-up and when a digit first appears).
// Usage: ui_glow_render [repetitions, default 20]   (run with QT_QPA_PLATFORM=offscreen)

#include "ui/clock/ClockFaceView.h"
#include "ui/style/GlowCache.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    // A digit's glow layer: the glyph box with room for the widest glow, a covered middle.
    const int w = 280;
    const int h = 334;
    std::vector<quint8> mask(static_cast<size_t>(w * h));
    for (int y = 92; y < 242; ++y)
        std::fill_n(mask.begin() + y * w + 92, 96, quint8(255));
    std::printf("blur of a %dx%d coverage mask, ms (median of %d):\n", w, h, repetitions);
    for (const qreal sigma : {10.0, 20.0, 30.0}) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            std::vector<quint8> copy = mask;
            QElapsedTimer timer;
            timer.start();
            blurMask(copy, w, h, sigma);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  sigma %4.1f  %7.2f\n", sigma, medianOf(times));
    }

    // The first paint renders what the cache lacks; only the first face of the process starts empty.
    ClockFaceView face;
    face.showTime(QDateTime(QDate(2025, 3, 3), QTime(7, 38)));
    QElapsedTimer timer;
    timer.start();
    face.grab();
    std::printf("first paint of the clock face with an empty cache: %.1f ms (%d images in the cache, %.0f KB)\n",
        timer.nsecsElapsed() / 1e6, GlowCache::size(), GlowCache::bytes() / 1024.0);
    return 0;
}
