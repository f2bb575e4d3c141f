#include "core/AlarmRecord.h"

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
    return text(alarm, "id"_L1);
}

QString time(const QJsonObject& alarm)
{
    return text(alarm, "time"_L1);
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
    const QJsonValue value = alarm.value("days"_L1);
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
    const QJsonValue value = alarm.value("days"_L1);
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
    return text(alarm, "label"_L1);
}

bool enabled(const QJsonObject& alarm)
{
    return truthyValue(alarm.value("enabled"_L1));
}

QString repeatType(const QJsonObject& alarm)
{
    const QString type = text(alarm, "repeatType"_L1);
    return type.isEmpty() ? u"recurring"_s : type;
}

bool isOnce(const QJsonObject& alarm)
{
    return repeatType(alarm) == "once"_L1;
}

QString soundId(const QJsonObject& alarm)
{
    const QString sound = text(alarm, "sound"_L1);
    return sound.isEmpty() ? kDefaultSoundId : sound;
}

double ringingGain(const QJsonObject& alarm)
{
    const QJsonValue volume = alarm.value("volume"_L1);
    if (volume.isDouble())
        return volume.toDouble();
    if (volume.isObject()) {
        const QJsonValue end = volume.toObject().value("end"_L1);
        if (end.isDouble())
            return end.toDouble();
    }
    return kDefaultRingingGain;
}

bool fadeEnabled(const QJsonObject& alarm)
{
    const QJsonValue fade = alarm.value("fadeEnabled"_L1);
    return !(fade.isBool() && !fade.toBool());
}

bool hasSnooze(const QJsonObject& alarm)
{
    return alarm.value("snooze"_L1).isObject();
}

bool snoozeEnabled(const QJsonObject& alarm)
{
    const QJsonValue enabledValue = alarm.value("snooze"_L1).toObject().value("enabled"_L1);
    return enabledValue.isBool() && enabledValue.toBool();
}

bool editorSnoozeEnabled(const QJsonObject& alarm)
{
    const QJsonValue enabledValue = alarm.value("snooze"_L1).toObject().value("enabled"_L1);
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
    const QJsonValue duration = alarm.value("snooze"_L1).toObject().value("duration"_L1);
    if (!duration.isDouble())
        return kDefaultSnoozeMinutes;
    const double minutes = duration.toDouble();
    return (minutes == 0 || !std::isfinite(minutes)) ? kDefaultSnoozeMinutes : minutes;
}

} // namespace AlarmRecord
