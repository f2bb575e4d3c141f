#include "host/PowerCommands.h"

#include "base/CommandResult.h"
#include "host/BusConnection.h"
#include "host/SessionPower.h"

using namespace Qt::StringLiterals;

namespace {

const QString kInhibitorWho = u"Lerchruf"_s;
const QString kInhibitorWhy = u"Keeping the computer awake for alarms"_s;

} // namespace

PowerCommands::PowerCommands(const ProcessLauncher& launcher, const PlatformTools& tools, PowerServices services)
    : m_launcher(launcher)
    , m_tools(tools)
    , m_services(std::move(services))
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
    const QString success = u"Sleep prevented for %1 minutes"_s.arg(minutes);
    const ToolCommand keepAwake = m_tools.keepDisplayAwake(seconds);
    if (m_tools.platform() != HostPlatform::Linux)
        return start(keepAwake, success);

    const BusConnection systemBus(BusConnection::Bus::System, m_services.systemBusAddress);
    const Result<QDBusUnixFileDescriptor> inhibitor = takeSleepInhibitor(systemBus, kInhibitorWho, kInhibitorWhy);
    if (!inhibitor)
        return commandError(u"Error: "_s + inhibitor.error());
    // The holder has its own copy now; this one closes when the call ends.
    const Result<> held
        = m_launcher.startDetached(keepAwake.program, keepAwake.arguments, inhibitor.value().fileDescriptor());
    if (!held)
        return commandError(u"Error: the inhibitor cannot be held: "_s + held.error());
    return commandResult(success);
}

CommandReply PowerCommands::wakeScreen() const
{
    const QString success = u"Screen awakened"_s;
    if (m_tools.platform() != HostPlatform::Linux)
        return start(m_tools.wakeDisplay(), success);

    const BusConnection sessionBus(BusConnection::Bus::Session, m_services.sessionBusAddress);
    const Result<std::optional<ScreenSaverService>> saver = findScreenSaver(sessionBus);
    if (saver && saver.value()) {
        if (const Result<> woken = simulateUserActivity(sessionBus, *saver.value()); !woken)
            return commandError(u"Error: "_s + woken.error());
        return commandResult(success);
    }
    if (m_services.x11Display)
        return start(m_tools.wakeDisplay(), success);
    return commandError(u"Error: "_s
        + (saver ? u"no screen saver on the session bus (neither org.freedesktop.ScreenSaver nor "
                   u"org.gnome.ScreenSaver)"_s
                 : saver.error()));
}
