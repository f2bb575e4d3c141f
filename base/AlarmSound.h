#pragma once

#include <QString>

#include <optional>

// What the alarm engine needs of the synthesizer. A missing option takes its default
// (startVolume 0.1, endVolume 1.0, duration 30 s); a given 0 stays 0.
struct AlarmPlayOptions
{
    std::optional<double> startVolume; // gain 0..1 at the start of the fade
    std::optional<double> endVolume; // gain 0..1 reached after the fade
    std::optional<double> duration; // fade length in seconds, 0 for none
};

class AlarmSound
{
public:
    virtual ~AlarmSound() = default;
    // Stops whatever plays, then plays the sound without end. An unknown id plays "gentle-rise".
    virtual void playAlarm(const QString& soundId, const AlarmPlayOptions& options) = 0;
    // Silences everything at once. Safe when nothing plays.
    virtual void stop() = 0;
    // Readies the output ahead of a ring that may come within holdMs milliseconds, so that the ring's
    // first sound is not delayed by opening it; a later call restarts the hold. The next playAlarm
    // uses the preparation up; otherwise it ends when the hold has passed or at releasePreparedOutput.
    virtual void prepareOutput(qint64 holdMs) = 0;
    // Ends a preparation at once (nothing rang). Safe when nothing is prepared.
    virtual void releasePreparedOutput() = 0;
};
