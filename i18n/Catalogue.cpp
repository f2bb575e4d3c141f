#include "i18n/Catalogue.h"

#include "i18n/I18nLog.h"
#include "i18n/LanguageChoice.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

QJsonObject loadTree(const QString& language)
{
    const QString path = u":/i18n/"_s + language + u".json"_s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcI18n).noquote() << "Translation file could not be read:" << path;
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qCCritical(lcI18n).noquote() << "Translation file is not a JSON object:" << path << error.errorString();
        return {};
    }
    return document.object();
}

// Follows the dotted key through tree; nothing when a segment is missing or the walk meets a text early.
std::optional<QJsonValue> walk(const QJsonObject& tree, const QString& key)
{
    QJsonValue node(tree);
    for (const QStringView segment : QStringView(key).split(u'.')) {
        if (!node.isObject())
            return std::nullopt;
        const QJsonObject object = node.toObject();
        const auto child = object.constFind(segment);
        if (child == object.constEnd())
            return std::nullopt;
        node = *child;
    }
    return node;
}

void collectKeys(const QJsonObject& tree, const QString& prefix, QStringList& keys)
{
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it->isObject())
            collectKeys(it->toObject(), key, keys);
        else if (it->isString())
            keys.append(key);
    }
}

} // namespace

Catalogue Catalogue::fromResources()
{
    return Catalogue(loadTree(languageEnglish), loadTree(languageGerman));
}

Catalogue::Catalogue(QJsonObject english, QJsonObject german)
    : m_english(std::move(english))
    , m_german(std::move(german))
{ }

std::optional<QString> Catalogue::text(const QString& language, const QString& key) const
{
    std::optional<QJsonValue> found = walk(tree(language), key);
    if (!found)
        found = walk(m_english, key);
    if (!found || !found->isString())
        return std::nullopt;
    return found->toString();
}

QStringList Catalogue::keys(const QString& language) const
{
    QStringList keys;
    collectKeys(tree(language), QString(), keys);
    return keys;
}

const QJsonObject& Catalogue::tree(const QString& language) const
{
    return language == languageGerman ? m_german : m_english;
}
