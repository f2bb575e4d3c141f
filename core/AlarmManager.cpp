#include "core/AlarmManager.h"

#include "base/Clock.h"
#include "base/JsonText.h"
#include "core/AlarmRecord.h"
#include "core/CoreLogging.h"
#include "core/NextAlarm.h"
#include "core/Storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a text"_s;
    case QJsonValue::Array:
        return u"a list"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"undefined"_s;
}

// Reads an import's text into elements, or says why it cannot be imported: it must be a JSON list of
// objects. An element of another kind would become a record that holds nothing but an id.
QString readImport(const QString& json, QJsonArray& elements)
{
    const auto isJsonSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    if (std::all_of(json.cbegin(), json.cend(), isJsonSpace))
        return u"the text is empty"_s;
    // Wrapped so that a top-level scalar decodes too and is then refused as "Invalid format".
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson((u'[' + json + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return error.errorString();
    if (document.array().size() != 1)
        return u"trailing data after the JSON value"_s;
    const QJsonValue list = document.array().at(0);
    if (!list.isArray())
        return u"Invalid format"_s;
    elements = list.toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements.at(i).isObject())
            return u"element %1 is %2, not an alarm object"_s.arg(i).arg(jsonTypeName(elements.at(i)));
    }
    return {};
}

bool present(const QJsonObject& object, QLatin1StringView name)
{
    const QJsonValue value = object.value(name);
    return !value.isUndefined() && !value.isNull();
}

QJsonValue truthyOr(const QJsonObject& data, QLatin1StringView name, const QJsonValue& fallback)
{
    const QJsonValue value = data.value(name);
    return AlarmRecord::isTruthy(value) ? value : fallback;
}

// `base`'s members with the members of `overlay` laid over them; non-objects contribute nothing.
QJsonObject mergeMembers(const QJsonValue& base, const QJsonValue& overlay)
{
    QJsonObject merged = base.toObject();
    const QJsonObject top = overlay.toObject();
    for (auto it = top.begin(); it != top.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

} // namespace

AlarmManager::AlarmManager(Storage& storage, const Clock& clock)
    : m_storage(storage)
    , m_clock(clock)
{
    load();
}

void AlarmManager::load()
{
    changed();
    m_alarms.clear();
    const SaveObstacle obstacle = m_storage.saveObstacle();
    setSaveStatus({obstacle == SaveObstacle::None ? SaveStatus::State::Saved : SaveStatus::State::ReadOnly, obstacle});
    const std::optional<QJsonValue> stored = m_storage.get(kStorageKey);
    if (!stored || !stored->isArray())
        return;
    // Elements that are not objects cannot be alarms; they are left out.
    for (const QJsonValue& element : stored->toArray()) {
        if (element.isObject())
            appendWithOwnId(element.toObject());
    }
}

void AlarmManager::appendWithOwnId(QJsonObject alarm)
{
    // An id is what dismissal, editing and the engine's once-a-minute rule find a record by: a
    // record that repeats an earlier one's id (or has no text for one) gets a fresh one.
    const QString id = AlarmRecord::id(alarm);
    if (id.isEmpty() || indexOf(id) >= 0)
        alarm.insert(AlarmRecord::kId, generateId());
    m_alarms.append(alarm);
}

void AlarmManager::save()
{
    changed(); // every change of the list ends in a save
    QJsonArray array;
    for (const QJsonObject& alarm : std::as_const(m_alarms))
        array.append(alarm);
    if (m_storage.set(kStorageKey, array))
        setSaveStatus({SaveStatus::State::Saved, SaveObstacle::None});
    else
        setSaveStatus({SaveStatus::State::NotSaved, m_storage.lastObstacle()});
    notify();
}

QString AlarmManager::storeLocation() const
{
    return m_storage.location();
}

void AlarmManager::setSaveStatus(SaveStatus status)
{
    if (status == m_saveStatus)
        return;
    m_saveStatus = status;
    emit saveStatusChanged();
}

int AlarmManager::indexOf(const QString& id) const
{
    for (int i = 0; i < m_alarms.size(); ++i) {
        if (AlarmRecord::id(m_alarms.at(i)) == id)
            return i;
    }
    return -1;
}

QString AlarmManager::nowIsoUtc() const
{
    return m_clock.now().toUTC().toString(Qt::ISODateWithMs);
}

QString AlarmManager::generateId() const
{
    static constexpr char16_t alphabet[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    const QString stem = u"alarm-"_s + QString::number(m_clock.now().toMSecsSinceEpoch()) + u'-';
    QString id;
    do {
        QString suffix(9, Qt::Uninitialized);
        for (QChar& c : suffix)
            c = QChar(alphabet[QRandomGenerator::global()->bounded(36)]);
        id = stem + suffix;
    } while (indexOf(id) >= 0);
    return id;
}

QList<QJsonObject> AlarmManager::getAlarms()
{
    if (m_alarms.isEmpty() && m_saveStatus.state != SaveStatus::State::NotSaved)
        load();
    return alarmsByTime();
}

QList<QJsonObject> AlarmManager::alarmsByTime()
{
    if (!m_sortedValid) {
        // Each record's time is read once, not in every comparison.
        std::vector<std::pair<QString, qsizetype>> order;
        order.reserve(static_cast<size_t>(m_alarms.size()));
        for (qsizetype i = 0; i < m_alarms.size(); ++i)
            order.emplace_back(AlarmRecord::time(m_alarms.at(i)), i);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        m_sorted.clear();
        m_sorted.reserve(m_alarms.size());
        for (const auto& [time, index] : order)
            m_sorted.append(m_alarms.at(index));
        m_sortedValid = true;
    }
    return m_sorted;
}

std::optional<QJsonObject> AlarmManager::getAlarm(const QString& id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_alarms.at(index);
}

QJsonObject AlarmManager::addAlarm(const QJsonObject& data)
{
    using namespace AlarmRecord;
    const QJsonObject volumeIn = data.value(kVolume).toObject();
    const QJsonObject snoozeIn = data.value(kSnooze).toObject();
    const auto volumeMember = [&](QLatin1StringView name, double fallback) {
        return present(volumeIn, name) ? volumeIn.value(name) : QJsonValue(fallback);
    };
    const QJsonValue snoozeDuration = snoozeIn.value(kSnoozeDuration);
    const bool snoozeDurationUsable
        = snoozeDuration.isDouble() && snoozeDuration.toDouble() != 0 && std::isfinite(snoozeDuration.toDouble());
    QJsonArray workdays; // Monday to Friday
    for (std::size_t day = 1; day <= 5; ++day)
        workdays.append(WEEKDAYS_MAP[day]);

    QJsonObject alarm {
        {kId, generateId()},
        {kTime, truthyOr(data, kTime, u"07:00"_s)},
        {kLabel, truthyOr(data, kLabel, u""_s)},
        {kEnabled, data.value(kEnabled) != QJsonValue(false)},
        {kRepeatType, truthyOr(data, kRepeatType, QString(kRecurring))},
        {kDays, truthyOr(data, kDays, workdays)},
        {kSound, truthyOr(data, kSound, u"alarm1"_s)},
        {kVolume,
            QJsonObject {
                {kVolumeStart, volumeMember(kVolumeStart, 0.1)},
                {kVolumeEnd, volumeMember(kVolumeEnd, 1.0)},
                {kVolumeDuration, volumeMember(kVolumeDuration, 30)},
            }},
        {kSnooze,
            QJsonObject {
                {kSnoozeEnabled, snoozeIn.value(kSnoozeEnabled) != QJsonValue(false)},
                {kSnoozeDuration, snoozeDurationUsable ? snoozeDuration : QJsonValue(5)},
            }},
        {kFadeEnabled, data.value(kFadeEnabled) != QJsonValue(false)},
        {kCreatedAt, nowIsoUtc()},
    };
    m_alarms.append(alarm);
    save();
    return alarm;
}

std::optional<QJsonObject> AlarmManager::updateAlarm(const QString& id, const QJsonObject& update)
{
    using namespace AlarmRecord;
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    const QJsonObject& old = m_alarms.at(index);
    QJsonObject merged = old;
    for (auto it = update.begin(); it != update.end(); ++it)
        merged.insert(it.key(), it.value());
    for (const QLatin1StringView nested : {kVolume, kSnooze}) {
        if (update.contains(nested))
            merged.insert(nested, mergeMembers(old.value(nested), update.value(nested)));
    }
    merged.insert(kRepeatType,
        isTruthy(update.value(kRepeatType)) ? update.value(kRepeatType)
                                            : truthyOr(old, kRepeatType, QString(kRecurring)));
    merged.insert(kUpdatedAt, nowIsoUtc());
    m_alarms[index] = merged;
    save();
    return merged;
}

bool AlarmManager::deleteAlarm(const QString& id)
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    m_alarms.removeAt(index);
    save();
    return true;
}

std::optional<QJsonObject> AlarmManager::toggleAlarm(const QString& id)
{
    const std::optional<QJsonObject> alarm = getAlarm(id);
    if (!alarm)
        return std::nullopt;
    return updateAlarm(id, AlarmRecord::switched(!AlarmRecord::enabled(*alarm)));
}

std::optional<QJsonObject> AlarmManager::toggleSkipNext(const QString& id)
{
    const std::optional<QJsonObject> alarm = getAlarm(id);
    if (!alarm || !canSkipNext(*alarm))
        return std::nullopt;
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime> ring = ::pendingSkip(*alarm, now) ? std::nullopt : nextRingMinute(*alarm, now);
    return updateAlarm(id, AlarmRecord::skipped(ring));
}

std::optional<QDateTime> AlarmManager::pendingSkip(const QJsonObject& alarm) const
{
    return ::pendingSkip(alarm, m_clock.now());
}

std::optional<QJsonObject> AlarmManager::getNextAlarm() const
{
    return nextAlarm(m_alarms, m_clock.now());
}

void AlarmManager::clearAllAlarms()
{
    m_alarms.clear();
    save();
}

QString AlarmManager::exportAlarms() const
{
    QJsonArray array;
    for (const QJsonObject& alarm : m_alarms)
        array.append(alarm);
    return JsonText::indented(array);
}

bool AlarmManager::importAlarms(const QString& json)
{
    QJsonArray imported;
    const QString failure = readImport(json, imported);
    if (!failure.isEmpty()) {
        qCCritical(lcStore).noquote() << "Import failed:" << failure;
        return false;
    }

    m_alarms.clear();
    for (const QJsonValue& element : imported)
        appendWithOwnId(element.toObject());
    save();
    return true;
}
