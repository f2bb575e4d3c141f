#pragma once

#include <span>
#include <string>

// Writes mono samples (-1 .. 1, clipped beyond) as a 16-bit PCM WAV file. Returns false when the
// file cannot be written.
bool writeWavFile(const std::string& path, std::span<const float> samples, int sampleRate);
