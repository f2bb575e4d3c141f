#include "ResourceLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

ResourceDirLookup locateResources()
{
    const QDir binary(QCoreApplication::applicationDirPath());
    QStringList candidates;
#ifdef Q_OS_MACOS
    candidates << binary.absoluteFilePath(u"../Resources"_s);
#else
    candidates << binary.absoluteFilePath(u"../share/lerchruf"_s);
#endif
    candidates << QStringLiteral(LERCHRUF_BUILD_SHARE_DIR);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate + u"/helpers"_s).isDir())
            return {QDir::cleanPath(candidate), {}};
    }
    return {{}, u"no resource folder with helpers/ found beside "_s + binary.absolutePath()};
}
