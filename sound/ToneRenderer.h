#pragma once

#include "sound/NoteSequencer.h"
#include "sound/SoundTable.h"
#include "sound/Voice.h"

#include <cstdint>
#include <vector>

// The synthesizer itself, in plain C++: mono float samples at a fixed rate, produced on demand.
// Its sample clock counts every sample ever rendered; the sequencer starts notes and fade steps
// at exact positions of that clock. Output = sum of notes (waveform x envelope) x master gain.
//
// Notes that have ended are released at once, so memory stays flat however long a sound rings.
// A change of the master gain by a fade step is spread over kGainRampSamples so that it does not
// click; the start of a sound and a stop take effect at the very next sample.
//
// Not thread-safe: one caller at a time (RendererDevice serialises the audio output's pulls and
// the player's commands).
class ToneRenderer final : private SequencerTarget
{
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kGainRampSamples = 32;

    explicit ToneRenderer(int sampleRate = kDefaultSampleRate, std::uint64_t randomSeed = 0);

    // Stops whatever plays, then plays the sound from the next sample on, without end.
    void playAlarm(const SoundDefinition& sound, const FadePlan& fade);
    // Stops whatever plays, then plays the sound's preview, which ends by itself.
    void preview(const SoundDefinition& sound);
    // Silences at once from the next sample on: no note, gain 0.
    void stop();

    // Writes the next `frames` samples into out and advances the sample clock.
    void render(float* out, int frames);

    // True while an alarm sound plays or a preview has not reached its end (by the sample clock).
    bool isPlaying() const { return m_sequencer.running(); }
    std::int64_t sampleClock() const { return m_clock; }
    int sampleRate() const { return m_sampleRate; }
    // The level the master gain is at or moving to.
    double masterGain() const { return m_gainTarget; }
    std::size_t soundingNotes() const { return m_voices.size(); }

private:
    void startNote(Waveform waveform, double frequencyHz, std::int64_t lengthSamples) override;
    void setGain(double level, bool immediately) override;
    void silence() override;
    void renderSegment(float* out, int frames);

    int m_sampleRate;
    std::int64_t m_clock = 0;
    NoteSequencer m_sequencer;
    std::vector<Voice> m_voices;
    double m_gain = 0;
    double m_gainTarget = 0;
    double m_gainStep = 0;
    int m_gainRampLeft = 0;
};
