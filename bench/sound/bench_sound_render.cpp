// Render speed of each alarm sound as a multiple of real time on one core (goal: at least 1000x),
// and the growth of resident memory while rendering one hour of rooster, the densest sound
// (goal: under 1 MB).

#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr int kBlockFrames = 512; // a typical audio callback size

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Returns the wall time in seconds that rendering `seconds` of audio took.
double renderFor(ToneRenderer& renderer, double seconds, float& checksum)
{
    std::vector<float> block(kBlockFrames);
    const auto blocks = static_cast<long>(seconds * renderer.sampleRate() / kBlockFrames);
    const auto start = std::chrono::steady_clock::now();
    for (long b = 0; b < blocks; ++b) {
        renderer.render(block.data(), kBlockFrames);
        checksum += block[static_cast<std::size_t>(b % kBlockFrames)];
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    float checksum = 0; // keeps the optimiser from dropping the work
    constexpr double kSpeedSeconds = 600.0;
    std::printf("Render speed, %.0f s of each sound at %d Hz in blocks of %d frames, one core:\n", kSpeedSeconds,
        ToneRenderer::kDefaultSampleRate, kBlockFrames);
    double slowest = 1e300;
    for (const SoundDefinition& sound : SOUNDS) {
        ToneRenderer renderer(ToneRenderer::kDefaultSampleRate, 1);
        renderer.playAlarm(sound, FadePlan {0.1, 1.0, 30.0});
        const double wall = renderFor(renderer, kSpeedSeconds, checksum);
        const double multiple = kSpeedSeconds / wall;
        slowest = std::min(slowest, multiple);
        std::printf("  %-14s %8.0fx real time\n", std::string(sound.id).c_str(), multiple);
    }
    std::printf("  slowest: %.0fx (goal >= 1000x)\n", slowest);

    ToneRenderer renderer(ToneRenderer::kDefaultSampleRate, 1);
    renderer.playAlarm(findSound("rooster"), FadePlan {});
    renderFor(renderer, 10.0, checksum); // settle allocations of the first notes
    const long before = residentKiB();
    const double wall = renderFor(renderer, 3600.0, checksum);
    const long after = residentKiB();
    std::printf("One hour of rooster rendered in %.2f s: resident %ld KiB -> %ld KiB, growth %ld KiB (goal < 1024 KiB);"
                " notes held at the end: %zu\n",
        wall, before, after, after - before, renderer.soundingNotes());
    std::printf("(checksum %g)\n", static_cast<double>(checksum));
    return 0;
}
