/*
 * Checks the message about missing sound and its place below a ringing alarm. The interface is
 * built over the simulated core, shown and initialised, and then told directly that sound is
 * unavailable. Once the text has been compared in the chosen language, the clock runs past an
 * alarm time with the message still open. The last step asks the root widget what lies at the Stop
 * button's centre, which settles the stacking order without a real click.
 */
#include "core/NextAlarm.h"
#include "i18n/I18n.h"
#include "tests/support/AlarmCoreStack.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/clock/WindowMessage.h"
#include "ui/startup/Interface.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// A start whose sound output cannot be loaded: the window says so in the language in force, and an
// alarm still rings on screen, its overlay above the message.
class TestSoundUnavailable : public QObject
{
    Q_OBJECT

private slots:
    // The full sentences are compared, so a change to either catalogue text needs the same change
    // here.
    void saidAndStillRings_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << u"en"_s
                            << u"No alarm sound: the sound output of this installation cannot be loaded, so alarms "
                               u"ring on screen only. Installing Lerchruf again should bring the sound back."_s;
        QTest::newRow("de") << u"de"_s
                            << u"Kein Weckton: Die Tonausgabe dieser Installation kann nicht geladen werden, Wecker "
                               u"klingeln daher nur auf dem Bildschirm. Eine erneute Installation von Lerchruf "
                               u"sollte den Ton zurückbringen."_s;
    }
    void saidAndStillRings()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        const QJsonObject alarm {{u"id"_s, u"a"_s}, {u"time"_s, u"06:30"_s}, {u"label"_s, u"Gym"_s},
            {u"enabled"_s, true}, {u"repeatType"_s, u"once"_s}, {u"days"_s, QJsonArray {u"mo"_s}}};
        // Starts ten seconds before the alarm, which leaves time to examine the message before
        // anything rings.
        AlarmCoreStack stack(QDateTime(QDate(2025, 3, 3), QTime(6, 29, 50)), [&alarm](KeyValueStore& keyValues) {
            Storage(keyValues).set(AlarmManager::kStorageKey, QJsonArray {alarm});
        });
        I18n i18n(nullptr, nullptr, {});
        i18n.setLanguage(language, false);
        WakeScheduleSync sync(*stack.alarms, stack.clock, nullptr, i18n.translate());
        Interface interface(
            {*stack.engine, *stack.alarms, *stack.preferences, sync, stack.clock, i18n.translate(), nullptr, nullptr});
        // The root must be on screen, because a child of a hidden window never counts as visible
        // and the isVisible check below would fail.
        interface.root()->show();
        interface.init();

        interface.showSoundUnavailable();
        // The search goes by type and name together and gives null if there is no match, hence the
        // check before the pointer is used.
        auto* message = interface.root()->findChild<WindowMessage*>(u"window-message"_s);
        QVERIFY(message);
        QVERIFY(message->isOpen());
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), text);

        // 06:29:50 plus 15 seconds is 06:30:05, so the alarm is due while the message is still
        // open.
        stack.clock.advance(15'000);
        QVERIFY(interface.overlay()->isShown());
        QVERIFY(stack.engine->isRinging());
        // The overlay lies above the message: its Stop is what a click there reaches.
        auto* stop = interface.overlay()->findChild<QWidget*>(u"dismiss-btn"_s);
        QVERIFY(stop);
        // childAt expects coordinates of the root, so the button's centre is translated from its
        // own coordinates first.
        const QPoint centre = stop->mapTo(interface.root(), stop->rect().center());
        // childAt returns the topmost visible widget at that point. If the message covered the
        // overlay there, the result would be the message or one of its children instead of the
        // button.
        QCOMPARE(interface.root()->childAt(centre), stop);
    }
};

QTEST_MAIN(TestSoundUnavailable)
#include "tst_sound_unavailable.moc"
