#include "host/ResourceDir.h"
#include "schedule/HelperPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
    void foundBesideTheProgram_data();
    void foundBesideTheProgram();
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

// Real folders: the program's own folder, and what lies beside it. Only <program>/../share/lerchruf
// counts; a helpers folder anywhere else (a build folder, the working folder) is never used.
void TestHelperPaths::foundBesideTheProgram_data()
{
    QTest::addColumn<QString>("programDir"); // relative to the fixture's root
    QTest::addColumn<QString>("helpersDir"); // created as a folder; empty for none
    QTest::addColumn<QString>("helpersFile"); // created as a plain file; empty for none
    QTest::addColumn<QString>("resources"); // expected; empty when the lookup fails

    QTest::newRow("installed") << u"usr/bin"_s << u"usr/share/lerchruf/helpers"_s << QString()
                               << u"usr/share/lerchruf"_s;
    QTest::newRow("build tree") << u"build/shell"_s << u"build/share/lerchruf/helpers"_s << QString()
                                << u"build/share/lerchruf"_s;
    QTest::newRow("no helpers folder") << u"usr/bin"_s << QString() << QString() << QString();
    QTest::newRow("helpers is a file") << u"usr/bin"_s << QString() << u"usr/share/lerchruf/helpers"_s << QString();
    QTest::newRow("helpers only elsewhere")
        << u"usr/bin"_s << u"usr/lib/share/lerchruf/helpers"_s << QString() << QString();
}

void TestHelperPaths::foundBesideTheProgram()
{
    QFETCH(QString, programDir);
    QFETCH(QString, helpersDir);
    QFETCH(QString, helpersFile);
    QFETCH(QString, resources);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir fixture(root.path());
    QVERIFY(fixture.mkpath(programDir));
    if (!helpersDir.isEmpty())
        QVERIFY(fixture.mkpath(helpersDir));
    if (!helpersFile.isEmpty()) {
        QVERIFY(fixture.mkpath(QFileInfo(fixture.filePath(helpersFile)).path()));
        QFile file(fixture.filePath(helpersFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ResourceDirLookup lookup = findInstalledResources(fixture.filePath(programDir), HostPlatform::Linux);
    if (resources.isEmpty()) {
        QVERIFY(!lookup.ok());
        QCOMPARE(lookup.error(), u"no helpers folder at "_s + fixture.filePath(u"usr/share/lerchruf/helpers"_s));
    } else {
        QVERIFY2(lookup.ok(), qPrintable(lookup.error()));
        QCOMPARE(lookup.value(), fixture.filePath(resources));
    }
}

QTEST_GUILESS_MAIN(TestHelperPaths)
#include "tst_helperpaths.moc"
