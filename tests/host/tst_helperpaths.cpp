#include "HelperPaths.h"
#include "ResourceDir.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostPlatform)

// The installation table is what the host, the install scripts and the daemon agree on; a typo in
// any path silently breaks detection, so every entry is pinned here.
class TestHelperPaths : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void reRooted();
    void installedResources_data();
    void installedResources();
};

void TestHelperPaths::table_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<bool>("former");
    QTest::addColumn<QStringList>("entries"); // executable, service, label, data dir, schedule, log

    QTest::newRow("macOS current") << HostPlatform::MacOS << false
                                   << QStringList {u"/usr/local/bin/LerchrufWakeHelper"_s,
                                          u"/Library/LaunchDaemons/de.feinkram.lerchruf.wake-helper.plist"_s,
                                          u"de.feinkram.lerchruf.wake-helper"_s, u"/Users/Shared/Lerchruf"_s,
                                          u"/Users/Shared/Lerchruf/schedule.json"_s,
                                          u"/Users/Shared/Lerchruf/helper.log"_s};
    QTest::newRow("macOS former") << HostPlatform::MacOS << true
                                  << QStringList {u"/usr/local/bin/HornwacheWakeHelper"_s,
                                         u"/Library/LaunchDaemons/com.hornwache.wake-helper.plist"_s,
                                         u"com.hornwache.wake-helper"_s, u"/Users/Shared/Hornwache"_s,
                                         u"/Users/Shared/Hornwache/schedule.json"_s,
                                         u"/Users/Shared/Hornwache/helper.log"_s};
    QTest::newRow("Linux current") << HostPlatform::Linux << false
                                   << QStringList {u"/usr/local/bin/LerchrufWakeHelper"_s,
                                          u"/etc/systemd/system/de.feinkram.lerchruf.wake-helper.service"_s,
                                          u"de.feinkram.lerchruf.wake-helper"_s, u"/var/lib/lerchruf"_s,
                                          u"/var/lib/lerchruf/schedule.json"_s, u"/var/lib/lerchruf/helper.log"_s};
    QTest::newRow("Linux former") << HostPlatform::Linux << true
                                  << QStringList {u"/usr/local/bin/HornwacheWakeHelper"_s,
                                         u"/etc/systemd/system/com.hornwache.wake-helper.service"_s,
                                         u"com.hornwache.wake-helper"_s, u"/var/lib/hornwache"_s,
                                         u"/var/lib/hornwache/schedule.json"_s, u"/var/lib/hornwache/helper.log"_s};
}

void TestHelperPaths::table()
{
    QFETCH(HostPlatform, platform);
    QFETCH(bool, former);
    QFETCH(QStringList, entries);
    const HelperPaths paths({}, platform);
    const HelperInstallation& i = former ? paths.former() : paths.current();
    QCOMPARE((QStringList {i.executable, i.serviceFile, i.label, i.dataDir, i.scheduleFile, i.logFile}), entries);
}

void TestHelperPaths::reRooted()
{
    const HelperPaths paths(u"/tmp/x y"_s, HostPlatform::Linux);
    QCOMPARE(paths.current().executable, u"/tmp/x y/usr/local/bin/LerchrufWakeHelper"_s);
    QCOMPARE(paths.former().scheduleFile, u"/tmp/x y/var/lib/hornwache/schedule.json"_s);
    QCOMPARE(paths.current().label, u"de.feinkram.lerchruf.wake-helper"_s); // labels are not paths
}

void TestHelperPaths::installedResources_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QString>("resources");
    QTest::newRow("macOS bundle") << HostPlatform::MacOS << u"/Applications/Lerchruf.app/Contents/MacOS"_s
                                  << u"/Applications/Lerchruf.app/Contents/Resources"_s;
    QTest::newRow("Linux prefix") << HostPlatform::Linux << u"/usr/local/bin"_s << u"/usr/local/share/lerchruf"_s;
    QTest::newRow("Linux odd folder") << HostPlatform::Linux << u"/opt/it's here/bin/"_s
                                      << u"/opt/it's here/share/lerchruf"_s;
}

void TestHelperPaths::installedResources()
{
    QFETCH(HostPlatform, platform);
    QFETCH(QString, executableDir);
    QTEST(installedResourceDir(executableDir, platform), "resources");
}

QTEST_GUILESS_MAIN(TestHelperPaths)
#include "tst_helperpaths.moc"
