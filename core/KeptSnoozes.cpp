#include "core/KeptSnoozes.h"

#include "core/Storage.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView kAlarm {"alarm"};
constexpr QLatin1StringView kRingAt {"ringAt"};

} // namespace

KeptSnoozes::KeptSnoozes(Storage& storage)
    : m_storage(storage)
{ }

QList<KeptSnooze> KeptSnoozes::load() const
{
    QList<KeptSnooze> snoozes;
    const std::optional<QJsonValue> stored = m_storage.get(kStorageKey);
    if (!stored || !stored->isArray())
        return snoozes;
    for (const QJsonValue& element : stored->toArray()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue alarm = entry.value(kAlarm);
        const QDateTime ringAt = QDateTime::fromString(entry.value(kRingAt).toString(), Qt::ISODateWithMs);
        if (alarm.isObject() && ringAt.isValid())
            snoozes.append({alarm.toObject(), ringAt.toLocalTime()});
    }
    return snoozes;
}

bool KeptSnoozes::save(const QList<KeptSnooze>& snoozes)
{
    if (snoozes.isEmpty())
        return m_storage.remove(kStorageKey);
    QJsonArray array;
    for (const KeptSnooze& snooze : snoozes)
        array.append(
            QJsonObject {{kAlarm, snooze.alarm}, {kRingAt, snooze.ringAt.toUTC().toString(Qt::ISODateWithMs)}});
    return m_storage.set(kStorageKey, array);
}
