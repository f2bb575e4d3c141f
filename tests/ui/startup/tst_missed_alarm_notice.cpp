/*
 * Checks that an alarm slept through produces one host notification and no late ringing. The test
 * stores a one-time alarm, starts the interface with a recording bridge, lets the clock run
 * briefly, and then sets it past the alarm time in one jump. Running the clock on gives the engine
 * the tick on which it notices the gap. The notification is then read from the bridge's recorded
 * calls and compared with texts in the chosen language.
 */
#include "core/NextAlarm.h"
#include "i18n/I18n.h"
#include "tests/support/AlarmCoreStack.h"
#include "tests/support/RecordingBridge.h"
#include "ui/startup/Interface.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// The engine as the start-up binds it, on a simulated clock that jumps like a computer waking from
// sleep: the host is told of the missed alarm with the catalogue's texts in the language in force.
class TestMissedAlarmNotice : public QObject
{
    Q_OBJECT

private slots:
    // The rows without a label differ in the body alone, where a general word for the alarm takes
    // the label's place.
    void sleepOverAnAlarmSendsOneNotification_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("en") << u"en"_s << u"Gym"_s << u"Missed alarm"_s
                            << u"Gym at 06:30: the computer was asleep or switched off."_s;
        QTest::newRow("de") << u"de"_s << u"Gym"_s << u"Verpasster Wecker"_s
                            << u"Gym um 06:30: Der Computer war im Ruhezustand oder ausgeschaltet."_s;
        QTest::newRow("en, no label") << u"en"_s << u""_s << u"Missed alarm"_s
                                      << u"Alarm at 06:30: the computer was asleep or switched off."_s;
        QTest::newRow("de, no label") << u"de"_s << u""_s << u"Verpasster Wecker"_s
                                      << u"Wecker um 06:30: Der Computer war im Ruhezustand oder ausgeschaltet."_s;
    }
    void sleepOverAnAlarmSendsOneNotification()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const QJsonObject alarm {{u"id"_s, u"a"_s}, {u"time"_s, u"06:30"_s}, {u"label"_s, label}, {u"enabled"_s, true},
            {u"repeatType"_s, u"once"_s}, {u"days"_s, QJsonArray {u"mo"_s}}};
        // The alarm is stored before the core is built, as if left by an earlier run; at 06:00 it
        // is still half an hour away.
        AlarmCoreStack stack(QDateTime(QDate(2025, 3, 3), QTime(6, 0)), [&alarm](KeyValueStore& keyValues) {
            Storage(keyValues).set(AlarmManager::kStorageKey, QJsonArray {alarm});
        });
        I18n i18n(nullptr, nullptr, {});
        i18n.setLanguage(language, false);
        RecordingBridge bridge;
        WakeScheduleSync sync(*stack.alarms, stack.clock, &bridge, i18n.translate());
        Interface interface(
            {*stack.engine, *stack.alarms, *stack.preferences, sync, stack.clock, i18n.translate(), &bridge, nullptr});
        interface.init();
        // Lets the engine tick normally up to 06:00:10, so there is a last waking moment before
        // the jump.
        stack.clock.advance(10'000);

        // Asleep from 06:00:10 until 07:10:00; the engine's own tick runs again on waking.
        stack.clock.setNow(QDateTime(QDate(2025, 3, 3), QTime(7, 10)));
        // The log line names the label, or the time if there is none: "Missed alarm: Gym 06:30" or
        // "Missed alarm: 06:30 06:30". It must be registered before the advance that triggers it.
        QTest::ignoreMessage(
            QtInfoMsg, qPrintable(u"Missed alarm: "_s + (label.isEmpty() ? u"06:30"_s : label) + u" 06:30"_s));
        stack.clock.advance(60'000);

        // A whole minute of ticks has passed since waking, so this also shows that the notice is
        // not repeated. It also guards the loop below, which would check nothing if no such call
        // existed.
        QCOMPARE(bridge.count(u"notify_missed_alarm"_s), 1);
        // The label is passed on as stored, even when empty; the replacement word appears in the
        // body. Whole objects are compared, so an additional argument would fail as well.
        const QJsonObject expected {
            {u"label"_s, label}, {u"time"_s, u"06:30"_s}, {u"title"_s, title}, {u"body"_s, body}};
        for (const RecordingBridge::Call& call : bridge.calls()) {
            if (call.command == u"notify_missed_alarm"_s)
                QCOMPARE(call.args, expected);
        }
        QVERIFY(stack.sound.plays.isEmpty()); // never rung late
        QVERIFY(stack.alarms->getAlarm(u"a"_s).has_value()); // the one-time alarm stays
    }
};

// The tests build widgets, so main has to create a full application object before they run.
QTEST_MAIN(TestMissedAlarmNotice)
#include "tst_missed_alarm_notice.moc"
