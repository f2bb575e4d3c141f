// LerchrufWakeHelper: the root daemon that wakes the computer from sleep two minutes before the
// next alarm, as told by the schedule file that the app writes into the shared data folder.
// Started by launchd (macOS) or systemd (Linux); it takes no arguments.

#include "base/Clock.h"
#include "helper/HelperLog.h"
#include "helper/PmsetWaker.h"
#include "helper/ScheduleFile.h"
#include "helper/WakeScheduler.h"
#include "schedule/HelperPaths.h"

#ifdef Q_OS_LINUX
#include "helper/TimerfdWaker.h"
#endif

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kRootUid = 0;

// SIGTERM (systemctl stop, launchctl bootout) and SIGINT end the event loop through a socket pair,
// the only thing a signal handler may safely do here, so that the wake is removed on the way out.
int gSignalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(gSignalPipe[1], &byte, 1);
}

void quitOnStopSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    // Not inherited by pmset and the other tools the daemon runs (macOS has no SOCK_CLOEXEC).
    ::fcntl(gSignalPipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(gSignalPipe[1], F_SETFD, FD_CLOEXEC);
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quitOnStopSignals(app);
    SystemClock clock;
    const HelperInstallation paths = HelperPaths().current();
    const QString scheduleName = QFileInfo(paths.scheduleFile).fileName();

    HelperLog log(paths.dataDir, QFileInfo(paths.logFile).fileName(), kRootUid, clock);
#ifdef Q_OS_LINUX
    auto waker = std::make_unique<TimerfdWaker>();
    const QString unavailable = waker->unavailableReason();
#else
    auto waker = std::make_unique<PmsetWaker>(paths.label, clock);
    const QString unavailable;
#endif
    ScheduleFile schedule(paths.dataDir, scheduleName);

    // The folder may not exist yet when the daemon starts (or be recreated later): every read
    // first makes sure it is watched.
    QFileSystemWatcher watcher;
    const auto watch = [&] {
        if (!watcher.directories().contains(paths.dataDir) && QFileInfo(paths.dataDir).isDir())
            watcher.addPath(paths.dataDir);
        if (!watcher.files().contains(paths.scheduleFile) && QFileInfo::exists(paths.scheduleFile))
            watcher.addPath(paths.scheduleFile);
    };

    WakeScheduler scheduler(
        clock, *waker,
        [&](const QDateTime& now) {
            watch();
            return schedule.read(now);
        },
        [&](const QString& event) { log.write(event); });

    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &app, [&] { scheduler.scheduleChanged(); });
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &app, [&] { scheduler.scheduleChanged(); });

    scheduler.start();
    if (!unavailable.isEmpty())
        log.write(u"wake clock unavailable: "_s + unavailable);
    const int status = app.exec();
    scheduler.stop();
    return status;
}
