#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

class KeyValueStore;

// Figures of getUsage(): bytes counted as two per UTF-16 unit of every prefixed value, against a
// nominal capacity of 5 MiB. An unavailable store gives zeros and empty texts.
struct StorageUsage
{
    qint64 used = 0;
    QString usedFormatted;
    qint64 available = 0;
    QString availableFormatted;
};

// A stateless wrapper over the key-value store that puts kPrefix in front of every key and stores
// every value as compact JSON (numbers in their shortest form). Each operation first probes the
// store with isAvailable().
// The probe asks the store whether it can write instead of writing and removing PROBE_KEY: the
// engine reads the alarm list once a second while it is empty, and a probe that writes would rewrite
// the settings file (with an fdatasync) every second.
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
    // false when unavailable (warning) or when the write fails ("Save error:").
    bool set(const QString& key, const QJsonValue& value);
    // none when unavailable, absent or empty; none with "Load error:" when the text is not JSON.
    std::optional<QJsonValue> get(const QString& key) const;
    bool remove(const QString& key);
    // Removes every prefixed key.
    bool clear();
    // The prefixed keys without their prefix.
    QStringList keys() const;
    StorageUsage getUsage() const;

    // 0 -> "0 Bytes"; otherwise the value in the largest unit of 1024 not above it ("Bytes", "KB",
    // "MB"), at most two decimals, no trailing zeros: 1536 -> "1.5 KB".
    static QString formatSize(qint64 bytes);

private:
    KeyValueStore& m_store;
};
