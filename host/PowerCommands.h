#pragma once

#include "base/CommandCaller.h"
#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"

#include <cstdint>

// Keeping the display awake and waking it. Both start a tool and answer as soon as it has started:
// the host never waits for it, never reads its output and never stops it, so each call adds one
// more independent tool that runs out on its own.
class PowerCommands
{
public:
    PowerCommands(const ProcessLauncher& launcher, const PlatformTools& tools);

    // Keeps the display awake for minutes * 60 seconds (computed in 64 bits: 4294967295 minutes
    // give 257698037700 seconds). "Sleep prevented for <minutes> minutes", or "Error: <reason>".
    CommandReply preventSleep(std::uint32_t minutes) const;
    // Wakes the display. "Screen awakened", or "Error: <reason>".
    CommandReply wakeScreen() const;

private:
    CommandReply start(const ToolCommand& tool, const QString& success) const;

    const ProcessLauncher& m_launcher;
    const PlatformTools& m_tools;
};
