#pragma once

#include "base/Translate.h"
#include "i18n/Catalogue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class CommandCaller;
class LanguageMemory;

// The interface's texts in English and German and the choice between them. Other modules look texts
// up with t() (or the Translate functor from translate()); marked widgets are filled by apply().
//
// The language in force is "en" until init() has run. After init() and after every setLanguage() the
// host is told the language with the command "set_menu_language", so that its menu bar follows;
// the reply is not awaited, and a failure only writes a console warning.
//
// Runs on the interface thread.
class I18n final : public QObject
{
    Q_OBJECT

public:
    // preferences: where the user's choice ("lerchruf-language") is kept; null means nothing is
    // stored and nothing is written.
    // bridge: the host; null when the interface runs without one (the host is then not told).
    // systemLanguages: the system's preferred language tags, most preferred first (in production
    // systemPreferredLanguages()).
    I18n(LanguageMemory* preferences, CommandCaller* bridge, QStringList systemLanguages, QObject* parent = nullptr);

    // What apply() does: fill the whole window in the current language (set by the widget layer, see
    // I18nWidgets::bindWindow). Without one, apply() does nothing.
    void setWindowApplier(std::function<void()> applyToWindow);

    // Detects the language (stored choice, else the system languages), applies it and reports it to
    // the host. Writes nothing and emits no languageChanged.
    void init();
    // Switches to "de" when language is exactly "de", else to "en"; when persist is set, stores the
    // choice. Then applies it, reports it to the host and emits languageChanged once.
    void setLanguage(const QString& language, bool persist = true);
    QString getLanguage() const { return m_language; }

    // The text for key in the current language, else in English, else the key itself, with its {name}
    // placeholders filled from values.
    QString t(const QString& key, const QVariantMap& values = {}) const;
    // t() as a functor for modules that take a Translate. It shows keys once this object is gone.
    Translate translate() const;

    // Fills the whole window in the current language.
    void apply() const;

signals:
    // After every setLanguage(), with the new language ("en" or "de"): redraw texts built by code.
    void languageChanged(const QString& language);

private:
    void reportToHost() const;

    Catalogue m_catalogue;
    LanguageMemory* m_preferences;
    CommandCaller* m_bridge;
    QStringList m_systemLanguages;
    std::function<void()> m_applyToWindow;
    QString m_language;
};
