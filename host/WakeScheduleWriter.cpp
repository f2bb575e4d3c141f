#include "WakeScheduleWriter.h"

#include "CommandResult.h"
#include "FileReplace.h"
#include "HelperInstallChecks.h"
#include "WakeScheduleFormat.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

WakeScheduleWriter::WakeScheduleWriter(const HelperPaths& paths, const Clock& clock)
    : m_paths(paths)
    , m_clock(clock)
{ }

CommandReply WakeScheduleWriter::update_wake_schedule(const std::optional<QString>& nextWake,
    const std::optional<QString>& alarmTime, const std::optional<QString>& label) const
{
    const HelperInstallation& installation = selectedInstallation(m_paths);
    if (const auto failure = createDirectories(installation.dataDir))
        return commandError(u"Cannot create directory: "_s + *failure);
    // World-writable so every user's instance can write the schedule, sticky so no user can delete or
    // replace another's file in it (the install script creates the folder the same way).
    (void)setFolderMode(installation.dataDir, 01777);

    const WakeSchedule schedule {nextWake, nextWake.has_value(), alarmTime, label};
    if (const auto failure = replaceFileContent(installation.scheduleFile, writeWakeSchedule(schedule), 0666))
        return commandError(u"Cannot write schedule: "_s + *failure);

    if (nextWake)
        return commandResult(QString(u"Wake schedule updated: "_s + *nextWake));
    return commandResult(u"Wake schedule disabled"_s);
}

CommandReply WakeScheduleWriter::schedule_wake(std::uint8_t hour, std::uint8_t minute) const
{
    if (hour > 23 || minute > 59) {
        return commandError(u"Invalid wake time: hour %1 and minute %2 given, the hour must be 0 to 23 and the "
                            u"minute 0 to 59"_s.arg(hour)
                                .arg(minute));
    }
    const QDateTime now = m_clock.now();
    const QTime wakeTime(hour, minute);
    const QDate wakeDate = wakeTime > now.time() ? now.date() : now.date().addDays(1);
    const QString nextWake = wakeDate.toString(u"yyyy-MM-dd"_s) + u'T' + wakeTime.toString(u"HH:mm:ss"_s);
    const QString alarmTime = wakeTime.toString(u"HH:mm"_s);

    const HelperInstallation& installation = selectedInstallation(m_paths);
    (void)createDirectories(installation.dataDir); // a failure shows up as the write's error
    const WakeSchedule schedule {nextWake, true, alarmTime, std::nullopt};
    if (const auto failure = replaceFileContent(installation.scheduleFile, writeWakeSchedule(schedule)))
        return commandError(u"Write error: "_s + *failure);
    return commandResult(QString(u"Wake scheduled for "_s + nextWake));
}
