#pragma once

#include "core/KeyValueStore.h"

#include <QString>

#include <functional>

// A key-value store on a real file that counts its writes and whose writes and removals can be made
// to fail, like a full disk.
class FailingKeyValueStore final : public KeyValueStore
{
public:
    using KeyValueStore::KeyValueStore;
    bool setValue(const QString& key, const QString& value) override
    {
        ++writes;
        if (onWrite)
            onWrite(key, value);
        if (failWrites)
            return false;
        return KeyValueStore::setValue(key, value);
    }
    bool remove(const QString& key) override
    {
        if (failWrites)
            return false;
        return KeyValueStore::remove(key);
    }
    QString lastError() const override { return failWrites ? QStringLiteral("quota exceeded") : QString(); }
    SaveObstacle lastObstacle() const override { return failWrites ? SaveObstacle::Full : SaveObstacle::None; }

    bool failWrites = false;
    int writes = 0; // setValue calls, failed or not
    // Called before each write with the key and the value.
    std::function<void(const QString&, const QString&)> onWrite;
};
