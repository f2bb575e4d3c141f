#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// JSON text as the interface writes it: no white space in the compact form, numbers in the shortest
// decimal form that reads back to the same double (1 not 1.0, 0.7 as 0.7, 1e+21, 1e-7), non-finite
// numbers as null, strings escaped only where JSON requires it. QJsonDocument can neither indent by
// two spaces nor keep the members of an object in a chosen order, hence this writer.
namespace JsonText {

using OrderedMembers = QList<std::pair<QString, QJsonValue>>;

QString compact(const QJsonValue& value);
// One member or element per line, two spaces per level, ": " after each name; empty containers as
// "[]" and "{}".
QString indented(const QJsonValue& value);
// An object whose members are written in the given order.
QString compactObject(const OrderedMembers& members);

// The number alone, in the form above.
QString number(double value);

} // namespace JsonText
