#include "sound/NoteSequencer.h"

#include <algorithm>
#include <cmath>

NoteSequencer::NoteSequencer(int sampleRate, std::uint64_t randomSeed)
    : m_sampleRate(sampleRate)
    , m_random(randomSeed)
{ }

int NoteSequencer::previewLengthMs(const SoundDefinition& sound)
{
    return static_cast<int>(std::min<std::size_t>(sound.frequencies.size(), kPreviewMaxNotes)) * kPreviewStepMs;
}

void NoteSequencer::startAlarm(
    const SoundDefinition& sound, const FadePlan& fade, std::int64_t now, SequencerTarget& target)
{
    stop();
    m_mode = Mode::Alarm;
    m_sound = &sound;
    m_start = now;
    m_stepMs = sound.tempoMs;
    m_noteLength = std::llround(sound.tempoMs * 0.8 / 1000.0 * m_sampleRate);
    m_nextStep = now;
    target.setGain(fade.startVolume, true);

    if (fade.durationSeconds > 0) {
        m_fadeLevel = fade.startVolume;
        m_fadeEnd = fade.endVolume;
        m_fadeStep = (fade.endVolume - fade.startVolume) / (fade.durationSeconds * 10.0);
        m_fadeIndex = 1;
        m_nextFade = now + m_sampleRate * kFadeStepMs / 1000;
    }
}

void NoteSequencer::startPreview(const SoundDefinition& sound, std::int64_t now, SequencerTarget& target)
{
    stop();
    m_mode = Mode::Preview;
    m_sound = &sound;
    m_start = now;
    m_stepMs = kPreviewStepMs;
    m_noteLength = std::llround(kPreviewStepMs / 1000.0 * m_sampleRate);
    m_previewNotes = std::min<int>(static_cast<int>(sound.frequencies.size()), kPreviewMaxNotes);
    m_nextStep = now;
    target.setGain(kPreviewGain, true);
}

void NoteSequencer::stop()
{
    m_mode = Mode::Idle;
    m_sound = nullptr;
    m_k = 0;
    m_nextStep = kNever;
    m_nextFade = kNever;
}

std::int64_t NoteSequencer::nextEventAt() const
{
    return std::min(m_nextStep, m_nextFade);
}

std::int64_t NoteSequencer::stepTime(std::int64_t k) const
{
    // From the start each time, so that rounding never accumulates over hours of ringing.
    return m_start + k * m_stepMs * m_sampleRate / 1000;
}

void NoteSequencer::fireDue(std::int64_t now, SequencerTarget& target)
{
    if (m_nextFade <= now)
        fadeStep(target);
    if (m_nextStep <= now) {
        if (m_mode == Mode::Alarm)
            alarmStep(target);
        else if (m_mode == Mode::Preview)
            previewStep(target);
    }
}

std::size_t NoteSequencer::alarmIndex()
{
    const auto n = static_cast<std::int64_t>(m_sound->frequencies.size());
    switch (m_sound->pattern) {
    case NotePattern::Random:
        return std::uniform_int_distribution<std::size_t>(0, static_cast<std::size_t>(n - 1))(m_random);
    case NotePattern::Alternate:
        return static_cast<std::size_t>(m_k % 2);
    case NotePattern::Wave: {
        const std::int64_t w = (m_k / 2) % n;
        return static_cast<std::size_t>(m_k % 2 == 0 ? w : n - 1 - w);
    }
    case NotePattern::Ascending:
    case NotePattern::Sequence:
        break;
    }
    return static_cast<std::size_t>(m_k % n);
}

void NoteSequencer::alarmStep(SequencerTarget& target)
{
    const double frequency = m_sound->frequencies[alarmIndex()];
    if (frequency > 0)
        target.startNote(m_sound->waveform, frequency, m_noteLength);
    ++m_k;
    m_nextStep = stepTime(m_k);
}

void NoteSequencer::previewStep(SequencerTarget& target)
{
    if (m_k >= m_previewNotes) {
        stop();
        target.silence();
        return;
    }
    const double frequency = m_sound->frequencies[static_cast<std::size_t>(m_k) % m_sound->frequencies.size()];
    if (frequency > 0)
        target.startNote(m_sound->waveform, frequency, m_noteLength);
    ++m_k;
    m_nextStep = stepTime(m_k);
}

void NoteSequencer::fadeStep(SequencerTarget& target)
{
    if (m_fadeLevel >= m_fadeEnd) {
        // Reached, or never meant to rise: the gain stays where it is.
        m_nextFade = kNever;
        return;
    }
    m_fadeLevel = std::min(m_fadeLevel + m_fadeStep, m_fadeEnd);
    target.setGain(m_fadeLevel, false);
    ++m_fadeIndex;
    m_nextFade = m_start + m_fadeIndex * m_sampleRate * kFadeStepMs / 1000;
}
