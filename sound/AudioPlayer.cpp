#include "sound/AudioPlayer.h"

#include "sound/OutputModule.h"
#include "sound/RendererDevice.h"
#include "sound/SoundLog.h"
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

AudioPlayer::AudioPlayer(Clock& clock, const QString& outputModule, QObject* parent)
    : AudioPlayer(clock, outputModule, std::random_device {}(), parent)
{ }

AudioPlayer::AudioPlayer(Clock& clock, const QString& outputModule, std::uint64_t randomSeed, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(new RendererDevice(randomSeed, this))
    , m_onOutputThread(std::make_unique<QObject>())
    , m_module(std::make_unique<OutputModule>(outputModule))
{
    m_thread.setObjectName(u"Sound output"_s);
    m_onOutputThread->moveToThread(&m_thread);
}

AudioPlayer::~AudioPlayer()
{
    endPreparation();
    cancelTimers();
    if (m_unload != 0)
        m_clock.cancel(std::exchange(m_unload, 0));
    dropOutput();
    m_module->unload();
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
        dropOutput(); // the module stays for the output opened next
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
        dropOutput(); // the module stays for the output opened next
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
    if (m_output)
        m_output->setPlaying(false);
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
    if (!m_output) {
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

bool AudioPlayer::hasOutputModule() const
{
    return m_module->isLoaded();
}

void AudioPlayer::openOutput()
{
    dropOutput();
    if (m_unload != 0)
        m_clock.cancel(std::exchange(m_unload, 0));
    if (const Result<> loaded = m_module->load(); !loaded) {
        qCWarning(lcSound).noquote() << "Audio output unavailable:" << loaded.error();
        return;
    }
    m_thread.start();
    // A loss is told on the output thread; it closes only the output it was told for.
    SoundOutputSetup setup {m_source, [this, opened = m_outputsOpened + 1] {
                                QMetaObject::invokeMethod(
                                    this,
                                    [this, opened] {
                                        if (opened == m_outputsOpened)
                                            closeOutput();
                                    },
                                    Qt::QueuedConnection);
                            }};
    const bool playing = m_playing;
    OutputModule& module = *m_module;
    SoundOutput* const output = runOn(m_onOutputThread.get(), [&]() -> SoundOutput* {
        SoundOutput* made = module.make(setup);
        if (!made)
            return nullptr;
        made->setPlaying(playing);
        if (made->open())
            return made;
        delete made;
        return nullptr;
    });
    if (!output) {
        m_thread.quit();
        m_thread.wait();
        // The output, if one was made, is destroyed and its thread finished. Nothing plays that the
        // server could still be answering for (see the header), so the module goes at once.
        m_module->unload();
        return;
    }
    ++m_outputsOpened;
    m_output = output;
    m_outputBufferMs = runOn(m_onOutputThread.get(), [output] { return output->bufferMs(); });
}

bool AudioPlayer::feedNow()
{
    if (!m_output)
        return false;
    m_output->setPlaying(m_playing);
    SoundOutput* const output = m_output;
    return runOn(m_onOutputThread.get(), [output] { return output->feedNow(); });
}

void AudioPlayer::dropOutput()
{
    if (!m_output)
        return;
    // Closed and destroyed on its own thread, where its sink and timers live.
    SoundOutput* const output = std::exchange(m_output, nullptr);
    runOn(m_onOutputThread.get(), [output] {
        output->close();
        delete output;
        return true;
    });
    m_thread.quit();
    m_thread.wait();
    m_outputBufferMs = 0;
}

void AudioPlayer::closeOutput()
{
    dropOutput();
    unloadLater();
}

void AudioPlayer::unloadLater()
{
    if (m_unload != 0 || !m_module->isLoaded())
        return;
    m_unload = m_clock.callAfter(kUnloadAfterMs, [this] {
        m_unload = 0;
        // Nothing of the module is left: its output is destroyed and the output thread has finished
        // (the thread's finishing also ran the deferred deletions the audio library posted there).
        if (!m_output)
            m_module->unload();
    });
}
