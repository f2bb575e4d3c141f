#pragma once

#include "base/Translate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

// Controls whose text comes from the catalogue carry the key in a marker property (`i18n`,
// `i18nTitle`, `i18nAriaLabel`, `i18nPlaceholder`); the catalogue's apply() fills them again on every
// language change. These helpers set the marker and the text for the language of the moment.
namespace TextMarkers {

inline void text(QLabel* label, const QString& key, const Translate& tr)
{
    label->setProperty("i18n", key);
    label->setText(translateOrKey(tr, key));
}

inline void text(QAbstractButton* button, const QString& key, const Translate& tr)
{
    button->setProperty("i18n", key);
    button->setText(translateOrKey(tr, key));
}

inline void title(QWidget* widget, const QString& key, const Translate& tr)
{
    widget->setProperty("i18nTitle", key);
    widget->setToolTip(translateOrKey(tr, key));
}

inline void accessibleName(QWidget* widget, const QString& key, const Translate& tr)
{
    widget->setProperty("i18nAriaLabel", key);
    widget->setAccessibleName(translateOrKey(tr, key));
}

inline void placeholder(QLineEdit* edit, const QString& key, const Translate& tr)
{
    edit->setProperty("i18nPlaceholder", key);
    edit->setPlaceholderText(translateOrKey(tr, key));
}

} // namespace TextMarkers
