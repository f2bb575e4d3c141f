#include "ResourceDir.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString installedResourceDir(const QString& executableDir, HostPlatform platform)
{
    const QString relative = platform == HostPlatform::MacOS ? u"../Resources"_s : u"../share/lerchruf"_s;
    return QDir::cleanPath(QDir(executableDir).absoluteFilePath(relative));
}
