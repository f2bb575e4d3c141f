#include "core/AlarmManager.h"
#include "core/NextAlarm.h"
#include "core/Storage.h"
#include "tests/core/CoreDoubles.h"
#include "tests/support/ManualClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<QJsonObject> records(const char* json)
{
    QList<QJsonObject> result;
    for (const QJsonValue& element : QJsonDocument::fromJson(QByteArray(json)).array())
        result.append(element.toObject());
    return result;
}

Translate catalogue(const QString& language)
{
    return [language](const QString& key, const QVariantMap&) -> QString {
        static const QHash<QString, QString> en {
            {u"noAlarmSet"_s, u"No alarm set"_s},
            {u"today"_s, u"Today"_s},
            {u"tomorrow"_s, u"Tomorrow"_s},
            {u"alarm"_s, u"Alarm"_s},
            {u"weekdays.full.so"_s, u"Sunday"_s},
            {u"weekdays.full.mo"_s, u"Monday"_s},
            {u"weekdays.full.di"_s, u"Tuesday"_s},
            {u"weekdays.full.mi"_s, u"Wednesday"_s},
            {u"weekdays.full.do"_s, u"Thursday"_s},
            {u"weekdays.full.fr"_s, u"Friday"_s},
            {u"weekdays.full.sa"_s, u"Saturday"_s},
        };
        if (language == "de"_L1 && key == "alarm"_L1)
            return u"Wecker"_s;
        return en.value(key, key);
    };
}

QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

const char* kWeekday0700 = R"([{"id":"a","time":"07:00","enabled":true,"days":["mo","di","mi","do","fr"]}])";

} // namespace

class TestNextAlarm : public QObject
{
    Q_OBJECT

private slots:
    // Every case in Berlin time; the instants are built inside the zone.
    void nextAlarmStatusAndWakeDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("alarms");
        QTest::addColumn<QString>("nextId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("nextWake");
        QTest::addColumn<int>("offset");

        const QByteArray berlin = "Europe/Berlin";
        // (dates are given as y/m/d h:min[:s] and built in the zone by the test)
        QTest::newRow("Monday 08:00, weekdays 07:00 -> tomorrow")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0)) << QByteArray(kWeekday0700) << u"a"_s
            << u"Tomorrow, 07:00"_s << u"2025-03-04T07:00:00"_s << 1;
        QTest::newRow("Friday 08:00, weekdays 07:00 -> Monday")
            << berlin << QDateTime(QDate(2025, 3, 7), QTime(8, 0)) << QByteArray(kWeekday0700) << u"a"_s
            << u"Monday, 07:00"_s << u"2025-03-10T07:00:00"_s << 3;
        QTest::newRow("Monday 07:00:30, only Monday 07:00 -> next week")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(7, 0, 30))
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["mo"]}])") << u"a"_s << u"Monday, 07:00"_s
            << u"2025-03-10T07:00:00"_s << 7;
        QTest::newRow("today's later alarm beats tomorrow's earlier one")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(6, 0))
            << QByteArray(R"([{"id":"b","time":"05:00","enabled":true,"days":["di"]},
                              {"id":"a","time":"07:00","enabled":true,"days":["mo"]}])")
            << u"a"_s << u"Today, 07:00"_s << u"2025-03-03T07:00:00"_s << 0;
        QTest::newRow("Saturday alarm after a Friday evening")
            << berlin << QDateTime(QDate(2025, 3, 7), QTime(8, 0))
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["mo","di","mi","do","fr"]},
                              {"id":"b","time":"06:00","enabled":true,"days":["sa"]}])")
            << u"b"_s << u"Tomorrow, 06:00"_s << u"2025-03-08T06:00:00"_s << 1;
        QTest::newRow("equal times: earlier stored first")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0))
            << QByteArray(R"([{"id":"first","time":"07:00","enabled":true,"days":["di"]},
                              {"id":"second","time":"07:00","enabled":true,"days":["di","mi"]}])")
            << u"first"_s << u"Tomorrow, 07:00"_s << u"2025-03-04T07:00:00"_s << 1;
        QTest::newRow("label replaces the day")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(5, 0))
            << QByteArray(R"([{"id":"g","time":"06:30","label":"Gym","enabled":true,"days":["mo"]}])") << u"g"_s
            << u"Gym, 06:30"_s << u"2025-03-03T06:30:00"_s << 0;
        QTest::newRow("current minute counts as passed")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0, 10))
            << QByteArray(R"([{"id":"a","time":"08:00","enabled":true,"days":["mo","di"]}])") << u"a"_s
            << u"Tomorrow, 08:00"_s << u"2025-03-04T08:00:00"_s << 1;
        QTest::newRow("the alarm of the current minute is not next today")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0, 10))
            << QByteArray(R"([{"id":"now","time":"08:00","enabled":true,"days":["mo"]},
                              {"id":"tue","time":"09:00","enabled":true,"days":["di"]}])")
            << u"tue"_s << u"Tomorrow, 09:00"_s << u"2025-03-04T09:00:00"_s << 1;
        QTest::newRow("only disabled or dayless alarms")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0))
            << QByteArray(R"([{"id":"a","time":"09:00","enabled":false,"days":["mo"]},
                              {"id":"b","time":"09:00","enabled":true,"days":[]}])")
            << QString() << u"No alarm set"_s << QString() << 0;
        QTest::newRow("records without time or days among good ones")
            << berlin << QDateTime(QDate(2025, 3, 3), QTime(8, 0))
            << QByteArray(R"([{"id":"notime","enabled":true,"days":["mo","di"]},
                              {"id":"textdays","time":"07:30","enabled":true,"days":"di"},
                              {"id":"oddtime","time":730,"enabled":true,"days":["di"]},
                              {"id":"baddays","time":"06:00","enabled":true,"days":["xx",3]},
                              {"id":"nodays","time":"06:00","enabled":true},
                              {"id":"good","time":"07:00","enabled":true,"days":["di"]}])")
            << u"good"_s << u"Tomorrow, 07:00"_s << u"2025-03-04T07:00:00"_s << 1;
        QTest::newRow("Saturday 31 December to Sunday 1 January")
            << berlin << QDateTime(QDate(2022, 12, 31), QTime(23, 30))
            << QByteArray(R"([{"id":"a","time":"00:15","enabled":true,"days":["so"]}])") << u"a"_s
            << u"Tomorrow, 00:15"_s << u"2023-01-01T00:15:00"_s << 1;
        QTest::newRow("end of month") << berlin << QDateTime(QDate(2025, 1, 31), QTime(8, 0))
                                      << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["mo"]}])")
                                      << u"a"_s << u"Monday, 07:00"_s << u"2025-02-03T07:00:00"_s << 3;
        QTest::newRow("into summer time: wall clock kept")
            << berlin << QDateTime(QDate(2025, 3, 29), QTime(22, 0))
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["so"]}])") << u"a"_s
            << u"Tomorrow, 07:00"_s << u"2025-03-30T07:00:00"_s << 1;
        QTest::newRow("skipped hour resolves to its end")
            << berlin << QDateTime(QDate(2025, 3, 29), QTime(22, 0))
            << QByteArray(R"([{"id":"a","time":"02:30","enabled":true,"days":["so"]}])") << u"a"_s
            << u"Tomorrow, 02:30"_s << u"2025-03-30T03:00:00"_s << 1;
        QTest::newRow("into winter time: wall clock kept")
            << berlin << QDateTime(QDate(2025, 10, 25), QTime(22, 0))
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["so"]}])") << u"a"_s
            << u"Tomorrow, 07:00"_s << u"2025-10-26T07:00:00"_s << 1;
        QTest::newRow("repeated hour") << berlin << QDateTime(QDate(2025, 10, 25), QTime(22, 0))
                                       << QByteArray(R"([{"id":"a","time":"02:30","enabled":true,"days":["so"]}])")
                                       << u"a"_s << u"Tomorrow, 02:30"_s << u"2025-10-26T02:30:00"_s << 1;
        QTest::newRow("a week across the change")
            << berlin << QDateTime(QDate(2025, 3, 28), QTime(8, 0))
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":true,"days":["fr"]}])") << u"a"_s << u"Friday, 07:00"_s
            << u"2025-04-04T07:00:00"_s << 7;
        QTest::newRow("far from Berlin") << QByteArray("Pacific/Auckland")
                                         << QDateTime(QDate(2025, 3, 3), QTime(23, 59)) << QByteArray(kWeekday0700)
                                         << u"a"_s << u"Tomorrow, 07:00"_s << u"2025-03-04T07:00:00"_s << 1;
    }
    void nextAlarmStatusAndWakeDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, alarms);
        QFETCH(QString, nextId);
        QFETCH(QString, status);
        QFETCH(QString, nextWake);
        QFETCH(int, offset);
        TimeZoneScope tz(zone);
        const QDateTime local(now.date(), now.time(), Qt::LocalTime);
        const Translate tr = catalogue(u"en"_s);

        const std::optional<QJsonObject> next = nextAlarm(records(alarms.constData()), local);
        QCOMPARE(next ? next->value("id"_L1).toString() : QString(), nextId);
        const NextAlarmStatus line = nextAlarmStatus(next, local, tr);
        QCOMPARE(line.text, status);
        QCOMPARE(line.alarmSet, next.has_value());

        const QJsonObject request = wakeScheduleRequest(next, local, tr);
        if (!next) {
            QCOMPARE(request,
                (QJsonObject {{u"nextWake"_s, QJsonValue::Null}, {u"alarmTime"_s, QJsonValue::Null},
                    {u"label"_s, QJsonValue::Null}}));
            return;
        }
        QCOMPARE(dayOffset(*next, local), offset);
        QCOMPARE(request.value("nextWake"_L1).toString(), nextWake);
        QCOMPARE(request.value("alarmTime"_L1), next->value("time"_L1));
        const QDateTime wake = wakeDate(*next, local);
        QVERIFY(wake.isValid());
        QCOMPARE(wake.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s), nextWake);
        QVERIFY(wake > local);
    }

    void labelFallsBackToTheTranslatedWord()
    {
        const std::optional<QJsonObject> next
            = records(R"([{"id":"a","time":"07:00","label":"","enabled":true,"days":["di"]}])").first();
        const QDateTime now = at(2025, 3, 3, 8, 0);
        QCOMPARE(wakeScheduleRequest(next, now, catalogue(u"de"_s)).value("label"_L1), QJsonValue(u"Wecker"_s));
        QCOMPARE(wakeScheduleRequest(next, now, catalogue(u"en"_s)).value("label"_L1), QJsonValue(u"Alarm"_s));
        QCOMPARE(wakeScheduleRequest(next, now, {}).value("label"_L1), QJsonValue(u"alarm"_s));
    }

    void syncWakeSchedule_data()
    {
        QTest::addColumn<CommandReply>("installed");
        QTest::addColumn<QByteArray>("alarms");
        QTest::addColumn<QByteArray>("expectedRequest"); // empty: nothing sent
        QTest::addColumn<CommandReply>("updated");
        QTest::addColumn<QString>("console");
        QTest::newRow("helper not installed") << CommandReply {true, false, {}} << QByteArray(kWeekday0700)
                                              << QByteArray() << CommandReply {} << QString();
        QTest::newRow("installed, next alarm synced")
            << CommandReply {true, true, {}} << QByteArray(kWeekday0700)
            << QByteArray(R"({"nextWake":"2025-03-04T07:00:00","alarmTime":"07:00","label":"Alarm"})")
            << CommandReply {true, QJsonValue::Null, {}} << u"Wake schedule synced: 2025-03-04T07:00:00 (in 1 days)"_s;
        QTest::newRow("installed, no active alarm clears")
            << CommandReply {true, true, {}}
            << QByteArray(R"([{"id":"a","time":"07:00","enabled":false,"days":["mo"]}])")
            << QByteArray(R"({"nextWake":null,"alarmTime":null,"label":null})")
            << CommandReply {true, QJsonValue::Null, {}} << u"Wake schedule cleared - no active alarms"_s;
        QTest::newRow("status query fails")
            << CommandReply {false, {}, u"Failed to run launchctl"_s} << QByteArray(kWeekday0700) << QByteArray()
            << CommandReply {} << u"Sync wake schedule error: Failed to run launchctl"_s;
        QTest::newRow("writing the schedule fails")
            << CommandReply {true, true, {}} << QByteArray(kWeekday0700)
            << QByteArray(R"({"nextWake":"2025-03-04T07:00:00","alarmTime":"07:00","label":"Alarm"})")
            << CommandReply {false, {}, u"Failed to write schedule: disk full"_s}
            << u"Sync wake schedule error: Failed to write schedule: disk full"_s;
    }
    void syncWakeSchedule()
    {
        QFETCH(CommandReply, installed);
        QFETCH(QByteArray, alarms);
        QFETCH(QByteArray, expectedRequest);
        QFETCH(CommandReply, updated);
        QFETCH(QString, console);

        TimeZoneScope tz("Europe/Berlin");
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        ManualClock clock(at(2025, 3, 3, 8, 0));
        AlarmManager manager(storage, clock);
        QVERIFY(manager.importAlarms(QString::fromUtf8(alarms)));
        RecordingBridge bridge;
        WakeScheduleSync sync(manager, clock, &bridge, catalogue(u"en"_s));

        int done = 0;
        sync.syncWakeSchedule([&done] { ++done; });
        QCOMPARE(bridge.calls().size(), 1);
        QCOMPARE(bridge.calls().at(0).command, u"is_wake_helper_installed"_s);
        QCOMPARE(bridge.calls().at(0).args, QJsonObject());
        QCOMPARE(done, 0); // waits for the host

        if (!console.isEmpty() && expectedRequest.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, console.toUtf8().constData());
        QVERIFY(bridge.answerOldest(installed));
        if (expectedRequest.isEmpty()) {
            QCOMPARE(bridge.calls().size(), 1);
            QCOMPARE(done, 1);
            return;
        }
        QCOMPARE(bridge.calls().size(), 2);
        QCOMPARE(bridge.calls().at(1).command, u"update_wake_schedule"_s);
        QCOMPARE(bridge.calls().at(1).args, QJsonDocument::fromJson(expectedRequest).object());
        QCOMPARE(done, 0);
        QTest::ignoreMessage(updated.ok ? QtInfoMsg : QtCriticalMsg, console.toUtf8().constData());
        QVERIFY(bridge.answerOldest(updated));
        QCOMPARE(done, 1);
        QCOMPARE(bridge.calls().size(), 2);
    }

    void withoutBridgeNothingIsSent()
    {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        ManualClock clock;
        AlarmManager manager(storage, clock);
        WakeScheduleSync sync(manager, clock, nullptr, {});
        bool done = false;
        sync.syncWakeSchedule([&done] { done = true; });
        QVERIFY(done);
        sync.syncWakeSchedule(); // no callback is fine too
    }

    void requestUsesTheListAtTheMomentOfTheAnswer()
    {
        TimeZoneScope tz("Europe/Berlin");
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(u"Lerchruf.conf"_s));
        Storage storage(store);
        ManualClock clock(at(2025, 3, 3, 8, 0));
        AlarmManager manager(storage, clock);
        QVERIFY(manager.importAlarms(QString::fromUtf8(kWeekday0700)));
        RecordingBridge bridge;
        WakeScheduleSync sync(manager, clock, &bridge, catalogue(u"en"_s));
        sync.syncWakeSchedule();
        QVERIFY(manager.deleteAlarm(u"a"_s)); // the last alarm goes before the host answers
        QVERIFY(bridge.answerOldest(RecordingBridge::ok(true)));
        QCOMPARE(bridge.calls().at(1).args.value("nextWake"_L1), QJsonValue(QJsonValue::Null));
        QTest::ignoreMessage(QtInfoMsg, "Wake schedule cleared - no active alarms");
        QVERIFY(bridge.answerOldest(RecordingBridge::ok(QJsonValue::Null)));
    }
};

QTEST_GUILESS_MAIN(TestNextAlarm)
#include "tst_nextalarm.moc"
