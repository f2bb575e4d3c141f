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

// Sets the marker and, through the setter, the text in the language of the moment.
template<typename Control>
void mark(Control* control, const char* marker, const QString& key, const Translate& tr,
    void (Control::*setText)(const QString&))
{
    control->setProperty(marker, key);
    (control->*setText)(translateOrKey(tr, key));
}

inline void text(QLabel* label, const QString& key, const Translate& tr)
{
    mark(label, kText, key, tr, &QLabel::setText);
}

inline void text(QAbstractButton* button, const QString& key, const Translate& tr)
{
    mark(button, kText, key, tr, &QAbstractButton::setText);
}

inline void title(QWidget* widget, const QString& key, const Translate& tr)
{
    mark(widget, kTitle, key, tr, &QWidget::setToolTip);
}

inline void accessibleName(QWidget* widget, const QString& key, const Translate& tr)
{
    mark(widget, kAccessibleName, key, tr, &QWidget::setAccessibleName);
}

inline void placeholder(QLineEdit* edit, const QString& key, const Translate& tr)
{
    mark(edit, kPlaceholder, key, tr, &QLineEdit::setPlaceholderText);
}

} // namespace TextMarkers
