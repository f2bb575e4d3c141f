#include "host/CommandArguments.h"

#include "base/JsonString.h"

#include <QVariant>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool holdsInteger(const QJsonValue& value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

QString describeDouble(double number)
{
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

} // namespace

QString describeUnexpected(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"boolean `true`"_s : u"boolean `false`"_s;
    case QJsonValue::Double:
        if (holdsInteger(value))
            return u"integer `"_s + QString::number(value.toInteger()) + u'`';
        return u"floating point `"_s + describeDouble(value.toDouble()) + u'`';
    case QJsonValue::String: {
        // The text in JSON quoting, so that blanks and control characters stay visible.
        return u"string "_s + QString::fromUtf8(jsonString(value.toString()));
    }
    case QJsonValue::Array:
        return u"sequence"_s;
    case QJsonValue::Object:
        return u"map"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"nothing"_s;
}

CommandArguments::CommandArguments(QString command, QJsonObject arguments)
    : m_command(std::move(command))
    , m_arguments(std::move(arguments))
{ }

void CommandArguments::fail(const QString& key, const QString& reason)
{
    m_error = u"invalid args `"_s + key + u"` for command `"_s + m_command + u"`: "_s + reason;
}

std::optional<QJsonValue> CommandArguments::required(const QString& key)
{
    if (m_error)
        return std::nullopt;
    const auto member = m_arguments.constFind(key);
    if (member == m_arguments.constEnd()) {
        fail(key, u"command "_s + m_command + u" missing required key "_s + key);
        return std::nullopt;
    }
    return *member;
}

std::optional<QJsonValue> CommandArguments::required(const QString& key, QJsonValue::Type type, const QString& expected)
{
    std::optional<QJsonValue> member = required(key);
    if (member && member->type() != type) {
        fail(key, u"invalid type: "_s + describeUnexpected(*member) + u", expected "_s + expected);
        return std::nullopt;
    }
    return member;
}

std::optional<std::uint64_t> CommandArguments::unsignedInteger(
    const QString& key, std::uint64_t max, const QString& typeName)
{
    const std::optional<QJsonValue> member = required(key);
    if (!member)
        return std::nullopt;
    const QJsonValue value = *member;
    const QString expected = u", expected "_s + typeName;
    if (!holdsInteger(value)) {
        fail(key, u"invalid type: "_s + describeUnexpected(value) + expected);
        return std::nullopt;
    }
    const qint64 number = value.toInteger();
    if (number < 0 || static_cast<std::uint64_t>(number) > max) {
        fail(key, u"invalid value: "_s + describeUnexpected(value) + expected);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(number);
}

std::optional<std::uint32_t> CommandArguments::unsigned32(const QString& key)
{
    const auto number = unsignedInteger(key, 4294967295u, u"u32"_s);
    if (!number)
        return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::optional<std::uint8_t> CommandArguments::unsigned8(const QString& key)
{
    const auto number = unsignedInteger(key, 255u, u"u8"_s);
    if (!number)
        return std::nullopt;
    return static_cast<std::uint8_t>(*number);
}

std::optional<QString> CommandArguments::text(const QString& key)
{
    const std::optional<QJsonValue> member = required(key, QJsonValue::String, u"a string"_s);
    return member ? std::optional<QString>(member->toString()) : std::nullopt;
}

std::optional<bool> CommandArguments::boolean(const QString& key)
{
    const std::optional<QJsonValue> member = required(key, QJsonValue::Bool, u"a boolean"_s);
    return member ? std::optional<bool>(member->toBool()) : std::nullopt;
}

std::optional<std::optional<QString>> CommandArguments::optionalText(const QString& key)
{
    if (m_error)
        return std::nullopt;
    const QJsonValue value = m_arguments.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString()) {
        fail(key, u"invalid type: "_s + describeUnexpected(value) + u", expected a string"_s);
        return std::nullopt;
    }
    return std::optional<QString>(value.toString());
}
