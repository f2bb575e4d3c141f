#include "sound/AudioPlayer.h"

#include "sound/RendererDevice.h"
#include "sound/SoundLog.h"
#include "sound/SoundTable.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <random>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Requested output buffer: large enough for the interface thread's pauses (PulseAudio grants 70 ms
// for this request). A sound starts with one write of a whole buffer, which also meets the
// server's start threshold at once. Smaller buffers made no measurable difference to the start.
constexpr qint64 kOutputBufferUs = 100'000;
// Silence queued in an output while nothing sounds: the first samples of a sound queue behind it.
// It is shorter than the server's start threshold, so a prepared stream that waits holds just this.
constexpr qint64 kPrimerUs = 2'000;
// The output is topped up at this pace while open; what is queued lasts kOutputBufferUs.
constexpr int kFeedIntervalMs = 10;

FadePlan fadePlanFrom(const AlarmPlayOptions& options)
{
    const FadePlan defaults;
    return {options.startVolume.value_or(defaults.startVolume), options.endVolume.value_or(defaults.endVolume),
        options.duration.value_or(defaults.durationSeconds)};
}

const SoundDefinition& soundFor(const QString& soundId)
{
    const QByteArray id = soundId.toUtf8();
    return findSound(std::string_view(id.constData(), static_cast<std::size_t>(id.size())));
}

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

QAudioFormat outputFormat(const QAudioDevice& device)
{
    QAudioFormat format;
    format.setSampleRate(ToneRenderer::kDefaultSampleRate);
    format.setChannelCount(1);
    for (const auto sampleFormat : {QAudioFormat::Float, QAudioFormat::Int16}) {
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format))
            return format;
    }
    return {};
}
} // namespace

AudioPlayer::AudioPlayer(Clock& clock, QObject* parent)
    : AudioPlayer(clock, std::random_device {}(), parent)
{ }

AudioPlayer::AudioPlayer(Clock& clock, std::uint64_t randomSeed, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(new RendererDevice(randomSeed, this))
{
    m_feeder.setTimerType(Qt::PreciseTimer);
    m_feeder.setInterval(kFeedIntervalMs);
    connect(&m_feeder, &QTimer::timeout, this, &AudioPlayer::feed);
}

AudioPlayer::~AudioPlayer()
{
    endPreparation();
    cancelTimers();
    closeOutput();
}

void AudioPlayer::playAlarm(const QString& soundId, const AlarmPlayOptions& options)
{
    const FadePlan fade = fadePlanFrom(options);
    const SoundDefinition& sound = soundFor(soundId);
    // In a prepared output the sound is written at once behind the short primer of silence. The
    // ring uses up the preparation, so the stop that ends it closes the output as usual.
    const bool running = m_prepared && m_sink != nullptr;
    endPreparation();
    silence();
    if (!running)
        closeOutput();
    m_source->withRenderer([&](ToneRenderer& renderer) { renderer.playAlarm(sound, fade); });
    m_playing = true;
    if (running)
        feed();
    else
        openOutput();
}

void AudioPlayer::preview(const QString& soundId)
{
    // A preview plays in a prepared output and leaves it prepared.
    const bool running = m_prepared && m_sink != nullptr;
    silence();
    if (!running)
        closeOutput();
    const SoundDefinition& sound = soundFor(soundId);
    m_source->withRenderer([&](ToneRenderer& renderer) { renderer.preview(sound); });
    m_playing = true;
    m_previewEnd = m_clock.callAfter(NoteSequencer::previewLengthMs(sound), [this] {
        m_previewEnd = 0;
        endPreview();
    });
    if (running)
        feed();
    else
        openOutput();
}

void AudioPlayer::stop()
{
    silence();
    if (!m_prepared)
        closeOutput();
}

void AudioPlayer::prepareOutput(qint64 holdMs)
{
    if (m_prepareEnd != 0)
        m_clock.cancel(std::exchange(m_prepareEnd, 0));
    m_prepareEnd = m_clock.callAfter(holdMs, [this] {
        m_prepareEnd = 0;
        releasePreparedOutput();
    });
    m_prepared = true;
    // An output that is open already (a preview, a ring, an earlier preparation) stays open.
    if (!m_sink)
        openOutput();
}

void AudioPlayer::releasePreparedOutput()
{
    const bool wasPrepared = m_prepared;
    endPreparation();
    // A sound still playing (or a preview's tail still draining) closes its output when it ends.
    if (wasPrepared && !m_playing && m_drain == 0)
        closeOutput();
}

void AudioPlayer::endPreparation()
{
    m_prepared = false;
    if (m_prepareEnd != 0)
        m_clock.cancel(std::exchange(m_prepareEnd, 0));
}

void AudioPlayer::silence()
{
    m_playing = false;
    cancelTimers();
    m_source->withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
}

QList<AudioPlayer::SoundEntry> AudioPlayer::getAvailableSounds() const
{
    QList<SoundEntry> sounds;
    for (const SoundDefinition& sound : SOUNDS) {
        sounds.append({QString::fromUtf8(sound.id.data(), static_cast<qsizetype>(sound.id.size())),
            QString::fromUtf8(sound.name.data(), static_cast<qsizetype>(sound.name.size()))});
    }
    return sounds;
}

void AudioPlayer::endPreview()
{
    // The renderer has ended the preview on its own sample clock; the output still holds what was
    // rendered ahead, so it is closed once that has played.
    m_playing = false;
    if (!m_sink) {
        m_source->withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
        return;
    }
    const qint64 bufferedMs = m_sink->format().durationForBytes(static_cast<qint32>(m_sink->bufferSize())) / 1000;
    m_drain = m_clock.callAfter(bufferedMs, [this] {
        m_drain = 0;
        m_source->withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
        if (!m_prepared)
            closeOutput();
    });
}

void AudioPlayer::cancelTimers()
{
    if (m_previewEnd != 0)
        m_clock.cancel(std::exchange(m_previewEnd, 0));
    if (m_drain != 0)
        m_clock.cancel(std::exchange(m_drain, 0));
}

void AudioPlayer::openOutput()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcSound).noquote() << "Audio output unavailable:" << u"no audio output device"_s;
        return;
    }
    const QAudioFormat format = outputFormat(device);
    if (!format.isValid()) {
        qCWarning(lcSound).noquote() << "Audio output unavailable:" << u"no supported sample format on"_s
                                     << device.description();
        return;
    }
    m_source->setOutputFormat(format);
    m_sink = new QAudioSink(device, format, this);
    m_sink->setBufferSize(format.bytesForDuration(kOutputBufferUs));
    connect(m_sink, &QAudioSink::stateChanged, this, [this, sink = m_sink] {
        if (sink == m_sink && sink->error() == QAudio::FatalError) {
            qCWarning(lcSound).noquote() << "Audio output failed:" << errorText(sink->error());
            closeOutput();
        }
    });
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        qCWarning(lcSound).noquote() << "Audio output unavailable:" << errorText(m_sink->error());
        closeOutput();
        return;
    }
    m_feeder.start();
    feed();
}

void AudioPlayer::feed()
{
    if (!m_sink || !m_output)
        return;
    const QAudioFormat format = m_sink->format();
    const qint64 frameBytes = format.bytesPerFrame();
    const qint64 free = m_sink->bytesFree();
    qint64 wanted = free;
    if (!m_playing) {
        // Silent: hold only the primer, so that a sound that starts now queues behind little.
        const qint64 queued = m_sink->bufferSize() - free;
        wanted = std::min(free, format.bytesForDuration(kPrimerUs) - queued);
    }
    wanted = wanted / frameBytes * frameBytes;
    if (wanted <= 0)
        return;
    if (m_feedBuffer.size() < wanted)
        m_feedBuffer.resize(wanted);
    const qint64 rendered = m_source->read(m_feedBuffer.data(), wanted);
    if (rendered > 0)
        m_output->write(m_feedBuffer.constData(), rendered);
}

void AudioPlayer::closeOutput()
{
    m_feeder.stop();
    m_output = nullptr; // owned by the sink
    if (!m_sink)
        return;
    QAudioSink* sink = std::exchange(m_sink, nullptr);
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater(); // may be inside one of its own signals
}
