#pragma once

#include <array>
#include <string_view>

// The ten alarm sounds as the program names them, in the order of the editor's list: the id that
// an alarm record stores and the synthesizer plays, the sound's own English name, and the
// translation catalogue's key for the name that the editor shows. The synthesizer (sound/SoundTable)
// adds how each one sounds; the editor lists them. Plain data, no Qt.
struct CataloguedSound
{
    std::string_view id;
    std::string_view name; // UTF-8
    std::string_view catalogueKey;
};

inline constexpr std::array<CataloguedSound, 10> kSoundCatalogue {{
    {"gentle-rise", "🌅 Gentle Rise", "sounds.gentleRise"},
    {"morning-birds", "🐦 Morning Birds", "sounds.morningBirds"},
    {"ocean-waves", "🌊 Ocean Waves", "sounds.oceanWaves"},
    {"wind-chimes", "🎐 Wind Chimes", "sounds.windChimes"},
    {"soft-piano", "🎹 Soft Piano", "sounds.softPiano"},
    {"zen-bells", "🔔 Zen Bells", "sounds.zenBells"},
    {"digital-beep", "📟 Digital Beep", "sounds.digitalBeep"},
    {"classic-alarm", "⏰ Classic Alarm", "sounds.classicAlarm"},
    {"rooster", "🐓 Rooster", "sounds.rooster"},
    {"harp", "🎵 Harp", "sounds.harp"},
}};

// The first sound, "gentle-rise": what an id outside the catalogue plays, and what a record without
// a sound rings with.
inline constexpr std::string_view kFallbackSoundId = kSoundCatalogue[0].id;
