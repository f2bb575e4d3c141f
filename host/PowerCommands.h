#pragma once

#include "base/CommandCaller.h"
#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"

#include <QString>

#include <cstdint>
#include <optional>

// Where the power commands find the desktop's services on Linux. Tests point the buses at private
// ones.
struct PowerServices
{
    std::optional<QString> systemBusAddress; // none: the system's own system bus
    std::optional<QString> sessionBusAddress; // none: the session's own bus
    // The window is on an X11 display, where the X11 tools may wake the screen when no screen
    // saver is on the session bus. Never on Wayland.
    bool x11Display = false;
};

// Keeping the computer awake and waking the screen. A success is answered only for what happened:
//
// - keep awake, macOS: caffeinate -d -t S, started and watched for the launcher's start grace.
// - keep awake, Linux: an "idle:sleep" inhibitor from the login manager over the system bus, held
//   by a `sleep S` started with the inhibitor's descriptor, so that it lasts exactly the S seconds
//   asked for, overlapping a renewal as a macOS keep-awake does, and whether or not the host still
//   runs. No bus, no login manager, a refusal or a holder that cannot run: an error with the reason.
// - wake the screen, macOS: caffeinate -u -t 5, watched.
// - wake the screen, Linux: SimulateUserActivity of the session's screen saver (freedesktop, then
//   GNOME); where none is on the session bus, `xset s reset` on an X11 display; otherwise an error.
//
// Each call is independent: nothing is kept between calls, and a keep-awake is never stopped
// early. Calls may run on any thread, concurrently; each waits at most for its bus call and the
// launcher's start grace.
class PowerCommands
{
public:
    PowerCommands(const ProcessLauncher& launcher, const PlatformTools& tools, PowerServices services);

    // Keeps the computer awake for minutes * 60 seconds (computed in 64 bits: 4294967295 minutes
    // give 257698037700 seconds). "Sleep prevented for <minutes> minutes", or "Error: <reason>".
    CommandReply preventSleep(std::uint32_t minutes) const;
    // Wakes the display. "Screen awakened", or "Error: <reason>".
    CommandReply wakeScreen() const;

private:
    CommandReply start(const ToolCommand& tool, const QString& success) const;

    const ProcessLauncher& m_launcher;
    const PlatformTools& m_tools;
    PowerServices m_services;
};
