#include "sound/ToneRenderer.h"

#include <algorithm>

namespace {
// Notes of an alarm sound never overlap (each ends at 80 % of its period) and preview notes only
// touch; a few slots cover every case without the vector ever growing while a sound rings.
constexpr std::size_t kVoiceSlots = 8;
} // namespace

ToneRenderer::ToneRenderer(int sampleRate, std::uint64_t randomSeed)
    : m_sampleRate(sampleRate)
    , m_sequencer(sampleRate, randomSeed)
{
    m_voices.reserve(kVoiceSlots);
}

void ToneRenderer::playAlarm(const SoundDefinition& sound, const FadePlan& fade)
{
    stop();
    m_sequencer.startAlarm(sound, fade, m_clock, *this);
}

void ToneRenderer::preview(const SoundDefinition& sound)
{
    stop();
    m_sequencer.startPreview(sound, m_clock, *this);
}

void ToneRenderer::stop()
{
    m_sequencer.stop();
    silence();
}

void ToneRenderer::startNote(Waveform waveform, double frequencyHz, std::int64_t lengthSamples)
{
    m_voices.emplace_back(waveform, frequencyHz, m_sampleRate, lengthSamples);
}

void ToneRenderer::setGain(double level, bool immediately)
{
    m_gainTarget = level;
    if (immediately) {
        m_gain = level;
        m_gainRampLeft = 0;
        return;
    }
    m_gainRampLeft = kGainRampSamples;
    m_gainStep = (m_gainTarget - m_gain) / kGainRampSamples;
}

void ToneRenderer::silence()
{
    m_voices.clear();
    setGain(0.0, true);
}

void ToneRenderer::render(float* out, int frames)
{
    for (;;) {
        // Steps due at the current sample take effect before it is rendered, and the steps due
        // right after the last rendered sample as well, so that the state (a preview's end) is
        // exact at every call boundary.
        while (m_sequencer.nextEventAt() <= m_clock)
            m_sequencer.fireDue(m_clock, *this);
        if (frames <= 0)
            return;
        const int run = static_cast<int>(std::min<std::int64_t>(frames, m_sequencer.nextEventAt() - m_clock));
        renderSegment(out, run);
        out += run;
        frames -= run;
        m_clock += run;
    }
}

void ToneRenderer::renderSegment(float* out, int frames)
{
    std::fill(out, out + frames, 0.0f);
    if (m_voices.empty()) {
        // Nothing sounds: a pending gain ramp simply runs its course.
        m_gainRampLeft = std::max(0, m_gainRampLeft - frames);
        if (m_gainRampLeft == 0)
            m_gain = m_gainTarget;
        return;
    }
    for (Voice& voice : m_voices)
        voice.addTo(out, frames);
    std::erase_if(m_voices, [](const Voice& voice) { return voice.ended(); });

    int i = 0;
    for (; i < frames && m_gainRampLeft > 0; ++i, --m_gainRampLeft) {
        m_gain += m_gainStep;
        out[i] = static_cast<float>(out[i] * m_gain);
    }
    if (m_gainRampLeft == 0)
        m_gain = m_gainTarget; // no rounding left over from the ramp
    const auto gain = static_cast<float>(m_gain);
    for (; i < frames; ++i)
        out[i] *= gain;
}
