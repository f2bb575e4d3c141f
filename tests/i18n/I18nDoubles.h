#pragma once

#include "core/PreferenceStore.h"
#include "tests/support/FailingKeyValueStore.h"
#include "tests/support/RecordingBridge.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// The user's preferences in a key-value store on a temporary file, counting the writes.
class TemporaryPreferences
{
public:
    // stored: the text already under "lerchruf-language", if any (not counted as a write).
    explicit TemporaryPreferences(const std::optional<QString>& stored = std::nullopt)
        : m_store(m_dir.filePath(QStringLiteral("preferences.ini")))
        , preferences(m_store)
    {
        if (stored)
            m_store.KeyValueStore::setValue(PreferenceStore::kLanguageKey, *stored);
    }

    std::optional<QString> storedLanguage() const { return m_store.value(PreferenceStore::kLanguageKey); }
    int writes() const { return m_store.writes; }
    // Makes every later write fail, like a full disk.
    void failWrites() { m_store.failWrites = true; }
    // Called before each write with the key and the value.
    void onWrite(std::function<void(const QString&, const QString&)> observer)
    {
        m_store.onWrite = std::move(observer);
    }

private:
    QTemporaryDir m_dir;
    FailingKeyValueStore m_store;

public:
    PreferenceStore preferences;
};
