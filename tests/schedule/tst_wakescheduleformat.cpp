#include "schedule/WakeScheduleFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(WakeSchedule)
Q_DECLARE_METATYPE(std::optional<WakeSchedule>)

class TestWakeScheduleFormat : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void readsBackWhatItWrites_data();
    void readsBackWhatItWrites();
    void readingRules_data();
    void readingRules();
};

void TestWakeScheduleFormat::writesExactBytes_data()
{
    QTest::addColumn<WakeSchedule>("schedule");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("alarm") << WakeSchedule {u"2025-03-04T06:30:00"_s, true, u"06:30"_s, u"Wake up"_s}
                           << QByteArray("{\n  \"nextWake\": \"2025-03-04T06:30:00\",\n  \"enabled\": true,\n"
                                         "  \"alarmTime\": \"06:30\",\n  \"label\": \"Wake up\"\n}");
    QTest::newRow("cleared") << WakeSchedule {}
                             << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                                           "  \"alarmTime\": null,\n  \"label\": null\n}");
    QTest::newRow("empty next wake") << WakeSchedule {u""_s, true, std::nullopt, std::nullopt}
                                     << QByteArray("{\n  \"nextWake\": \"\",\n  \"enabled\": true,\n"
                                                   "  \"alarmTime\": null,\n  \"label\": null\n}");
    QTest::newRow("quote and backslash") << WakeSchedule {std::nullopt, false, std::nullopt, u"say \"hi\" \\o/"_s}
                                         << QByteArray(
                                                "{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                                                "  \"alarmTime\": null,\n  \"label\": \"say \\\"hi\\\" \\\\o/\"\n}");
    QTest::newRow("control characters")
        << WakeSchedule {std::nullopt, false, std::nullopt, QString::fromUtf8("a\nb\tc\rd\be\ff\x01g\x1fh\x7f")}
        << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                      "  \"alarmTime\": null,\n  \"label\": \"a\\nb\\tc\\rd\\be\\ff\\u0001g\\u001fh\x7f\"\n}");
    QTest::newRow("nul") << WakeSchedule {std::nullopt, false, std::nullopt, QString(QChar(0))}
                         << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                                       "  \"alarmTime\": null,\n  \"label\": \"\\u0000\"\n}");
    QTest::newRow("non-ascii and slash unchanged")
        << WakeSchedule {std::nullopt, false, std::nullopt, u"Wecker ☀ 𝄞 </b>"_s}
        << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                      "  \"alarmTime\": null,\n  \"label\": \"Wecker \xe2\x98\x80 \xf0\x9d\x84\x9e </b>\"\n}");
    QTest::newRow("line separators unchanged") << WakeSchedule {std::nullopt, false, std::nullopt, u"a\u2028b\u2029c"_s}
                                               << QByteArray("{\n  \"nextWake\": null,\n  \"enabled\": false,\n"
                                                             "  \"alarmTime\": null,\n  \"label\": \"a\xe2\x80\xa8"
                                                             "b\xe2\x80\xa9"
                                                             "c\"\n}");
}

void TestWakeScheduleFormat::writesExactBytes()
{
    QFETCH(WakeSchedule, schedule);
    QFETCH(QByteArray, bytes);
    QCOMPARE(writeWakeSchedule(schedule), bytes);
}

void TestWakeScheduleFormat::readsBackWhatItWrites_data()
{
    QTest::addColumn<WakeSchedule>("schedule");
    QTest::newRow("alarm") << WakeSchedule {u"2025-03-04T06:30:00"_s, true, u"06:30"_s, u"Wake up"_s};
    QTest::newRow("cleared") << WakeSchedule {};
    QTest::newRow("disabled with next wake") << WakeSchedule {u"x"_s, false, std::nullopt, std::nullopt};
    QString everyControl;
    for (char16_t c = 0; c < 0x20; ++c)
        everyControl.append(QChar(c));
    QTest::newRow("every control character") << WakeSchedule {u""_s, true, u"\"\\"_s, everyControl + u"€𝄞"_s};
}

void TestWakeScheduleFormat::readsBackWhatItWrites()
{
    QFETCH(WakeSchedule, schedule);
    const std::optional<WakeSchedule> read = readWakeSchedule(writeWakeSchedule(schedule));
    QVERIFY(read.has_value());
    QCOMPARE(*read, schedule);
}

void TestWakeScheduleFormat::readingRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::optional<WakeSchedule>>("expected");
    const std::optional<WakeSchedule> none;
    const WakeSchedule enabledOnly {std::nullopt, true, std::nullopt, std::nullopt};

    QTest::newRow("compact object") << QByteArray(R"({"nextWake":"n","enabled":true,"alarmTime":"a","label":"l"})")
                                    << std::optional(WakeSchedule {u"n"_s, true, u"a"_s, u"l"_s});
    QTest::newRow("members in any order") << QByteArray(R"({"label":"l","enabled":false,"nextWake":"n"})")
                                          << std::optional(WakeSchedule {u"n"_s, false, std::nullopt, u"l"_s});
    QTest::newRow("texts missing") << QByteArray(R"({"enabled":true})") << std::optional(enabledOnly);
    QTest::newRow("texts null") << QByteArray(R"({"nextWake":null,"enabled":true,"alarmTime":null,"label":null})")
                                << std::optional(enabledOnly);
    QTest::newRow("other keys ignored") << QByteArray(
        R"({"enabled":true,"extra":{"enabled":1,"x":[1,{"y":":"}]},"more":"}:{"})")
                                        << std::optional(enabledOnly);
    QTest::newRow("escaped key") << QByteArray(R"({"enabl\u0065d":true})") << std::optional(enabledOnly);
    QTest::newRow("surrounding blanks") << QByteArray(" \n\t{\"enabled\":true}\r\n ") << std::optional(enabledOnly);
    QTest::newRow("array of four") << QByteArray(R"(["n",true,null,"l"])")
                                   << std::optional(WakeSchedule {u"n"_s, true, std::nullopt, u"l"_s});

    QTest::newRow("empty file") << QByteArray() << none;
    QTest::newRow("cut short") << QByteArray("{\n  \"nextWake\": \"2025-03-04T06:30:00\",\n  \"enab") << none;
    QTest::newRow("trailing garbage") << QByteArray(R"({"enabled":true}x)") << none;
    QTest::newRow("two objects") << QByteArray(R"({"enabled":true}{"enabled":true})") << none;
    QTest::newRow("enabled missing") << QByteArray(R"({"nextWake":"n"})") << none;
    QTest::newRow("enabled null") << QByteArray(R"({"enabled":null})") << none;
    QTest::newRow("enabled as text") << QByteArray(R"({"enabled":"true"})") << none;
    QTest::newRow("enabled as number") << QByteArray(R"({"enabled":1})") << none;
    QTest::newRow("next wake as number") << QByteArray(R"({"enabled":true,"nextWake":5})") << none;
    QTest::newRow("label as object") << QByteArray(R"({"enabled":true,"label":{}})") << none;
    QTest::newRow("alarm time as bool") << QByteArray(R"({"enabled":true,"alarmTime":false})") << none;
    QTest::newRow("repeated enabled") << QByteArray(R"({"enabled":true,"enabled":true})") << none;
    QTest::newRow("repeated text") << QByteArray(R"({"label":"a","enabled":true,"label":"b"})") << none;
    QTest::newRow("repeated through escape") << QByteArray(R"({"enabled":true,"enabl\u0065d":false})") << none;
    QTest::newRow("repeated other key") << QByteArray(R"({"enabled":true,"x":1,"x":2})") << none;
    QTest::newRow("array of three") << QByteArray(R"(["n",true,null])") << none;
    QTest::newRow("array of five") << QByteArray(R"(["n",true,null,null,null])") << none;
    QTest::newRow("array wrong order") << QByteArray(R"([true,"n",null,null])") << none;
    QTest::newRow("top-level text") << QByteArray(R"("enabled")") << none;
    QTest::newRow("top-level true") << QByteArray("true") << none;
    QTest::newRow("invalid utf-8") << QByteArray("{\"enabled\":true,\"label\":\"\xff\"}") << none;
    QTest::newRow("invalid utf-8 in other key") << QByteArray("{\"enabled\":true,\"x\":\"\xc3\"}") << none;
}

void TestWakeScheduleFormat::readingRules()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<WakeSchedule>, expected);
    QCOMPARE(readWakeSchedule(content), expected);
}

QTEST_GUILESS_MAIN(TestWakeScheduleFormat)
#include "tst_wakescheduleformat.moc"
