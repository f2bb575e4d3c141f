#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// What keeps a save from reaching the backing file. A person is told which one (the window's
// notice), so each names something they can act on.
enum class SaveObstacle
{
    None,
    Unreadable, // the settings file is there but cannot be read: a save would replace it unseen
    ReadOnlyFile, // the settings file may not be written
    ReadOnlyFolder, // its folder (or the nearest one above a missing folder) takes no new files
    ReadOnlyFileSystem, // the file system holding it is mounted read-only
    NotAFolder, // something other than a folder stands where the settings folder should be
    Full, // a write failed with the file system (nearly) out of space
    Other, // a write failed for none of the reasons above
};

// The interface's persistent key-value store: text keys to text values, kept by QSettings.
// On Linux an INI file ($XDG_CONFIG_HOME/feinkram/Lerchruf.conf, QSettings' native format there), on
// macOS the native preferences of the domain "de.feinkram.Lerchruf".
//
// Contract:
// - Every successful setValue()/remove() has reached the disk when it returns (sync() + status).
// - QSettings replaces the file through a temporary file and a rename, so a process killed during a
//   save leaves the old or the new content, never a damaged file.
// - Opening clears a stale, empty "<file>.lock" that a crash can leave behind; otherwise the next
//   save would wait 30 s for it to go stale.
// - After a failed write the store is reopened from disk, so the failed value is not reported back
//   by value() and the next good write starts from what the disk holds.
// The methods are virtual only so that tests can make writes fail.
class KeyValueStore
{
public:
    // The store of the running application (organization "feinkram", domain "feinkram.de",
    // application "Lerchruf").
    static std::unique_ptr<KeyValueStore> openDefault();
    // The backing file openDefault() uses, as written (not made canonical), without opening it or
    // touching its lock.
    static QString defaultFileName();
    // An INI file at the given path; used by tests with a temporary file. An empty path opens the
    // default store, as openDefault() does.
    explicit KeyValueStore(const QString& iniFilePath);
    virtual ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The stored text, or none when the key is absent.
    virtual std::optional<QString> value(const QString& key) const;
    // Writes and syncs; false when the value did not reach the disk.
    virtual bool setValue(const QString& key, const QString& value);
    // Removes and syncs; true also when the key was absent, false when the change did not reach the disk.
    virtual bool remove(const QString& key);
    virtual QStringList keys() const;
    // Whether writes can reach the backing file now, judged by looking at the file and its folder:
    // creates and writes nothing, so it can run before every operation (also before the
    // once-a-second reads) at the cost of a few file-status calls. Reads never depend on it.
    virtual bool isWritable() const { return saveObstacle() == SaveObstacle::None; }
    // What, by looking only (as isWritable()), keeps a save from the backing file; never Full or Other.
    virtual SaveObstacle saveObstacle() const;

    // Path of the backing file (INI or property list).
    QString fileName() const;
    // Why the last failed setValue()/remove() failed; empty after a success.
    virtual QString lastError() const;
    // The same, as the obstacle a person can act on; None after a success.
    virtual SaveObstacle lastObstacle() const { return m_lastObstacle; }

private:
    void open();
    bool syncOrReopen();

    QString m_path; // empty: the application's default store
    std::unique_ptr<QSettings> m_settings;
    QString m_lastError;
    SaveObstacle m_lastObstacle = SaveObstacle::None;
};
