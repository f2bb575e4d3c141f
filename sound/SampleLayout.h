#pragma once

#include <QtGlobal>

// The layout of the sample bytes an audio output takes: frames at a sample rate, each frame one
// sample per channel, each sample in one of four encodings. The player's own description of what
// the output was opened with, so that the synthesizer and player need no audio library.
struct SampleLayout
{
    enum class Encoding
    {
        UInt8, // unsigned, silence at 128
        Int16,
        Int32,
        Float, // 32-bit, from -1 to 1
    };

    int sampleRate = 0; // frames per second
    int channelCount = 1;
    Encoding encoding = Encoding::Float;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channelCount; }
    // The bytes of whole frames that play for `microseconds`.
    qint64 bytesForDuration(qint64 microseconds) const;
    // How long `bytes` play, in microseconds (whole frames only).
    qint64 durationForBytes(qint64 bytes) const;
    bool isValid() const { return sampleRate > 0 && channelCount > 0; }

    bool operator==(const SampleLayout&) const = default;
};
