#include "shell/menu/ApplicationMenuTranslator.h"

#include "shell/menu/ProductName.h"

using namespace Qt::StringLiterals;

namespace {

// A label formed from the product name as Qt's pattern, with "%1" in the name's place.
QString pattern(QString label)
{
    return label.replace(productName, u"%1"_s);
}

} // namespace

void ApplicationMenuTranslator::setLanguage(const QString& language)
{
    m_language = language == u"de"_s ? language : u"en"_s;
}

QString ApplicationMenuTranslator::translate(
    const char* context, const char* sourceText, const char* /*disambiguation*/, int /*n*/) const
{
    if (m_language != u"de"_s || qstrcmp(context, "MAC_APPLICATION_MENU") != 0 || !sourceText)
        return {};
    const MenuLabels labels = MenuLabels::forLanguage(m_language);
    const QLatin1StringView source(sourceText);
    if (source == "About %1"_L1)
        return pattern(labels.about);
    if (source == "Hide %1"_L1)
        return pattern(labels.hide);
    if (source == "Quit %1"_L1)
        return pattern(labels.quit);
    // The system's own items, in the words macOS uses for them in German.
    if (source == "Hide Others"_L1)
        return u"Andere ausblenden"_s;
    if (source == "Show All"_L1)
        return u"Alle einblenden"_s;
    if (source == "Services"_L1)
        return u"Dienste"_s;
    return {};
}
