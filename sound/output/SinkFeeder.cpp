#include "sound/output/SinkFeeder.h"

#include "sound/output/OutputLog.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Requested output buffer. A sound starts with one write of a whole buffer, which also meets the
// server's start threshold at once. It covers the waits of the output thread (and of the sound
// library's own thread) for a core on a busy machine: with four processes spinning on two cores
// beside other work, a buffer of 70 ms ran dry every few hundred milliseconds, half a second never.
// A ring's stop closes the output and drops what it holds, so the size does not delay silence.
constexpr qint64 kOutputBufferUs = 500'000;
// Silence queued in an output while nothing sounds: the first samples of a sound queue behind it.
// It is shorter than the server's start threshold, so a prepared stream that waits holds just this.
constexpr qint64 kPrimerUs = 2'000;
// The output is topped up at this pace while open.
constexpr int kFeedIntervalMs = 10;

QString errorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return u"no error"_s;
    case QAudio::OpenError:
        return u"the device could not be opened"_s;
    case QAudio::IOError:
        return u"the device could not be written"_s;
    case QAudio::UnderrunError:
        return u"underrun"_s;
    case QAudio::FatalError:
        return u"the device or sound server is gone"_s;
    }
    return u"unknown error"_s;
}

QAudioFormat outputFormat(const QAudioDevice& device, int sampleRate)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    for (const auto sampleFormat : {QAudioFormat::Float, QAudioFormat::Int16}) {
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format))
            return format;
    }
    return {};
}

// The renderer's description of the bytes the sink takes.
SampleLayout layoutOf(const QAudioFormat& format)
{
    SampleLayout layout;
    layout.sampleRate = format.sampleRate();
    layout.channelCount = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        layout.encoding = SampleLayout::Encoding::UInt8;
        break;
    case QAudioFormat::Int16:
        layout.encoding = SampleLayout::Encoding::Int16;
        break;
    case QAudioFormat::Int32:
        layout.encoding = SampleLayout::Encoding::Int32;
        break;
    case QAudioFormat::Float:
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        layout.encoding = SampleLayout::Encoding::Float;
        break;
    }
    return layout;
}
} // namespace

SinkFeeder::SinkFeeder(SampleSource& source, std::function<void()> lost)
    : m_source(source)
    , m_lost(std::move(lost))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFeedIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SinkFeeder::feedNow);
}

SinkFeeder::~SinkFeeder()
{
    close();
}

bool SinkFeeder::open()
{
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcSoundOutput).noquote() << "Audio output unavailable:" << u"no audio output device"_s;
        return false;
    }
    const QAudioFormat format = outputFormat(device, m_source.sampleRate());
    if (!format.isValid()) {
        qCWarning(lcSoundOutput).noquote()
            << "Audio output unavailable:" << u"no supported sample format on"_s << device.description();
        return false;
    }
    m_source.setOutputLayout(layoutOf(format));
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(format.bytesForDuration(kOutputBufferUs));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this, sink = m_sink.get()] {
        if (sink == m_sink.get() && sink->error() == QAudio::FatalError) {
            qCWarning(lcSoundOutput).noquote() << "Audio output failed:" << errorText(sink->error());
            m_timer.stop();
            m_output = nullptr;
            if (m_lost)
                m_lost();
        }
    });
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        qCWarning(lcSoundOutput).noquote() << "Audio output unavailable:" << errorText(m_sink->error());
        close();
        return false;
    }
    m_timer.start();
    feedNow();
    return true;
}

bool SinkFeeder::feedNow()
{
    if (!m_sink)
        return false;
    if (!m_output)
        return true; // lost: open until closed, but nothing to write to
    const QAudioFormat format = m_sink->format();
    const qint64 frameBytes = format.bytesPerFrame();
    const qint64 free = m_sink->bytesFree();
    qint64 wanted = free;
    if (!m_playing.load()) {
        // Silent: hold only the primer, so that a sound that starts now queues behind little.
        const qint64 queued = m_sink->bufferSize() - free;
        wanted = std::min(free, format.bytesForDuration(kPrimerUs) - queued);
    }
    wanted = wanted / frameBytes * frameBytes;
    if (wanted <= 0)
        return true;
    if (m_buffer.size() < wanted)
        m_buffer.resize(wanted);
    const qint64 rendered = m_source.readSamples(m_buffer.data(), wanted);
    if (rendered > 0)
        m_output->write(m_buffer.constData(), rendered);
    return true;
}

qint64 SinkFeeder::bufferMs() const
{
    if (!m_sink)
        return 0;
    return m_sink->format().durationForBytes(static_cast<qint32>(m_sink->bufferSize())) / 1000;
}

void SinkFeeder::close()
{
    m_timer.stop();
    m_output = nullptr; // owned by the sink
    if (!m_sink)
        return;
    const std::unique_ptr<QAudioSink> sink = std::move(m_sink);
    sink->disconnect(this);
    sink->stop();
    // Destroyed here, never inside one of its own signals: close runs as its own invocation.
}
