#include "schedule/HelperPaths.h"

using namespace Qt::StringLiterals;

namespace {

HelperInstallation installation(const QString& root, const QString& executable, const QString& serviceFile,
    const QString& label, const QString& dataDir)
{
    return HelperInstallation {
        root + executable,
        root + serviceFile,
        label,
        root + dataDir,
        root + dataDir + u"/schedule.json"_s,
        root + dataDir + u"/helper.log"_s,
    };
}

} // namespace

HelperPaths::HelperPaths(const QString& root, HostPlatform platform)
{
    const QString currentLabel = u"de.feinkram.lerchruf.wake-helper"_s;
    const QString formerLabel = u"com.hornwache.wake-helper"_s;
    switch (platform) {
    case HostPlatform::MacOS:
        m_current = installation(root, u"/usr/local/bin/LerchrufWakeHelper"_s,
            u"/Library/LaunchDaemons/de.feinkram.lerchruf.wake-helper.plist"_s, currentLabel,
            u"/Users/Shared/Lerchruf"_s);
        m_former = installation(root, u"/usr/local/bin/HornwacheWakeHelper"_s,
            u"/Library/LaunchDaemons/com.hornwache.wake-helper.plist"_s, formerLabel, u"/Users/Shared/Hornwache"_s);
        break;
    case HostPlatform::Linux:
        m_current = installation(root, u"/usr/local/bin/LerchrufWakeHelper"_s,
            u"/etc/systemd/system/de.feinkram.lerchruf.wake-helper.service"_s, currentLabel, u"/var/lib/lerchruf"_s);
        m_former = installation(root, u"/usr/local/bin/HornwacheWakeHelper"_s,
            u"/etc/systemd/system/com.hornwache.wake-helper.service"_s, formerLabel, u"/var/lib/hornwache"_s);
        break;
    }
}
