#pragma once

#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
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
    void failWrites() { m_store.failing = true; }
    // Called before each write with the key and the value.
    void onWrite(std::function<void(const QString&, const QString&)> observer)
    {
        m_store.observer = std::move(observer);
    }

private:
    class CountingStore final : public KeyValueStore
    {
    public:
        using KeyValueStore::KeyValueStore;
        bool setValue(const QString& key, const QString& value) override
        {
            ++writes;
            if (observer)
                observer(key, value);
            return !failing && KeyValueStore::setValue(key, value);
        }
        int writes = 0;
        bool failing = false;
        std::function<void(const QString&, const QString&)> observer;
    };

    QTemporaryDir m_dir;
    CountingStore m_store;

public:
    PreferenceStore preferences;
};
