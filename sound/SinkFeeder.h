#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class QAudioSink;
class QIODevice;
class RendererDevice;

// One open audio output and its feeding, on the player's output thread (see AudioPlayer): the
// feeder is created on the interface thread, moved to the output thread, and from then on every
// method runs there (the player calls them through blocking queued invocations). The sink lives on
// that thread too, so its timers and its writes never wait for the interface thread.
//
// The output is a QAudioSink on the default device in push mode. While open it is topped up every
// 10 ms from the renderer: up to its whole buffer while a sound plays, and only to a primer of 2 ms
// of silence while it is silent, so that a sound that starts queues behind little.
class SinkFeeder final : public QObject
{
    Q_OBJECT
public:
    explicit SinkFeeder(RendererDevice& source);
    // Closes the sink: runs on the output thread, or on another once that thread has finished.
    ~SinkFeeder() override;

    // Opens the sink and starts feeding. On failure writes "Audio output unavailable: <reason>" and
    // answers false, with nothing open.
    bool open();
    // Stops the feeding and closes the sink at once; what it still held is dropped.
    void close();
    bool isOpen() const { return m_sink != nullptr; }

    // Whether a sound plays: read by every feed. Set from any thread.
    void setPlaying(bool playing) { m_playing.store(playing); }
    // Tops the sink up now (a whole buffer when a sound plays). Answers whether a sink is open.
    bool feedNow();
    // The sink's buffer as a duration; 0 while closed.
    qint64 bufferMs() const;

signals:
    // The device or sound server is gone ("Audio output failed: ..." is written); the sink stays
    // open but plays nothing until closed.
    void lost();

private:
    RendererDevice& m_source;
    std::unique_ptr<QAudioSink> m_sink; // made on the output thread, so it lives there
    QIODevice* m_output = nullptr; // the sink's writing end
    QTimer m_timer {this}; // a child, so that it moves to the output thread with the feeder
    QByteArray m_buffer;
    std::atomic<bool> m_playing = false;
};
