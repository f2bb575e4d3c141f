#pragma once

class I18n;
class QComboBox;
class QWidget;

// How the catalogue reaches widgets. A widget names the catalogue keys of its texts in markers
// (i18n/widgets/TextMarkers.h); apply() fills them in the current language.
namespace I18nWidgets {

// objectName of the language selector: a QComboBox whose items carry "en" and "de" as item data.
inline constexpr const char16_t* languageSelectorName = u"language-select";

// Fills every marked widget under root (root included, in tree order), sets the locale of root's
// window to the current language, and shows the current language in the language selector under
// root, if there is one, without emitting its change signals.
void apply(const I18n& i18n, QWidget* root);

// Makes a user's pick of another language in selector switch the language (persisted). Confirming
// the language in force and programmatic changes of the selector do nothing.
void attachLanguageSelector(I18n& i18n, QComboBox* selector);

// Makes window the whole window of the catalogue: I18n::init() and setLanguage() then apply() to it.
// Attaches the language selector under window, if there is one. Once window is gone, applying does
// nothing.
void bindWindow(I18n& i18n, QWidget* window);

} // namespace I18nWidgets
