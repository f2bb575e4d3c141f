#pragma once

#include "base/HostPlatform.h"

#include <QString>

// Where the wake helper lives once installed: one table for the current installation and one for
// the former one (the product's earlier name), which the host never installs but keeps serving.
//
// Every path is absolute. A non-empty root is put in front of each of them, so that tests can
// re-root the whole table inside a temporary folder; production uses the empty root.

// The daemon starts a fresh log before the current one would grow beyond this size, so the host
// never needs to read more than this much of the log's end to show its last lines.
inline constexpr qint64 kMaxHelperLogBytes = 256 * 1024;

struct HelperInstallation
{
    QString executable; // the daemon's program
    QString serviceFile; // launchd property list (macOS) or systemd unit (Linux)
    QString label; // the daemon's job label (launchd label, systemd unit name without .service)
    QString dataDir; // folder shared by all users that holds the schedule and the log
    QString scheduleFile; // wake schedule, written by the host, read by the daemon
    QString logFile; // written by the daemon, its tail shown by the host
};

class HelperPaths
{
public:
    explicit HelperPaths(const QString& root = {}, HostPlatform platform = nativeHostPlatform());

    const HelperInstallation& current() const { return m_current; }
    const HelperInstallation& former() const { return m_former; }

private:
    HelperInstallation m_current;
    HelperInstallation m_former;
};
