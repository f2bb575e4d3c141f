#pragma once

#include "base/AlarmSound.h"
#include "base/Clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>

class OutputModule;
class RendererDevice;
class SoundOutput;

// The one player of the interface: alarm sounds for the engine, previews for the editor.
//
// The output comes from the sound output module (see SoundOutput, OutputModule), at the path given
// to the constructor: the module is loaded when an output is first needed (a preparation ahead of a
// ring, a ring, a preview) and unloaded kUnloadAfterMs after the last output closed (its thread has
// finished then), unless another has opened meanwhile, so that the audio library and its threads
// leave the process while nothing is prepared or playing. The wait lets the sound server's answers
// to the closing arrive and be handled first: unloaded at once after a close, the audio library's
// teardown (Qt 6.4 on PulseAudio) met its own server thread still handling them, and aborted or hung
// the process in roughly one of several hundred unloads. A module that cannot be loaded is said as
// an output that cannot be opened (below). The player's destruction (at quit) unloads at once, as
// the process's own exit always did.
//
// Threads: the player's methods run on the interface thread. While an output is open, a thread of
// its own (the output thread) holds it and feeds it: it tops it up every 10 ms from
// the renderer, up to its buffer (about half a second) while a sound plays, and only to a primer of 2 ms of
// silence while it is silent. The interface thread reaches the output thread only through blocking
// calls that open, feed or close the output, so each of the player's methods has done its part on
// the output when it returns; the sound then never waits for the interface thread (a long paint of
// the ringing overlay, a busy machine). The renderer is shared by both threads under its lock. The
// output thread starts when an output opens and ends when it closes; the sound server plays what
// was written on its own time.
//
// A sound starts by writing a whole buffer at once, before the call that starts it returns.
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
// warning and the flag and timing behave as usual; the next call tries a fresh output again. An
// output whose device or server goes away while open ("Audio output failed") is closed, and the
// next call tries a fresh one.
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

    // outputModule: the path of the sound output module's file.
    AudioPlayer(Clock& clock, const QString& outputModule, QObject* parent = nullptr);
    // randomSeed fixes the notes of the random patterns (for measurements).
    AudioPlayer(Clock& clock, const QString& outputModule, std::uint64_t randomSeed, QObject* parent = nullptr);
    ~AudioPlayer() override;

    static constexpr qint64 kUnloadAfterMs = 1000;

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
    bool hasOpenOutput() const { return m_output != nullptr; }
    // Whether the sound output module is loaded.
    bool hasOutputModule() const;
    // How many outputs were opened so far (a prepared output that plays the ring counts once).
    int outputsOpened() const { return m_outputsOpened; }
    // What the open output holds at most, as a duration; 0 while none is open.
    qint64 outputBufferMs() const { return m_outputBufferMs; }
    // Whether the output thread runs.
    bool hasOutputThread() const { return m_thread.isRunning(); }

private:
    void openOutput();
    // Starts the sound in the open output: a whole buffer is written before this returns. Answers
    // false when the output was lost meanwhile.
    bool feedNow();
    // Closes the output and ends its thread; the module stays loaded.
    void dropOutput();
    // Closes the output, ends its thread and unloads the module after kUnloadAfterMs.
    void closeOutput();
    void unloadLater();
    void endPreparation();
    void silence();
    void endPreview();
    void cancelTimers();

    Clock& m_clock;
    RendererDevice* m_source;
    QThread m_thread; // the output thread
    // Lives on the output thread: what the blocking calls into the output run on.
    std::unique_ptr<QObject> m_onOutputThread;
    std::unique_ptr<OutputModule> m_module;
    SoundOutput* m_output = nullptr; // made, used and destroyed on m_thread while open
    qint64 m_outputBufferMs = 0;
    int m_outputsOpened = 0;
    bool m_playing = false;
    bool m_prepared = false;
    Clock::TimerId m_prepareEnd = 0;
    Clock::TimerId m_previewEnd = 0;
    Clock::TimerId m_drain = 0;
    Clock::TimerId m_unload = 0;
};
