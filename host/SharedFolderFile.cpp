#include "SharedFolderFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

std::optional<QByteArray> readRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> content;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.emplace();
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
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
