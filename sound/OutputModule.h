#pragma once

#include "base/Result.h"
#include "sound/SoundOutput.h"

#include <QLibrary>
#include <QString>

#include <memory>

// The sound output module (sound/output), loaded from a path the program gives: the audio library
// is in the process only while the module is loaded.
//
// Threads: one object is used by one thread at a time (the player's interface thread). Loading and
// unloading are safe beside a check() on another thread: the system's loader counts the loads.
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
    std::unique_ptr<QLibrary> m_library;
    SoundOutputFactory m_factory = nullptr;
};
