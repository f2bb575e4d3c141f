#include "shell/SingleInstance.h"

#include "shell/ShellLog.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kFront = QByteArrayLiteral("front");
const QByteArray kBehind = QByteArrayLiteral("behind");
// A peer that sends more than this without the request is not one of ours.
constexpr qsizetype kMaxRequestBytes = 512;
// How long a later start waits for the running instance's answer: it waits itself for the window
// system (see HostWindow::activate).
constexpr int kAnswerWaitMs = 8000;
constexpr int kListenBacklog = 8;
// The private folder's suffix and the socket's name inside it: the path must leave room for them.
constexpr std::size_t kPrivateSuffixBytes = sizeof(".XXXXXX/s") - 1;

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

// A stream socket that is not inherited by the tools this program launches, does not block, and
// does not raise SIGPIPE when the peer has gone.
int newSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return fd;
}

bool toAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// An activation token is printable ASCII without blanks (it travels as one word on one line).
bool isTokenText(const QByteArray& token)
{
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

// Reads the running instance's one-line answer, waiting up to kAnswerWaitMs.
std::optional<SingleInstance::Activation> readAnswer(int fd)
{
    QByteArray received;
    QDeadlineTimer deadline(kAnswerWaitMs);
    while (!received.contains('\n') && received.size() <= kMaxRequestBytes && !deadline.hasExpired()) {
        pollfd wait {fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[128];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        received.append(buffer, got);
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return std::nullopt; // an older instance, which answers nothing, or one that is stuck
    const QByteArray line = received.left(end);
    if (line == kFront)
        return SingleInstance::Activation {true, {}};
    if (line.startsWith(QByteArray(kBehind + ' ')))
        return SingleInstance::Activation {false, QString::fromUtf8(line.mid(kBehind.size() + 1))};
    return std::nullopt;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Holds the lock file next to the socket while one start checks and claims the path, so that two
// starts at once cannot both take over the same stale socket. Without a usable lock file (e.g. one
// of another user's), the claim still goes on: link() alone keeps live sockets from being replaced.
class ClaimLock
{
public:
    explicit ClaimLock(const QByteArray& socketPath)
    {
        const QByteArray path = socketPath + ".lock";
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        struct stat status = {};
        if (m_fd >= 0
            && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
                || ::flock(m_fd, LOCK_EX) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ClaimLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int m_fd = -1;
};

// The settings file with links, ".", ".." and doubled or trailing slashes resolved, so that every
// way of naming it gives the same text. A file not there yet: its nearest existing folder resolved
// and the rest appended. The folder is made first (the first save would make it anyway).
QString canonicalSettingsFile(const QString& settingsFile)
{
    const QFileInfo file(QDir::cleanPath(QFileInfo(settingsFile).absoluteFilePath()));
    QDir().mkpath(file.absolutePath());
    if (const QString resolved = file.canonicalFilePath(); !resolved.isEmpty())
        return resolved;
    QString existing = file.absolutePath();
    QStringList below {file.fileName()};
    while (QDir(existing).canonicalPath().isEmpty()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return file.absoluteFilePath();
        below.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    return QDir(QDir(existing).canonicalPath()).filePath(below.join(u'/'));
}

// $XDG_RUNTIME_DIR when only this user can make entries in it: a folder (not a link) of this
// user's with mode 0700. Empty otherwise.
QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return {};
    struct stat status = {};
    if (!folder.startsWith('/') || ::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::geteuid() || (status.st_mode & 07777) != S_IRWXU) {
        qCInfo(lcShell).noquote() << "The runtime folder" << QFile::decodeName(folder)
                                  << "is not this user's private folder; later starts meet in the settings folder";
        return {};
    }
    return QDir::cleanPath(QFile::decodeName(folder));
}

} // namespace

SingleInstance::Rendezvous SingleInstance::forSettingsFile(const QString& settingsFile)
{
    const QString canonical = canonicalSettingsFile(settingsFile);
    QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        folder = QFileInfo(canonical).absolutePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return {u"%1/lerchruf-%2"_s.arg(folder, QString::fromLatin1(hash)), canonical + u".instance"_s};
}

SingleInstance::SingleInstance(const Rendezvous& rendezvous, QObject* parent)
    : SingleInstance(rendezvous.socketPath, rendezvous.lockPath, parent)
{ }

SingleInstance::SingleInstance(QString socketPath, QString lockPath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
    , m_lockPath(std::move(lockPath))
{ }

SingleInstance::~SingleInstance()
{
    const auto releaseLock = qScopeGuard([this] {
        if (m_lockFd >= 0)
            ::close(m_lockFd); // lets go of the settings lock; the lock file stays
    });
    std::vector<int> clients;
    for (const auto& [client, entry] : m_clients)
        clients.push_back(client);
    m_clients.clear(); // the notifiers go before their sockets
    for (const int client : clients)
        ::close(client);
    if (m_listener < 0)
        return;
    m_listenNotifier.reset();
    ::close(m_listener);
    // Only the file this instance linked into place: a later instance may have taken the path over.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat status = {};
    if (::lstat(path.constData(), &status) == 0 && status.st_dev == m_device && status.st_ino == m_inode)
        ::unlink(path.constData());
}

SingleInstance::Claim SingleInstance::claim(const QByteArray& activationToken)
{
    m_token = isTokenText(activationToken) && activationToken.size() < kMaxRequestBytes - 16 ? activationToken
                                                                                             : QByteArray();
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un address {};
    const bool socketUsable = !path.isEmpty() && toAddress(path + QByteArray(kPrivateSuffixBytes, 'x'), address);
    std::optional<ClaimLock> claimLock;
    if (socketUsable)
        claimLock.emplace(path);

    if (!m_lockPath.isEmpty()) {
        switch (lockSettings()) {
        case Lock::Held:
            break;
        case Lock::Busy: {
            // Another instance runs on this settings file: it is asked to come to the front, and this
            // one does not run, whether it answers or not.
            dev_t staleDevice = 0;
            ino_t staleInode = 0;
            if (socketUsable && probe(&staleDevice, &staleInode) == Probe::Answered)
                return Claim::HandedOver;
            qCWarning(lcShell).noquote() << "Another Lerchruf holds" << m_lockPath << "but does not answer at"
                                         << m_path;
            return Claim::Refused;
        }
        case Lock::Unusable:
            break;
        }
    }
    if (!socketUsable) {
        warnUnguarded(u"the instance socket path is too long: "_s + m_path);
        return Claim::Running;
    }
    // Without the claim lock, a competitor may link its socket between our probe and our link;
    // the next round finds it.
    for (int round = 0; round < 3; ++round) {
        dev_t staleDevice = 0;
        ino_t staleInode = 0;
        switch (probe(&staleDevice, &staleInode)) {
        case Probe::Answered:
            // An instance that listens without the settings lock (its folder was read-only then).
            if (m_lockFd >= 0) {
                ::close(m_lockFd);
                m_lockFd = -1;
            }
            return Claim::HandedOver;
        case Probe::NotOurs:
            warnUnguarded(u"the instance socket path is taken by something else: "_s + m_path);
            return Claim::Running;
        case Probe::Nobody:
            break;
        }
        struct stat status = {};
        if (staleInode != 0 && ::lstat(path.constData(), &status) == 0 && status.st_dev == staleDevice
            && status.st_ino == staleInode)
            ::unlink(path.constData());
        switch (listenAtPath()) {
        case Listen::Listening:
            return Claim::Running;
        case Listen::Taken:
            continue;
        case Listen::Failed: {
            const QString why = systemError();
            warnUnguarded(u"could not listen at "_s + m_path + u" - "_s + why);
            return Claim::Running;
        }
        }
    }
    warnUnguarded(u"the instance socket keeps changing: "_s + m_path);
    return Claim::Running;
}

SingleInstance::Lock SingleInstance::lockSettings()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    QString why;
    struct stat status = {};
    if (fd < 0) {
        why = systemError();
    } else if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        why = u"not a file of this user's"_s;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        return Lock::Held;
    } else if (errno == EWOULDBLOCK) {
        ::close(fd);
        return Lock::Busy;
    } else {
        why = systemError();
    }
    if (fd >= 0)
        ::close(fd);
    qCWarning(lcShell).noquote() << "Could not lock" << m_lockPath << "-" << why
                                 << "; only the instance socket keeps a second start out";
    return Lock::Unusable;
}

void SingleInstance::warnUnguarded(const QString& why) const
{
    if (m_lockFd >= 0) {
        qCWarning(lcShell).noquote() << "Later starts cannot bring this window to the front:" << why;
    } else {
        qCWarning(lcShell).noquote() << "Running without the single-instance check:" << why;
    }
}

SingleInstance::Probe SingleInstance::probe(dev_t* staleDevice, ino_t* staleInode)
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT ? Probe::Nobody : Probe::NotOurs;
    if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid())
        return Probe::NotOurs;

    sockaddr_un address {};
    toAddress(path, address);
    const int fd = newSocket();
    if (fd < 0)
        return Probe::Nobody;
    Probe result = Probe::Answered;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // A few bytes into an empty socket buffer: the send does not block.
        const QByteArray request = kActivate + (m_token.isEmpty() ? QByteArray() : ' ' + m_token) + '\n';
        (void)!::send(fd, request.constData(), static_cast<std::size_t>(request.size()), kSendFlags);
        m_answer = readAnswer(fd);
    } else if (errno == ECONNREFUSED) {
        // The file of an instance that died: nobody listens on it.
        *staleDevice = status.st_dev;
        *staleInode = status.st_ino;
        result = Probe::Nobody;
    } else if (errno == ENOENT) {
        result = Probe::Nobody; // removed since the lstat
    } else if (errno != EAGAIN) {
        // EAGAIN: a live instance with a full backlog (it is busy, but it is there).
        result = Probe::NotOurs;
    }
    ::close(fd);
    return result;
}

SingleInstance::Listen SingleInstance::listenAtPath()
{
    const QByteArray path = QFile::encodeName(m_path);
    QByteArray folder = path + ".XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return Listen::Failed;
    const QByteArray inner = folder + "/s";
    sockaddr_un address {};
    toAddress(inner, address);

    const int fd = newSocket();
    bool bound = false;
    Listen result = Listen::Failed;
    if (fd >= 0) {
        // Bound in a folder only this user can enter and made user-only before it becomes visible.
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (bound && ::chmod(inner.constData(), S_IRWXU) == 0 && ::listen(fd, kListenBacklog) == 0) {
            // link() never replaces what is already at the path: at most one instance gets it.
            if (::link(inner.constData(), path.constData()) == 0)
                result = Listen::Listening;
            else if (errno == EEXIST)
                result = Listen::Taken;
        }
    }
    const int savedErrno = errno;
    if (bound)
        ::unlink(inner.constData());
    ::rmdir(folder.constData());
    if (result != Listen::Listening) {
        if (fd >= 0)
            ::close(fd);
        errno = savedErrno;
        return result;
    }

    struct stat status = {};
    ::lstat(path.constData(), &status);
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_listener = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    return Listen::Listening;
}

void SingleInstance::acceptPending()
{
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return; // EAGAIN: nothing more waits
        ::fcntl(client, F_SETFD, FD_CLOEXEC);
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
        Client& entry = m_clients[client];
        entry.serial = ++m_clientSerial;
        entry.notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
        connect(entry.notifier.get(), &QSocketNotifier::activated, this, [this, client] { readFrom(client); });
    }
}

void SingleInstance::readFrom(int client)
{
    const auto found = m_clients.find(client);
    if (found == m_clients.end())
        return;
    char buffer[kMaxRequestBytes];
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    Client& entry = found->second;
    if (got > 0 && !entry.asked)
        entry.received.append(buffer, got);
    // The peer hung up or sends something else: done with it. (A peer that has asked and waits
    // for the answer stays until it is answered.)
    if (got <= 0 || entry.received.size() > kMaxRequestBytes) {
        closeClient(client);
        return;
    }
    const qsizetype end = entry.received.indexOf('\n');
    if (entry.asked || end < 0)
        return;
    const QByteArray line = entry.received.left(end);
    if (line != kActivate && !line.startsWith(QByteArray(kActivate + ' '))) {
        closeClient(client);
        return;
    }
    entry.asked = true;
    const QByteArray token = line.mid(kActivate.size() + 1);
    const quint64 serial = entry.serial;
    Answer answer = [self = QPointer<SingleInstance>(this), client, serial](const Activation& activation) {
        if (!self)
            return;
        const auto waiting = self->m_clients.find(client);
        if (waiting == self->m_clients.end() || waiting->second.serial != serial)
            return; // it has gone
        QByteArray reply = activation.front ? kFront : kBehind + ' ' + activation.reason.toUtf8().replace('\n', ' ');
        reply.append('\n');
        (void)!::send(client, reply.constData(), static_cast<std::size_t>(reply.size()), kSendFlags);
        self->closeClient(client);
    };
    if (m_activate)
        m_activate(isTokenText(token) ? token : QByteArray(), std::move(answer));
    else
        answer({false, u"the running instance has no window to bring forward"_s});
}

void SingleInstance::closeClient(int client)
{
    const auto found = m_clients.find(client);
    if (found == m_clients.end())
        return;
    // Called from the notifier's own signal: it goes once that has returned.
    QSocketNotifier* notifier = found->second.notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_clients.erase(found);
    ::close(client);
}
