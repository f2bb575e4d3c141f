#pragma once

#include "sound/SampleLayout.h"
#include "sound/SoundOutput.h"
#include "sound/ToneRenderer.h"

#include <QIODevice>

#include <mutex>
#include <utility>
#include <vector>

// The audio output's source: a read-only, endless QIODevice that renders on demand in whatever
// sample layout the output was opened with. It is unbuffered: a read renders exactly what it takes,
// so a command of the player shows in the output's very next read. Reads by the output and
// commands of the player may come from different threads, so both go through one lock.
class RendererDevice final : public QIODevice, public SampleSource
{
public:
    explicit RendererDevice(std::uint64_t randomSeed, QObject* parent = nullptr);

    // The layout of the bytes handed out: the renderer's sample rate, any channel count (the mono
    // signal is copied to each channel), any encoding.
    void setOutputLayout(const SampleLayout& layout) override;
    int sampleRate() const override { return m_renderer.sampleRate(); }
    // The output's read: read() of the device.
    qint64 readSamples(char* data, qint64 maxSize) override { return read(data, maxSize); }

    // Runs fn(ToneRenderer&) under the lock and returns its result.
    template<typename Fn> decltype(auto) withRenderer(Fn&& fn)
    {
        const std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_renderer);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::mutex m_mutex;
    ToneRenderer m_renderer;
    SampleLayout m_layout;
    std::vector<float> m_scratch;
};
