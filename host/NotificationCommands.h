#pragma once

#include "base/CommandCaller.h"
#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"

#include <QString>

#include <optional>

// Desktop notifications. The command starts the notification tool and answers as soon as it has
// started, like the power commands: the host never waits for the tool or reads its output.
class NotificationCommands
{
public:
    NotificationCommands(const ProcessLauncher& launcher, const PlatformTools& tools);

    // Tells the user that the alarm `label` (may be empty) at `time` (HH:MM) was missed. `title` and
    // `body` are the texts in the interface's language; when none is given the host's English one
    // is used: "Missed alarm", "<label, or Alarm> at <time>: the computer was asleep or switched
    // off." Answers "Notification sent", or "Error: <reason>" when the tool cannot be started.
    CommandReply notifyMissedAlarm(const QString& label, const QString& time, const std::optional<QString>& title,
        const std::optional<QString>& body) const;

private:
    const ProcessLauncher& m_launcher;
    const PlatformTools& m_tools;
};
