#include "host/NotificationCommands.h"

#include "base/CommandResult.h"

using namespace Qt::StringLiterals;

NotificationCommands::NotificationCommands(const ProcessLauncher& launcher, const PlatformTools& tools)
    : m_launcher(launcher)
    , m_tools(tools)
{ }

CommandReply NotificationCommands::notifyMissedAlarm(const QString& label, const QString& time,
    const std::optional<QString>& title, const std::optional<QString>& body) const
{
    const QString shownTitle = title.value_or(u"Missed alarm"_s);
    const QString shownBody = body.value_or(
        (label.isEmpty() ? u"Alarm"_s : label) + u" at "_s + time + u": the computer was asleep or switched off."_s);
    const ToolCommand tool = m_tools.showNotification(shownTitle, shownBody);
    if (const Result<> started = m_launcher.startDetached(tool.program, tool.arguments); !started)
        return commandError(u"Error: "_s + started.error());
    return commandResult(u"Notification sent"_s);
}
