#include "sound/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Polynomial correction of a unit step at phase 0 spread over one sample on each side
// (PolyBLEP); t is the phase in cycles, dt the phase step per sample.
inline double polyBlep(double t, double dt)
{
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}
} // namespace

Voice::Voice(Waveform waveform, double frequencyHz, int sampleRate, std::int64_t lengthSamples)
    : m_waveform(waveform)
    , m_phaseStep(frequencyHz / sampleRate)
    , m_length(std::max<std::int64_t>(lengthSamples, 0))
    , m_attack(std::min<std::int64_t>(std::llround(kAttackSeconds * sampleRate), m_length))
{
    const double angle = 2.0 * std::numbers::pi * m_phaseStep;
    m_rotSin = std::sin(angle);
    m_rotCos = std::cos(angle);
    m_envelopeStep = m_attack > 0 ? kPeak / static_cast<double>(m_attack) : 0.0;
}

template<Waveform W> void Voice::addRun(float* out, int count)
{
    // One run never crosses the end of the attack, so the envelope slope is constant within it.
    for (int i = 0; i < count; ++i) {
        double wave;
        if constexpr (W == Waveform::Sine) {
            wave = m_sin;
            const double s = m_sin * m_rotCos + m_cos * m_rotSin;
            m_cos = m_cos * m_rotCos - m_sin * m_rotSin;
            m_sin = s;
        } else if constexpr (W == Waveform::Square) {
            double shifted = m_phase + 0.5;
            if (shifted >= 1.0)
                shifted -= 1.0;
            wave = (m_phase < 0.5 ? 1.0 : -1.0) + polyBlep(m_phase, m_phaseStep) - polyBlep(shifted, m_phaseStep);
            m_phase += m_phaseStep;
            if (m_phase >= 1.0)
                m_phase -= 1.0;
        } else {
            wave = 2.0 * m_phase - 1.0 - polyBlep(m_phase, m_phaseStep);
            m_phase += m_phaseStep;
            if (m_phase >= 1.0)
                m_phase -= 1.0;
        }
        out[i] += static_cast<float>(wave * m_envelope);
        m_envelope += m_envelopeStep;
    }
}

int Voice::addTo(float* out, int count)
{
    int done = 0;
    while (done < count && m_position < m_length) {
        if (m_position == m_attack) {
            // From the peak down to 0 at the end, recomputed from the exact values to avoid drift.
            m_envelope = kPeak;
            m_envelopeStep = -kPeak / static_cast<double>(m_length - m_attack);
        }
        const std::int64_t boundary = m_position < m_attack ? m_attack : m_length;
        const int run = static_cast<int>(std::min<std::int64_t>(count - done, boundary - m_position));
        switch (m_waveform) {
        case Waveform::Sine:
            addRun<Waveform::Sine>(out + done, run);
            break;
        case Waveform::Square:
            addRun<Waveform::Square>(out + done, run);
            break;
        case Waveform::Sawtooth:
            addRun<Waveform::Sawtooth>(out + done, run);
            break;
        }
        done += run;
        m_position += run;
    }
    return done;
}
