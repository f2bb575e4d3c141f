#include "shell/ResourceLocation.h"

#include <QCoreApplication>

ResourceDirLookup locateResources()
{
    return findInstalledResources(QCoreApplication::applicationDirPath());
}
