// Round trips per second through the asynchronous command bridge: one call at a time (each reply
// starts the next call, as the interface's awaits do) and many calls in flight at once.
#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Figures
{
    double perSecond;
    double microsecondsEach;
};

Figures sequential(AsyncCommandCaller& caller, const QString& command, const QJsonObject& args, int rounds)
{
    QEventLoop loop;
    int left = rounds;
    std::function<void()> next = [&] {
        caller.call(command, args, [&](const CommandReply& reply) {
            if (!reply.ok) {
                std::fprintf(stderr, "%s failed: %s\n", qPrintable(command), qPrintable(reply.error));
                std::exit(1);
            }
            if (--left == 0)
                loop.quit();
            else
                next();
        });
    };
    QElapsedTimer timer;
    timer.start();
    next();
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return {rounds / seconds, seconds * 1e6 / rounds};
}

Figures inFlight(AsyncCommandCaller& caller, const QString& command, const QJsonObject& args, int rounds)
{
    QEventLoop loop;
    int left = rounds;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        caller.call(command, args, [&](const CommandReply&) {
            if (--left == 0)
                loop.quit();
        });
    }
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return {rounds / seconds, seconds * 1e6 / rounds};
}

void print(const char* what, const Figures& f)
{
    std::printf("%-58s %10.0f round trips/s  %8.1f us each\n", what, f.perSecond, f.microsecondsEach);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir emptyBin;
    HostSetup setup;
    setup.pathRoot = root.path();
    setup.searchPath = emptyBin.path();
    AsyncCommandCaller caller(std::make_shared<CommandBridge>(std::move(setup)));

    const QJsonObject schedule {
        {u"nextWake"_s, u"2025-03-04T06:30:00"_s}, {u"alarmTime"_s, u"06:30"_s}, {u"label"_s, u"Wake up"_s}};
    // Warm up the worker threads and the file.
    sequential(caller, u"check_sleep_permission"_s, {}, 200);
    sequential(caller, u"update_wake_schedule"_s, schedule, 50);

    print("check_sleep_permission, one at a time", sequential(caller, u"check_sleep_permission"_s, {}, 20000));
    print("check_sleep_permission, 20000 in flight", inFlight(caller, u"check_sleep_permission"_s, {}, 20000));
    print("update_wake_schedule (file write), one at a time",
        sequential(caller, u"update_wake_schedule"_s, schedule, 5000));
    print("update_wake_schedule (file write), 5000 in flight",
        inFlight(caller, u"update_wake_schedule"_s, schedule, 5000));
    return 0;
}
