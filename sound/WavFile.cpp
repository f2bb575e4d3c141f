/*
 * Builds the whole file in memory, a 44-byte header and then the samples, and writes it in one go.
 * The helpers only append, so the order of calls is the file's layout.
 */
#include "sound/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {
void putLe(std::vector<char>& bytes, std::uint32_t value, int size)
{
    // Low byte first on any host: 0x1234 with size 2 appends 0x34, then 0x12.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void putTag(std::vector<char>& bytes, const char (&tag)[5])
{
    // Leaves out the literal's terminating null.
    bytes.insert(bytes.end(), tag, tag + 4);
}
} // namespace

bool writeWavFile(const std::string& path, std::span<const float> samples, int sampleRate)
{
    constexpr int kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // Counts what follows this field: the 44 header bytes less the 8 up to here.
    putLe(bytes, 36 + dataBytes, 4);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2); // PCM
    putLe(bytes, 1, 2); // mono
    putLe(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    putLe(bytes, static_cast<std::uint32_t>(sampleRate * kBytesPerSample), 4);
    putLe(bytes, kBytesPerSample, 2);
    putLe(bytes, 16, 2);
    putTag(bytes, "data");
    putLe(bytes, dataBytes, 4);
    for (const float sample : samples) {
        // Clamped before scaling so that the result fits 16 bits: 2.0 gives 32767.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        putLe(bytes, static_cast<std::uint16_t>(value), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
