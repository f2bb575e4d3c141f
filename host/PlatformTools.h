#pragma once

#include "base/HostPlatform.h"
#include "host/ProcessLauncher.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A tool to start: a program found on the search path and its arguments, one argv entry each.
struct ToolCommand
{
    QString program;
    QStringList arguments;

    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

// The operating-system tools behind the host's commands, one table per platform.
//
//   job                           macOS                                  Linux
//   keep the display awake S s    caffeinate -d -t S                     sleep S, holding the login manager's
//                                                                          inhibitor (see PowerCommands)
//   wake the display              caffeinate -u -t 5                     xset s reset, only on an X11 display
//                                                                          with no screen saver on the session bus
//   run bash as administrator     osascript -e 'do shell script ...'     pkexec bash <args...>
//   user refused the approval     stderr has "User canceled" or "-128"   pkexec exit status 126, or 127
//                                                                          with pkexec's "Not authorized"
//   is daemon LABEL loaded        launchctl print system/LABEL:          systemctl list-units --all --plain
//   --no-legend:
//                                   exit 0 and LABEL in the output         LABEL anywhere in the output
//   desktop notification          osascript -e 'display notification     notify-send --app-name=Lerchruf --
//                                   BODY with title TITLE'                 TITLE BODY
class PlatformTools
{
public:
    explicit PlatformTools(HostPlatform platform = nativeHostPlatform());

    HostPlatform platform() const { return m_platform; }

    ToolCommand keepDisplayAwake(std::uint64_t seconds) const;
    ToolCommand wakeDisplay() const;
    // Runs `bash` with the given arguments with administrator rights, after the system's approval
    // dialog. On macOS the arguments become one shell command line inside an AppleScript statement
    // (see shellQuote and appleScriptString); on Linux they stay separate argv entries.
    ToolCommand runAsAdministrator(const QStringList& bashArguments) const;
    // Whether a failed run of runAsAdministrator() means that the user refused the approval.
    bool approvalRefused(const CapturedRun& run) const;
    // Asks, with the user's rights, whether the system runs the daemon `label`. A user's
    // "launchctl list" shows only that user's own jobs, never a daemon of the system domain, which
    // anyone may query with "launchctl print system/<label>" instead.
    ToolCommand daemonQuery(const QString& label) const;
    // Whether a finished run of daemonQuery(label) says that the daemon is loaded.
    bool daemonLoaded(const CapturedRun& run, const QString& label) const;
    // Shows a desktop notification. On macOS both texts become AppleScript string literals (see
    // appleScriptString); on Linux they are argv entries after "--", so that a text beginning with
    // "-" is never taken for an option, and the body has its backslashes doubled and its markup
    // characters (& < >) written as entities, since notify-send and the daemon decode those.
    ToolCommand showNotification(const QString& title, const QString& body) const;

private:
    HostPlatform m_platform;
};

// One shell word: the text in single quotes, each single quote inside written as '\''.
QString shellQuote(const QString& word);
// An AppleScript string literal: the text in double quotes, a backslash put before each backslash
// and each double quote.
QString appleScriptString(const QString& text);
