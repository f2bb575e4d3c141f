#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The two language codes of the interface; English is the fallback everywhere.
inline const QString languageEnglish = QStringLiteral("en");
inline const QString languageGerman = QStringLiteral("de");

// "de" for exactly "de", "en" for every other text (a switch to "fr" or "DE" means English).
QString languageCode(const QString& requested);

// The language in force at start: a stored choice counts only when it is exactly "de" or "en";
// otherwise German when any of the system's preferred language tags, lower-cased, begins with "de"
// (not only the first one), else English.
QString detectLanguage(const std::optional<QString>& stored, const QStringList& systemLanguages);

// The system's preferred language tags, most preferred first; the single system language when the
// system gives no list.
QStringList systemPreferredLanguages();
