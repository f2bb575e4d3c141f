#include "base/JsonString.h"

#include "base/JsonText.h"

#include <QJsonValue>

QByteArray jsonString(const QString& text)
{
    // The UTF-8 round trip turns each lone surrogate into "?"; the escaping is the interface's own.
    const QString encodable = QString::fromUtf8(text.toUtf8());
    return JsonText::compact(QJsonValue(encodable)).toUtf8();
}
