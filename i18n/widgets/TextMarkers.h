#pragma once

#include "base/Translate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

// A control whose text comes from the catalogue names the key in a marker, a dynamic property;
// I18nWidgets::apply() fills every marked control again on each language change. A control may
// carry several markers. The helpers below set a marker and the text for the language of the moment.
namespace TextMarkers {

inline constexpr const char* kText = "i18n"; // the visible text ("text" property, else "title")
inline constexpr const char* kTitle = "i18nTitle"; // the tooltip
inline constexpr const char* kAccessibleName = "i18nAriaLabel"; // the accessible name
inline constexpr const char* kPlaceholder = "i18nPlaceholder"; // a text field's placeholder

inline void text(QLabel* label, const QString& key, const Translate& tr)
{
    label->setProperty(kText, key);
    label->setText(translateOrKey(tr, key));
}

inline void text(QAbstractButton* button, const QString& key, const Translate& tr)
{
    button->setProperty(kText, key);
    button->setText(translateOrKey(tr, key));
}

inline void title(QWidget* widget, const QString& key, const Translate& tr)
{
    widget->setProperty(kTitle, key);
    widget->setToolTip(translateOrKey(tr, key));
}

inline void accessibleName(QWidget* widget, const QString& key, const Translate& tr)
{
    widget->setProperty(kAccessibleName, key);
    widget->setAccessibleName(translateOrKey(tr, key));
}

inline void placeholder(QLineEdit* edit, const QString& key, const Translate& tr)
{
    edit->setProperty(kPlaceholder, key);
    edit->setPlaceholderText(translateOrKey(tr, key));
}

} // namespace TextMarkers
