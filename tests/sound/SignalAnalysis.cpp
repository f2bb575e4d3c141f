/*
 * Each function scans its whole input and keeps no state between calls; dominantFrequency ranks
 * candidates by amplitudeAt, and allTableFrequencies can supply them.
 */
#include "tests/sound/SignalAnalysis.h"

#include "sound/SoundTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double amplitudeAt(std::span<const float> samples, double frequencyHz, int sampleRate)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequencyHz / sampleRate);
    double s1 = 0;
    double s2 = 0;
    for (const float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two filter states. Rounding can push it just below zero,
    // hence the clamp before the root; a full-scale sine over N samples has magnitude N/2, hence
    // the factor 2.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return samples.empty() ? 0.0 : 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

double dominantFrequency(std::span<const float> samples, std::span<const double> candidatesHz, int sampleRate)
{
    double best = 0;
    // Below every real amplitude, so silence still yields the first candidate; ties keep the
    // earlier one, and an empty list gives 0.
    double bestAmplitude = -1;
    for (const double candidate : candidatesHz) {
        const double amplitude = amplitudeAt(samples, candidate, sampleRate);
        if (amplitude > bestAmplitude) {
            bestAmplitude = amplitude;
            best = candidate;
        }
    }
    return best;
}

std::vector<double> allTableFrequencies()
{
    std::vector<double> all;
    for (const SoundDefinition& sound : SOUNDS) {
        for (const double f : sound.frequencies) {
            // Non-positive entries are skipped; duplicates are matched by exact value.
            if (f > 0 && std::ranges::find(all, f) == all.end())
                all.push_back(f);
        }
    }
    return all;
}

SoundingPart soundingPart(std::span<const float> samples, float threshold)
{
    const auto loud = [threshold](float x) { return std::abs(x) > threshold; };
    const auto first = std::ranges::find_if(samples, loud);
    if (first == samples.end())
        return {};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    // The distance to rend() is already one past the last loud sample: for {0, 0.5, 0.5, 0} and
    // threshold 0 the result is (1, 3).
    return {first - samples.begin(), samples.rend() - last};
}

float peak(std::span<const float> samples)
{
    float result = 0;
    for (const float x : samples)
        result = std::max(result, std::abs(x));
    return result;
}
