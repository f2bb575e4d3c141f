#pragma once

#include "base/AlarmSound.h"
#include "base/Clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QAudioSink;
class RendererDevice;

// The one player of the interface: alarm sounds for the engine, previews for the editor.
//
// Threads: everything here, the output's feeding timer included, runs on the interface thread; the
// sound server plays what was written on its own time. The output is a QAudioSink on the default
// device in push mode: while open it is topped up every 10 ms from the renderer, up to its buffer
// (about 70 ms) while a sound plays, and only to a primer of 2 ms of silence while it is silent.
// A sound starts by writing a whole buffer at once, in the call that starts it.
//
// Every playAlarm and preview opens a fresh output and stop closes it, unless the output is
// prepared: prepareOutput opens it ahead of a ring (the stream and the server's side of it exist
// and hold the primer), and a playAlarm then starts its sound in that output without opening one.
// The ring uses up the preparation: the stop that ends the ring closes the output. A preview or a
// stop while prepared keeps the output open and prepared. The preparation ends, and a silent
// output closes, at releasePreparedOutput or when the hold given to prepareOutput has passed.
//
// The renderer times every note on its own sample clock. The injected clock only mirrors the end
// of a preview for the playing flag (isPlaying() turns false when a preview's time is over, and the
// output is closed once what was rendered has had time to play) and times the hold of a
// preparation. With no audio device or sound server, playAlarm, preview and prepareOutput write a
// warning and the flag and timing behave as usual; the next call tries a fresh output again.
class AudioPlayer final : public QObject, public AlarmSound
{
    Q_OBJECT
public:
    struct SoundEntry
    {
        QString id;
        QString name;
        bool operator==(const SoundEntry&) const = default;
    };

    explicit AudioPlayer(Clock& clock, QObject* parent = nullptr);
    // randomSeed fixes the notes of the random patterns (for measurements).
    AudioPlayer(Clock& clock, std::uint64_t randomSeed, QObject* parent = nullptr);
    ~AudioPlayer() override;

    void playAlarm(const QString& soundId, const AlarmPlayOptions& options) override;
    void stop() override;
    // Up to six notes of the sound at a fixed volume; stops by itself.
    void preview(const QString& soundId);
    // The ten sounds in table order with their English names.
    QList<SoundEntry> getAvailableSounds() const;
    bool isPlaying() const { return m_playing; }

    // Opens the output ahead of a ring, if none is open, and keeps it open for holdMs milliseconds
    // (from this call; a second call restarts the hold) or until playAlarm uses it up.
    void prepareOutput(qint64 holdMs) override;
    // Ends the preparation at once; a silent output closes.
    void releasePreparedOutput() override;
    bool isOutputPrepared() const { return m_prepared; }

    // The source the output pulls from. While no output is open, nothing else reads it, so
    // measurements may render from it directly.
    RendererDevice& source() { return *m_source; }
    bool hasOpenOutput() const { return m_sink != nullptr; }

private:
    void openOutput();
    void feed();
    void closeOutput();
    void endPreparation();
    void silence();
    void endPreview();
    void cancelTimers();

    Clock& m_clock;
    RendererDevice* m_source;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_output = nullptr; // the sink's writing end
    QTimer m_feeder;
    QByteArray m_feedBuffer;
    bool m_playing = false;
    bool m_prepared = false;
    Clock::TimerId m_prepareEnd = 0;
    Clock::TimerId m_previewEnd = 0;
    Clock::TimerId m_drain = 0;
};
