#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The texts of the interface for each language: a tree per language, addressed by dotted keys
// ("weekdays.full.mo"), loaded from the JSON files compiled into the resources (:/i18n/<code>.json).
class Catalogue
{
public:
    // Loads the English and German trees from the resources. A file that is missing or not a JSON
    // object gives an empty tree, so that lookups show their keys.
    static Catalogue fromResources();
    Catalogue(QJsonObject english, QJsonObject german);

    // The text for key in language, else in English; nothing when neither has the key or the key ends
    // at an inner node (such as "weekdays.full") rather than a text. Placeholders are left as they are.
    std::optional<QString> text(const QString& language, const QString& key) const;

    // Every dotted key that ends at a text in language, for checking that the languages match.
    QStringList keys(const QString& language) const;

private:
    const QJsonObject& tree(const QString& language) const;

    QJsonObject m_english;
    QJsonObject m_german;
};
