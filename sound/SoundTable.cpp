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

const std::array<SoundDefinition, 10> SOUNDS {{
    {"gentle-rise", "🌅 Gentle Rise", Waveform::Sine, kGentleRise, 500, NotePattern::Ascending},
    {"morning-birds", "🐦 Morning Birds", Waveform::Sine, kMorningBirds, 150, NotePattern::Random},
    {"ocean-waves", "🌊 Ocean Waves", Waveform::Sine, kOceanWaves, 800, NotePattern::Wave},
    {"wind-chimes", "🎐 Wind Chimes", Waveform::Sine, kWindChimes, 300, NotePattern::Random},
    {"soft-piano", "🎹 Soft Piano", Waveform::Sine, kSoftPiano, 400, NotePattern::Ascending},
    {"zen-bells", "🔔 Zen Bells", Waveform::Sine, kZenBells, 1200, NotePattern::Sequence},
    {"digital-beep", "📟 Digital Beep", Waveform::Square, kDigitalBeep, 200, NotePattern::Sequence},
    {"classic-alarm", "⏰ Classic Alarm", Waveform::Square, kClassicAlarm, 150, NotePattern::Alternate},
    {"rooster", "🐓 Rooster", Waveform::Sawtooth, kRooster, 100, NotePattern::Sequence},
    {"harp", "🎵 Harp", Waveform::Sine, kHarp, 120, NotePattern::Ascending},
}};

const SoundDefinition& findSound(std::string_view id)
{
    const auto it = std::ranges::find(SOUNDS, id, &SoundDefinition::id);
    if (it != SOUNDS.end())
        return *it;
    return *std::ranges::find(SOUNDS, kFallbackSoundId, &SoundDefinition::id);
}
