#include "helper/ScheduleFile.h"

#include "schedule/NoFollowFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

ScheduleReading ignored(QString reason)
{
    ScheduleReading reading;
    reading.outcome = ScheduleReading::Outcome::Ignored;
    reading.reason = std::move(reason);
    return reading;
}

// A text from the file, made safe for one log line: control characters become '?', and a long
// text is cut short.
QString forLog(const QString& text)
{
    constexpr qsizetype kMaxChars = 40;
    QString shown = text.left(kMaxChars);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u'?';
    }
    if (text.size() > kMaxChars)
        shown += u"..."_s;
    return u'"' + shown + u'"';
}

// The first instant at which the local wall clock shows `date` `time` or later. Usually the one
// instant it names; during an hour repeated by daylight-saving time the earlier of the two, and for
// a time the clock skips the end of the gap, when the clock has just passed it. The app wakes the
// alarm at the first moment its clock shows the time, so the wake must not come later than that.
// Assumes at most one change of offset within a day either side.
QDateTime firstInstantShowing(QDate date, QTime time)
{
    const QDateTime wall(date, time, Qt::UTC); // the wall-clock reading, compared as a plain value
    const auto wallOf = [](qint64 secs) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
        return QDateTime(local.date(), local.time(), Qt::UTC);
    };
    const int offsetBefore = QDateTime(date.addDays(-1), QTime(12, 0)).offsetFromUtc();
    const int offsetAfter = QDateTime(date.addDays(1), QTime(12, 0)).offsetFromUtc();

    std::optional<qint64> earliest;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const qint64 candidate = wall.toSecsSinceEpoch() - offset;
        if (wallOf(candidate) == wall && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return QDateTime::fromSecsSinceEpoch(*earliest);

    // Skipped: the clock jumps from before `wall` to after it at one instant between these two.
    qint64 before = wall.toSecsSinceEpoch() - std::max(offsetBefore, offsetAfter);
    qint64 after = wall.toSecsSinceEpoch() - std::min(offsetBefore, offsetAfter);
    if (after <= before || wallOf(before) >= wall || wallOf(after) < wall)
        return {};
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (wallOf(middle) >= wall ? after : before) = middle;
    }
    return QDateTime::fromSecsSinceEpoch(after);
}

// "YYYY-MM-DDTHH:MM:SS" on the local clock as the instant to be awake for, or an invalid QDateTime
// when the text is not exactly such a date and time.
QDateTime localDateTime(const QString& text)
{
    static const QString kDateFormat = u"yyyy-MM-dd"_s;
    static const QString kTimeFormat = u"HH:mm:ss"_s;
    if (text.size() != 19 || text[10] != u'T')
        return {};
    const QDate date = QDate::fromString(text.left(10), kDateFormat);
    const QTime time = QTime::fromString(text.mid(11), kTimeFormat);
    if (!date.isValid() || !time.isValid() || date.toString(kDateFormat) + u'T' + time.toString(kTimeFormat) != text)
        return {};
    return firstInstantShowing(date, time);
}

} // namespace

std::optional<QDateTime> ScheduleReading::dueAt() const
{
    if (outcome != Outcome::Read || !schedule.enabled || !nextWake.isValid())
        return std::nullopt;
    return nextWake;
}

ScheduleReading interpretSchedule(const QByteArray& content, const QDateTime& now)
{
    if (content.size() > kMaxWakeScheduleBytes)
        return ignored(u"it is larger than %1 bytes"_s.arg(kMaxWakeScheduleBytes));
    const std::optional<WakeSchedule> schedule = readWakeSchedule(content);
    if (!schedule)
        return ignored(u"it is not in the schedule format"_s);

    ScheduleReading reading;
    reading.outcome = ScheduleReading::Outcome::Read;
    reading.schedule = *schedule;
    if (!schedule->enabled || !schedule->nextWake)
        return reading;

    const QDateTime at = localDateTime(*schedule->nextWake);
    if (!at.isValid())
        return ignored(u"nextWake %1 is not a local date and time"_s.arg(forLog(*schedule->nextWake)));
    if (at <= now || at > now.addDays(ScheduleFile::kHorizonDays))
        return ignored(
            u"nextWake %1 is not within the next %2 days"_s.arg(*schedule->nextWake).arg(ScheduleFile::kHorizonDays));
    reading.nextWake = at;
    return reading;
}

ScheduleFile::ScheduleFile(QString folder, QString fileName)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
{ }

ScheduleReading ScheduleFile::read(const QDateTime& now) const
{
    const UniqueFd folder = openFolderNoFollow(m_folder);
    if (!folder.valid()) {
        if (errno == ENOENT)
            return {};
        return ignored(u"its folder cannot be opened: %1"_s.arg(folderOpenError(m_folder, errno)));
    }
    // O_NONBLOCK: a FIFO put in place of the file must not hang the daemon in open().
    const UniqueFd file(::openat(
        folder.get(), QFile::encodeName(m_fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        switch (errno) {
        case ENOENT:
            return {};
        case ELOOP:
            return ignored(u"it is a symbolic link"_s);
        default:
            return ignored(u"it cannot be opened: %1"_s.arg(errnoText(errno)));
        }
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        return ignored(u"it cannot be read: %1"_s.arg(errnoText(errno)));
    if (!S_ISREG(info.st_mode))
        return ignored(u"it is not a regular file"_s);
    if (info.st_size > kMaxWakeScheduleBytes)
        return ignored(u"it is larger than %1 bytes"_s.arg(kMaxWakeScheduleBytes));

    // Read one byte more than allowed, so a file that grew since fstat is still caught. (Pages of the
    // buffer beyond what the file fills are never touched.)
    QByteArray content(kMaxWakeScheduleBytes + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + filled, static_cast<size_t>(content.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ignored(u"it cannot be read: %1"_s.arg(errnoText(errno)));
        if (got == 0)
            break;
        filled += got;
    }
    content.truncate(filled);
    return interpretSchedule(content, now);
}
