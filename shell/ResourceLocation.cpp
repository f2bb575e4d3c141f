#include "shell/ResourceLocation.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

ResourceDirLookup locateResources()
{
    return findInstalledResources(QCoreApplication::applicationDirPath());
}

QString soundOutputModulePath(const QString& executableDir, HostPlatform platform)
{
    const QString place
        = platform == HostPlatform::MacOS ? u"../PlugIns"_s : u"../"_s + QLatin1StringView(LERCHRUF_SOUND_OUTPUT_PLACE);
    const QString file = place + u'/' + QLatin1StringView(LERCHRUF_SOUND_OUTPUT_FILE);
    return QDir::cleanPath(QDir(executableDir).absoluteFilePath(file));
}

QString locateSoundOutputModule()
{
    return soundOutputModulePath(QCoreApplication::applicationDirPath());
}

QString soundCheckPath(const QString& executableDir, HostPlatform platform)
{
    const QString place
        = platform == HostPlatform::MacOS ? u"."_s : u"../"_s + QLatin1StringView(LERCHRUF_SOUND_CHECK_PLACE);
    const QString file = place + u'/' + QLatin1StringView(LERCHRUF_SOUND_CHECK_FILE);
    return QDir::cleanPath(QDir(executableDir).absoluteFilePath(file));
}

QString locateSoundCheck()
{
    return soundCheckPath(QCoreApplication::applicationDirPath());
}
