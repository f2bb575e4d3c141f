/*
 * Checks how the menu's language, de or en, is chosen at three depths: from a single language tag,
 * from text in the list form of AppleLanguages, and from a run of a stubbed defaults tool. Qt Test
 * calls each slot once per row of the _data slot that shares its name, so a new case is usually
 * just a new row. The depths build on one another: a tag is normalized, the first quoted entry of
 * a list supplies the tag, and the tool supplies the list. Input without a usable German tag is
 * expected to give en, failures of the tool included.
 */
#include "host/ProcessLauncher.h"
#include "shell/menu/MenuLanguage.h"
#include "tests/host/StubTools.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMenuLanguage : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void appleLanguagesOutput_data();
    void appleLanguagesOutput();
    void renderedLocaleLanguages_data();
    void renderedLocaleLanguages();
    void defaultsTool_data();
    void defaultsTool();
    void missingDefaultsToolGivesEnglish();
};

// The rows fit one rule: strip outer white space, ignore ASCII case, then look at the first two
// characters. So "deutsch" gives de, while "Dutch" starts with "du" and gives en. Inner space
// stays, which makes "d e" en.
void TestMenuLanguage::normalize_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("de-DE") << u"de-DE"_s << u"de"_s;
    QTest::newRow("de") << u"de"_s << u"de"_s;
    QTest::newRow("DE") << u"DE"_s << u"de"_s;
    QTest::newRow("deutsch") << u"deutsch"_s << u"de"_s;
    QTest::newRow("de-AT between spaces") << u" de-AT "_s << u"de"_s;
    QTest::newRow("no-break spaces") << u"\u00A0de\u00A0"_s << u"de"_s;
    QTest::newRow("ideographic space") << u"\u3000de-DE"_s << u"de"_s;
    QTest::newRow("line and paragraph separators") << u"\u2028de\u2029"_s << u"de"_s;
    QTest::newRow("next line and ogham space") << u"\u0085\u1680De"_s << u"de"_s;
    // U+2000 and U+200A are the two ends of a run of space characters, so an off-by-one at either
    // end shows here.
    QTest::newRow("en quad to hair space") << u"\u2000\u200Ade\u202F\u205F"_s << u"de"_s;
    QTest::newRow("tab and line breaks") << u"\t\n\r\v\fdE\n"_s << u"de"_s;
    QTest::newRow("en-US") << u"en-US"_s << u"en"_s;
    QTest::newRow("fr-FR") << u"fr-FR"_s << u"en"_s;
    QTest::newRow("d e") << u"d e"_s << u"en"_s;
    QTest::newRow("Dutch") << u"Dutch"_s << u"en"_s;
    QTest::newRow("d") << u"d"_s << u"en"_s;
    QTest::newRow("e") << u"e"_s << u"en"_s;
    QTest::newRow("empty") << QString() << u"en"_s;
    QTest::newRow("white space only") << u" \t\u00A0\u3000 "_s << u"en"_s;
    // U+200B comes right after that run but is not white space. It stays in front, so the tag does
    // not start with "de".
    QTest::newRow("zero width space is not white space") << u"\u200Bde"_s << u"en"_s;
    QTest::newRow("fullwidth DE is not lowered") << u"\uFF24\uFF25"_s << u"en"_s;
    QTest::newRow("dotted capital I not lowered") << u"d\u0130"_s << u"en"_s;
}

void TestMenuLanguage::normalize()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);

    QCOMPARE(normalizeLanguage(tag), expected);
}

void TestMenuLanguage::appleLanguagesOutput_data()
{
    QTest::addColumn<QString>("output");
    // An optional keeps "no quoted pair" apart from "a pair with nothing in it"; both give en as
    // the language.
    QTest::addColumn<std::optional<QString>>("entry");
    QTest::addColumn<QString>("language");

    QTest::newRow("macOS form") << u"(\n    \"de-DE\",\n    \"en-US\"\n)\n"_s << std::optional(u"de-DE"_s) << u"de"_s;
    QTest::newRow("unquoted en before quoted de-DE")
        << u"(\n    en,\n    \"de-DE\"\n)\n"_s << std::optional(u"de-DE"_s) << u"de"_s;
    QTest::newRow("no quotes") << u"(\n    de,\n    en\n)\n"_s << std::optional<QString>() << u"en"_s;
    // The empty pair counts as the first entry, so the search ends there and never reaches de-DE.
    QTest::newRow("empty pair first") << u"(\n    \"\",\n    \"de-DE\"\n)\n"_s << std::optional(u""_s) << u"en"_s;
    QTest::newRow("CRLF line ends") << u"(\r\n    \"de-DE\",\r\n    \"en-US\"\r\n)\r\n"_s << std::optional(u"de-DE"_s)
                                    << u"de"_s;
    // A pair must open and close on one line. Matching across the break would yield "de" plus
    // line-break characters, which trims to de instead of en.
    QTest::newRow("CRLF, quote split over lines")
        << u"(\r\n    \"de\r\n\",\r\n    \"en\"\r\n)\r\n"_s << std::optional(u"en"_s) << u"en"_s;
    QTest::newRow("lone quote then a pair on a later line")
        << u"\"de\n\"en-GB\"\n"_s << std::optional(u"en-GB"_s) << u"en"_s;
    QTest::newRow("pair within one line only") << u"a \"b\" \"c\"\n"_s << std::optional(u"b"_s) << u"en"_s;
    // The entry comes back raw, with its spaces and case; only the language step trims and lowers
    // it.
    QTest::newRow("spaces inside the quotes") << u"(\"  DE-ch \")"_s << std::optional(u"  DE-ch "_s) << u"de"_s;
    QTest::newRow("empty output") << QString() << std::optional<QString>() << u"en"_s;
}

void TestMenuLanguage::appleLanguagesOutput()
{
    QFETCH(QString, output);
    QFETCH(std::optional<QString>, entry);
    QFETCH(QString, language);

    QCOMPARE(firstQuotedEntry(output), entry);
    QCOMPARE(languageFromAppleLanguages(output), language);
}

void TestMenuLanguage::renderedLocaleLanguages_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("rendered");
    QTest::addColumn<QString>("language");

    QTest::newRow("German first") << QStringList {u"de-DE"_s, u"en-US"_s} << u"(\n    \"de-DE\",\n    \"en-US\"\n)\n"_s
                                  << u"de"_s;
    // Unlike the interface's detection, the menu follows only the first language.
    QTest::newRow("English first") << QStringList {u"en-US"_s, u"de-DE"_s} << u"(\n    \"en-US\",\n    \"de-DE\"\n)\n"_s
                                   << u"en"_s;
    // An empty list still renders its parentheses, and with no quoted entry in them the language
    // is en.
    QTest::newRow("none") << QStringList {} << u"(\n)\n"_s << u"en"_s;
}

void TestMenuLanguage::renderedLocaleLanguages()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, rendered);
    QFETCH(QString, language);

    QCOMPARE(renderAsAppleLanguages(tags), rendered);
    QCOMPARE(languageFromAppleLanguages(rendered), language);
}

void TestMenuLanguage::defaultsTool_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("language");

    // Shared by the first and last rows: with the same output, only exit status 1 can turn de into
    // en.
    const QByteArray german("(\n    \"de-DE\",\n    \"en-US\"\n)\n");
    QTest::newRow("German") << 0 << german << u"de"_s;
    // The region DE must not count, only the language before the hyphen.
    QTest::newRow("English") << 0 << QByteArray("(\n    \"en-DE\"\n)\n") << u"en"_s;
    QTest::newRow("no quoted entry") << 0 << QByteArray("(\n    de\n)\n") << u"en"_s;
    QTest::newRow("tool fails") << 1 << german << u"en"_s;
}

void TestMenuLanguage::defaultsTool()
{
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, output);
    QFETCH(QString, language);

    StubTools tools;
    tools.add(u"defaults"_s, exitStatus, output);
    QCOMPARE(systemLanguageFromDefaults(ProcessLauncher(tools.binDir())), language);
    // One inner list per call, so this also checks that the tool ran exactly once, even when it
    // failed.
    const QList<QStringList> expectedCalls {{u"read"_s, u"-g"_s, u"AppleLanguages"_s}};
    QCOMPARE(tools.calls(u"defaults"_s), expectedCalls);
}

void TestMenuLanguage::missingDefaultsToolGivesEnglish()
{
    StubTools tools; // no defaults in it
    QCOMPARE(systemLanguageFromDefaults(ProcessLauncher(tools.binDir())), u"en"_s);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMenuLanguage)
#include "tst_menu_language.moc"
