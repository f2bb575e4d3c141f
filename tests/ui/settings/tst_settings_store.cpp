// The settings panel over real settings files that can or cannot be read and written: what the
// alarm list and the store's notice show after loading and after a save, in both languages, and
// what the file then holds. As root the checks run in a private mount namespace (a small tmpfs for
// the full disk, a read-only bind mount for the read-only file system) and the file accesses run
// with the file-system ids of the user nobody, since permissions do not stop root.
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "core/Storage.h"
#include "i18n/I18n.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingBridge.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/SettingsPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kNobody = 65534;
bool g_privateMounts = false; // a mount namespace of this process's own

#ifdef Q_OS_LINUX
// As root: a mount namespace of its own, whose mounts vanish with the process. Run before any
// thread starts, so the whole process is in it.
void enterPrivateMounts()
{
    if (::geteuid() != 0)
        return;
    g_privateMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountSmallTmpfs(const QByteArray& at)
{
    return ::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") == 0;
}

bool remountReadOnly(const QByteArray& at)
{
    return ::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

void unmountAt(const QByteArray& at)
{
    ::umount2(at.constData(), MNT_DETACH);
}

// Whether AsUser can take another user's file-system ids here.
constexpr bool kCanActAsUser = true;

// File accesses of this thread with the file-system ids of the user nobody (root only).
class AsUser
{
public:
    explicit AsUser(bool active)
        : m_active(active)
    {
        if (m_active) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~AsUser()
    {
        if (m_active) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;

private:
    bool m_active;
};
#else
void enterPrivateMounts() { }
bool mountSmallTmpfs(const QByteArray&)
{
    return false;
}
bool remountReadOnly(const QByteArray&)
{
    return false;
}
void unmountAt(const QByteArray&) { }
constexpr bool kCanActAsUser = false;
struct AsUser
{
    explicit AsUser(bool) { }
};
#endif

QJsonObject storedAlarm()
{
    return {{u"id"_s, u"alarm-1-stored"_s}, {u"time"_s, u"06:45"_s}, {u"label"_s, u"Stored"_s}, {u"enabled"_s, true},
        {u"repeatType"_s, u"recurring"_s}, {u"days"_s, QJsonArray {u"mo"_s}}};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Takes every free block of the file system that holds folder.
bool fillUp(const QString& folder)
{
    QFile filler(folder + u"/filler"_s);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    return true;
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void listAndNoticeFollowWhatTheStoreAllows_data();
    void listAndNoticeFollowWhatTheStoreAllows();
};

void TestSettingsStore::listAndNoticeFollowWhatTheStoreAllows_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<bool>("save"); // load only, or load and save a new alarm through the editor
    QTest::addColumn<QStringList>("shown"); // the rows' labels
    QTest::addColumn<QString>("noticeEn"); // empty: no notice
    QTest::addColumn<QString>("noticeDe");
    QTest::addColumn<bool>("stored"); // the file holds the new alarm after the save

    const QStringList stored {u"Stored"_s};
    const QStringList both {u"Stored"_s, u"Added"_s};
    const auto notice = [](const QString& english, const QString& german) { return QStringList {english, german}; };
    const struct
    {
        const char* storage;
        QStringList shownAfterLoad;
        QStringList readOnly; // notice after loading: en, de
        QStringList notSaved; // notice after the save: en, de
    } rows[] = {
        {"writable", stored, {}, {}},
        {"read-only file", stored,
            notice(u"Changes cannot be saved: the settings file is read-only"_s,
                u"Änderungen können nicht gespeichert werden: die Einstellungsdatei ist schreibgeschützt"_s),
            notice(u"Not saved: the settings file is read-only"_s,
                u"Nicht gespeichert: die Einstellungsdatei ist schreibgeschützt"_s)},
        {"unreadable file", {},
            notice(u"Changes cannot be saved: the settings file cannot be read"_s,
                u"Änderungen können nicht gespeichert werden: die Einstellungsdatei kann nicht gelesen werden"_s),
            notice(u"Not saved: the settings file cannot be read"_s,
                u"Nicht gespeichert: die Einstellungsdatei kann nicht gelesen werden"_s)},
        {"read-only folder", stored,
            notice(u"Changes cannot be saved: the settings folder is read-only"_s,
                u"Änderungen können nicht gespeichert werden: der Einstellungsordner ist schreibgeschützt"_s),
            notice(u"Not saved: the settings folder is read-only"_s,
                u"Nicht gespeichert: der Einstellungsordner ist schreibgeschützt"_s)},
        {"read-only file system", stored,
            notice(u"Changes cannot be saved: the disk is read-only"_s,
                u"Änderungen können nicht gespeichert werden: das Laufwerk ist schreibgeschützt"_s),
            notice(u"Not saved: the disk is read-only"_s, u"Nicht gespeichert: das Laufwerk ist schreibgeschützt"_s)},
        // Looking cannot tell a full disk: only the write does.
        {"full file system", stored, {},
            notice(u"Not saved: the disk is full"_s, u"Nicht gespeichert: das Laufwerk ist voll"_s)},
        {"missing folder", {}, {}, {}},
    };
    for (const auto& row : rows) {
        const QStringList loadNotice = row.readOnly.isEmpty() ? QStringList {QString(), QString()} : row.readOnly;
        QTest::addRow("%s, load", row.storage) << QString::fromLatin1(row.storage) << false << row.shownAfterLoad
                                               << loadNotice[0] << loadNotice[1] << false;
        const QStringList saveNotice = row.notSaved.isEmpty() ? QStringList {QString(), QString()} : row.notSaved;
        QTest::addRow("%s, save", row.storage)
            << QString::fromLatin1(row.storage) << true << (row.shownAfterLoad + QStringList {u"Added"_s})
            << saveNotice[0] << saveNotice[1] << row.notSaved.isEmpty();
    }
}

void TestSettingsStore::listAndNoticeFollowWhatTheStoreAllows()
{
    QFETCH(QString, storage);
    QFETCH(bool, save);
    QFETCH(QStringList, shown);
    QFETCH(QString, noticeEn);
    QFETCH(QString, noticeDe);
    QFETCH(bool, stored);
    const bool asRoot = ::geteuid() == 0;
    const bool mounts = storage == u"read-only file system"_s || storage == u"full file system"_s;
    if (mounts && !g_privateMounts)
        QSKIP("needs root and a mount namespace of its own");
    if (asRoot && !kCanActAsUser)
        QSKIP("as root, file permissions hold only for another user's file-system ids");

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QVERIFY(QFile::setPermissions(base.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
            | QFile::ExeGroup));
    const QString folder = base.filePath(u"feinkram"_s);
    const QString file = folder + u"/Lerchruf.conf"_s;
    if (storage != u"missing folder"_s) {
        QVERIFY(QDir().mkpath(folder));
        if (storage == u"full file system"_s)
            QVERIFY(mountSmallTmpfs(QFile::encodeName(folder)));
        // Written elsewhere and copied: QSettings keeps the files it has read for reuse in the process,
        // which would spare the code under test its own read.
        {
            KeyValueStore writer(base.filePath(u"seed.conf"_s));
            QVERIFY(Storage(writer).set(AlarmManager::kStorageKey, QJsonArray {storedAlarm()}));
        }
        QVERIFY(QFile::copy(base.filePath(u"seed.conf"_s), file));
        if (asRoot) {
            for (const QString& path : {folder, file})
                QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
        }
    }
    if (storage == u"missing folder"_s && asRoot)
        QVERIFY(::chown(QFile::encodeName(base.path()).constData(), kNobody, kNobody) == 0);
    if (storage == u"read-only file"_s)
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (storage == u"unreadable file"_s)
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
    if (storage == u"read-only folder"_s)
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    if (storage == u"read-only file system"_s)
        QVERIFY(remountReadOnly(QFile::encodeName(folder)));
    if (storage == u"full file system"_s)
        QVERIFY(fillUp(folder));
    const auto unmountAtEnd = qScopeGuard([&] {
        if (mounts)
            unmountAt(QFile::encodeName(folder));
    });
    const QByteArray before = fileBytes(file);

    ManualClock clock {QDateTime(QDate(2025, 3, 3), QTime(8, 0))};
    RecordingBridge bridge;
    I18n i18n {nullptr, nullptr, {u"en"_s}};
    i18n.setLanguage(u"en"_s, false);
    std::optional<AsUser> user;
    user.emplace(asRoot);
    const auto keyValues = std::make_unique<KeyValueStore>(file);
    Storage store(*keyValues);
    const auto alarms = std::make_unique<AlarmManager>(store, clock);
    PreferenceStore preferences(*keyValues);
    QWidget window;
    window.resize(760, 650);
    auto* panel = new SettingsPanel(SettingsPanel::Services {*alarms, preferences, clock, &bridge, i18n.translate(),
                                        [](std::function<void()> done) { done(); }, {}, [](const QString&) {}},
        &window);
    panel->placeOver(QRect(35, 0, 690, 650));
    window.show();
    panel->setOpen(true);
    alarms->announce(); // as at start-up

    if (save) {
        QTest::mouseClick(panel->findChild<QPushButton*>(u"add-alarm-btn"_s), Qt::LeftButton);
        auto* label = panel->editor().findChild<QLineEdit*>(u"alarm-label"_s);
        QTest::keyClicks(label, u"Added"_s);
        QTest::mouseClick(panel->editor().findChild<QPushButton*>(u"save-alarm"_s), Qt::LeftButton);
    }

    QStringList labels;
    for (QWidget* row : panel->alarmList().widget()->findChildren<QWidget*>(u"alarm-item"_s))
        labels << row->findChild<QLabel*>(u"alarm-details"_s)->text();
    QCOMPARE(labels, shown);

    auto* notice = panel->findChild<QLabel*>(u"store-notice"_s);
    QVERIFY(notice);
    QCOMPARE(notice->isVisible(), !noticeEn.isEmpty());
    if (!noticeEn.isEmpty()) {
        QVERIFY2(notice->text().startsWith(noticeEn), qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(file), qPrintable(notice->text())); // which file is meant
        i18n.setLanguage(u"de"_s, false);
        alarms->announce(); // as a language change does
        QVERIFY2(notice->text().startsWith(noticeDe), qPrintable(notice->text()));
    }

    user.reset();
    const QByteArray after = fileBytes(file);
    if (save && stored) {
        QVERIFY2(
            after.contains("Added") && after.contains("Stored") == (storage != u"missing folder"_s), after.constData());
    } else {
        QCOMPARE(after, before);
    }
}

int main(int argc, char** argv)
{
    enterPrivateMounts();
    QApplication app(argc, argv);
    TestSettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_store.moc"
