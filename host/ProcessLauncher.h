#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What a program run to its end left behind. Output is decoded as UTF-8, invalid bytes replaced by
// U+FFFD.
struct CapturedRun
{
    // Set when the program could not be started: the operating system's description of why (for
    // example "No such file or directory"). The other members are then meaningless.
    std::optional<QString> startFailure;
    // The program's exit code, or 128 + the signal number when a signal ended it (as shells report it).
    int exitStatus = -1;
    QString standardOutput;
    QString standardError;

    bool succeeded() const { return !startFailure && exitStatus == 0; }
};

// The host's one way to run operating-system tools.
//
// A program name without a slash is looked up in the search path, in order, like execvp(). The
// same search path is handed to the program as its PATH; the rest of the environment is the
// host's. Both operations may be called from any thread; neither touches Qt's event loop.
class ProcessLauncher
{
public:
    // How long startDetached() watches a started program for an early failure.
    static constexpr std::chrono::milliseconds kDefaultStartGrace {2000};

    // searchPath: the PATH to look programs up in. Empty means the host's own PATH at the time of
    // each call. Tests pass a folder of stub tools here.
    explicit ProcessLauncher(
        std::optional<QString> searchPath = std::nullopt, std::chrono::milliseconds startGrace = kDefaultStartGrace);

    // Starts the program in a session of its own, with standard input and output those of the
    // host and standard error kept aside, and watches it for the start grace. It failed when it
    // could not be started (the operating system's description of why, for example "No such file
    // or directory") or when it ended within the grace with a non-zero status or by a signal: then
    // the failure says so, with the last line it wrote to standard error ("sleep exited with
    // status 1: invalid time interval"). A program that ended well within the grace, or still runs
    // at its end, succeeded; what it does after that is not seen. The caller's thread waits at most
    // the grace. The program outlives the host; its exit is collected in the background so that it
    // never lingers as a zombie.
    //
    // heldDescriptor, when not negative, is handed to the program as its descriptor 3 (the caller
    // keeps its own): a keep-awake inhibitor that the program holds for as long as it runs.
    Result<> startDetached(const QString& program, const QStringList& arguments, int heldDescriptor = -1) const;

    // Runs the program to its end with standard input from /dev/null and returns its exit status
    // and both outputs. Blocks the calling thread for as long as the program runs. The outputs
    // are collected in anonymous temporary files rather than pipes, so a program that outlives a
    // host that stopped waiting for it (an installer when the program quits) is never killed by a
    // broken pipe; what a background child of the program writes after the program's exit is
    // not waited for.
    CapturedRun runCaptured(const QString& program, const QStringList& arguments) const;

private:
    std::optional<QString> m_searchPath;
    std::chrono::milliseconds m_startGrace;
};
