#pragma once

#include "sound/SampleLayout.h"

#include <QtGlobal>

#include <functional>

// What an audio output reads: the player's renderer. Every method may be called from the output
// thread while the interface thread commands the renderer: the source takes its own lock.
class SampleSource
{
public:
    // The frames per second the source renders at; the output is opened at this rate.
    virtual int sampleRate() const = 0;
    // The layout the next reads hand out (see SampleLayout).
    virtual void setOutputLayout(const SampleLayout& layout) = 0;
    // Renders up to maxSize bytes of whole frames into data; answers how many it wrote.
    virtual qint64 readSamples(char* data, qint64 maxSize) = 0;

protected:
    ~SampleSource() = default;
};

// One audio output and its feeding, as the sound output module makes it (sound/output): the
// player's way to the system's audio device, loaded only while a sound is prepared or plays, so
// that the audio library and its threads are not in the process otherwise.
//
// Threads: the output is made, used and destroyed on the player's output thread, in this order:
// the factory, open, any number of feedNow and bufferMs, close, the destructor. Only setPlaying is
// called from other threads. The output's timers and the audio library's objects live on the
// output thread, so everything of the module is gone once the destructor has returned and the
// output thread has finished; only then may the module be unloaded.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;

    // Opens the device and starts feeding from the source. On failure writes "Audio output
    // unavailable: <reason>" and answers false, with nothing open.
    virtual bool open() = 0;
    // Stops the feeding and closes the device at once; what it still held is dropped.
    virtual void close() = 0;
    // Whether a sound plays: read by every feed. Set from any thread.
    virtual void setPlaying(bool playing) = 0;
    // Tops the device up now (a whole buffer when a sound plays). Answers whether it is open.
    virtual bool feedNow() = 0;
    // The device's buffer as a duration; 0 while closed.
    virtual qint64 bufferMs() const = 0;
};

// What the factory gets: the source to read, and what to call (on the output thread) when the
// device or sound server goes away while open. Both outlive the output.
struct SoundOutputSetup
{
    SampleSource* source = nullptr;
    std::function<void()> lost;
};

// The module's one exported function, under the name below: a new output, closed, owned by the
// caller, who destroys it on the output thread. The version in the name changes with this header.
using SoundOutputFactory = SoundOutput* (*)(const SoundOutputSetup* setup);
inline constexpr char kSoundOutputFactorySymbol[] = "lerchrufSoundOutputV1";
