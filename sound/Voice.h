#pragma once

#include "sound/SoundTable.h"

#include <cstdint>

// One note: an oscillator at a fixed frequency shaped by its envelope, which rises in a straight
// line from 0 to 0.8 over the first 20 ms and falls in a straight line to 0 at the note's end.
// Square and sawtooth are band-limited with PolyBLEP so that high notes do not alias.
//
// A voice is rendered in consecutive pieces: each addTo() call continues where the last one ended.
class Voice
{
public:
    static constexpr double kPeak = 0.8;
    static constexpr double kAttackSeconds = 0.02;

    Voice(Waveform waveform, double frequencyHz, int sampleRate, std::int64_t lengthSamples);

    // Adds the next `count` samples of this note (envelope applied) to out[0 .. count); past the
    // note's end nothing is added. Returns how many samples were added.
    int addTo(float* out, int count);

    bool ended() const { return m_position >= m_length; }
    std::int64_t samplesLeft() const { return m_length - m_position; }

private:
    template<Waveform W> void addRun(float* out, int count);

    Waveform m_waveform;
    double m_phaseStep; // cycles per sample
    double m_phase = 0; // 0 .. 1, for square and sawtooth
    double m_sin = 0; // sine as a rotating unit vector: cheap and exact enough for seconds
    double m_cos = 1;
    double m_rotSin = 0;
    double m_rotCos = 1;
    std::int64_t m_length;
    std::int64_t m_attack;
    std::int64_t m_position = 0;
    double m_envelope = 0;
    double m_envelopeStep; // per sample, rising during the attack, falling after it
};
