/*
 * Checks the way from a text key to the words shown: the language's own text, else the English
 * one, else the key itself, with {name} placeholders filled from the values passed. The catalogue
 * and the placeholder filler are tested directly, and also through an I18n that has neither
 * preferences nor host, so nothing here depends on a stored choice or on the computer's languages.
 * The platform test first sends the key through a mapping that picks the macOS or the Linux
 * wording. Expected texts are written out in full, so rewording such a text in the resources means
 * changing its row as well.
 */
#include "i18n/Catalogue.h"
#include "i18n/I18n.h"
#include "i18n/Placeholders.h"
#include "i18n/PlatformTexts.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Makes the enum known to Qt's meta-type system, through which the platform column of the test
// data is stored and fetched.
Q_DECLARE_METATYPE(HostPlatform)

namespace {

// The catalogue in the given language, with neither store nor host.
std::unique_ptr<I18n> catalogueIn(const QString& language)
{
    // No preferences, no host and an empty list of system languages: the language can come only
    // from the call below, since init() and its detection are not used.
    auto i18n = std::make_unique<I18n>(nullptr, nullptr, QStringList {});
    // The second argument is the persist flag. A code other than exactly "en" or "de" would
    // silently give English, so a typo in a test row shows up as English texts.
    i18n->setLanguage(language, false);
    return i18n;
}

// Malformed JSON gives an empty object rather than an error, so a slip in a literal passed here
// appears as missing texts in the test that uses it.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// fills the table for the slot of the same name, which then runs once per row.
class TestI18nCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyInBothLanguages();
    void lookup_data();
    void lookup();
    void fallsBackToEnglishThenToTheKey_data();
    void fallsBackToEnglishThenToTheKey();
    void placeholders_data();
    void placeholders();
    void textsNameThePlatformsComputer_data();
    void textsNameThePlatformsComputer();
};

// Holds the full list of keys, which both languages must match exactly. A new text therefore needs
// an entry in English, in German and in this list, and a removed one must leave all three.
void TestI18nCatalogue::everyKeyInBothLanguages()
{
    // Nested texts are named by their path with dots, such as "sounds.harp". Groups like "sounds"
    // are not keys themselves and must not be listed.
    QStringList expected = {u"language"_s, u"settings"_s, u"quit"_s, u"toggleTimeFormat"_s, u"alarmSettings"_s,
        u"addAlarm"_s, u"noAlarmSet"_s, u"noAlarms"_s, u"sleepMode"_s, u"brightness"_s, u"autoStart"_s, u"autoEnd"_s,
        u"powerManagement"_s, u"powerInactive"_s, u"powerActive"_s, u"wakeFromSleep"_s, u"checking"_s,
        u"wakeHelperDescription"_s, u"installHelper"_s, u"uninstallHelper"_s, u"installing"_s, u"removing"_s,
        u"active"_s, u"notInstalled"_s, u"nextWake"_s, u"newAlarm"_s, u"editAlarm"_s, u"close"_s, u"alarmTime"_s,
        u"label"_s, u"labelPlaceholder"_s, u"type"_s, u"recurring"_s, u"once"_s, u"days"_s, u"sound"_s, u"volumeFade"_s,
        u"fadeIn"_s, u"snooze"_s, u"snoozeMinutes"_s, u"delete"_s, u"save"_s, u"alarmRinging"_s, u"stop"_s, u"today"_s,
        u"tomorrow"_s, u"alarm"_s, u"selectDay"_s, u"bridgeUnavailable"_s, u"error"_s, u"sounds.gentleRise"_s,
        u"sounds.morningBirds"_s, u"sounds.oceanWaves"_s, u"sounds.windChimes"_s, u"sounds.softPiano"_s,
        u"sounds.zenBells"_s, u"sounds.digitalBeep"_s, u"sounds.classicAlarm"_s, u"sounds.rooster"_s, u"sounds.harp"_s};
    // Three forms times seven days give 21 keys, from "weekdays.full.so" to "weekdays.narrow.sa".
    for (const QString& form : {u"full"_s, u"short"_s, u"narrow"_s}) {
        for (const QString& day : {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s})
            expected.append(u"weekdays."_s + form + u'.' + day);
    }
    // 60 single keys plus the 21 weekday keys. The check guards this first block against a lost or
    // doubled entry; keys appended further down don't change the number.
    QCOMPARE(expected.size(), 81);
    // The notification of a missed alarm (sent to the host, not shown in the window).
    expected << u"missedAlarmTitle"_s << u"missedAlarmBody"_s;
    // What the power switch tells while the host is asked, and when it could not keep the computer awake.
    expected << u"powerPending"_s << u"powerFailed"_s;
    // The answer button of the window's messages, and the message of a refused administrator approval.
    expected << u"ok"_s << u"helperRefused"_s;
    // The texts that name the computer, as every platform but macOS shows them.
    expected << u"linux.powerInactive"_s << u"linux.powerActive"_s << u"linux.wakeHelperDescription"_s;
    // What a screen reader says: the names of controls whose caption is not their own text, an alarm
    // row in one phrase, and the ringing alert.
    expected << u"sleepModeName"_s << u"powerManagementName"_s << u"previewSound"_s << u"volume"_s << u"snoozeLength"_s
             << u"alarmRowName"_s << u"switchedOn"_s << u"switchedOff"_s << u"alarmAlert"_s;
    // The settings panel's notice that the alarms cannot be stored, and why.
    expected << u"storeReadOnly"_s << u"storeNotSaved"_s;
    // Builds seven keys, "storeReason.unreadable" to "storeReason.other".
    for (const QString& reason : {u"unreadable"_s, u"readOnlyFile"_s, u"readOnlyFolder"_s, u"readOnlyFileSystem"_s,
             u"notAFolder"_s, u"full"_s, u"other"_s})
        expected << u"storeReason."_s + reason;
    // "Skip next" of an alarm, and which ring it skips ("Skips Tue 07:00").
    expected << u"skipNext"_s << u"skipsRing"_s;
    // The power section's "Start at login" switch.
    expected << u"startAtLogin"_s;
    // The window's message at start when the sound output of the installation cannot be loaded.
    expected << u"soundUnavailable"_s;
    // A fourth weekday form, kept apart from the loop above because that one is part of the
    // counted 81 keys.
    for (const QString& day : {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s})
        expected << u"weekdays.abbr."_s + day;
    // Both lists are sorted since the comparison goes position by position. Duplicates are kept,
    // so a key entered twice here fails as well.
    expected.sort();

    const Catalogue catalogue = Catalogue::fromResources();
    // Each language is compared with the same list, so a text that exists in only one of them
    // cannot hide behind the fallback to English.
    for (const QString& language : {u"en"_s, u"de"_s}) {
        QStringList keys = catalogue.keys(language);
        keys.sort();
        QCOMPARE(keys, expected);
        // A missing text and an empty one fail alike, because value_or turns the missing one into
        // an empty string. The message names the language and the key.
        for (const QString& key : std::as_const(keys))
            QVERIFY2(!catalogue.text(language, key).value_or(QString()).isEmpty(), qPrintable(language + u' ' + key));
    }

    // Only the first sentence of this text is our own; the second is fixed.
    QVERIFY(catalogue.text(u"en"_s, u"bridgeUnavailable"_s)->endsWith(u". Please run Lerchruf as a desktop app."_s));
    // Dereferencing the optional relies on the checks above: a failed one leaves the function, so
    // at this point the key is known to have a text in both languages.
    QVERIFY(catalogue.text(u"de"_s, u"bridgeUnavailable"_s)->endsWith(u". Bitte Lerchruf als Desktop-App starten."_s));
}

// Rows for t() on the real resources. They cover placeholder values, keys that lead to no text,
// and characters outside ASCII, which must survive the way from the resource file to the QString.
void TestI18nCatalogue::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("expected");

    const QVariantMap wake {{u"value"_s, u"07:30"_s}};
    QTest::newRow("en nextWake filled") << u"en"_s << u"nextWake"_s << wake << u"Next wake: 07:30"_s;
    QTest::newRow("de nextWake filled") << u"de"_s << u"nextWake"_s << wake << u"Nächstes Aufwachen: 07:30"_s;
    // A placeholder without a value stays visible with its braces instead of vanishing.
    QTest::newRow("nextWake without values") << u"en"_s << u"nextWake"_s << QVariantMap {} << u"Next wake: {value}"_s;
    QTest::newRow("nextWake with other values")
        << u"en"_s << u"nextWake"_s << QVariantMap {{u"minutes"_s, 5}} << u"Next wake: {value}"_s;
    // An invalid QVariant counts as no value, and so does one holding nullptr in the next row;
    // both leave the placeholder standing.
    QTest::newRow("null value left") << u"en"_s << u"nextWake"_s << QVariantMap {{u"value"_s, QVariant()}}
                                     << u"Next wake: {value}"_s;
    QTest::newRow("nullptr value left") << u"en"_s << u"error"_s
                                        << QVariantMap {{u"value"_s, QVariant::fromValue(nullptr)}}
                                        << u"Error: {value}"_s;
    // Zero is a value like others. A filler that tested for truth instead of presence would leave
    // "{minutes}" here.
    QTest::newRow("zero inserted") << u"en"_s << u"snoozeMinutes"_s << QVariantMap {{u"minutes"_s, 0}}
                                   << u"Snooze: 0 min"_s;
    QTest::newRow("de zero inserted") << u"de"_s << u"snoozeMinutes"_s << QVariantMap {{u"minutes"_s, 0}}
                                      << u"Schlummern: 0 Min."_s;
    QTest::newRow("empty text inserted") << u"en"_s << u"error"_s << QVariantMap {{u"value"_s, u""_s}} << u"Error: "_s;
    // The variant holds a QString, even if a null one, so it is inserted as empty text. This
    // differs from the empty QVariant above, which holds nothing.
    QTest::newRow("null QString inserted as empty")
        << u"de"_s << u"error"_s << QVariantMap {{u"value"_s, QString()}} << u"Fehler: "_s;
    // The key names a group of texts, not a text, so the key itself comes back, just as for an
    // unknown key.
    QTest::newRow("inner node en") << u"en"_s << u"weekdays.full"_s << QVariantMap {} << u"weekdays.full"_s;
    QTest::newRow("inner node de") << u"de"_s << u"weekdays"_s << QVariantMap {} << u"weekdays"_s;
    QTest::newRow("missing key") << u"de"_s << u"noSuchKey"_s << QVariantMap {} << u"noSuchKey"_s;
    // The key comes back untouched: its "{value}" is not filled although a value of that name is
    // passed.
    QTest::newRow("missing key keeps its braces") << u"en"_s << u"missing.{value}"_s << wake << u"missing.{value}"_s;
    // "language" is itself a text, so the path cannot go on to "name" below it and the lookup
    // finds nothing.
    QTest::newRow("path through a text") << u"en"_s << u"language.name"_s << QVariantMap {} << u"language.name"_s;
    QTest::newRow("empty key") << u"en"_s << QString() << QVariantMap {} << QString();
    QTest::newRow("de narrow Tuesday") << u"de"_s << u"weekdays.narrow.di"_s << QVariantMap {} << u"D"_s;
    QTest::newRow("en narrow Tuesday") << u"en"_s << u"weekdays.narrow.di"_s << QVariantMap {} << u"T"_s;
    QTest::newRow("en short Sunday") << u"en"_s << u"weekdays.short.so"_s << QVariantMap {} << u"SUN"_s;
    QTest::newRow("de full Thursday") << u"de"_s << u"weekdays.full.do"_s << QVariantMap {} << u"Donnerstag"_s;
    QTest::newRow("ellipsis") << u"de"_s << u"checking"_s << QVariantMap {} << u"Wird geprüft…"_s;
    QTest::newRow("sharp s") << u"de"_s << u"close"_s << QVariantMap {} << u"Schließen"_s;
    // t() takes the key as it is and knows no platform, so the plain key gives the Mac wording.
    // Choosing another wording is left to platformTextKey.
    QTest::newRow("check mark") << u"en"_s << u"powerActive"_s << QVariantMap {} << u"✓ Mac sleep is being prevented"_s;
    QTest::newRow("moon") << u"de"_s << u"sleepMode"_s << QVariantMap {} << u"🌙 Nachtmodus"_s;
    QTest::newRow("lightning") << u"en"_s << u"powerManagement"_s << QVariantMap {} << u"⚡ Power Management"_s;
    QTest::newRow("alarm clock") << u"de"_s << u"alarmRinging"_s << QVariantMap {} << u"⏰ WECKER!"_s;
    QTest::newRow("rooster") << u"de"_s << u"sounds.rooster"_s << QVariantMap {} << u"🐓 Hahn"_s;
    QTest::newRow("umlaut in sound") << u"de"_s << u"sounds.morningBirds"_s << QVariantMap {} << u"🐦 Morgenvögel"_s;
    // Two placeholders in one text, filled by name; the order of the entries in the map doesn't
    // matter.
    const QVariantMap missed {{u"label"_s, u"Gym"_s}, {u"time"_s, u"06:30"_s}};
    QTest::newRow("en missed alarm title") << u"en"_s << u"missedAlarmTitle"_s << QVariantMap {} << u"Missed alarm"_s;
    QTest::newRow("de missed alarm title")
        << u"de"_s << u"missedAlarmTitle"_s << QVariantMap {} << u"Verpasster Wecker"_s;
    QTest::newRow("en missed alarm body")
        << u"en"_s << u"missedAlarmBody"_s << missed << u"Gym at 06:30: the computer was asleep or switched off."_s;
    QTest::newRow("de missed alarm body") << u"de"_s << u"missedAlarmBody"_s << missed
                                          << u"Gym um 06:30: Der Computer war im Ruhezustand oder ausgeschaltet."_s;
    QTest::newRow("placeholder text de") << u"de"_s << u"labelPlaceholder"_s << QVariantMap {} << u"z. B. Aufstehen"_s;
}

void TestI18nCatalogue::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QVariantMap, values);
    QFETCH(QString, expected);

    // The temporary I18n lives until the end of the full expression, long enough for t() to
    // finish.
    QCOMPARE(catalogueIn(language)->t(key, values), expected);
}

// Rows for the small catalogue built in the test, whose two languages differ on purpose in what
// they contain.
void TestI18nCatalogue::fallsBackToEnglishThenToTheKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("German text") << u"both"_s << u"beide"_s;
    QTest::newRow("missing in German") << u"onlyEnglish"_s << u"English only"_s;
    // German has the group but not the text inside it, so the fallback works for the whole path
    // and not only for its first part.
    QTest::newRow("missing inside a German group") << u"group.onlyEnglish"_s << u"nested English"_s;
    // German has a group where English has a text. The German entry ends the search, so the result
    // is the key and not the English "a text".
    QTest::newRow("German inner node, English text") << u"shape"_s << u"shape"_s;
    QTest::newRow("missing in both") << u"nowhere"_s << u"nowhere"_s;
}

void TestI18nCatalogue::fallsBackToEnglishThenToTheKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // English comes first and German second, as the expected texts show. Swapping the two would
    // turn the "German text" row from "beide" into "both".
    const Catalogue catalogue(
        json(R"({"both": "both", "onlyEnglish": "English only", "group": {"onlyEnglish": "nested English"},
                 "shape": "a text"})"),
        json(R"({"both": "beide", "group": {}, "shape": {"inner": "innen"}})"));
    // The key as last resort is supplied here by value_or, since text() returns an optional.
    QCOMPARE(catalogue.text(u"de"_s, key).value_or(key), expected);
}

// Rows for the filler alone, without a catalogue, mainly on what counts as a placeholder and what
// stays as written.
void TestI18nCatalogue::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("expected");

    // The value of "self" looks like a placeholder on purpose, for the row that checks that
    // inserted text is left alone.
    const QVariantMap values {{u"value"_s, u"07:30"_s}, {u"n_2"_s, 2}, {u"self"_s, u"{value}"_s}};
    QTest::newRow("several") << u"{value} and {n_2}, {value}"_s << values << u"07:30 and 2, 07:30"_s;
    // Doubled braces are no escape: the inner {value} is filled and the outer pair stays, giving
    // {07:30}.
    QTest::newRow("doubled braces") << u"{{value}}"_s << values << u"{07:30}"_s;
    QTest::newRow("empty braces") << u"{}"_s << values << u"{}"_s;
    QTest::newRow("name with a hyphen") << u"{n-2}"_s << values << u"{n-2}"_s;
    // Spaces inside the braces are not trimmed, so this does not reach the value named "value".
    QTest::newRow("name with a space") << u"{ value }"_s << values << u"{ value }"_s;
    QTest::newRow("unterminated") << u"at {value"_s << values << u"at {value"_s;
    QTest::newRow("names are case sensitive") << u"{Value}"_s << values << u"{Value}"_s;
    // The text is filled in one pass: {self} becomes "{value}" and stays so. A second pass would
    // turn it into 07:30, and a user's alarm label containing braces could then change the
    // message.
    QTest::newRow("inserted text not scanned again") << u"{self}"_s << values << u"{value}"_s;
    QTest::newRow("fraction and truth") << u"{a} {b}"_s << QVariantMap {{u"a"_s, 1.5}, {u"b"_s, true}} << u"1.5 true"_s;
    QTest::newRow("text around kept") << u"é{value}…"_s << values << u"é07:30…"_s;
}

void TestI18nCatalogue::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, values);
    QFETCH(QString, expected);

    QCOMPARE(fillPlaceholders(text, values), expected);
}

// Rows for the three texts that name the computer, per platform and language, and one text that is
// the same everywhere.
void TestI18nCatalogue::textsNameThePlatformsComputer_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const auto mac = HostPlatform::MacOS;
    const auto onLinux = HostPlatform::Linux;
    QTest::newRow("macOS en off") << mac << u"en"_s << u"powerInactive"_s
                                  << u"Prevents your Mac from sleeping while an alarm is active"_s;
    QTest::newRow("macOS en held") << mac << u"en"_s << u"powerActive"_s << u"✓ Mac sleep is being prevented"_s;
    QTest::newRow("macOS en helper")
        << mac << u"en"_s << u"wakeHelperDescription"_s
        << u"Installs a system helper that wakes your Mac from sleep before an alarm rings."_s;
    QTest::newRow("macOS de off") << mac << u"de"_s << u"powerInactive"_s
                                  << u"Verhindert den Mac-Ruhezustand, solange ein Wecker aktiv ist"_s;
    QTest::newRow("macOS de helper")
        << mac << u"de"_s << u"wakeHelperDescription"_s
        << u"Installiert einen Systemdienst, der den Mac vor einem Wecktermin aus dem Ruhezustand aufweckt."_s;
    // The caller passes the same key as on macOS; the mapping leads to the entry under "linux.",
    // such as "linux.powerInactive".
    QTest::newRow("Linux en off") << onLinux << u"en"_s << u"powerInactive"_s
                                  << u"Prevents your computer from sleeping while an alarm is active"_s;
    QTest::newRow("Linux en held") << onLinux << u"en"_s << u"powerActive"_s
                                   << u"✓ Computer sleep is being prevented"_s;
    QTest::newRow("Linux en helper")
        << onLinux << u"en"_s << u"wakeHelperDescription"_s
        << u"Installs a system helper that wakes your computer from sleep before an alarm rings."_s;
    QTest::newRow("Linux de off")
        << onLinux << u"de"_s << u"powerInactive"_s
        << u"Verhindert, dass Ihr Computer in den Ruhezustand wechselt, solange ein Wecker aktiv ist"_s;
    QTest::newRow("Linux de held") << onLinux << u"de"_s << u"powerActive"_s
                                   << u"✓ Ruhezustand Ihres Computers wird verhindert"_s;
    QTest::newRow("Linux de helper")
        << onLinux << u"de"_s << u"wakeHelperDescription"_s
        << u"Installiert einen Systemdienst, der Ihren Computer vor einem Wecktermin aus dem Ruhezustand aufweckt."_s;
    // This key has no entry under "linux.", so the mapping must leave it alone; otherwise the
    // lookup would end in a bare key.
    QTest::newRow("Linux other key") << onLinux << u"en"_s << u"powerPending"_s
                                     << u"Asking to keep the computer awake…"_s;
}

void TestI18nCatalogue::textsNameThePlatformsComputer()
{
    QFETCH(HostPlatform, platform);
    QFETCH(QString, language);
    QFETCH(QString, key);
    // translate() must be called while its I18n still exists, because afterwards it returns only
    // keys. Here the temporary lasts for the whole expression. QTEST fetches the expected value
    // from the "text" column itself.
    QTEST(catalogueIn(language)->translate()(platformTextKey(key, platform), {}), "text");
}

// A QCoreApplication is enough, as no widget is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestI18nCatalogue)
#include "tst_i18n_catalogue.moc"
