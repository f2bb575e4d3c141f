#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

// Converts the named arguments of one command call. Each reader takes the member with exactly its
// key. Readers are called in the order of the command's arguments; the first conversion that fails
// is kept as the call's error, and every reader after it returns nothing.
//
// Error text: "invalid args `<key>` for command `<command>`: <reason>", the reason being
// "command <command> missing required key <key>" for a missing required member, or a description
// of the mismatch that starts with "invalid type: " (wrong JSON type, a fraction) or
// "invalid value: " (out of range).
//
// Numbers: the arguments arrive as a parsed QJsonObject, which keeps no trace of how a number was
// written, so 720, 720.0 and 7.2e2 are the same integral value here. Integral values in range are
// accepted; fractions, negatives, values out of range and every non-number are refused.
class CommandArguments
{
public:
    CommandArguments(QString command, QJsonObject arguments);

    // An integer from 0 to 4294967295; the member is required.
    std::optional<std::uint32_t> unsigned32(const QString& key);
    // An integer from 0 to 255; the member is required.
    std::optional<std::uint8_t> unsigned8(const QString& key);
    // A string; null or a missing member is an error.
    std::optional<QString> text(const QString& key);
    // true or false; anything else, null or a missing member is an error.
    std::optional<bool> boolean(const QString& key);
    // A string, or none for null or a missing member. The outer optional is empty on failure.
    std::optional<std::optional<QString>> optionalText(const QString& key);

    // The first conversion error, if any.
    const std::optional<QString>& error() const { return m_error; }

private:
    // The member `key`; nothing after an earlier error, or when it is missing (which is then the error).
    std::optional<QJsonValue> required(const QString& key);
    // The member `key` when it has the JSON type `type`; another type is the error "expected <expected>".
    std::optional<QJsonValue> required(const QString& key, QJsonValue::Type type, const QString& expected);
    std::optional<std::uint64_t> unsignedInteger(const QString& key, std::uint64_t max, const QString& typeName);
    void fail(const QString& key, const QString& reason);

    QString m_command;
    QJsonObject m_arguments;
    std::optional<QString> m_error;
};

// How a JSON value that was not what a reader expected is named in its error reason, e.g.
// "string \"720\"", "floating point `720.5`", "integer `-1`", "null", "boolean `true`", "sequence", "map".
QString describeUnexpected(const QJsonValue& value);
