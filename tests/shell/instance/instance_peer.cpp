// A start of the program reduced to its single-instance check, for tests that need real processes:
//   instance_peer SOCKET_PATH
// prints "handed over" and exits with 3 when another instance answered; otherwise prints
// "listening" (or "unguarded" when the path could not be used), then "activated" for each request
// of a later start, and runs until it is killed or its standard input closes.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.claim()) {
        std::puts("handed over");
        return 3;
    }
    instance.onActivationRequest([] {
        std::puts("activated");
        std::fflush(stdout);
    });
    std::puts(instance.isListening() ? "listening" : "unguarded");
    std::fflush(stdout);
    // A closed standard input ends the peer normally, so that the instance is destroyed.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
