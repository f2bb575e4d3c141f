#pragma once

#include "shell/menu/MenuLabels.h"

#include <QTranslator>

// Labels the application menu that Qt draws itself on macOS. Qt titles its items (About, Hide, Quit,
// and the system's Hide Others, Show All and Services) through QCoreApplication::translate() in the
// context "MAC_APPLICATION_MENU", with "%1" standing for the product name, and does so again every
// time a menu bar is installed. This translator gives those texts in the menu bar's language, taken
// from MenuLabels so that they match the rest of the bar; English leaves Qt's own texts.
//
// Main thread only. Install it once (QCoreApplication::installTranslator); setLanguage() changes the
// texts without installing again, so no language-change event goes to the windows.
class ApplicationMenuTranslator final : public QTranslator
{
public:
    // "de" or any other code (English).
    void setLanguage(const QString& language);
    QString language() const { return m_language; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
    bool isEmpty() const override { return false; }

private:
    QString m_language = QStringLiteral("en");
};
