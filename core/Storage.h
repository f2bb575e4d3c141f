#pragma once

#include "core/KeyValueStore.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Figures of getUsage(): bytes counted as two per UTF-16 unit of every prefixed value, against a
// nominal capacity of 5 MiB, whether or not the store can be written.
struct StorageUsage
{
    qint64 used = 0;
    QString usedFormatted;
    qint64 available = 0;
    QString availableFormatted;
};

// A wrapper over the key-value store that puts kPrefix in front of every key and stores every value
// as compact JSON (numbers in their shortest form). Its only state is the obstacle of its last write.
// Each write first probes the store with isAvailable(); reads never do: a store that can be read
// but not written (a read-only file, folder or file system) is read all the same.
// The probe asks the store whether it can write instead of writing and removing PROBE_KEY: a probe
// that writes would rewrite the settings file (with an fdatasync) at every probe.
//
// Console lines (lerchruf.store): warning "Storage not available", errors "Save error:", "Load error:", "Delete error:"
// followed by the error.
class Storage
{
public:
    static inline const QString kPrefix = QStringLiteral("rezede-rur-");

    explicit Storage(KeyValueStore& store);

    // Whether the key-value store accepts writes.
    bool isAvailable() const;
    // What keeps writes from the store now, by looking only (None: nothing seen).
    SaveObstacle saveObstacle() const { return m_store.saveObstacle(); }
    // Where the store keeps its values (a file path), for telling a person which file is meant.
    QString location() const { return m_store.fileName(); }
    // Why the last failed set(), remove() or clear() failed; None after a success.
    SaveObstacle lastObstacle() const { return m_lastObstacle; }
    // false when unavailable (warning) or when the write fails ("Save error:").
    bool set(const QString& key, const QJsonValue& value);
    // none when absent or empty; none with "Load error:" when the text is not JSON.
    std::optional<QJsonValue> get(const QString& key) const;
    bool remove(const QString& key);
    // Removes every prefixed key.
    bool clear();
    // The prefixed keys without their prefix (also when the store cannot be written).
    QStringList keys() const;
    StorageUsage getUsage() const;

    // 0 -> "0 Bytes"; otherwise the value in the largest unit of 1024 not above it ("Bytes", "KB",
    // "MB"), at most two decimals, no trailing zeros: 1536 -> "1.5 KB".
    static QString formatSize(qint64 bytes);

private:
    // Remembers the outcome of a write.
    bool wrote(bool ok, SaveObstacle seen);

    KeyValueStore& m_store;
    SaveObstacle m_lastObstacle = SaveObstacle::None;
};
