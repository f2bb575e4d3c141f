#include "core/AlarmRecord.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// The readers take records that were never validated (storage, import): every member may be missing
// or of any JSON type, and every reader still gives its documented default.
class TestAlarmRecord : public QObject
{
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("hasClockTime");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("repeatType");
        QTest::addColumn<QString>("soundId");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("snoozeButton");
        QTest::addColumn<bool>("editorSnooze");
        QTest::addColumn<double>("snoozeMinutes");

        QTest::newRow("as created") << QByteArray(
            R"({"time":"07:30","days":["mo","fr"],"label":"Gym","enabled":true,"repeatType":"once",
                "sound":"harp","volume":{"start":0.1,"end":0.55,"duration":30},"snooze":{"enabled":true,"duration":5},
                "fadeEnabled":false})")
                                    << u"07:30"_s << true << QStringList {u"mo"_s, u"fr"_s} << u"Gym"_s << true
                                    << u"once"_s << u"harp"_s << 0.55 << 55 << false << true << true << 5.0;
        QTest::newRow("empty object") << QByteArray("{}") << QString() << false << QStringList() << QString() << false
                                      << u"recurring"_s << u"gentle-rise"_s << 0.7 << 70 << true << false << true
                                      << 9.0;
        QTest::newRow("wrong types everywhere")
            << QByteArray(R"({"time":730,"days":"mo","label":false,"enabled":"yes","repeatType":[],"sound":{},
                "volume":"loud","snooze":true,"fadeEnabled":"no"})")
            << QString() << false << QStringList() << QString() << true << u"recurring"_s << u"gentle-rise"_s << 0.7
            << 70 << true << false << true << 9.0;
        QTest::newRow("plain-number volume, odd days")
            << QByteArray(R"({"time":"7:30","days":["mo",1,null,"xx"],"enabled":0,"volume":0.555,
                "snooze":{"enabled":false,"duration":0}})")
            << u"7:30"_s << false << QStringList {u"mo"_s, u"xx"_s} << QString() << false << u"recurring"_s
            << u"gentle-rise"_s << 0.555 << 56 << true << false << false << 9.0;
        QTest::newRow("volume without end, snooze without duration")
            << QByteArray(R"({"time":"24:00","volume":{"start":0.3},"snooze":{"enabled":1},"enabled":1})") << u"24:00"_s
            << false << QStringList() << QString() << true << u"recurring"_s << u"gentle-rise"_s << 0.7 << 70 << true
            << false << true << 9.0;
        QTest::newRow("gain outside 0..1")
            << QByteArray(R"({"time":"23:59","volume":{"end":1.5},"snooze":{"duration":"5"}})") << u"23:59"_s << true
            << QStringList() << QString() << false << u"recurring"_s << u"gentle-rise"_s << 1.5 << 100 << true << false
            << true << 9.0;
    }
    void readers()
    {
        QFETCH(QByteArray, record);
        const QJsonObject alarm = QJsonDocument::fromJson(record).object();
        QVERIFY(!alarm.isEmpty() || record == "{}");
        QTEST(AlarmRecord::time(alarm), "time");
        QTEST(AlarmRecord::clockTime(alarm).has_value(), "hasClockTime");
        QTEST(AlarmRecord::days(alarm), "days");
        QTEST(AlarmRecord::label(alarm), "label");
        QTEST(AlarmRecord::enabled(alarm), "enabled");
        QTEST(AlarmRecord::repeatType(alarm), "repeatType");
        QTEST(AlarmRecord::soundId(alarm), "soundId");
        QTEST(AlarmRecord::ringingGain(alarm), "gain");
        QTEST(AlarmRecord::volumePercent(alarm), "percent");
        QTEST(AlarmRecord::fadeEnabled(alarm), "fade");
        QTEST(AlarmRecord::snoozeEnabled(alarm), "snoozeButton");
        QTEST(AlarmRecord::editorSnoozeEnabled(alarm), "editorSnooze");
        QTEST(AlarmRecord::snoozeMinutes(alarm), "snoozeMinutes");
    }

    void dayCodes()
    {
        // 2 March 2025 is a Sunday.
        const QStringList expected {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(dayCode(QDate(2025, 3, 2).addDays(i)), expected.at(i));
            QCOMPARE(weekdayNumber(QDate(2025, 3, 2).addDays(i)), i);
        }
    }
};

QTEST_APPLESS_MAIN(TestAlarmRecord)
#include "tst_alarmrecord.moc"
