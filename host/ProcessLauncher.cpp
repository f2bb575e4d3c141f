#include "host/ProcessLauncher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QString osDescription(int error)
{
    return qt_error_string(error);
}

// The argv or envp arrays that posix_spawn wants, owning their strings.
class CStringArray
{
public:
    void append(QByteArray text) { m_strings.push_back(std::move(text)); }
    char** data()
    {
        m_pointers.clear();
        for (QByteArray& s : m_strings)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_strings;
    std::vector<char*> m_pointers;
};

struct Resolved
{
    QByteArray path;
    int error = 0;
};

// Finds the program the way execvp() does, but in the given search path instead of the host's.
Resolved resolveProgram(const QString& program, const QByteArray& searchPath)
{
    const QByteArray name = QFile::encodeName(program);
    if (name.isEmpty())
        return {{}, ENOENT};
    if (name.contains('/'))
        return {name, 0};
    int error = ENOENT;
    for (const QByteArray& dir : searchPath.split(':')) {
        const QByteArray candidate = (dir.isEmpty() ? QByteArray(".") : dir) + '/' + name;
        struct stat info
        {
        };
        if (::stat(candidate.constData(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (::access(candidate.constData(), X_OK) == 0)
            return {candidate, 0};
        error = EACCES; // found, but not executable: keep looking, report this if nothing else fits
    }
    return {{}, error};
}

CStringArray environmentWithPath(const QByteArray& searchPath)
{
    CStringArray env;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) != 0)
            env.append(QByteArray(*entry));
    }
    env.append("PATH=" + searchPath);
    return env;
}

CStringArray argumentVector(const QByteArray& program, const QStringList& arguments)
{
    CStringArray argv;
    argv.append(program);
    for (const QString& argument : arguments)
        argv.append(QFile::encodeName(argument));
    return argv;
}

// Spawn attributes shared by both operations: a clean signal mask and default signal handling in
// the child, whatever the spawning thread had blocked or Qt had installed.
class SpawnAttributes
{
public:
    explicit SpawnAttributes(bool ownSession)
    {
        posix_spawnattr_init(&m_attr);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
#else
        Q_UNUSED(ownSession);
#endif
        posix_spawnattr_setflags(&m_attr, flags);
    }
    ~SpawnAttributes()
    {
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const
    {
        return &m_attr;
    }

private:
    posix_spawnattr_t m_attr;
};

class FileActions
{
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The raw wait status of the program, or -1 when it cannot be had.
int waitForStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

int waitForExit(pid_t pid)
{
    const int status = waitForStatus(pid);
    if (status < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// How a watched program ended, told by the thread that collects its exit.
struct ExitWatch
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int status = 0; // raw wait status
};

// An anonymous file for one of the program's output streams: created in the temporary folder,
// unlinked at once, closed in the child on exec (only the dup2'd copy survives there). Files
// rather than pipes, so that the program never dies of SIGPIPE when the host has ended before it
// (an installer still in its approval dialog when the window closes must run to its end), and
// so that a program that leaves a background child holding its output does not hold up the host.
int anonymousFile()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/lerchruf-output.XXXXXX";
#ifdef Q_OS_LINUX
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
#else
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
    if (fd >= 0)
        ::unlink(pattern.constData());
    return fd;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Everything the program wrote to the file, from its start.
QByteArray readBack(int fd)
{
    QByteArray content;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            content.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return content;
}

} // namespace

ProcessLauncher::ProcessLauncher(std::optional<QString> searchPath, std::chrono::milliseconds startGrace)
    : m_searchPath(std::move(searchPath))
    , m_startGrace(startGrace)
{ }

namespace {

QByteArray effectiveSearchPath(const std::optional<QString>& configured)
{
    if (configured)
        return QFile::encodeName(*configured);
    const char* own = std::getenv("PATH");
    return own ? QByteArray(own) : QByteArrayLiteral("/usr/bin:/bin");
}

} // namespace

namespace {

// The last line with something on it, as a failure's reason.
QString lastLine(const QByteArray& text)
{
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    }
    return {};
}

QString earlyEndDescription(const QString& program, int status, const QByteArray& standardError)
{
    QString text = WIFSIGNALED(status)
        ? QStringLiteral("%1 was ended by signal %2").arg(program).arg(WTERMSIG(status))
        : QStringLiteral("%1 exited with status %2").arg(program).arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (const QString reason = lastLine(standardError); !reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

} // namespace

Result<> ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, int heldDescriptor) const
{
    const QByteArray searchPath = effectiveSearchPath(m_searchPath);
    const Resolved resolved = resolveProgram(program, searchPath);
    if (resolved.error)
        return Failure {osDescription(resolved.error)};

    int errFile = anonymousFile();
    if (errFile < 0)
        return Failure {osDescription(errno)};
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), errFile, STDERR_FILENO);
    // A copy above the standard descriptors, so that the move to 3 never meets itself (a dup2 onto
    // the same number would leave it closed on exec).
    int held = -1;
    if (heldDescriptor >= 0) {
        held = ::fcntl(heldDescriptor, F_DUPFD_CLOEXEC, 10);
        if (held < 0) {
            const int error = errno;
            closeFd(errFile);
            return Failure {osDescription(error)};
        }
        posix_spawn_file_actions_adddup2(actions.get(), held, 3);
    }

    CStringArray argv = argumentVector(QFile::encodeName(program), arguments);
    CStringArray envp = environmentWithPath(searchPath);
    SpawnAttributes attributes(true);
    pid_t pid = 0;
    const int error
        = ::posix_spawn(&pid, resolved.path.constData(), actions.get(), attributes.get(), argv.data(), envp.data());
    closeFd(held);
    if (error != 0) {
        closeFd(errFile);
        return Failure {osDescription(error)};
    }

    // Collect the exit whenever it comes; the thread is the only owner of the pid. The tool has
    // started either way, so a thread that cannot be had costs one zombie and the watch, not a
    // failed command.
    const auto watch = std::make_shared<ExitWatch>();
    try {
        std::thread([pid, watch] {
            const int status = waitForStatus(pid);
            const std::lock_guard lock(watch->mutex);
            watch->done = true;
            watch->status = status;
            watch->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        closeFd(errFile);
        return {};
    }

    std::unique_lock lock(watch->mutex);
    const bool endedEarly = watch->ended.wait_for(lock, m_startGrace, [&watch] { return watch->done; });
    const int status = watch->status;
    lock.unlock();
    Result<> outcome;
    if (endedEarly && status >= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        outcome = Failure {earlyEndDescription(program, status, readBack(errFile))};
    closeFd(errFile);
    return outcome;
}

CapturedRun ProcessLauncher::runCaptured(const QString& program, const QStringList& arguments) const
{
    CapturedRun run;
    const QByteArray searchPath = effectiveSearchPath(m_searchPath);
    const Resolved resolved = resolveProgram(program, searchPath);
    if (resolved.error) {
        run.startFailure = osDescription(resolved.error);
        return run;
    }

    int outFile = anonymousFile();
    int errFile = outFile >= 0 ? anonymousFile() : -1;
    if (errFile < 0) {
        run.startFailure = osDescription(errno);
        closeFd(outFile);
        return run;
    }

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), outFile, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errFile, STDERR_FILENO);

    CStringArray argv = argumentVector(QFile::encodeName(program), arguments);
    CStringArray envp = environmentWithPath(searchPath);
    SpawnAttributes attributes(false);
    pid_t pid = 0;
    const int error
        = ::posix_spawn(&pid, resolved.path.constData(), actions.get(), attributes.get(), argv.data(), envp.data());
    if (error != 0) {
        closeFd(outFile);
        closeFd(errFile);
        run.startFailure = osDescription(error);
        return run;
    }

    run.exitStatus = waitForExit(pid);
    const QByteArray out = readBack(outFile);
    const QByteArray err = readBack(errFile);
    closeFd(outFile);
    closeFd(errFile);
    run.standardOutput = QString::fromUtf8(out);
    run.standardError = QString::fromUtf8(err);
    return run;
}
