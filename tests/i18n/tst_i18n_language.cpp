/*
 * Checks how the language in force is chosen at start, and what a switch does to the store, the
 * window, the host and the listeners. init() detects the language, applies it to the window and
 * tells the host, but neither stores nor signals; setLanguage() can also store the choice and
 * emits languageChanged. The preferences live in a temporary file and the host is a recorder whose
 * answers the test gives itself, so order, counts and failures can all be checked.
 */
#include "i18n/I18n.h"
#include "i18n/LanguageChoice.h"
#include "tests/i18n/I18nDoubles.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestI18nLanguage : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void initReportsAndWritesNothing();
    void switching_data();
    void switching();
    void switchingStepsInOrder();
    void failedReportOnlyWarns();
    void failedWriteKeepsTheLanguageInForce();
    void worksWithoutHostOrStore();
    void translateFollowsTheLanguageAndOutlivesTheCatalogue();
};

// An empty optional in the "stored" column means that nothing has been stored yet, which differs
// from a stored empty text.
void TestI18nLanguage::detection_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("expected");

    const std::optional<QString> none;
    QTest::newRow("stored de over English system") << std::optional(u"de"_s) << QStringList {u"en-US"_s} << u"de"_s;
    QTest::newRow("stored en over German system") << std::optional(u"en"_s) << QStringList {u"de-DE"_s} << u"en"_s;
    // A German entry wins even when it is not the first: the list is searched for German, not read
    // as an order of preference.
    QTest::newRow("en-US then de-DE") << none << QStringList {u"en-US"_s, u"de-DE"_s} << u"de"_s;
    // System languages are compared without regard to case and with the region ignored, whereas a
    // stored code must be exactly "de" or "en", as the "stored DE" row shows.
    QTest::newRow("DE-ch") << none << QStringList {u"DE-ch"_s} << u"de"_s;
    QTest::newRow("fr-FR alone") << none << QStringList {u"fr-FR"_s} << u"en"_s;
    QTest::newRow("no system languages") << none << QStringList {} << u"en"_s;
    QTest::newRow("stored fr ignored, English system") << std::optional(u"fr"_s) << QStringList {u"en-US"_s} << u"en"_s;
    QTest::newRow("stored fr ignored, German system") << std::optional(u"fr"_s) << QStringList {u"de-AT"_s} << u"de"_s;
    QTest::newRow("stored DE is not exactly de") << std::optional(u"DE"_s) << QStringList {u"en"_s} << u"en"_s;
    QTest::newRow("stored empty ignored") << std::optional(u""_s) << QStringList {u"de"_s} << u"de"_s;
    // Neither tag is German, although "dsb" starts with the same letter; comparing only the start
    // loosely would give the wrong language.
    QTest::newRow("Dutch is not German") << none << QStringList {u"nl-NL"_s, u"dsb"_s} << u"en"_s;
}

void TestI18nLanguage::detection()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QStringList, system);
    QFETCH(QString, expected);

    TemporaryPreferences store(stored);
    I18n i18n(&store.preferences, nullptr, system);
    // Until init() runs the language is English, whatever is stored or set in the system.
    QCOMPARE(i18n.getLanguage(), u"en"_s);
    i18n.init();
    QCOMPARE(i18n.getLanguage(), expected);
}

void TestI18nLanguage::initReportsAndWritesNothing()
{
    TemporaryPreferences store;
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {u"de-DE"_s});
    int applied = 0;
    i18n.setWindowApplier([&] { ++applied; });
    QSignalSpy changed(&i18n, &I18n::languageChanged);

    i18n.init();

    QCOMPARE(applied, 1);
    QCOMPARE(host.calls().size(), 1);
    QCOMPARE(host.calls()[0].command, u"set_menu_language"_s);
    QCOMPARE(host.calls()[0].args, QJsonObject({{u"language"_s, u"de"_s}}));
    QCOMPARE(changed.size(), 0);
    // A detected language must not be stored. A stored one takes precedence over the system, so
    // writing it would stop later starts from following a change of the system's languages.
    QCOMPARE(store.writes(), 0);
    QCOMPARE(store.storedLanguage(), std::nullopt);
}

void TestI18nLanguage::switching_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("persist");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<std::optional<QString>>("stored");

    QTest::newRow("de persisted") << u"de"_s << true << u"de"_s << std::optional(u"de"_s);
    // English is already in force here, yet the switch is still written, reported and signalled in
    // full; asking for the current language is not skipped.
    QTest::newRow("en persisted") << u"en"_s << true << u"en"_s << std::optional(u"en"_s);
    // What gets stored is the language actually taken, "en", and not the requested "fr".
    QTest::newRow("fr gives English") << u"fr"_s << true << u"en"_s << std::optional(u"en"_s);
    QTest::newRow("DE is not exactly de") << u"DE"_s << true << u"en"_s << std::optional(u"en"_s);
    QTest::newRow("de-DE is not exactly de") << u"de-DE"_s << true << u"en"_s << std::optional(u"en"_s);
    QTest::newRow("de not persisted") << u"de"_s << false << u"de"_s << std::optional<QString>();
}

void TestI18nLanguage::switching()
{
    QFETCH(QString, requested);
    QFETCH(bool, persist);
    QFETCH(QString, expected);
    QFETCH(std::optional<QString>, stored);

    TemporaryPreferences store;
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {u"en-US"_s});
    i18n.init();
    // Drops the report made by init(), so that the single call counted below belongs to the
    // switch.
    host.clear();
    QSignalSpy changed(&i18n, &I18n::languageChanged);

    i18n.setLanguage(requested, persist);

    QCOMPARE(i18n.getLanguage(), expected);
    QCOMPARE(store.storedLanguage(), stored);
    QCOMPARE(store.writes(), persist ? 1 : 0);
    QCOMPARE(host.calls().size(), 1);
    QCOMPARE(host.calls()[0].command, u"set_menu_language"_s);
    QCOMPARE(host.calls()[0].args, QJsonObject({{u"language"_s, expected}}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toString(), expected);

    // The next start detects again when nothing was stored.
    I18n restarted(&store.preferences, nullptr, {u"en-US"_s});
    restarted.init();
    // Without a stored choice, the German switch is forgotten and en-US leads back to English.
    QCOMPARE(restarted.getLanguage(), persist ? expected : u"en"_s);
}

void TestI18nLanguage::switchingStepsInOrder()
{
    // Listeners of languageChanged redraw from t(): by then the texts, the store and the host must
    // all have the new language.
    QStringList steps;
    TemporaryPreferences store;
    // The observer runs before the write itself, so this step marks when the write begins.
    store.onWrite([&](const QString& key, const QString& value) { steps.append(key + u' ' + value); });
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {});
    // Records the number of host calls along with the text: 0 at this point proves that the window
    // is filled before the host is told.
    i18n.setWindowApplier(
        [&] { steps.append(u"apply "_s + i18n.t(u"save"_s) + u' ' + QString::number(host.calls().size())); });
    connect(&i18n, &I18n::languageChanged, this, [&](const QString& language) {
        steps.append(u"changed "_s + language + u' ' + i18n.t(u"save"_s) + u' ' + QString::number(host.calls().size()));
    });

    i18n.setLanguage(u"de"_s);

    // The store comes first, then the window with German texts and no host call yet, then the
    // signal after one host call.
    QCOMPARE(steps, QStringList({u"lerchruf-language de"_s, u"apply Speichern 0"_s, u"changed de Speichern 1"_s}));
}

void TestI18nLanguage::failedReportOnlyWarns()
{
    RecordingBridge host;
    I18n i18n(nullptr, &host, {});
    i18n.setLanguage(u"de"_s);
    QCOMPARE(host.calls().size(), 1);

    // Must be set before the answer arrives. The test also fails if this exact warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, "Menu language could not be updated: Menu bar could not be built");
    host.answerOldest({false, QJsonValue(), u"Menu bar could not be built"_s});
    QCOMPARE(i18n.getLanguage(), u"de"_s);

    // Set only now, after the expected warning: from here on a warning fails the test, so a
    // successful answer must pass silently.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    i18n.setLanguage(u"en"_s);
    host.answerOldest({true, QJsonValue(), QString()});
}

void TestI18nLanguage::failedWriteKeepsTheLanguageInForce()
{
    TemporaryPreferences store;
    store.failWrites();
    RecordingBridge host;
    I18n i18n(&store.preferences, &host, {});
    QSignalSpy changed(&i18n, &I18n::languageChanged);

    i18n.setLanguage(u"de"_s);

    // Counts the attempt, although it failed and left nothing in the store.
    QCOMPARE(store.writes(), 1);
    QCOMPARE(store.storedLanguage(), std::nullopt);
    // The switch goes on despite the failed write: texts, host and listeners get German, and only
    // the next start will not know of it.
    QCOMPARE(i18n.t(u"today"_s), u"Heute"_s);
    QCOMPARE(host.calls().size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestI18nLanguage::worksWithoutHostOrStore()
{
    I18n i18n(nullptr, nullptr, {u"de"_s});
    QSignalSpy changed(&i18n, &I18n::languageChanged);
    i18n.init();
    QCOMPARE(i18n.t(u"save"_s), u"Speichern"_s);
    i18n.setLanguage(u"en"_s);
    QCOMPARE(i18n.t(u"save"_s), u"Save"_s);
    // Only setLanguage() signals; init() before it did not, although it changed the language to
    // German.
    QCOMPARE(changed.size(), 1);
}

void TestI18nLanguage::translateFollowsTheLanguageAndOutlivesTheCatalogue()
{
    auto i18n = std::make_unique<I18n>(nullptr, nullptr, QStringList {});
    // Taken once and kept, as a long-lived user of the texts would do. It must follow later
    // switches instead of freezing the English of this moment.
    const Translate translate = i18n->translate();
    QCOMPARE(translate(u"today"_s, {}), u"Today"_s);
    i18n->setLanguage(u"de"_s, false);
    QCOMPARE(translate(u"error"_s, {{u"value"_s, u"x"_s}}), u"Fehler: x"_s);
    i18n.reset();
    // With the I18n gone, the function still can be called and gives back the key, here "today"
    // and no longer "Heute".
    QCOMPARE(translate(u"today"_s, {}), u"today"_s);
}

QTEST_GUILESS_MAIN(TestI18nLanguage)
#include "tst_i18n_language.moc"
