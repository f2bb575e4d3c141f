#include "host/SharedFolderFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the regular file at path from `from` bytes before its end (its start when from is
// negative or beyond its size), at most limit bytes; none when anything else is found there.
std::optional<QByteArray> readRegular(const QString& path, qint64 fromEnd, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> content;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && (fromEnd < 0 || info.st_size <= fromEnd || ::lseek(fd, info.st_size - fromEnd, SEEK_SET) >= 0)) {
        content.emplace();
        char buffer[16384];
        while (content->size() < limit) {
            const auto wanted = static_cast<size_t>(std::min<qint64>(qint64(sizeof buffer), limit - content->size()));
            const ssize_t n = ::read(fd, buffer, wanted);
            if (n > 0) {
                content->append(buffer, n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                content.reset();
                break;
            }
        }
    }
    ::close(fd);
    return content;
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    // One byte more than allowed tells a file that is too large, even one that grows meanwhile.
    auto content = readRegular(path, -1, maxBytes + 1);
    if (content && content->size() > maxBytes)
        return std::nullopt;
    return content;
}

std::optional<QByteArray> readRegularFileEnd(const QString& path, qint64 maxBytes)
{
    // One byte more than kept shows whether the kept part starts at a line's start.
    auto content = readRegular(path, maxBytes + 1, maxBytes + 1);
    if (content && content->size() > maxBytes) {
        const qsizetype lineFeed = content->indexOf('\n');
        content->remove(0, lineFeed < 0 ? content->size() : lineFeed + 1);
    }
    return content;
}

QString notARegularFile(const QString& path, mode_t mode)
{
    QString kind;
    if (S_ISLNK(mode))
        kind = u"a symbolic link"_s;
    else if (S_ISFIFO(mode))
        kind = u"a named pipe"_s;
    else if (S_ISDIR(mode))
        kind = u"a folder"_s;
    else if (S_ISSOCK(mode))
        kind = u"a socket"_s;
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = u"a device"_s;
    else
        kind = u"something else"_s;
    return path + u" is "_s + kind + u", not a regular file"_s;
}
