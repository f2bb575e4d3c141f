// Prints the host's answer to is_wake_helper_installed for installation paths re-rooted in a
// folder: "true" or "false". Used by the install script test.
// Usage: helper_installed_check <root> <linux|macos>

#include "host/PlatformTools.h"
#include "host/ProcessLauncher.h"
#include "host/WakeHelperManager.h"
#include "schedule/HelperPaths.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[2] != u"linux" && args[2] != u"macos")) {
        QTextStream(stderr) << "usage: helper_installed_check <root> <linux|macos>\n";
        return 2;
    }
    const HostPlatform platform = args[2] == u"linux" ? HostPlatform::Linux : HostPlatform::MacOS;
    const HelperPaths paths(args[1], platform);
    const ProcessLauncher launcher;
    const PlatformTools tools(platform);
    const WakeHelperManager manager(paths, launcher, tools, [] { return ResourceDirLookup(QString()); });
    QTextStream(stdout) << (manager.isWakeHelperInstalled() ? "true" : "false") << '\n';
    return 0;
}
