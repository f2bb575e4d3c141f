#pragma once

#include "base/Result.h"
#include "sound/SoundOutput.h"

#include <QString>

// The sound output module (sound/output), loaded from a path the program gives: the audio library
// is in the process only while the module is loaded.
//
// The module is loaded with the system's loader directly (dlopen), with every symbol bound at once:
// a module that lacks one fails to load here, never later in the middle of a sound. (QLibrary shares
// one handle among all its objects of a file, and a load on one thread racing an unload on another
// could be handed that handle just as it was closed.)
//
// Threads: one object is used by one thread at a time (the player's interface thread); check() may
// run on any thread meanwhile. Loads and unloads take one lock of the process, so that the loader's
// error text belongs to the call that failed.
class OutputModule
{
public:
    explicit OutputModule(QString path);
    ~OutputModule();
    OutputModule(const OutputModule&) = delete;
    OutputModule& operator=(const OutputModule&) = delete;

    // Loads the module and finds its factory, unless loaded already. On failure nothing stays
    // loaded and the error says why, naming the file.
    Result<> load();
    // Unloads the module. Every output it made must be destroyed and its thread finished before.
    void unload();
    bool isLoaded() const { return m_factory != nullptr; }
    // A new output, closed, to be used and destroyed on the output thread (see SoundOutput); null
    // unless loaded.
    SoundOutput* make(const SoundOutputSetup& setup) const;

    // Whether the module at path loads and has its factory: loads it, finds the factory and
    // unloads it again.
    static Result<> check(const QString& path);

    const QString& path() const { return m_path; }

private:
    QString m_path;
    void* m_handle = nullptr;
    SoundOutputFactory m_factory = nullptr;
};
