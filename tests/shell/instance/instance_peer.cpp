// A start of the program reduced to its single-instance check, for tests that need real processes:
//   instance_peer SOCKET_PATH   the check at that socket path alone
//   instance_peer --settings    the check as the program makes it, for the default settings file of
//                               this environment (XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR)
//   instance_peer --where       prints the socket path the program would use there, and exits
// prints "handed over" and exits with 3 when another instance answered, "refused" and exits with 4
// when another instance holds the settings file without answering; otherwise prints "listening"
// (or "locked" when only the settings lock is held, "unguarded" when neither could be had), then "activated" for each
// request of a later start, and runs until it is killed or its standard input closes.
#include "core/KeyValueStore.h"
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const bool settings = std::strcmp(argv[1], "--settings") == 0;
    const SingleInstance::Rendezvous rendezvous = settings || std::strcmp(argv[1], "--where") == 0
        ? SingleInstance::forSettingsFile(KeyValueStore::defaultFileName())
        : SingleInstance::Rendezvous {QString::fromLocal8Bit(argv[1]), {}};
    if (std::strcmp(argv[1], "--where") == 0) {
        std::puts(qPrintable(rendezvous.socketPath));
        return 0;
    }
    SingleInstance instance(rendezvous);
    switch (instance.claim()) {
    case SingleInstance::Claim::HandedOver:
        std::puts("handed over");
        return 3;
    case SingleInstance::Claim::Refused:
        std::puts("refused");
        return 4;
    case SingleInstance::Claim::Running:
        break;
    }
    instance.onActivationRequest([](const QByteArray&, const SingleInstance::Answer& answer) {
        std::puts("activated");
        std::fflush(stdout);
        answer({true, {}});
    });
    std::puts(instance.isListening() ? "listening" : instance.holdsSettingsLock() ? "locked" : "unguarded");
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
