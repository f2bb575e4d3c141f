#include "shell/ResourceLocation.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

ResourceDirLookup locateResources()
{
    return findInstalledResources(QCoreApplication::applicationDirPath());
}

namespace {
// `file` in `place` (relative to the program's folder): the program's own files lie at fixed places
// beside it.
QString besideProgram(const QString& executableDir, const QString& place, QLatin1StringView file)
{
    return QDir::cleanPath(QDir(executableDir).absoluteFilePath(place + u'/' + file));
}
} // namespace

QString soundOutputModulePath(const QString& executableDir, HostPlatform platform)
{
    return besideProgram(executableDir,
        platform == HostPlatform::MacOS ? u"../PlugIns"_s : u"../"_s + QLatin1StringView(LERCHRUF_SOUND_OUTPUT_PLACE),
        QLatin1StringView(LERCHRUF_SOUND_OUTPUT_FILE));
}

QString locateSoundOutputModule()
{
    return soundOutputModulePath(QCoreApplication::applicationDirPath());
}

QString soundCheckPath(const QString& executableDir, HostPlatform platform)
{
    return besideProgram(executableDir,
        platform == HostPlatform::MacOS ? u"."_s : u"../"_s + QLatin1StringView(LERCHRUF_SOUND_CHECK_PLACE),
        QLatin1StringView(LERCHRUF_SOUND_CHECK_FILE));
}

QString locateSoundCheck()
{
    return soundCheckPath(QCoreApplication::applicationDirPath());
}
