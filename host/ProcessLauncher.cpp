#include "ProcessLauncher.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// A pipe whose ends are closed in the child on exec; only the dup2'd copies survive there.
bool makePipe(int fds[2])
{
#ifdef __linux__
    return ::pipe2(fds, O_CLOEXEC) == 0;
#else
    if (::pipe(fds) != 0)
        return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads both pipes to their end without letting either fill up and stall the child.
void drain(int outFd, int errFd, QByteArray& out, QByteArray& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    QByteArray* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[16384];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1; // poll() ignores negative descriptors
                --open;
            }
        }
    }
}

} // namespace

ProcessLauncher::ProcessLauncher(std::optional<QString> searchPath)
    : m_searchPath(std::move(searchPath))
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

std::optional<QString> ProcessLauncher::start_detached(const QString& program, const QStringList& arguments) const
{
    const QByteArray searchPath = effectiveSearchPath(m_searchPath);
    const Resolved resolved = resolveProgram(program, searchPath);
    if (resolved.error)
        return osDescription(resolved.error);

    CStringArray argv = argumentVector(QFile::encodeName(program), arguments);
    CStringArray envp = environmentWithPath(searchPath);
    SpawnAttributes attributes(true);
    pid_t pid = 0;
    const int error
        = ::posix_spawn(&pid, resolved.path.constData(), nullptr, attributes.get(), argv.data(), envp.data());
    if (error != 0)
        return osDescription(error);

    // Collect the exit whenever it comes; the thread is the only owner of the pid. The tool has
    // started either way, so a thread that cannot be had costs one zombie, not a failed command.
    try {
        std::thread([pid] { waitForExit(pid); }).detach();
    } catch (const std::system_error&) { }
    return std::nullopt;
}

CapturedRun ProcessLauncher::run_captured(const QString& program, const QStringList& arguments) const
{
    CapturedRun run;
    const QByteArray searchPath = effectiveSearchPath(m_searchPath);
    const Resolved resolved = resolveProgram(program, searchPath);
    if (resolved.error) {
        run.startFailure = osDescription(resolved.error);
        return run;
    }

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (!makePipe(outPipe) || !makePipe(errPipe)) {
        run.startFailure = osDescription(errno);
        closeFd(outPipe[0]);
        closeFd(outPipe[1]);
        return run;
    }

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errPipe[1], STDERR_FILENO);

    CStringArray argv = argumentVector(QFile::encodeName(program), arguments);
    CStringArray envp = environmentWithPath(searchPath);
    SpawnAttributes attributes(false);
    pid_t pid = 0;
    const int error
        = ::posix_spawn(&pid, resolved.path.constData(), actions.get(), attributes.get(), argv.data(), envp.data());
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    if (error != 0) {
        closeFd(outPipe[0]);
        closeFd(errPipe[0]);
        run.startFailure = osDescription(error);
        return run;
    }

    QByteArray out;
    QByteArray err;
    drain(outPipe[0], errPipe[0], out, err); // closes both read ends
    run.exitStatus = waitForExit(pid);
    run.standardOutput = QString::fromUtf8(out);
    run.standardError = QString::fromUtf8(err);
    return run;
}
