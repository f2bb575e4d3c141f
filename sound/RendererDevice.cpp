#include "sound/RendererDevice.h"

#include <algorithm>
#include <cstring>

RendererDevice::RendererDevice(std::uint64_t randomSeed, QObject* parent)
    : QIODevice(parent)
    , m_renderer(ToneRenderer::kDefaultSampleRate, randomSeed)
{
    m_layout.sampleRate = m_renderer.sampleRate();
    // Unbuffered: a buffered QIODevice renders 16 KiB ahead of a small read and hands out the rest
    // later, so a sound or a stop would reach the output only after up to 85 ms of stale samples.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void RendererDevice::setOutputLayout(const SampleLayout& layout)
{
    const std::lock_guard lock(m_mutex);
    m_layout = layout;
}

qint64 RendererDevice::bytesAvailable() const
{
    // Endless: always at least a second's worth.
    return QIODevice::bytesAvailable() + m_layout.bytesForDuration(1'000'000);
}

qint64 RendererDevice::readData(char* data, qint64 maxSize)
{
    const std::lock_guard lock(m_mutex);
    const int bytesPerFrame = m_layout.bytesPerFrame();
    if (bytesPerFrame <= 0)
        return 0;
    const int frames = static_cast<int>(std::min<qint64>(maxSize / bytesPerFrame, 1 << 20));
    if (m_scratch.size() < static_cast<std::size_t>(frames))
        m_scratch.resize(static_cast<std::size_t>(frames));
    m_renderer.render(m_scratch.data(), frames);

    const int channels = m_layout.channelCount;
    char* out = data;
    for (int i = 0; i < frames; ++i) {
        const float sample = std::clamp(m_scratch[static_cast<std::size_t>(i)], -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c) {
            switch (m_layout.encoding) {
            case SampleLayout::Encoding::UInt8:
                *reinterpret_cast<quint8*>(out) = static_cast<quint8>(128 + static_cast<int>(sample * 127.0f));
                break;
            case SampleLayout::Encoding::Int16: {
                const auto value = static_cast<qint16>(sample * 32767.0f);
                std::memcpy(out, &value, sizeof value);
                break;
            }
            case SampleLayout::Encoding::Int32: {
                const auto value = static_cast<qint32>(static_cast<double>(sample) * 2147483647.0);
                std::memcpy(out, &value, sizeof value);
                break;
            }
            case SampleLayout::Encoding::Float:
                std::memcpy(out, &sample, sizeof sample);
                break;
            }
            out += m_layout.bytesPerSample();
        }
    }
    return static_cast<qint64>(frames) * bytesPerFrame;
}

qint64 RendererDevice::writeData(const char*, qint64)
{
    return -1;
}
