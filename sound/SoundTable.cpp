#include "sound/SoundTable.h"

#include <algorithm>

namespace {
constexpr double kGentleRise[] = {262, 330, 392, 523};
constexpr double kMorningBirds[] = {1047, 1175, 1319, 1397, 1319, 1175};
constexpr double kOceanWaves[] = {110, 130, 165, 196};
constexpr double kWindChimes[] = {523, 659, 784, 880, 1047};
constexpr double kSoftPiano[] = {262, 294, 330, 349, 392, 440, 494, 523};
constexpr double kZenBells[] = {440, 554, 659};
constexpr double kDigitalBeep[] = {880, 0, 880, 0, 880};
constexpr double kClassicAlarm[] = {660, 880};
constexpr double kRooster[] = {220, 330, 440, 550, 660, 880, 660, 440};
constexpr double kHarp[] = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659};
} // namespace

// Built at compile time, so that it is ready before any other static object asks for it.
constinit const std::array<SoundDefinition, kSoundCatalogue.size()> SOUNDS = []() consteval
{
    struct Tones
    {
        Waveform waveform;
        std::span<const double> frequencies;
        int tempoMs;
        NotePattern pattern;
    };
    // In the catalogue's order; each list of frequencies is named after its sound.
    const std::array<Tones, kSoundCatalogue.size()> tones {{
        {Waveform::Sine, kGentleRise, 500, NotePattern::Ascending},
        {Waveform::Sine, kMorningBirds, 150, NotePattern::Random},
        {Waveform::Sine, kOceanWaves, 800, NotePattern::Wave},
        {Waveform::Sine, kWindChimes, 300, NotePattern::Random},
        {Waveform::Sine, kSoftPiano, 400, NotePattern::Ascending},
        {Waveform::Sine, kZenBells, 1200, NotePattern::Sequence},
        {Waveform::Square, kDigitalBeep, 200, NotePattern::Sequence},
        {Waveform::Square, kClassicAlarm, 150, NotePattern::Alternate},
        {Waveform::Sawtooth, kRooster, 100, NotePattern::Sequence},
        {Waveform::Sine, kHarp, 120, NotePattern::Ascending},
    }};
    std::array<SoundDefinition, kSoundCatalogue.size()> table {};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Tones& t = tones[i];
        table[i] = {kSoundCatalogue[i].id, kSoundCatalogue[i].name, t.waveform, t.frequencies, t.tempoMs, t.pattern};
    }
    return table;
}
();

const SoundDefinition& findSound(std::string_view id)
{
    const auto it = std::ranges::find(SOUNDS, id, &SoundDefinition::id);
    if (it != SOUNDS.end())
        return *it;
    return *std::ranges::find(SOUNDS, kFallbackSoundId, &SoundDefinition::id);
}
