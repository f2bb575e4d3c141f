#include "host/ResourceDir.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString installedResourceDir(const QString& executableDir, HostPlatform platform)
{
    const QString relative = platform == HostPlatform::MacOS ? u"../Resources"_s : u"../share/lerchruf"_s;
    return QDir::cleanPath(QDir(executableDir).absoluteFilePath(relative));
}

ResourceDirLookup findInstalledResources(const QString& executableDir, HostPlatform platform)
{
    const QString resources = installedResourceDir(executableDir, platform);
    const QString helpers = QDir(resources).filePath(u"helpers"_s);
    if (QFileInfo(helpers).isDir())
        return resources;
    return Failure {u"no helpers folder at "_s + helpers};
}
