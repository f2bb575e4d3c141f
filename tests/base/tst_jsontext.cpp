#include "base/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one as integer") << 1.0 << u"1"_s;
        QTest::newRow("seven tenths") << 0.7 << u"0.7"_s;
        QTest::newRow("point one") << 0.1 << u"0.1"_s;
        QTest::newRow("fifty-five hundredths") << 0.55 << u"0.55"_s;
        QTest::newRow("sum with rounding noise") << (0.1 + 0.2) << u"0.30000000000000004"_s;
        QTest::newRow("thirty") << 30.0 << u"30"_s;
        QTest::newRow("negative") << -2.5 << u"-2.5"_s;
        QTest::newRow("negative zero") << -0.0 << u"0"_s;
        QTest::newRow("large integer") << 1e20 << u"100000000000000000000"_s;
        QTest::newRow("exponent from 1e21") << 1e21 << u"1e+21"_s;
        QTest::newRow("small fixed") << 1e-6 << u"0.000001"_s;
        QTest::newRow("small exponent") << 1e-7 << u"1e-7"_s;
        QTest::newRow("mantissa with exponent") << 1.5e-10 << u"1.5e-10"_s;
        QTest::newRow("epoch milliseconds") << 1741000000123.0 << u"1741000000123"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"null"_s;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"null"_s;
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JsonText::number(value), text);
        QCOMPARE(JsonText::compact(QJsonValue(value)), text);
    }

    void strings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"Gym"_s << u"\"Gym\""_s;
        QTest::newRow("quote and backslash") << u"a\"b\\c"_s << u"\"a\\\"b\\\\c\""_s;
        QTest::newRow("line breaks and tab") << u"a\nb\r\tc"_s << u"\"a\\nb\\r\\tc\""_s;
        QTest::newRow("other control character") << QString(QChar(0x01)) << u"\"\\u0001\""_s;
        QTest::newRow("umlauts stay") << u"Frühstück"_s << u"\"Frühstück\""_s;
        QTest::newRow("surrogate pair stays") << u"\U0001F514"_s << u"\"\U0001F514\""_s;
        QTest::newRow("lone surrogate escaped") << QString(QChar(0xD800)) << u"\"\\ud800\""_s;
        QTest::newRow("slash not escaped") << u"a/b"_s << u"\"a/b\""_s;
    }
    void strings()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(JsonText::compact(value), text);
    }

    void compactHasNoWhiteSpaceAndReadsBack()
    {
        const QJsonArray list {QJsonObject {{u"id"_s, u"a"_s}, {u"days"_s, QJsonArray {u"mo"_s, u"di"_s}},
            {u"volume"_s, QJsonObject {{u"end"_s, 1}, {u"start"_s, 0.1}}}, {u"enabled"_s, true},
            {u"x"_s, QJsonValue::Null}}};
        const QString text = JsonText::compact(list);
        QCOMPARE(text,
            u"[{\"days\":[\"mo\",\"di\"],\"enabled\":true,\"id\":\"a\",\"volume\":{\"end\":1,\"start\":0.1},\"x\":null}]"_s);
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).array(), list);
    }

    void indentedUsesTwoSpaces()
    {
        QCOMPARE(JsonText::indented(QJsonArray()), u"[]"_s);
        const QJsonArray list {
            QJsonObject {{u"days"_s, QJsonArray {u"mo"_s}}, {u"empty"_s, QJsonObject()}, {u"t"_s, 1}}};
        QCOMPARE(JsonText::indented(list),
            u"[\n"
            "  {\n"
            "    \"days\": [\n"
            "      \"mo\"\n"
            "    ],\n"
            "    \"empty\": {},\n"
            "    \"t\": 1\n"
            "  }\n"
            "]"_s);
    }

    void orderedObjectKeepsTheGivenOrder()
    {
        QCOMPARE(JsonText::compactObject({{u"z"_s, true}, {u"a"_s, 20}, {u"m"_s, u"22:00"_s}}),
            u"{\"z\":true,\"a\":20,\"m\":\"22:00\"}"_s);
        QCOMPARE(JsonText::compactObject({}), u"{}"_s);
    }
};

QTEST_APPLESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
