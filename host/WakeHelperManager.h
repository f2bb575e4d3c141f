#pragma once

#include "base/CommandCaller.h"
#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"
#include "host/ResourceDir.h"
#include "schedule/HelperPaths.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The status of the wake helper as the settings panel shows it.
struct WakeHelperStatus
{
    bool installed = false; // the current or the former installation is installed
    bool daemon_loaded = false; // the system runs the selected installation's daemon
    bool has_schedule = false; // the selected schedule file is readable, enabled and has a nextWake
    std::optional<QString> next_wake; // its nextWake, whatever "enabled" says
    std::optional<QString> log_tail; // last 10 lines of the selected log; none when unreadable

    friend bool operator==(const WakeHelperStatus&, const WakeHelperStatus&) = default;
};

// The members as a JSON object (for the command reply).
QJsonObject toJsonObject(const WakeHelperStatus& status);
// Compact JSON with the members in declaration order and none as null, e.g.
// {"installed":true,"daemon_loaded":true,"has_schedule":true,"next_wake":"2025-03-04T06:30:00","log_tail":null}
QByteArray toCompactJson(const WakeHelperStatus& status);

// The last 10 lines of a log's bytes: lines end at each line feed (a carriage return right before
// it is dropped, a final line feed starts no further line), joined by single line feeds with none
// at the end. An empty log gives an empty text; bytes that are not valid UTF-8 give none.
std::optional<QString> logTail(const QByteArray& log);

// The host's side of the wake helper: whether it is installed, its status, and installing or
// removing it by running the scripts in the resources' "helpers" folder as administrator. Keeps no
// state; every answer comes from the file system and the tools at the time of the call.
class WakeHelperManager
{
public:
    WakeHelperManager(const HelperPaths& paths, const ProcessLauncher& launcher, const PlatformTools& tools,
        ResourceDirProvider resourceDir);

    bool isWakeHelperInstalled() const;
    // Waits for the job tool. Degrades member by member, never fails. The schedule and the log
    // are read only when they are regular files (a FIFO or a link in the shared folder counts as
    // no file), so nothing but the tool can hold the answer up.
    WakeHelperStatus wakeHelperStatus() const;
    // Runs "helpers/install.sh <helpers dir>" as administrator and waits, approval dialog included.
    // "Wake Helper installed successfully.\n<script output>"; errors "Resource dir error: ...",
    // "Install script not found at: ...", "Failed to run installer: ...",
    // "Installation canceled by the user.", "Installation failed: <script errors>".
    CommandReply installWakeHelper() const;
    // Runs "helpers/uninstall.sh" as administrator and waits. "Wake Helper uninstalled
    // successfully."; errors as for install with "Uninstall"/"uninstaller"/"Uninstallation".
    CommandReply uninstallWakeHelper() const;

private:
    const HelperPaths& m_paths;
    const ProcessLauncher& m_launcher;
    const PlatformTools& m_tools;
    ResourceDirProvider m_resourceDir;
};
