#include "host/FileReplace.h"

#include "host/SharedFolderFile.h"
#include "schedule/NoFollowFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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

// A file's path split into its folder (without a trailing slash) and its name.
struct FolderAndName
{
    QByteArray folder;
    QByteArray name;
};

FolderAndName split(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return {".", target};
    return {slash == 0 ? QByteArray("/") : target.left(slash), target.mid(slash + 1)};
}

// Why openFolderNoFollow() failed, naming the folder.
QString folderError(const QByteArray& folder, int error)
{
    struct stat info
    {
    };
    if (::lstat(folder.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return QFile::decodeName(folder) + u" is a symbolic link, not a folder"_s;
    return osDescription(error);
}

Result<> overwriteIn(
    int folderFd, const QString& path, const QByteArray& name, const QByteArray& content, std::optional<mode_t> mode)
{
    // Not cut at open: what is there is checked first. O_NONBLOCK: a FIFO nobody reads would
    // otherwise hold the open forever.
    const UniqueFd fd(
        ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
    struct stat info
    {
    };
    if (fd.get() < 0) {
        const int error = errno;
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
            return Failure {notARegularFile(path, info.st_mode)};
        return Failure {osDescription(error)};
    }
    if (::fstat(fd.get(), &info) != 0)
        return Failure {osDescription(errno)};
    if (!S_ISREG(info.st_mode))
        return Failure {notARegularFile(path, info.st_mode)};
    (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(fd.get(), 0) != 0)
        return Failure {osDescription(errno)};
    applyMode(fd.get(), mode);
    if (const int error = writeAll(fd.get(), content))
        return Failure {osDescription(error)};
    return {};
}

} // namespace

Result<> createDirectories(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Create each prefix in turn, from the root down, like mkdir -p.
    for (qsizetype end = 1; end <= encoded.size(); ++end) {
        if (end < encoded.size() && encoded.at(end) != '/')
            continue;
        const QByteArray prefix = encoded.left(end);
        const bool last = end == encoded.size();
        if (::mkdir(prefix.constData(), 0777) == 0)
            continue;
        const int error = errno;
        struct stat info
        {
        };
        if (last) {
            // The folder itself must be one, not a link to a folder elsewhere.
            if (error == EEXIST && ::lstat(prefix.constData(), &info) == 0) {
                if (S_ISDIR(info.st_mode))
                    continue;
                if (S_ISLNK(info.st_mode))
                    return Failure {path + u" is a symbolic link, not a folder"_s};
            }
            return Failure {osDescription(error)};
        }
        if (::stat(prefix.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue; // an existing parent, maybe one we may not write to (e.g. "/Users"): go on down
        return Failure {osDescription(error)};
    }
    return {};
}

Result<> setFolderMode(const QString& path, mode_t mode)
{
    const QByteArray folder = QFile::encodeName(path);
    const UniqueFd fd = openFolderNoFollow(path);
    if (fd.get() < 0)
        return Failure {folderError(folder, errno)};
    if (::fchmod(fd.get(), mode) != 0)
        return Failure {osDescription(errno)};
    return {};
}

Result<> replaceFileContent(const QString& path, const QByteArray& content, std::optional<mode_t> mode)
{
    const auto [folder, name] = split(path);
    const UniqueFd folderFd = openFolderNoFollow(QFile::decodeName(folder));
    if (folderFd.get() < 0)
        return Failure {folderError(folder, errno)};

    if (!mode) {
        // Keep the bits an in-place write would have kept.
        struct stat existing
        {
        };
        if (::fstatat(folderFd.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(existing.st_mode)) {
            mode = existing.st_mode & 07777;
        }
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        fd = ::openat(
            folderFd.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (isPermissionError(error))
            return overwriteIn(folderFd.get(), path, name, content, mode);
        return Failure {osDescription(error)};
    }

    applyMode(fd, mode);
    int error = writeAll(fd, content);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    // Replaces whatever has the name (a file, a FIFO, a link), never what a link points to.
    if (!error && ::renameat(folderFd.get(), temporary.constData(), folderFd.get(), name.constData()) != 0)
        error = errno;
    if (!error)
        return {};

    ::unlinkat(folderFd.get(), temporary.constData(), 0);
    if (isPermissionError(error))
        return overwriteIn(folderFd.get(), path, name, content, mode);
    return Failure {osDescription(error)};
}

Result<> overwriteFileContent(const QString& path, const QByteArray& content, std::optional<mode_t> mode)
{
    const auto [folder, name] = split(path);
    const UniqueFd folderFd = openFolderNoFollow(QFile::decodeName(folder));
    if (folderFd.get() < 0)
        return Failure {folderError(folder, errno)};
    return overwriteIn(folderFd.get(), path, name, content, mode);
}
