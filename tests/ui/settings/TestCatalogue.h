/*
 * Looks texts up in a table in memory, so that widgets can be tested in two languages without the
 * real catalogue. The constructor fills the table, and translate() hands out functions that own a
 * copy of it but share the current language with this object. A later setLanguage() therefore
 * changes what functions already handed out return, but no text a widget already shows. Those need
 * a second step: applyMarkers() for widgets with an "i18n" property, and a new lookup by the view
 * for texts it builds itself.
 */
#pragma once

#include "Translate.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>

// A small two-language text table standing in for the catalogue in widget tests: the texts the
// settings views build by code, in English and German. Unknown keys come back as the key.
class TestCatalogue
{
public:
    TestCatalogue()
    {
        add(QStringLiteral("noAlarms"), QStringLiteral("No alarms set"), QStringLiteral("Keine Wecker eingerichtet"));
        add(QStringLiteral("once"), QStringLiteral("Once"), QStringLiteral("Einmalig"));
        add(QStringLiteral("alarm"), QStringLiteral("Alarm"), QStringLiteral("Wecker"));
        add(QStringLiteral("newAlarm"), QStringLiteral("New Alarm"), QStringLiteral("Neuer Wecker"));
        add(QStringLiteral("editAlarm"), QStringLiteral("Edit Alarm"), QStringLiteral("Wecker bearbeiten"));
        add(QStringLiteral("selectDay"), QStringLiteral("Please select at least one day."),
            QStringLiteral("Bitte mindestens einen Tag auswählen."));
        add(QStringLiteral("powerActive"), QStringLiteral("✓ Mac sleep is being prevented"),
            QStringLiteral("✓ Mac-Ruhezustand wird verhindert"));
        add(QStringLiteral("powerInactive"), QStringLiteral("Prevents your Mac from sleeping while an alarm is active"),
            QStringLiteral("Verhindert den Mac-Ruhezustand, solange ein Wecker aktiv ist"));
        add(QStringLiteral("checking"), QStringLiteral("Checking…"), QStringLiteral("Wird geprüft…"));
        add(QStringLiteral("active"), QStringLiteral("Active"), QStringLiteral("Aktiv"));
        add(QStringLiteral("notInstalled"), QStringLiteral("Not installed"), QStringLiteral("Nicht installiert"));
        add(QStringLiteral("installHelper"), QStringLiteral("Install Helper"),
            QStringLiteral("Systemdienst installieren"));
        add(QStringLiteral("uninstallHelper"), QStringLiteral("Uninstall Helper"),
            QStringLiteral("Systemdienst entfernen"));
        add(QStringLiteral("installing"), QStringLiteral("Installing…"), QStringLiteral("Wird installiert…"));
        add(QStringLiteral("removing"), QStringLiteral("Removing…"), QStringLiteral("Wird entfernt…"));
        // The name in braces is filled from the values given to the translate function: with
        // "value" set to "07:29" the English text becomes "Next wake: 07:29".
        add(QStringLiteral("nextWake"), QStringLiteral("Next wake: {value}"),
            QStringLiteral("Nächstes Aufwachen: {value}"));
        add(QStringLiteral("error"), QStringLiteral("Error: {value}"), QStringLiteral("Fehler: {value}"));
        add(QStringLiteral("bridgeUnavailable"),
            QStringLiteral("The desktop interface is not available. Please run Lerchruf as a desktop app."),
            QStringLiteral("Die Desktop-Schnittstelle ist nicht verfügbar. Bitte Lerchruf als Desktop-App starten."));
        add(QStringLiteral("sounds.gentleRise"), QStringLiteral("🌅 Gentle Rise"), QStringLiteral("🌅 Sanftes Erwachen"));
        const char* plain[][3] = {
            {"alarmSettings", "Alarm Settings", "Wecker-Einstellungen"},
            {"language", "Language", "Sprache"},
            {"addAlarm", "+ Add Alarm", "+ Wecker hinzufügen"},
            {"sleepMode", "🌙 Sleep Mode", "🌙 Nachtmodus"},
            {"brightness", "Brightness", "Helligkeit"},
            {"autoStart", "Auto-start at", "Automatisch ab"},
            {"autoEnd", "Auto-end at", "Automatisch bis"},
            {"powerManagement", "⚡ Power Management", "⚡ Energieverwaltung"},
            {"wakeFromSleep", "Wake from Sleep", "Aus Ruhezustand aufwecken"},
            {"wakeHelperDescription", "Installs a system helper that wakes your Mac from sleep before an alarm rings.",
                "Installiert einen Systemdienst, der den Mac vor einem Wecktermin aus dem Ruhezustand aufweckt."},
            {"close", "Close", "Schließen"},
            {"alarmTime", "Alarm Time", "Weckzeit"},
            {"label", "Label", "Bezeichnung"},
            {"labelPlaceholder", "e.g. Wake up", "z. B. Aufstehen"},
            {"type", "Type", "Typ"},
            {"recurring", "Recurring", "Wiederkehrend"},
            {"days", "Days", "Tage"},
            {"sound", "Sound", "Weckton"},
            {"volumeFade", "Volume Fade", "Lautstärke"},
            {"fadeIn", "Fade in", "Langsam lauter werden"},
            {"snooze", "Snooze", "Schlummern"},
            {"delete", "Delete", "Löschen"},
            {"save", "Save", "Speichern"},
        };
        // Keys are plain ASCII, but the texts hold umlauts and emoji and must be read as UTF-8;
        // read as Latin-1, "ö" would become two characters.
        for (const auto& entry : plain)
            add(QLatin1String(entry[0]), QString::fromUtf8(entry[1]), QString::fromUtf8(entry[2]));
        // The three arrays share one index, Sunday first. The letters repeat (T is Tuesday and
        // Thursday), so the day code makes the key: index 2 gives "weekdays.narrow.di" with "T"
        // and "D".
        const char* narrowEn[] = {"S", "M", "T", "W", "T", "F", "S"};
        const char* narrowDe[] = {"S", "M", "D", "M", "D", "F", "S"};
        const char* codes[] = {"so", "mo", "di", "mi", "do", "fr", "sa"};
        for (int i = 0; i < 7; ++i)
            add(QStringLiteral("weekdays.narrow.") + QLatin1String(codes[i]), QLatin1String(narrowEn[i]),
                QLatin1String(narrowDe[i]));
    }

    // Writes into the shared string instead of replacing the pointer, which is how functions
    // handed out earlier see the change. The language is not checked; one without entries falls
    // back to English.
    void setLanguage(const QString& language) { *m_language = language; }

    Translate translate() const
    {
        // The table is captured by value and the language by shared pointer, so the function stays
        // valid after the catalogue is gone, and still follows language changes while it exists.
        return [texts = m_texts, language = m_language](const QString& key, const QVariantMap& values) {
            // Three steps: the current language, then English, then the key itself. With the
            // language "fr", "once" misses "fr|once" and gives "Once" from "en|once".
            QString text = texts.value(*language + u'|' + key, texts.value(QStringLiteral("en|") + key, key));
            // A placeholder without a value stays in the text as it is. Values go in one after the
            // other in key order, so a value that itself holds a later placeholder would have that
            // replaced too.
            for (auto it = values.begin(); it != values.end(); ++it)
                text.replace(u'{' + it.key() + u'}', it.value().toString());
            return text;
        };
    }

    // Fills the marked texts under root again, as the catalogue does on a language change.
    void applyMarkers(QWidget* root) const
    {
        // findChildren() walks all descendants but leaves out root itself, so a marker on root has
        // no effect.
        const Translate tr = translate();
        const QList<QWidget*> widgets = root->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            // A widget without the property gives an invalid QVariant and so an empty key, which
            // is how unmarked widgets are skipped.
            const QString key = w->property("i18n").toString();
            if (key.isEmpty())
                continue;
            // Labels and buttons are the only kinds refilled; a marker on another widget is passed
            // over. No values are passed, so a marked text with a placeholder would show its
            // braces.
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(tr(key, {}));
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setText(tr(key, {}));
        }
    }

private:
    // The prefix and the bar must match the key that translate() puts together. Adding a key again
    // replaces its earlier texts.
    void add(const QString& key, const QString& en, const QString& de)
    {
        m_texts.insert(QStringLiteral("en|") + key, en);
        m_texts.insert(QStringLiteral("de|") + key, de);
    }

    QHash<QString, QString> m_texts;
    // Held by pointer so that the functions from translate() can share it. A copy of the catalogue
    // shares it too, so setLanguage() on one changes both.
    std::shared_ptr<QString> m_language = std::make_shared<QString>(QStringLiteral("en"));
};
