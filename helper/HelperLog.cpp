#include "helper/HelperLog.h"

#include "base/Clock.h"
#include "base/Result.h"
#include "helper/HelperLogging.h"
#include "schedule/NoFollowFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr mode_t kLogMode = 0644;

// Opens the log relative to the folder for appending and checks that it is ours. Returns the
// descriptor and its size, or an empty descriptor and the reason.
struct OpenedLog
{
    UniqueFd fd;
    qint64 size = 0;
    QString refusal;
};

OpenedLog openLog(int folderFd, const QByteArray& name, uid_t ownerUid)
{
    OpenedLog result;
    const int fd = ::openat(
        folderFd, name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kLogMode);
    if (fd < 0) {
        const int error = errno;
        result.refusal = error == ELOOP ? u"it is a symbolic link"_s : errnoText(error);
        return result;
    }
    result.fd = UniqueFd(fd);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        result.refusal = errnoText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.refusal = u"it is not a regular file"_s;
    } else if (info.st_uid != ownerUid) {
        result.refusal = u"it is owned by uid %1, not %2"_s.arg(info.st_uid).arg(ownerUid);
    } else if (info.st_nlink != 1) {
        result.refusal = u"it has %1 links"_s.arg(info.st_nlink);
    } else {
        result.size = info.st_size;
        // A file we have just created may have lost bits to the umask; the app must read it.
        if ((info.st_mode & 07777) != kLogMode)
            ::fchmod(fd, kLogMode);
        return result;
    }
    result.fd = UniqueFd();
    return result;
}

// Puts the log at the old file's name. rename() replaces a file, a link (not what it leads to) or
// a fifo standing there; a folder it cannot replace is removed when it is empty. A folder with
// something in it is another user's to empty, not ours: the rotation fails then, with the reason.
Result<> rotate(int folderFd, const QByteArray& name, const QByteArray& oldName)
{
    if (::renameat(folderFd, name.constData(), folderFd, oldName.constData()) == 0)
        return {};
    const int error = errno;
    struct stat standing
    {
    };
    if (::fstatat(folderFd, oldName.constData(), &standing, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(standing.st_mode))
        return Failure {errnoText(error)};
    if (::unlinkat(folderFd, oldName.constData(), AT_REMOVEDIR) != 0)
        return Failure {QFile::decodeName(oldName) + u" is a folder that is not empty"_s};
    if (::renameat(folderFd, name.constData(), folderFd, oldName.constData()) != 0)
        return Failure {errnoText(errno)};
    return {};
}

} // namespace

HelperLog::HelperLog(QString folder, QString fileName, uid_t ownerUid, const Clock& clock)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_ownerUid(ownerUid)
    , m_clock(clock)
{ }

QString HelperLog::path() const
{
    return m_folder + u'/' + m_fileName;
}

bool HelperLog::write(const QString& event)
{
    qCInfo(lcHelper).noquote() << event;
    const QString stamp = m_clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u' ';
    QByteArray line = (stamp + event + u'\n').toUtf8();

    const UniqueFd folder = openFolderNoFollow(m_folder);
    if (!folder.valid()) {
        qCWarning(lcHelper).noquote() << "Log refused:" << path() << "folder:" << folderOpenError(m_folder, errno);
        return false;
    }
    const QByteArray name = QFile::encodeName(m_fileName);
    OpenedLog log = openLog(folder.get(), name, m_ownerUid);
    if (log.fd.valid() && log.size > 0 && log.size + line.size() > kRotateBytes) {
        if (const Result<> rotated = rotate(folder.get(), name, name + ".1"); rotated) {
            log = openLog(folder.get(), name, m_ownerUid);
        } else {
            // The log keeps its bound and goes on: it starts afresh in place and says why, once for
            // each time it has filled up.
            const QString note = u"Log rotation failed: "_s + rotated.error() + u"; the older lines were dropped"_s;
            qCWarning(lcHelper).noquote() << note << "-" << path();
            if (::ftruncate(log.fd.get(), 0) != 0) {
                qCWarning(lcHelper).noquote() << "Log write failed:" << path() << errnoText(errno);
                return false;
            }
            line.prepend((stamp + note + u'\n').toUtf8());
        }
    }
    if (!log.fd.valid()) {
        qCWarning(lcHelper).noquote() << "Log refused:" << path() << log.refusal;
        return false;
    }
    const ssize_t written = ::write(log.fd.get(), line.constData(), static_cast<size_t>(line.size()));
    if (written != line.size()) {
        qCWarning(lcHelper).noquote() << "Log write failed:" << path() << errnoText(errno);
        return false;
    }
    return true;
}
