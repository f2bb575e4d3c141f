#pragma once

#include "sound/SoundTable.h"

#include <cstdint>
#include <limits>
#include <random>

// What the sequencer drives: the renderer's voices and its master gain.
class SequencerTarget
{
public:
    virtual void startNote(Waveform waveform, double frequencyHz, std::int64_t lengthSamples) = 0;
    // Sets the master gain: at once (start of a sound) or smoothed over a few samples (fade steps).
    virtual void setGain(double level, bool immediately) = 0;
    // Ends every note and sets the gain to 0 at once.
    virtual void silence() = 0;

protected:
    ~SequencerTarget() = default;
};

// Master volume of a ringing alarm: a staircase of 100 ms steps from startVolume towards
// endVolume that reaches it after durationSeconds and only ever rises.
struct FadePlan
{
    double startVolume = 0.1;
    double endVolume = 1.0;
    double durationSeconds = 30.0;
};

// Decides which note starts when, on the renderer's sample clock, so that note starts fall on
// exact multiples of the tempo with no timer jitter. All times are sample indices of the
// renderer's clock.
//
// An alarm sound plays one note step per tempo period without end (L = tempo x 0.8, leaving 20 %
// of each period silent) and fades as planned. A preview plays the first min(n, 6) list entries
// in list order, one every 250 ms, each 0.25 s long, at gain 0.6, then ends by itself.
class NoteSequencer
{
public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    static constexpr int kPreviewStepMs = 250;
    static constexpr int kPreviewMaxNotes = 6;
    static constexpr double kPreviewGain = 0.6;
    static constexpr int kFadeStepMs = 100;

    NoteSequencer(int sampleRate, std::uint64_t randomSeed);

    void startAlarm(const SoundDefinition& sound, const FadePlan& fade, std::int64_t now, SequencerTarget& target);
    void startPreview(const SoundDefinition& sound, std::int64_t now, SequencerTarget& target);
    // Forgets the running sound and every pending step; the caller silences the voices.
    void stop();

    bool running() const { return m_mode != Mode::Idle; }
    // The earliest sample at which fireDue() has work, kNever when nothing is pending.
    std::int64_t nextEventAt() const;
    // Handles every step that is due at `now` (notes, fade steps, the end of a preview).
    void fireDue(std::int64_t now, SequencerTarget& target);

    // How long a preview of this sound lasts, from its start to its automatic stop.
    static int previewLengthMs(const SoundDefinition& sound);

private:
    enum class Mode
    {
        Idle,
        Alarm,
        Preview
    };

    std::int64_t stepTime(std::int64_t k) const;
    std::size_t alarmIndex();
    void alarmStep(SequencerTarget& target);
    void previewStep(SequencerTarget& target);
    void fadeStep(SequencerTarget& target);

    int m_sampleRate;
    std::mt19937_64 m_random;
    Mode m_mode = Mode::Idle;
    const SoundDefinition* m_sound = nullptr;
    std::int64_t m_start = 0; // sample of step 0
    std::int64_t m_k = 0; // note counter, rests included
    std::int64_t m_nextStep = kNever;
    std::int64_t m_noteLength = 0;
    int m_stepMs = 0;
    int m_previewNotes = 0;

    double m_fadeLevel = 0;
    double m_fadeStep = 0;
    double m_fadeEnd = 0;
    std::int64_t m_fadeIndex = 0; // number of the next fade step, 1-based
    std::int64_t m_nextFade = kNever;
};
