#include "schedule/WakeScheduleFormat.h"

#include "base/JsonString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

void appendOptionalText(QByteArray& out, const std::optional<QString>& text)
{
    if (text)
        out.append(jsonString(*text));
    else
        out.append("null");
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Number of members written in the top-level object of a document that is already known to be
// well-formed JSON. QJsonObject keeps only the last of repeated keys, so comparing this count with
// the parsed object's size reveals a repeated key. Each member has exactly one colon outside
// strings at nesting depth one.
qsizetype countTopLevelMembers(QByteArrayView json)
{
    qsizetype members = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ':':
            if (depth == 1)
                ++members;
            break;
        default:
            break;
        }
    }
    return members;
}

// A text member: missing or null is none; a string is its value; anything else is a type error.
bool readOptionalText(const QJsonValue& value, std::optional<QString>& out)
{
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<WakeSchedule> fromMembers(
    const QJsonValue& nextWake, const QJsonValue& enabled, const QJsonValue& alarmTime, const QJsonValue& label)
{
    WakeSchedule schedule;
    if (!enabled.isBool())
        return std::nullopt;
    schedule.enabled = enabled.toBool();
    if (!readOptionalText(nextWake, schedule.nextWake) || !readOptionalText(alarmTime, schedule.alarmTime)
        || !readOptionalText(label, schedule.label))
        return std::nullopt;
    return schedule;
}

} // namespace

QByteArray writeWakeSchedule(const WakeSchedule& schedule)
{
    QByteArray out;
    out.append("{\n  \"nextWake\": ");
    appendOptionalText(out, schedule.nextWake);
    out.append(",\n  \"enabled\": ");
    out.append(schedule.enabled ? "true" : "false");
    out.append(",\n  \"alarmTime\": ");
    appendOptionalText(out, schedule.alarmTime);
    out.append(",\n  \"label\": ");
    appendOptionalText(out, schedule.label);
    out.append("\n}");
    return out;
}

std::optional<WakeSchedule> readWakeSchedule(QByteArrayView content)
{
    if (!isValidUtf8(content))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;

    if (document.isObject()) {
        const QJsonObject object = document.object();
        if (countTopLevelMembers(content) != object.size())
            return std::nullopt;
        return fromMembers(object.value(u"nextWake"_s), object.value(u"enabled"_s), object.value(u"alarmTime"_s),
            object.value(u"label"_s));
    }
    if (document.isArray()) {
        const QJsonArray array = document.array();
        if (array.size() != 4)
            return std::nullopt;
        return fromMembers(array.at(0), array.at(1), array.at(2), array.at(3));
    }
    return std::nullopt;
}
