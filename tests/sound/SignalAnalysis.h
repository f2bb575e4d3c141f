#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Measuring rendered sound: amplitudes at given frequencies and where the signal is not silent.

// Amplitude of the component at frequencyHz (Goertzel filter): 1 for a full-scale sine at exactly
// that frequency over the whole span.
double amplitudeAt(std::span<const float> samples, double frequencyHz, int sampleRate);

// The candidate with the largest amplitude.
double dominantFrequency(std::span<const float> samples, std::span<const double> candidatesHz, int sampleRate);

// Every frequency of the sound table, as candidates that tell any two notes apart.
std::vector<double> allTableFrequencies();

// Index of the first and one past the last sample whose magnitude exceeds threshold; (0, 0) when
// there is none.
struct SoundingPart
{
    std::int64_t begin = 0;
    std::int64_t end = 0;
    bool empty() const { return end == begin; }
};
SoundingPart soundingPart(std::span<const float> samples, float threshold = 0.0f);

float peak(std::span<const float> samples);
