#pragma once

#include "base/AlarmSound.h"
#include "base/Clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QAudioSink;
class RendererDevice;

// The one player of the interface: alarm sounds for the engine, previews for the editor. Lives on
// the interface thread. Every playAlarm and preview opens a fresh QAudioSink on the default output
// device, pulling from the renderer; stop closes it.
//
// The renderer times every note on its own sample clock. The injected clock only mirrors the end
// of a preview for the playing flag: isPlaying() turns false when a preview's time is over, and the
// output is closed once what was rendered has had time to play. With no audio device or sound
// server, playAlarm and preview write a warning and the flag and timing behave as usual; the next
// call tries a fresh output again.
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

    // The source the output pulls from. While no output is open, nothing else reads it, so
    // measurements may render from it directly.
    RendererDevice& source() { return *m_source; }
    bool hasOpenOutput() const { return m_sink != nullptr; }

private:
    void openOutput();
    void closeOutput();
    void endPreview();
    void cancelTimers();

    Clock& m_clock;
    RendererDevice* m_source;
    QAudioSink* m_sink = nullptr;
    bool m_playing = false;
    Clock::TimerId m_previewEnd = 0;
    Clock::TimerId m_drain = 0;
};
