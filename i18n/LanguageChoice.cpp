#include "i18n/LanguageChoice.h"

#include <QLocale>

#include <algorithm>

QString languageCode(const QString& requested)
{
    return requested == languageGerman ? languageGerman : languageEnglish;
}

QString detectLanguage(const std::optional<QString>& stored, const QStringList& systemLanguages)
{
    if (stored && (*stored == languageGerman || *stored == languageEnglish))
        return *stored;
    const bool prefersGerman = std::any_of(systemLanguages.cbegin(), systemLanguages.cend(),
        [](const QString& tag) { return tag.toLower().startsWith(languageGerman); });
    return prefersGerman ? languageGerman : languageEnglish;
}

QStringList systemPreferredLanguages()
{
    const QLocale system = QLocale::system();
    QStringList languages = system.uiLanguages();
    if (languages.isEmpty())
        languages.append(system.name());
    return languages;
}
