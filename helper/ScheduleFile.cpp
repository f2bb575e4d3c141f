#include "ScheduleFile.h"

#include "NoFollowFile.h"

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

// "YYYY-MM-DDTHH:MM:SS" as a local instant that exists on the local clock (not in a gap skipped
// by daylight-saving time), or an invalid QDateTime.
QDateTime localDateTime(const QString& text)
{
    static const QString kFormat = u"yyyy-MM-ddTHH:mm:ss"_s;
    if (text.size() != kFormat.size())
        return {};
    const QDateTime parsed = QDateTime::fromString(text, kFormat);
    if (!parsed.isValid() || parsed.toString(kFormat) != text)
        return {};
    return parsed;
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
    if (content.size() > ScheduleFile::kMaxBytes)
        return ignored(u"it is larger than %1 bytes"_s.arg(ScheduleFile::kMaxBytes));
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
    if (info.st_size > kMaxBytes)
        return ignored(u"it is larger than %1 bytes"_s.arg(kMaxBytes));

    // Read one byte more than allowed, so a file that grew since fstat is still caught.
    QByteArray content(kMaxBytes + 1, Qt::Uninitialized);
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
