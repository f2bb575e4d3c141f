#pragma once

#include "base/AlarmSound.h"

#include <QList>
#include <QString>

// Records every call the engine makes into the synthesizer.
class RecordingSound final : public AlarmSound
{
public:
    struct Play
    {
        QString soundId;
        AlarmPlayOptions options;
    };
    void playAlarm(const QString& soundId, const AlarmPlayOptions& options) override
    {
        plays.append({soundId, options});
        playing = true;
        prepared = false;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    // A preparation lasts until the next play, a release or the end of its hold; the hold is only
    // recorded, since this double has no clock.
    void prepareOutput(qint64 holdMs) override
    {
        holds.append(holdMs);
        prepared = true;
    }
    void releasePreparedOutput() override
    {
        ++releases;
        prepared = false;
    }

    QList<Play> plays;
    int stops = 0;
    bool playing = false;
    QList<qint64> holds; // the hold of every prepareOutput, in ms
    int releases = 0;
    bool prepared = false;
};
