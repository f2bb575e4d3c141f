#include "host/HelperInstallChecks.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool pathExists(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool isInstalled(const HelperInstallation& installation)
{
    return pathExists(installation.executable) && pathExists(installation.serviceFile);
}

const HelperInstallation& selectedInstallation(const HelperPaths& paths)
{
    if (isInstalled(paths.current()))
        return paths.current();
    if (isInstalled(paths.former()))
        return paths.former();
    return paths.current();
}

bool anyHelperInstalled(const HelperPaths& paths)
{
    return isInstalled(paths.current()) || isInstalled(paths.former());
}
