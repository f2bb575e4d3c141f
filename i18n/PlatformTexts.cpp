#include "i18n/PlatformTexts.h"

#include <array>

using namespace Qt::StringLiterals;

QString platformTextKey(const QString& key, HostPlatform platform)
{
    static const std::array<QString, 3> namingTheComputer {
        u"powerInactive"_s, u"powerActive"_s, u"wakeHelperDescription"_s};
    if (platform == HostPlatform::MacOS)
        return key;
    for (const QString& named : namingTheComputer) {
        if (key == named)
            return u"linux."_s + key;
    }
    return key;
}
