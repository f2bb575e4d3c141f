#include "host/WakeScheduleWriter.h"

#include "base/CommandResult.h"
#include "host/FileReplace.h"
#include "host/HelperInstallChecks.h"
#include "host/HostLog.h"
#include "schedule/WakeScheduleFormat.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// The file's bytes for schedule, within what the wake helper reads. A label too long for that is
// cut, between two characters, to the longest start that fits (the helper needs only the wake time);
// when even an empty label does not fit, the error text.
struct FittedSchedule
{
    QByteArray bytes; // empty when it does not fit
    QString error;
};

FittedSchedule fitForTheHelper(WakeSchedule schedule)
{
    QByteArray bytes = writeWakeSchedule(schedule);
    if (bytes.size() <= kMaxWakeScheduleBytes)
        return {bytes, {}};
    const QString label = schedule.label.value_or(QString());
    const auto cutAt
        = [&label](qsizetype units) { return units > 0 && label.at(units - 1).isHighSurrogate() ? units - 1 : units; };
    const auto bytesWith = [&schedule, &label](qsizetype units) {
        if (schedule.label)
            schedule.label = label.left(units);
        return writeWakeSchedule(schedule);
    };
    QByteArray shortest = bytesWith(0);
    if (shortest.size() > kMaxWakeScheduleBytes) {
        return {{},
            u"it would be %1 bytes, more than the %2 bytes the wake helper reads"_s.arg(shortest.size())
                .arg(kMaxWakeScheduleBytes)};
    }
    // Longest start of the label that fits: fits(low) holds, fits(high) does not.
    qsizetype low = 0;
    qsizetype high = label.size();
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        (bytesWith(middle).size() <= kMaxWakeScheduleBytes ? low : high) = middle;
    }
    const qsizetype kept = cutAt(low);
    qCWarning(lcHost).noquote() << u"Wake schedule label shortened from %1 to %2 characters to fit the %3 bytes the "
                                   u"wake helper reads"_s.arg(label.size())
                                       .arg(kept)
                                       .arg(kMaxWakeScheduleBytes);
    return {bytesWith(kept), {}};
}

} // namespace

WakeScheduleWriter::WakeScheduleWriter(const HelperPaths& paths, const Clock& clock)
    : m_paths(paths)
    , m_clock(clock)
{ }

CommandReply WakeScheduleWriter::updateWakeSchedule(const std::optional<QString>& nextWake,
    const std::optional<QString>& alarmTime, const std::optional<QString>& label) const
{
    const FittedSchedule fitted = fitForTheHelper({nextWake, nextWake.has_value(), alarmTime, label});
    if (fitted.bytes.isEmpty())
        return commandError(u"Cannot write schedule: "_s + fitted.error);

    const HelperInstallation& installation = selectedInstallation(m_paths);
    if (const Result<> made = createDirectories(installation.dataDir); !made)
        return commandError(u"Cannot create directory: "_s + made.error());
    // World-writable so every user's instance can write the schedule, sticky so no user can delete or
    // replace another's file in it (the install script creates the folder the same way).
    (void)setFolderMode(installation.dataDir, 01777);

    if (const Result<> written = replaceFileContent(installation.scheduleFile, fitted.bytes, 0666); !written)
        return commandError(u"Cannot write schedule: "_s + written.error());

    if (nextWake)
        return commandResult(QString(u"Wake schedule updated: "_s + *nextWake));
    return commandResult(u"Wake schedule disabled"_s);
}

CommandReply WakeScheduleWriter::scheduleWake(std::uint8_t hour, std::uint8_t minute) const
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
    if (const Result<> written = replaceFileContent(installation.scheduleFile, writeWakeSchedule(schedule)); !written)
        return commandError(u"Write error: "_s + written.error());
    return commandResult(QString(u"Wake scheduled for "_s + nextWake));
}
