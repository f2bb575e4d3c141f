#pragma once

#include "sound/SoundOutput.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;

// The sound output through Qt Multimedia (see SoundOutput for the threads: everything here, the
// sink and the timer included, is made and destroyed on the player's output thread, so the sink's
// timers and its writes never wait for the interface thread).
//
// The output is a QAudioSink on the default device in push mode. While open it is topped up every
// 10 ms from the source: up to its whole buffer while a sound plays, and only to a primer of 2 ms
// of silence while it is silent, so that a sound that starts queues behind little.
//
// It has no Q_OBJECT: the meta-type of a class with one is a unique symbol, and a library with
// unique symbols is never unloaded by the system's loader.
class SinkFeeder final : public QObject, public SoundOutput
{
public:
    SinkFeeder(SampleSource& source, std::function<void()> lost);
    ~SinkFeeder() override;

    bool open() override;
    void close() override;
    void setPlaying(bool playing) override { m_playing.store(playing); }
    bool feedNow() override;
    qint64 bufferMs() const override;

private:
    SampleSource& m_source;
    // The device or sound server is gone ("Audio output failed: ..." is written); the sink stays
    // open but plays nothing until closed.
    std::function<void()> m_lost;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_output = nullptr; // the sink's writing end
    QTimer m_timer {this};
    QByteArray m_buffer;
    std::atomic<bool> m_playing = false;
};
