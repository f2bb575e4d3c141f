#pragma once

#include <QString>

#include <optional>

// Where the user's choice of interface language is kept between runs. The preferences implement
// it; the translations read and write it without knowing the rest of the preferences.
class LanguageMemory
{
public:
    virtual ~LanguageMemory() = default;
    // "de" or "en" when stored; any other value counts as absent.
    virtual std::optional<QString> loadLanguage() const = 0;
    // False when the choice could not be written; it stays in effect for this run.
    virtual bool saveLanguage(const QString& language) = 0;
};
