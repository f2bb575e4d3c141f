#include "host/CommandArguments.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Each reader on every kind of JSON member. "ok" rows give the converted value as text; error rows
// give the whole error text or, for mismatches, its required beginning.
class TestCommandArguments : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void firstFailureWins();
};

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

void TestCommandArguments::conversion_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    const auto ok = [](const char* name, const char* reader, const char* json, const QString& value) {
        QTest::newRow(name) << QString::fromLatin1(reader) << QByteArray(json) << true << value;
    };
    const auto fails = [](const char* name, const char* reader, const char* json, const QString& error) {
        QTest::newRow(name) << QString::fromLatin1(reader) << QByteArray(json) << false << error;
    };
    const QString u32Prefix = u"invalid args `x` for command `cmd`: "_s;

    ok("u32 zero", "u32", R"({"x":0})", u"0"_s);
    ok("u32 720", "u32", R"({"x":720})", u"720"_s);
    ok("u32 largest", "u32", R"({"x":4294967295})", u"4294967295"_s);
    ok("u32 extra members ignored", "u32", R"({"x":5,"y":"z"})", u"5"_s);
    fails("u32 missing", "u32", R"({"X":5})", u32Prefix + u"command cmd missing required key x"_s);
    fails("u32 as text", "u32", R"({"x":"720"})", u32Prefix + u"invalid type: string \"720\", expected u32"_s);
    fails("u32 fraction", "u32", R"({"x":720.5})", u32Prefix + u"invalid type: floating point `720.5`, expected u32"_s);
    fails("u32 negative", "u32", R"({"x":-1})", u32Prefix + u"invalid value: integer `-1`, expected u32"_s);
    fails("u32 too large", "u32", R"({"x":4294967296})",
        u32Prefix + u"invalid value: integer `4294967296`, expected u32"_s);
    fails("u32 beyond 64 bits", "u32", R"({"x":18446744073709551616})", u32Prefix + u"invalid type: floating point"_s);
    fails("u32 null", "u32", R"({"x":null})", u32Prefix + u"invalid type: null, expected u32"_s);
    fails("u32 boolean", "u32", R"({"x":true})", u32Prefix + u"invalid type: boolean `true`, expected u32"_s);
    fails("u32 array", "u32", R"({"x":[1]})", u32Prefix + u"invalid type: sequence, expected u32"_s);
    fails("u32 object", "u32", R"({"x":{}})", u32Prefix + u"invalid type: map, expected u32"_s);

    ok("u8 largest", "u8", R"({"x":255})", u"255"_s);
    fails("u8 256", "u8", R"({"x":256})", u32Prefix + u"invalid value: integer `256`, expected u8"_s);
    fails("u8 fraction", "u8", R"({"x":7.5})", u32Prefix + u"invalid type: floating point `7.5`, expected u8"_s);
    fails("u8 negative", "u8", R"({"x":-3})", u32Prefix + u"invalid value: integer `-3`, expected u8"_s);

    ok("text", "text", R"({"x":"de"})", u"de"_s);
    ok("text empty", "text", R"({"x":""})", u""_s);
    fails("text missing", "text", R"({})", u32Prefix + u"command cmd missing required key x"_s);
    fails("text null", "text", R"({"x":null})", u32Prefix + u"invalid type: null, expected a string"_s);
    fails("text number", "text", R"({"x":5})", u32Prefix + u"invalid type: integer `5`, expected a string"_s);

    ok("optional text", "optional", R"({"x":"a\"b"})", u"a\"b"_s);
    ok("optional text null", "optional", R"({"x":null})", u"<none>"_s);
    ok("optional text missing", "optional", R"({})", u"<none>"_s);
    fails("optional text number", "optional", R"({"x":5})",
        u32Prefix + u"invalid type: integer `5`, expected a string"_s);
    fails("optional text boolean", "optional", R"({"x":false})",
        u32Prefix + u"invalid type: boolean `false`, expected a string"_s);
    fails("optional text array", "optional", R"({"x":["a"]})",
        u32Prefix + u"invalid type: sequence, expected a string"_s);
}

void TestCommandArguments::conversion()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    CommandArguments args(u"cmd"_s, object(arguments.constData()));
    std::optional<QString> value;
    if (reader == u"u32"_s) {
        if (const auto n = args.unsigned32(u"x"_s))
            value = QString::number(*n);
    } else if (reader == u"u8"_s) {
        if (const auto n = args.unsigned8(u"x"_s))
            value = QString::number(*n);
    } else if (reader == u"text"_s) {
        value = args.text(u"x"_s);
    } else {
        if (const auto text = args.optionalText(u"x"_s))
            value = text->value_or(u"<none>"_s);
    }

    if (ok) {
        QCOMPARE(args.error(), std::nullopt);
        QCOMPARE(value, std::optional(expected));
    } else {
        QCOMPARE(value, std::nullopt);
        QVERIFY(args.error().has_value());
        QVERIFY2(args.error()->startsWith(expected), qPrintable(*args.error()));
    }
}

void TestCommandArguments::firstFailureWins()
{
    CommandArguments args(u"schedule_wake"_s, object(R"({"hour":"7"})"));
    QCOMPARE(args.unsigned8(u"hour"_s), std::nullopt);
    QCOMPARE(args.unsigned8(u"minute"_s), std::nullopt);
    QCOMPARE(args.error(),
        std::optional(u"invalid args `hour` for command `schedule_wake`: invalid type: string \"7\", expected u8"_s));
}

QTEST_GUILESS_MAIN(TestCommandArguments)
#include "tst_commandarguments.moc"
