#include "FileReplace.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString osDescription(int error)
{
    return qt_error_string(error);
}

// Writes everything or returns the errno of the failure.
int writeAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

int closeChecked(int fd)
{
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

void applyMode(int fd, std::optional<mode_t> mode)
{
    if (mode)
        (void)::fchmod(fd, *mode);
}

bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// The old way: cut the file and write it again. Readers may see it half-written, so this is only
// the fallback for a file that may be written but not replaced.
std::optional<QString> writeInPlace(const QByteArray& target, const QByteArray& content, std::optional<mode_t> mode)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return osDescription(errno);
    applyMode(fd, mode);
    int error = writeAll(fd, content);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    if (error)
        return osDescription(error);
    return std::nullopt;
}

} // namespace

std::optional<QString> createDirectories(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Create each prefix in turn, from the root down, like mkdir -p.
    for (qsizetype end = 1; end <= encoded.size(); ++end) {
        if (end < encoded.size() && encoded.at(end) != '/')
            continue;
        const QByteArray prefix = encoded.left(end);
        if (::mkdir(prefix.constData(), 0777) == 0)
            continue;
        const int error = errno;
        struct stat info
        {
        };
        if (error == EEXIST && ::stat(prefix.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (end < encoded.size() && ::stat(prefix.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue; // an existing parent we may not write to (e.g. "/Users"): fine, go on down
        return osDescription(error);
    }
    return std::nullopt;
}

std::optional<QString> replaceFileContent(const QString& path, const QByteArray& content, std::optional<mode_t> mode)
{
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray directory = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray baseName = target.mid(slash + 1);

    if (!mode) {
        // Keep the bits an in-place write would have kept.
        struct stat existing
        {
        };
        if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            mode = existing.st_mode & 07777;
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = directory + '.' + baseName + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
            + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (isPermissionError(error))
            return writeInPlace(target, content, mode);
        return osDescription(error);
    }

    applyMode(fd, mode);
    int error = writeAll(fd, content);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (!error)
        return std::nullopt;

    ::unlink(temporary.constData());
    if (isPermissionError(error))
        return writeInPlace(target, content, mode);
    return osDescription(error);
}
