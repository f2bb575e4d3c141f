#include "host/PowerCommands.h"

#include "base/CommandResult.h"

using namespace Qt::StringLiterals;

PowerCommands::PowerCommands(const ProcessLauncher& launcher, const PlatformTools& tools)
    : m_launcher(launcher)
    , m_tools(tools)
{ }

CommandReply PowerCommands::start(const ToolCommand& tool, const QString& success) const
{
    if (const Result<> started = m_launcher.startDetached(tool.program, tool.arguments); !started)
        return commandError(u"Error: "_s + started.error());
    return commandResult(success);
}

CommandReply PowerCommands::preventSleep(std::uint32_t minutes) const
{
    const std::uint64_t seconds = std::uint64_t {minutes} * 60u;
    return start(m_tools.keepDisplayAwake(seconds), u"Sleep prevented for %1 minutes"_s.arg(minutes));
}

CommandReply PowerCommands::wakeScreen() const
{
    return start(m_tools.wakeDisplay(), u"Screen awakened"_s);
}
