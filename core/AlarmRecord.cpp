#include "core/AlarmRecord.h"

#include "base/SoundCatalogue.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

int weekdayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7; // Qt: Monday 1 ... Sunday 7
}

QString dayCode(const QDate& date)
{
    return WEEKDAYS_MAP[static_cast<size_t>(weekdayNumber(date))];
}

namespace AlarmRecord {
namespace {

// The volume that a Save writes for a fading alarm.
constexpr double kFadeStartGain = 0.1;
constexpr int kFadeSeconds = 30;

QString text(const QJsonObject& alarm, QLatin1StringView name)
{
    const QJsonValue value = alarm.value(name);
    return value.isString() ? value.toString() : QString();
}

bool truthyValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isTruthy(const QJsonValue& value)
{
    return truthyValue(value);
}

QString id(const QJsonObject& alarm)
{
    return text(alarm, kId);
}

QString time(const QJsonObject& alarm)
{
    return text(alarm, kTime);
}

std::optional<QTime> clockTime(const QJsonObject& alarm)
{
    const QString t = time(alarm);
    if (t.size() != 5 || t.at(2) != u':' || !isDigit(t.at(0)) || !isDigit(t.at(1)) || !isDigit(t.at(3))
        || !isDigit(t.at(4)))
        return std::nullopt;
    const int hour = t.at(0).digitValue() * 10 + t.at(1).digitValue();
    const int minute = t.at(3).digitValue() * 10 + t.at(4).digitValue();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QStringList days(const QJsonObject& alarm)
{
    QStringList result;
    const QJsonValue value = alarm.value(kDays);
    if (!value.isArray())
        return result;
    for (const QJsonValue& day : value.toArray()) {
        if (day.isString())
            result.append(day.toString());
    }
    return result;
}

bool hasDay(const QJsonObject& alarm, const QString& code)
{
    const QJsonValue value = alarm.value(kDays);
    if (!value.isArray())
        return false;
    for (const QJsonValue& day : value.toArray()) {
        if (day.isString() && day.toString() == code)
            return true;
    }
    return false;
}

QString label(const QJsonObject& alarm)
{
    return text(alarm, kLabel);
}

bool enabled(const QJsonObject& alarm)
{
    return truthyValue(alarm.value(kEnabled));
}

QString repeatType(const QJsonObject& alarm)
{
    const QString type = text(alarm, kRepeatType);
    return type.isEmpty() ? QString(kRecurring) : type;
}

bool isOnce(const QJsonObject& alarm)
{
    return repeatType(alarm) == kOnce;
}

QString soundId(const QJsonObject& alarm)
{
    const QString sound = text(alarm, kSound);
    return sound.isEmpty() ? QString::fromLatin1(kFallbackSoundId) : sound;
}

double ringingGain(const QJsonObject& alarm)
{
    const QJsonValue volume = alarm.value(kVolume);
    if (volume.isDouble())
        return volume.toDouble();
    if (volume.isObject()) {
        const QJsonValue end = volume.toObject().value(kVolumeEnd);
        if (end.isDouble())
            return end.toDouble();
    }
    return kDefaultRingingGain;
}

bool fadeEnabled(const QJsonObject& alarm)
{
    const QJsonValue fade = alarm.value(kFadeEnabled);
    return !(fade.isBool() && !fade.toBool());
}

bool hasSnooze(const QJsonObject& alarm)
{
    return alarm.value(kSnooze).isObject();
}

bool snoozeEnabled(const QJsonObject& alarm)
{
    const QJsonValue enabledValue = alarm.value(kSnooze).toObject().value(kSnoozeEnabled);
    return enabledValue.isBool() && enabledValue.toBool();
}

bool editorSnoozeEnabled(const QJsonObject& alarm)
{
    const QJsonValue enabledValue = alarm.value(kSnooze).toObject().value(kSnoozeEnabled);
    return !(enabledValue.isBool() && !enabledValue.toBool());
}

int volumePercent(const QJsonObject& alarm)
{
    const double percent = std::floor(ringingGain(alarm) * 100 + 0.5);
    if (!(percent > 0)) // also NaN
        return 0;
    return percent >= 100 ? 100 : static_cast<int>(percent);
}

double snoozeMinutes(const QJsonObject& alarm)
{
    const QJsonValue duration = alarm.value(kSnooze).toObject().value(kSnoozeDuration);
    if (!duration.isDouble())
        return kDefaultSnoozeMinutes;
    const double minutes = duration.toDouble();
    return (minutes == 0 || !std::isfinite(minutes)) ? kDefaultSnoozeMinutes : minutes;
}

std::optional<QDateTime> skippedMinute(const QJsonObject& alarm)
{
    const QString value = text(alarm, kSkipped);
    if (value.size() != 16 || value.at(10) != u'T')
        return std::nullopt;
    // Date and time apart: a local time that a daylight-saving change skips is still a day's
    // wall-clock minute here.
    const QDate date = QDate::fromString(value.left(10), u"yyyy-MM-dd"_s);
    const QTime time = QTime::fromString(value.mid(11), u"HH:mm"_s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QJsonObject skipped(const std::optional<QDateTime>& wallClockMinute)
{
    if (!wallClockMinute)
        return QJsonObject {{kSkipped, QJsonValue::Null}};
    return QJsonObject {{kSkipped, wallClockMinute->toString(u"yyyy-MM-dd'T'HH:mm"_s)}};
}

QJsonObject edited(const EditedAlarm& alarm)
{
    const double gain = alarm.gain;
    return QJsonObject {
        {kTime, alarm.time.toString(u"HH:mm"_s)},
        {kLabel, alarm.label},
        {kSound, alarm.soundId},
        {kVolume,
            QJsonObject {
                {kVolumeStart, alarm.fadeEnabled ? kFadeStartGain : gain},
                {kVolumeEnd, gain},
                {kVolumeDuration, alarm.fadeEnabled ? kFadeSeconds : 0},
            }},
        {kFadeEnabled, alarm.fadeEnabled},
        {kRepeatType, alarm.repeatType},
        {kDays, QJsonArray::fromStringList(alarm.days)},
        {kEnabled, true},
        {kSnooze, QJsonObject {{kSnoozeEnabled, alarm.snoozeEnabled}, {kSnoozeDuration, alarm.snoozeMinutes}}},
    };
}

QJsonObject switched(bool enabled)
{
    return QJsonObject {{kEnabled, enabled}};
}

} // namespace AlarmRecord
