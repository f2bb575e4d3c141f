#pragma once

#include "base/Clock.h"
#include "base/CommandCaller.h"
#include "schedule/HelperPaths.h"

#include <QString>

#include <cstdint>
#include <optional>

// The two commands that write the wake schedule file. The file goes to the data folder of the
// selected installation (the current one when installed, else the former one when installed, else
// the current one), chosen afresh for every call. Every write replaces the file whole, so a reader
// never sees it half-written (see replaceFileContent).
class WakeScheduleWriter
{
public:
    WakeScheduleWriter(const HelperPaths& paths, const Clock& clock);

    // Writes the texts exactly as given; "enabled" is true when nextWake is present (an empty text
    // counts as present). Creates the folder (bits 0777) and gives the file the bits 0666.
    // The file never exceeds what the wake helper reads (kMaxWakeScheduleBytes): a label too long for
    // that is cut to the longest start that fits, with a warning on the console (lerchruf.core), and
    // texts too long even without a label are refused, leaving the file as it was.
    // "Wake schedule updated: <nextWake>" or "Wake schedule disabled"; errors
    // "Cannot create directory: <reason>", "Cannot write schedule: <reason>".
    CommandReply updateWakeSchedule(const std::optional<QString>& nextWake, const std::optional<QString>& alarmTime,
        const std::optional<QString>& label) const;

    // Schedules a wake at the next hour:minute:00 on the local wall clock: today when that time is
    // still ahead of the clock, otherwise tomorrow (the calendar date plus one day). The comparison
    // is made on the wall clock, so a daylight-saving change cannot break it: a time the clock
    // skips that day is written as asked (the helper wakes once the clock has passed it), and during
    // a repeated hour the time counts as ahead again while the clock shows an earlier time.
    // "Wake scheduled for <YYYY-MM-DDTHH:MM:SS>"; errors "Invalid wake time: ..." (hour above 23 or
    // minute above 59, nothing written), "Write error: <reason>". Sets no permission bits.
    CommandReply scheduleWake(std::uint8_t hour, std::uint8_t minute) const;

private:
    const HelperPaths& m_paths;
    const Clock& m_clock;
};
