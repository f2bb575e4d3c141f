#include "base/JsonText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace JsonText {
namespace {

void appendString(QString& out, const QString& text)
{
    out += u'"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += u"\\\""_s;
            continue;
        case u'\\':
            out += u"\\\\"_s;
            continue;
        case u'\b':
            out += u"\\b"_s;
            continue;
        case u'\f':
            out += u"\\f"_s;
            continue;
        case u'\n':
            out += u"\\n"_s;
            continue;
        case u'\r':
            out += u"\\r"_s;
            continue;
        case u'\t':
            out += u"\\t"_s;
            continue;
        default:
            break;
        }
        // Control characters and unpaired surrogates cannot stand as they are.
        bool escape = u < 0x20;
        if (c.isHighSurrogate())
            escape = !(i + 1 < n && text.at(i + 1).isLowSurrogate());
        else if (c.isLowSurrogate())
            escape = !(i > 0 && text.at(i - 1).isHighSurrogate());
        if (escape)
            out += u"\\u"_s + QString::number(u, 16).rightJustified(4, u'0');
        else
            out += c;
    }
    out += u'"';
}

void append(QString& out, const QJsonValue& value, int indentWidth, int depth);

void newline(QString& out, int indentWidth, int depth)
{
    if (indentWidth <= 0)
        return;
    out += u'\n';
    out += QString(indentWidth * depth, u' ');
}

void appendArray(QString& out, const QJsonArray& array, int indentWidth, int depth)
{
    if (array.isEmpty()) {
        out += u"[]"_s;
        return;
    }
    out += u'[';
    bool first = true;
    for (const QJsonValue& element : array) {
        if (!first)
            out += u',';
        first = false;
        newline(out, indentWidth, depth + 1);
        append(out, element, indentWidth, depth + 1);
    }
    newline(out, indentWidth, depth);
    out += u']';
}

template<typename Members> void appendMembers(QString& out, const Members& members, int indentWidth, int depth)
{
    if (members.empty()) {
        out += u"{}"_s;
        return;
    }
    out += u'{';
    bool first = true;
    for (const auto& [name, member] : members) {
        if (!first)
            out += u',';
        first = false;
        newline(out, indentWidth, depth + 1);
        appendString(out, name);
        out += indentWidth > 0 ? u": "_s : u":"_s;
        append(out, member, indentWidth, depth + 1);
    }
    newline(out, indentWidth, depth);
    out += u'}';
}

void append(QString& out, const QJsonValue& value, int indentWidth, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += u"null"_s;
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? u"true"_s : u"false"_s;
        break;
    case QJsonValue::Double:
        out += number(value.toDouble());
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array:
        appendArray(out, value.toArray(), indentWidth, depth);
        break;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        OrderedMembers members;
        members.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append({it.key(), it.value()});
        appendMembers(out, members, indentWidth, depth);
        break;
    }
    }
}

} // namespace

QString number(double value)
{
    if (!std::isfinite(value))
        return u"null"_s;
    if (value == 0)
        return u"0"_s; // also -0
    // Shortest round-trip digits; written out in full for decimal exponents -7 < e < 21
    // (0.000001, 100000000000000000000), else as d.ddde±x (1e-7, 1.5e+21).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto ePos = scientific.find('e');
    std::string digits = scientific.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // value = 0.digits * 10^n

    std::string text;
    if (k <= n && n <= 21) {
        text = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, static_cast<size_t>(n)) + '.' + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        text = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (k > 1)
            text += '.' + digits.substr(1);
        text += 'e';
        text += (n - 1) < 0 ? '-' : '+';
        text += std::to_string(std::abs(n - 1));
    }
    if (value < 0)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString compact(const QJsonValue& value)
{
    QString out;
    append(out, value, 0, 0);
    return out;
}

QString indented(const QJsonValue& value)
{
    QString out;
    append(out, value, 2, 0);
    return out;
}

QString compactObject(const OrderedMembers& members)
{
    QString out;
    appendMembers(out, members, 0, 0);
    return out;
}

} // namespace JsonText
