#include "sound/AudioPlayer.h"

#include "sound/RendererDevice.h"
#include "sound/SoundLog.h"
#include "sound/SoundTable.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <random>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Requested output buffer: small enough to start quickly, large enough for the interface thread's
// pauses. (PulseAudio grants 70 ms for this request; a 40 ms request, granted as 30 ms, made
// Qt 6.4's PulseAudio sink play nothing at all in pull mode.)
constexpr qint64 kOutputBufferUs = 100'000;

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
{ }

AudioPlayer::~AudioPlayer()
{
    cancelTimers();
    closeOutput();
}

void AudioPlayer::playAlarm(const QString& soundId, const AlarmPlayOptions& options)
{
    const FadePlan fade = fadePlanFrom(options);
    stop();
    const SoundDefinition& sound = soundFor(soundId);
    m_source->withRenderer([&](ToneRenderer& renderer) { renderer.playAlarm(sound, fade); });
    m_playing = true;
    openOutput();
}

void AudioPlayer::preview(const QString& soundId)
{
    stop();
    const SoundDefinition& sound = soundFor(soundId);
    m_source->withRenderer([&](ToneRenderer& renderer) { renderer.preview(sound); });
    m_playing = true;
    m_previewEnd = m_clock.callAfter(NoteSequencer::previewLengthMs(sound), [this] {
        m_previewEnd = 0;
        endPreview();
    });
    openOutput();
}

void AudioPlayer::stop()
{
    m_playing = false;
    cancelTimers();
    m_source->withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
    closeOutput();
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
    m_sink->start(m_source);
    if (m_sink->error() != QAudio::NoError) {
        qCWarning(lcSound).noquote() << "Audio output unavailable:" << errorText(m_sink->error());
        closeOutput();
    }
}

void AudioPlayer::closeOutput()
{
    if (!m_sink)
        return;
    QAudioSink* sink = std::exchange(m_sink, nullptr);
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater(); // may be inside one of its own signals
}
