// Renders ten seconds of every alarm sound at full volume (no fade) and a preview of each into
// WAV files: sound_wavs [folder] (default: the current folder).

#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"
#include "sound/WavFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<float> renderSeconds(ToneRenderer& renderer, double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * renderer.sampleRate()));
    renderer.render(samples.data(), static_cast<int>(samples.size()));
    return samples;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    int failures = 0;
    for (const SoundDefinition& sound : SOUNDS) {
        ToneRenderer renderer(ToneRenderer::kDefaultSampleRate, 1);
        renderer.playAlarm(sound, FadePlan {1.0, 1.0, 0.0});
        const std::string alarmPath = folder + "/" + std::string(sound.id) + ".wav";
        const bool alarmOk = writeWavFile(alarmPath, renderSeconds(renderer, 10.0), renderer.sampleRate());

        renderer.preview(sound);
        const std::string previewPath = folder + "/" + std::string(sound.id) + "-preview.wav";
        const bool previewOk = writeWavFile(previewPath, renderSeconds(renderer, 2.0), renderer.sampleRate());

        std::printf("%-14s %s %s\n", std::string(sound.id).c_str(), alarmOk ? alarmPath.c_str() : "FAILED",
            previewOk ? previewPath.c_str() : "FAILED");
        failures += !alarmOk + !previewOk;
    }
    return failures == 0 ? 0 : 1;
}
