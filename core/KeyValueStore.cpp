#include "core/KeyValueStore.h"

#include "core/CoreLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A crash right after QLockFile created the lock leaves it empty; QLockFile then cannot tell whose
// it is and waits 30 s for it to go stale. A lock with content names its owner and is handled by
// QLockFile itself.
void clearStaleEmptyLock(const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return;
    const QString lockPath = settingsFile + u".lock"_s;
    const QFileInfo lock(lockPath);
    if (lock.exists() && lock.isFile() && lock.size() == 0) {
        if (QFile::remove(lockPath))
            qCInfo(lcStore).noquote() << "Removed stale settings lock:" << lockPath;
    }
}

QString statusText(QSettings::Status status, const QString& file)
{
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return u"cannot write "_s + file;
    case QSettings::FormatError:
        return u"damaged settings file "_s + file;
    }
    return u"unknown error with "_s + file;
}

// Permission checks with the effective ids, which are the ones a write uses.
bool mayAccess(const QByteArray& path, int mode)
{
    return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
}

bool onReadOnlyFileSystem(const QByteArray& path)
{
    struct statvfs info
    {
    };
    return ::statvfs(path.constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// Why no new entry can be made in folder (None: it is a directory we may write and search).
SaveObstacle folderObstacle(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return SaveObstacle::NotAFolder;
    if (mayAccess(path, W_OK | X_OK))
        return SaveObstacle::None;
    return onReadOnlyFileSystem(path) ? SaveObstacle::ReadOnlyFileSystem : SaveObstacle::ReadOnlyFolder;
}

// What keeps a save from putting a file at path, found by looking only. QSettings saves through a
// new file and a rename beside the target, under a lock file there, so the folder must take new
// entries; a file already there must be a regular file we may read (a save must not replace what
// was never read) and write. A missing folder is created at the first save, which works when the
// nearest folder above it that exists takes new entries.
SaveObstacle obstacleAt(const QString& path)
{
    const QFileInfo target(path);
    const QByteArray file = QFile::encodeName(target.absoluteFilePath());
    struct stat info
    {
    };
    if (::stat(file.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return SaveObstacle::Other; // e.g. a folder at the file's name
        if (!mayAccess(file, R_OK))
            return SaveObstacle::Unreadable;
        if (!mayAccess(file, W_OK))
            return onReadOnlyFileSystem(file) ? SaveObstacle::ReadOnlyFileSystem : SaveObstacle::ReadOnlyFile;
        return folderObstacle(target.absolutePath());
    }
    if (errno != ENOENT)
        return SaveObstacle::NotAFolder; // e.g. ENOTDIR: a regular file where a folder should be
    QString folder = target.absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return SaveObstacle::NotAFolder;
        folder = parent;
    }
    return folderObstacle(folder);
}

// Why a write failed although looking found nothing in its way: a file system without room for a
// new copy of the file (QSettings writes the whole file anew) is taken as full.
SaveObstacle failedWriteObstacle(const QString& path)
{
    if (const SaveObstacle seen = obstacleAt(path); seen != SaveObstacle::None)
        return seen;
    const QFileInfo target(path);
    QString folder = target.absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    struct statvfs info
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return SaveObstacle::Other;
    const qint64 room = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    constexpr qint64 kSlackBytes = 64 * 1024; // the new copy, its lock file and some growth
    return room < target.size() + kSlackBytes ? SaveObstacle::Full : SaveObstacle::Other;
}

} // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::openDefault()
{
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(QString()));
}

KeyValueStore::KeyValueStore(const QString& iniFilePath)
    : m_path(iniFilePath)
{
    open();
}

KeyValueStore::~KeyValueStore() = default;

namespace {

std::unique_ptr<QSettings> openDefaultSettings()
{
    // The native format is an INI file named "<application>.conf" under $XDG_CONFIG_HOME/<organization>
    // on Linux (IniFormat would name it ".ini"), and the preferences domain on macOS, where an
    // organization with a dot is taken as the domain: "de.feinkram.Lerchruf".
#ifdef Q_OS_MACOS
    const QString organization = u"feinkram.de"_s;
#else
    const QString organization = u"feinkram"_s;
#endif
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, u"Lerchruf"_s);
}

} // namespace

QString KeyValueStore::defaultFileName()
{
    return openDefaultSettings()->fileName();
}

void KeyValueStore::open()
{
    if (!m_path.isEmpty()) {
        clearStaleEmptyLock(m_path);
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    } else {
        m_settings = openDefaultSettings();
        clearStaleEmptyLock(m_settings->fileName());
    }
    m_settings->setFallbacksEnabled(false);
}

QString KeyValueStore::fileName() const
{
    return m_settings->fileName();
}

std::optional<QString> KeyValueStore::value(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    // Written by someone else as a list (an INI value with commas and no quotes).
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(u", "_s);
    return stored.toString();
}

bool KeyValueStore::setValue(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    return syncOrReopen();
}

bool KeyValueStore::remove(const QString& key)
{
    m_settings->remove(key);
    return syncOrReopen();
}

QStringList KeyValueStore::keys() const
{
    return m_settings->allKeys();
}

QString KeyValueStore::lastError() const
{
    return m_lastError;
}

bool KeyValueStore::syncOrReopen()
{
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError) {
        m_lastError.clear();
        m_lastObstacle = SaveObstacle::None;
        return true;
    }
    m_lastError = statusText(status, m_settings->fileName());
    m_lastObstacle = failedWriteObstacle(m_settings->fileName());
    // QSettings keeps an error status for good; a fresh object lets the next write report its own.
    m_settings.reset();
    open();
    return false;
}

SaveObstacle KeyValueStore::saveObstacle() const
{
    // Not QSettings::isWritable(): where no file exists yet, it creates the folder and a temporary
    // file to try (and with the macOS preferences it writes and removes a key).
    return obstacleAt(m_settings->fileName());
}
