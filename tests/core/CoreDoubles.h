#pragma once

#include "core/KeyValueStore.h"
#include "tests/support/RecordingBridge.h"
#include "tests/support/RecordingSound.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdlib>
#include <ctime>
#include <utility>

// Test doubles shared by the alarm core's tests.

// A key-value store on a real file whose writes can be made to fail, like a full disk.
class FailingKeyValueStore final : public KeyValueStore
{
public:
    using KeyValueStore::KeyValueStore;
    bool setValue(const QString& key, const QString& value) override
    {
        ++writes;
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
    bool failWrites = false;
    int writes = 0; // setValue calls, failed or not
};

// Sets the process time zone for one scope and restores the previous one.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
