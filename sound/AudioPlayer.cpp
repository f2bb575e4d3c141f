#include "sound/AudioPlayer.h"

#include "sound/RendererDevice.h"
#include "sound/SinkFeeder.h"
#include "sound/SoundTable.h"

#include <algorithm>
#include <random>
#include <type_traits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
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

// Runs fn on the object's thread and waits for it.
template<typename Fn> auto runOn(QObject* object, Fn fn)
{
    std::invoke_result_t<Fn> result {};
    QMetaObject::invokeMethod(
        object, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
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
    m_thread.setObjectName(u"Sound output"_s);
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
    const bool running = m_prepared && hasOpenOutput();
    endPreparation();
    silence();
    if (!running)
        closeOutput();
    m_source->withRenderer([&](ToneRenderer& renderer) { renderer.playAlarm(sound, fade); });
    m_playing = true;
    if (!running || !feedNow())
        openOutput();
}

void AudioPlayer::preview(const QString& soundId)
{
    // A preview plays in a prepared output and leaves it prepared.
    const bool running = m_prepared && hasOpenOutput();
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
    if (!running || !feedNow())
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
    if (!hasOpenOutput())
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
    if (m_feeder)
        m_feeder->setPlaying(false);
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
    if (!m_feeder) {
        m_source->withRenderer([](ToneRenderer& renderer) { renderer.stop(); });
        return;
    }
    m_drain = m_clock.callAfter(m_outputBufferMs, [this] {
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
    closeOutput();
    m_thread.start();
    auto feeder = std::make_unique<SinkFeeder>(*m_source);
    feeder->setPlaying(m_playing);
    feeder->moveToThread(&m_thread);
    SinkFeeder* const output = feeder.get();
    if (!runOn(output, [output] { return output->open(); })) {
        m_thread.quit();
        m_thread.wait();
        return; // the feeder is destroyed here, its thread finished
    }
    ++m_outputsOpened;
    m_outputBufferMs = runOn(output, [output] { return output->bufferMs(); });
    // A loss is told from the output thread; it closes only the output it was told for.
    connect(output, &SinkFeeder::lost, this, [this, opened = m_outputsOpened] {
        if (opened == m_outputsOpened)
            closeOutput();
    });
    m_feeder = std::move(feeder);
}

bool AudioPlayer::feedNow()
{
    if (!m_feeder)
        return false;
    m_feeder->setPlaying(m_playing);
    SinkFeeder* const output = m_feeder.get();
    return runOn(output, [output] { return output->feedNow(); });
}

void AudioPlayer::closeOutput()
{
    if (!m_feeder)
        return;
    SinkFeeder* const output = m_feeder.get();
    runOn(output, [output] {
        output->close();
        return true;
    });
    m_thread.quit();
    m_thread.wait();
    m_feeder.reset(); // its thread has finished and its sink is gone
    m_outputBufferMs = 0;
}
