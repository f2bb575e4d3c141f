#pragma once

#include "schedule/WakeScheduleFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The daemon's view of the wake schedule file. The file lies in a folder that every user may
// write, so its content is untrusted: it is read without following a symbolic link, only when it
// is a regular file of at most kMaxWakeScheduleBytes, and its "nextWake" is only believed when it is a local
// date and time that exists on the local clock and lies within the next kHorizonDays days.

struct ScheduleReading
{
    enum class Outcome
    {
        Missing, // no file (or no folder): nothing is due
        Ignored, // the file is there but unusable; `reason` says why
        Read, // `schedule` holds the file's content
    };

    Outcome outcome = Outcome::Missing;
    QString reason; // for Ignored: "it is larger than 1048576 bytes", ...
    WakeSchedule schedule; // for Read
    QDateTime nextWake; // for Read with enabled and a nextWake: the local instant it names

    // The instant to be awake for, if the reading asks for one.
    std::optional<QDateTime> dueAt() const;

    friend bool operator==(const ScheduleReading&, const ScheduleReading&) = default;
};

// Judges a file's content at the local time `now`: the format of the shared reader plus the rules
// above for "nextWake" (only checked when "enabled" is true).
ScheduleReading interpretSchedule(const QByteArray& content, const QDateTime& now);

class ScheduleFile
{
public:
    static constexpr int kHorizonDays = 8;

    ScheduleFile(QString folder, QString fileName);

    ScheduleReading read(const QDateTime& now) const;

private:
    QString m_folder;
    QString m_fileName;
};
