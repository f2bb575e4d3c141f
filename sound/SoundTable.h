#pragma once

#include "base/SoundCatalogue.h"

#include <array>
#include <span>
#include <string_view>

// How the ten alarm sounds of the catalogue sound. Plain data, no Qt: the renderer, the player and
// the tools share it.

enum class Waveform
{
    Sine,
    Square, // band-limited, peak 1
    Sawtooth, // band-limited, rising from -1 to 1
};

// How the note counter k picks an index into a sound's list of n frequencies.
enum class NotePattern
{
    Ascending, // k mod n
    Sequence, // k mod n
    Alternate, // k mod 2
    Wave, // w = (k / 2) mod n: w for even k, n - 1 - w for odd k
    Random, // uniform 0 .. n - 1, drawn afresh for each note
};

struct SoundDefinition
{
    std::string_view id; // as in kSoundCatalogue
    std::string_view name; // UTF-8, the catalogue's English name
    Waveform waveform;
    std::span<const double> frequencies; // Hz; 0 is a rest that still takes its full period
    int tempoMs; // from one note's start to the next
    NotePattern pattern;
};

// One for each sound of kSoundCatalogue, in its order.
extern const std::array<SoundDefinition, kSoundCatalogue.size()> SOUNDS;

// The sound with that id, or "gentle-rise" for an id that is not in the table.
const SoundDefinition& findSound(std::string_view id);
