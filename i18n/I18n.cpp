#include "i18n/I18n.h"

#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "base/LanguageMemory.h"
#include "i18n/I18nLog.h"
#include "i18n/LanguageChoice.h"
#include "i18n/Placeholders.h"

#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

I18n::I18n(LanguageMemory* preferences, CommandCaller* bridge, QStringList systemLanguages, QObject* parent)
    : QObject(parent)
    , m_catalogue(Catalogue::fromResources())
    , m_preferences(preferences)
    , m_bridge(bridge)
    , m_systemLanguages(std::move(systemLanguages))
    , m_language(languageEnglish)
{ }

void I18n::setWindowApplier(std::function<void()> applyToWindow)
{
    m_applyToWindow = std::move(applyToWindow);
}

void I18n::init()
{
    m_language = detectLanguage(m_preferences ? m_preferences->loadLanguage() : std::nullopt, m_systemLanguages);
    apply();
    reportToHost();
}

void I18n::setLanguage(const QString& language, bool persist)
{
    m_language = languageCode(language);
    // A failed write leaves the language in force until the program ends.
    if (persist && m_preferences)
        m_preferences->saveLanguage(m_language);
    apply();
    reportToHost();
    emit languageChanged(m_language);
}

QString I18n::t(const QString& key, const QVariantMap& values) const
{
    const std::optional<QString> text = m_catalogue.text(m_language, key);
    return text ? fillPlaceholders(*text, values) : key;
}

Translate I18n::translate() const
{
    return [self = QPointer<const I18n>(this)](
               const QString& key, const QVariantMap& values) { return self ? self->t(key, values) : key; };
}

void I18n::apply() const
{
    if (m_applyToWindow)
        m_applyToWindow();
}

void I18n::reportToHost() const
{
    if (!m_bridge)
        return;
    m_bridge->call(Command::kSetMenuLanguage, QJsonObject {{CommandArgument::kLanguage, m_language}},
        [](const CommandReply& reply) {
            if (!reply.ok)
                qCWarning(lcI18n).noquote() << "Menu language could not be updated:" << reply.error;
        });
}
