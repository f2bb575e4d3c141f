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
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }

    QList<Play> plays;
    int stops = 0;
    bool playing = false;
};
