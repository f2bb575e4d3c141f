#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/NextAlarm.h"
#include "tests/core/CoreDoubles.h"
#include "tests/support/AlarmCoreStack.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TimeZoneScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kStamp = u"yyyy-MM-dd HH:mm:ss"_s;

QDateTime local(const QString& text)
{
    return QDateTime::fromString(text, kStamp);
}

QString alarm(const char* id, const char* time, const char* days, const char* extra = "")
{
    return u"{\"id\":\"%1\",\"time\":\"%2\",\"enabled\":true,\"repeatType\":\"recurring\",\"days\":%3%4}"_s.arg(
        QLatin1StringView(id), QLatin1StringView(time), QLatin1StringView(days), QLatin1StringView(extra));
}

const char* kEveryDay = R"(["so","mo","di","mi","do","fr","sa"])";

} // namespace

// The alarm core on a simulated clock; every ring, screen wake and missed-alarm report is recorded
// with its local instant.
struct SkipFixture
{
    SkipFixture(const QDateTime& start, const QString& alarmsJson)
        : core(start)
    {
        QVERIFY(manager.importAlarms(alarmsJson));
        AlarmEngine::HandOvers handOvers;
        handOvers.ringingStarted = [this](const QJsonObject& a) {
            events.append(u"ring "_s + AlarmRecord::id(a) + u' ' + clock.now().toString(kStamp));
        };
        handOvers.wakeScreen = [this] { events.append(u"wake "_s + clock.now().toString(kStamp)); };
        handOvers.missedAlarm = [this](const QJsonObject& a, const QDate& day) {
            events.append(u"missed "_s + AlarmRecord::id(a) + u' ' + day.toString(Qt::ISODate));
        };
        engine.attach(std::move(handOvers));
    }
    // "Skip next" of the alarm's controls; the same control takes a pending skip back.
    void toggleSkipNext(const QString& id) { QVERIFY(manager.toggleSkipNext(id)); }
    QString nextWake() const
    {
        return wakeScheduleRequest(manager.getNextAlarm(), clock.now(), {}).value(u"nextWake"_s).toString(u"none"_s);
    }

    AlarmCoreStack core;
    ManualClock& clock = core.clock;
    AlarmManager& manager = *core.alarms;
    AlarmEngine& engine = *core.engine;
    QStringList events;
};

class TestSkipNext : public QObject
{
    Q_OBJECT

private slots:
    // Steps: "skip <id>" and "undo <id>" (the control), "run <instant>" (ticks every second until
    // then), "jump <instant>" (the wall clock set there between two ticks, as after a sleep),
    // "dismiss".
    void skippedRingStaysQuiet_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("alarms");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("nextWakes"); // after each skip or undo
        QTest::addColumn<QStringList>("events");

        QTest::newRow("across midnight: tomorrow's 00:05 is skipped, the day after rings")
            << u"UTC"_s << u"["_s + alarm("a", "00:05", kEveryDay) + u"]"_s << u"2025-03-03 23:50:00"_s
            << QStringList {u"skip a"_s, u"run 2025-03-05 00:06:00"_s} << QStringList {u"2025-03-05T00:05:00"_s}
            << QStringList {u"wake 2025-03-05 00:04:30"_s, u"ring a 2025-03-05 00:05:00"_s};
        QTest::newRow("across a week: next Monday is skipped, the Monday after rings")
            << u"UTC"_s << u"["_s + alarm("a", "07:00", R"(["mo"])") + u"]"_s << u"2025-03-03 08:00:00"_s
            << QStringList {u"skip a"_s, u"jump 2025-03-10 06:59:00"_s, u"run 2025-03-10 07:02:00"_s,
                   u"jump 2025-03-17 06:59:00"_s, u"run 2025-03-17 07:01:00"_s}
            << QStringList {u"2025-03-17T07:00:00"_s}
            << QStringList {u"wake 2025-03-17 06:59:30"_s, u"ring a 2025-03-17 07:00:00"_s};
        QTest::newRow("skipped ring on the day summer time starts")
            << u"Europe/Berlin"_s << u"["_s + alarm("a", "07:00", kEveryDay) + u"]"_s << u"2025-03-29 08:00:00"_s
            << QStringList {u"skip a"_s, u"run 2025-03-29 08:00:05"_s, u"jump 2025-03-30 01:58:00"_s,
                   u"run 2025-03-30 07:02:00"_s, u"jump 2025-03-31 06:59:00"_s, u"run 2025-03-31 07:01:00"_s}
            << QStringList {u"2025-03-31T07:00:00"_s}
            << QStringList {u"wake 2025-03-31 06:59:30"_s, u"ring a 2025-03-31 07:00:00"_s};
        QTest::newRow("skipped ring in the hour that summer time leaves out is not missed")
            << u"Europe/Berlin"_s << u"["_s + alarm("a", "02:30", kEveryDay) + u"]"_s << u"2025-03-29 08:00:00"_s
            << QStringList {u"skip a"_s, u"run 2025-03-29 08:00:05"_s, u"jump 2025-03-30 01:58:00"_s,
                   u"run 2025-03-30 03:02:00"_s, u"jump 2025-03-31 02:29:00"_s, u"run 2025-03-31 02:31:00"_s}
            << QStringList {u"2025-03-31T02:30:00"_s}
            << QStringList {u"wake 2025-03-31 02:29:30"_s, u"ring a 2025-03-31 02:30:00"_s};
        QTest::newRow("skipped ring in the hour that the end of summer time repeats: neither rings")
            << u"Europe/Berlin"_s << u"["_s + alarm("a", "02:30", kEveryDay) + u"]"_s << u"2025-10-25 08:00:00"_s
            << QStringList {u"skip a"_s, u"run 2025-10-25 08:00:05"_s, u"jump 2025-10-26 01:58:00"_s,
                   u"run 2025-10-26 04:00:00"_s, u"jump 2025-10-27 02:29:00"_s, u"run 2025-10-27 02:31:00"_s}
            << QStringList {u"2025-10-27T02:30:00"_s}
            << QStringList {u"wake 2025-10-27 02:29:30"_s, u"ring a 2025-10-27 02:30:00"_s};
        QTest::newRow("several alarms in one minute: only the skipped one stays quiet")
            << u"UTC"_s
            << u"["_s + alarm("a", "07:00", R"(["mo"])") + u","_s + alarm("b", "07:00", R"(["mo"])") + u","_s
                + alarm("c", "07:00", R"(["mo"])") + u"]"_s
            << u"2025-03-03 06:50:00"_s
            << QStringList {u"skip b"_s, u"run 2025-03-03 07:00:10"_s, u"dismiss"_s, u"run 2025-03-03 07:00:20"_s,
                   u"dismiss"_s, u"run 2025-03-03 07:02:00"_s}
            << QStringList {u"2025-03-03T07:00:00"_s}
            << QStringList {u"wake 2025-03-03 06:59:30"_s, u"wake 2025-03-03 06:59:30"_s,
                   u"ring a 2025-03-03 07:00:00"_s, u"ring c 2025-03-03 07:00:10"_s};
        QTest::newRow("the only alarm skipped: the next wake moves a day on")
            << u"UTC"_s << u"["_s + alarm("a", "07:00", kEveryDay) + u"]"_s << u"2025-03-03 06:50:00"_s
            << QStringList {u"skip a"_s, u"run 2025-03-03 07:02:00"_s} << QStringList {u"2025-03-04T07:00:00"_s}
            << QStringList();
        QTest::newRow("undone by the same control: rings as before")
            << u"UTC"_s << u"["_s + alarm("a", "07:00", kEveryDay) + u"]"_s << u"2025-03-03 06:50:00"_s
            << QStringList {u"skip a"_s, u"undo a"_s, u"run 2025-03-03 07:01:00"_s}
            << QStringList {u"2025-03-04T07:00:00"_s, u"2025-03-03T07:00:00"_s}
            << QStringList {u"wake 2025-03-03 06:59:30"_s, u"ring a 2025-03-03 07:00:00"_s};
        QTest::newRow("a skip that names no ring of the record (its time was edited) skips nothing")
            << u"UTC"_s << u"["_s + alarm("a", "07:00", kEveryDay, R"(,"skipped":"2025-03-03T06:30")") + u"]"_s
            << u"2025-03-03 06:50:00"_s << QStringList {u"run 2025-03-03 07:01:00"_s} << QStringList()
            << QStringList {u"wake 2025-03-03 06:59:30"_s, u"ring a 2025-03-03 07:00:00"_s};
    }
    void skippedRingStaysQuiet()
    {
        QFETCH(QString, zone);
        QFETCH(QString, alarms);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, nextWakes);
        QFETCH(QStringList, events);
        const TimeZoneScope scope(zone.toLatin1().constData());
        SkipFixture f(local(start), alarms);
        f.engine.start();
        QStringList wakes;
        for (const QString& step : std::as_const(steps)) {
            const QString verb = step.section(u' ', 0, 0);
            const QString rest = step.section(u' ', 1);
            if (verb == u"skip"_s || verb == u"undo"_s) {
                QCOMPARE(f.manager.pendingSkip(*f.manager.getAlarm(rest)).has_value(), verb == u"undo"_s);
                f.toggleSkipNext(rest);
                wakes << f.nextWake();
            } else if (verb == u"run"_s) {
                f.clock.advanceTo(local(rest));
            } else if (verb == u"jump"_s) {
                f.clock.setNow(local(rest));
            } else if (verb == u"dismiss"_s) {
                f.engine.dismissAlarm();
            }
        }
        QCOMPARE(wakes, nextWakes);
        QCOMPARE(f.events, events);
    }

    void skipTravelsThroughExportAndImport()
    {
        const TimeZoneScope utc("UTC");
        SkipFixture from(local(u"2025-03-03 08:00:00"_s), u"["_s + alarm("a", "07:00", kEveryDay) + u"]"_s);
        from.toggleSkipNext(u"a"_s);
        const QString exported = from.manager.exportAlarms();
        QVERIFY2(exported.contains(uR"("skipped": "2025-03-04T07:00")"_s), qPrintable(exported));
        SkipFixture to(local(u"2025-03-03 08:00:00"_s), exported);
        QCOMPARE(to.nextWake(), u"2025-03-05T07:00:00"_s);
    }

    // What the controls show and store, from the record and the moment.
    void pendingSkipAndItsText_data()
    {
        QTest::addColumn<QString>("changes"); // members laid over an enabled, recurring, daily 07:00 alarm
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("pending"); // the text shown, or "" when nothing is skipped

        const QString skippedTue = uR"({"skipped":"2025-03-04T07:00"})"_s;
        QTest::newRow("nothing skipped") << u"{}"_s << u"2025-03-03 08:00:00"_s << true << QString();
        QTest::newRow("skipped ring ahead") << skippedTue << u"2025-03-03 08:00:00"_s << true << u"Skips Tue 07:00"_s;
        QTest::newRow("in the skipped minute itself")
            << skippedTue << u"2025-03-04 07:00:40"_s << true << u"Skips Tue 07:00"_s;
        QTest::newRow("once the skipped ring has passed")
            << skippedTue << u"2025-03-04 07:01:00"_s << true << QString();
        QTest::newRow("a one-time alarm offers no skip")
            << uR"({"repeatType":"once"})"_s << u"2025-03-03 08:00:00"_s << false << QString();
        QTest::newRow("a disabled alarm offers no skip")
            << uR"({"enabled":false})"_s << u"2025-03-03 08:00:00"_s << false << QString();
        QTest::newRow("an unreadable skip is nothing")
            << uR"({"skipped":"tomorrow"})"_s << u"2025-03-03 08:00:00"_s << true << QString();
        QTest::newRow("undone (null) is nothing")
            << uR"({"skipped":null})"_s << u"2025-03-03 08:00:00"_s << true << QString();
    }
    void pendingSkipAndItsText()
    {
        QFETCH(QString, changes);
        QFETCH(QString, now);
        QFETCH(bool, offered);
        QFETCH(QString, pending);
        const TimeZoneScope utc("UTC");
        QJsonObject record = QJsonDocument::fromJson(alarm("a", "07:00", kEveryDay).toUtf8()).object();
        const QJsonObject overrides = QJsonDocument::fromJson(changes.toUtf8()).object();
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            record.insert(it.key(), it.value());
        QCOMPARE(canSkipNext(record), offered);
        const std::optional<QDateTime> skip = pendingSkip(record, local(now));
        const Translate english = [](const QString& key, const QVariantMap& values) -> QString {
            if (key == u"skipsRing"_s)
                return u"Skips "_s + values.value(u"day"_s).toString() + u' ' + values.value(u"time"_s).toString();
            return key == u"weekdays.abbr.di"_s ? u"Tue"_s : key;
        };
        QCOMPARE(skip ? skipText(*skip, english) : QString(), pending);
    }
};

QTEST_GUILESS_MAIN(TestSkipNext)
#include "tst_skipnext.moc"
