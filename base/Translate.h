#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// A text lookup by catalogue key with {name} placeholders filled from values. Injected so that the
// core works before (and without) the catalogue; an empty Translate means "show the key".
using Translate = std::function<QString(const QString& key, const QVariantMap& values)>;

inline QString translateOrKey(const Translate& translate, const QString& key, const QVariantMap& values = {})
{
    return translate ? translate(key, values) : key;
}
