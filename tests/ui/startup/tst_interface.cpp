/*
 * Drives the assembled clock interface with mouse clicks, key presses and simulated time, and
 * checks what it shows, stores and asks of the window. A test builds a Fixture for a chosen
 * moment, with alarms and a time format already in the store, and then calls init, which runs the
 * first tick. Tests that need settings attach a SettingsHalf or a hand-filled SettingsSection
 * before init. After that, time moves when the test advances the clock, so digits, ringing and day
 * changes can be compared with exact values. Window requests end in a RecordingWindow, which notes
 * them and answers with a preset result.
 */
#include "core/NextAlarm.h"
#include "tests/support/AlarmCoreStack.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/startup/Interface.h"
#include "ui/startup/WindowOperations.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers inside the call itself, so a test can compare the outcome straight after the click,
// without waiting.
class RecordingWindow final : public WindowOperations
{
public:
    void close(Done done) override
    {
        calls << u"close"_s;
        // An empty failWith reports success; a text reports failure with that text as the reason.
        done(failWith);
    }
    void startMove(Done done) override
    {
        calls << u"startMove"_s;
        done(failWith);
    }
    QStringList calls;
    std::optional<QString> failWith;
};

// Builds a weekly alarm that lists all seven days, so a stopped alarm has its next ring on the
// following day. The empty label lets a test see the fallback text on the overlay.
QJsonObject alarmRecord(const QString& id, const QString& time, const QJsonObject& extra = {})
{
    QJsonObject record {{u"id"_s, id}, {u"time"_s, time}, {u"label"_s, u""_s}, {u"enabled"_s, true},
        {u"repeatType"_s, u"weekly"_s},
        {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
        {u"sound"_s, u"gentle-rise"_s}, {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 5}}}};
    // Inserting under an existing key replaces its value, so extra can override a default. This
    // works on whole top-level values: a snooze object in extra replaces both enabled and
    // duration.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Stands in for the catalogue. Two keys get English wording and the rest come back unchanged,
// which is why the tests expect pieces such as "today" or the bare "alarm" label.
QString englishText(const QString& key, const QVariantMap& values)
{
    if (key == u"snoozeMinutes"_s)
        return u"Snooze: %1 min"_s.arg(values.value(u"minutes"_s).toInt());
    if (key == u"noAlarmSet"_s)
        return u"No alarm set"_s;
    return key;
}

// What an earlier run left in the store: these alarms and, if given, the stored time format.
AlarmCoreStack::Prepare storedState(const QList<QJsonObject>& alarms, const std::optional<QString>& storedFormat)
{
    // Captures copies, so the returned function does not depend on how long the caller's arguments
    // live.
    return [=](KeyValueStore& keyValues) {
        // An empty list writes no alarm key at all, which is the state of a first start, not that
        // of a stored empty list.
        if (!alarms.isEmpty()) {
            QJsonArray list;
            for (const QJsonObject& alarm : alarms)
                list.append(alarm);
            Storage(keyValues).set(AlarmManager::kStorageKey, list);
        }
        // The format is written as bare text, without the Storage wrapper used for the alarms, so
        // a test can also store a text that is neither "true" nor "false".
        if (storedFormat)
            keyValues.setValue(PreferenceStore::kTimeFormatKey, *storedFormat);
    };
}

// The interface over the real alarm core, on a simulated clock and a store in a temporary folder.
struct Fixture : AlarmCoreStack
{
    explicit Fixture(const QDateTime& start, const QList<QJsonObject>& storedAlarms = {},
        std::optional<QString> storedFormat = {}, bool withWindow = true)
        : AlarmCoreStack(start, storedState(storedAlarms, storedFormat))
    {
        QVERIFY(dir.isValid());
        // The interface is created here but not initialised: each test calls init itself, after
        // attaching settings or listeners. The first null is the bridge to the host; the last
        // argument is null when a test wants no window operations.
        interface = std::make_unique<Interface>(Interface::Dependencies {
            *engine, *alarms, *preferences, sync, clock, &englishText, nullptr, withWindow ? &window : nullptr});
        interface->root()->show();
    }
    // The interface goes first, while the window, the sync and the alarm core it was given still
    // exist.
    ~Fixture() { interface.reset(); }

    ClockFaceView* face() const { return interface->clockFace(); }
    RingingOverlay* overlay() const { return interface->overlay(); }
    // Joins the four digit labels without a separator: 13:07 reads "1307" in 24-hour display and
    // "0107" in 12-hour display.
    QString digits() const
    {
        QString text;
        for (const QString& id : {u"hour1"_s, u"hour2"_s, u"min1"_s, u"min2"_s})
            text += face()->findChild<QLabel*>(id)->text();
        return text;
    }
    QString nextAlarmText() const { return face()->findChild<QLabel*>(u"next-alarm-text"_s)->text(); }
    // Searches the whole tree below the root and gives null if no widget has that name.
    QWidget* control(const QString& id) const { return interface->root()->findChild<QWidget*>(id); }

    RecordingWindow window;
    // Declared before the interface and built from the base's alarms and clock, so it is ready
    // when the constructor body passes it on.
    WakeScheduleSync sync {*alarms, clock, nullptr, &englishText};
    std::unique_ptr<Interface> interface;
};

// A stand-in for the settings half: a panel and an editor with their marks.
struct SettingsHalf
{
    // The closeEditor callback captures this, so the object must stay where it is for as long as
    // the interface may call it.
    explicit SettingsHalf(Interface& interface)
    {
        panel = new QWidget;
        panel->setObjectName(u"settings-panel"_s);
        panel->setGeometry(40, 185, 620, 280);
        panel->hide();
        editor = new QWidget;
        editor->setObjectName(u"alarm-modal"_s);
        editor->setGeometry(0, 0, 700, 650);
        // The "hidden" property is kept in step with the widget's visibility, here and in both
        // later changes. Changing one without the other would leave the editor half open.
        editor->setProperty("hidden", true);
        editor->hide();
        SettingsSection section;
        section.panel = panel;
        section.editor = editor;
        // Counts its calls, so a test can tell an editor closed through the section from one that
        // is merely hidden.
        section.closeEditor = [this] {
            editor->setProperty("hidden", true);
            editor->hide();
            ++editorCloses;
        };
        interface.setSettingsSection(section);
    }
    void openEditor()
    {
        editor->setProperty("hidden", false);
        editor->show();
    }
    QWidget* panel;
    QWidget* editor;
    int editorCloses = 0;
};

} // namespace

class TestInterface : public QObject
{
    Q_OBJECT

private slots:
    // An absent value means 24-hour display, but a stored one must be exactly "true" for that:
    // "yes" gives 12-hour display just as "false" does.
    void firstTickUsesTheStoredFormat_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("digits");
        QTest::newRow("nothing stored: 24-hour") << std::optional<QString>() << u"1307"_s;
        QTest::newRow("stored true: 24-hour") << std::optional<QString>(u"true"_s) << u"1307"_s;
        QTest::newRow("stored false: 12-hour") << std::optional<QString>(u"false"_s) << u"0107"_s;
        QTest::newRow("other text: 12-hour") << std::optional<QString>(u"yes"_s) << u"0107"_s;
    }
    void firstTickUsesTheStoredFormat()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, digits);
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(13, 7, 10)), {}, stored);
        f.interface->init();
        // No time has passed: the digits come from the tick that init ran.
        QCOMPARE(f.digits(), digits);
    }

    // Follows one click through to the digits and the store, then a second click back. The clock
    // stands still throughout, so new digits can come from the click alone and not from a later
    // tick.
    void formatToggleIsStoredAndImmediate()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(13, 7, 10)));
        SettingsHalf settings(*f.interface);
        f.interface->init();
        settings.panel->show(); // the panel open while toggling
        QCOMPARE(f.digits(), u"1307"_s);
        QTest::mouseClick(f.control(u"time-format-btn"_s), Qt::LeftButton);
        // The rule for clicks outside the panel runs after the control's own handling. Processing
        // events gives it the chance to act, so the panel check below means something.
        QCoreApplication::processEvents();
        QCOMPARE(f.digits(), u"0107"_s);
        QCOMPARE(f.keyValues->value(PreferenceStore::kTimeFormatKey), std::optional<QString>(u"false"_s));
        QVERIFY(!settings.panel->isHidden());
        QTest::mouseClick(f.control(u"time-format-btn"_s), Qt::LeftButton);
        QCOMPARE(f.digits(), u"1307"_s);
        QCOMPARE(f.keyValues->value(PreferenceStore::kTimeFormatKey), std::optional<QString>(u"true"_s));
    }

    // Half a second before midnight, an advance of 1000 ms leads to 00:00:00.500 on Monday, so the
    // mark must go from "so" to "mo" while the digits turn to "0000".
    void weekdayMarkMovesAtMidnight()
    {
        Fixture f(QDateTime(QDate(2025, 3, 2), QTime(23, 59, 59, 500))); // a Sunday
        f.interface->init();
        // Returns the day of the first marked label. With no mark it returns an empty string,
        // which matches neither expected day and so fails the comparison.
        auto activeDay = [&f] {
            const auto items = f.face()->findChildren<QLabel*>(u"weekday-item"_s);
            for (const QLabel* item : items) {
                if (item->property("active").toBool())
                    return item->property("day").toString();
            }
            return QString();
        };
        QCOMPARE(activeDay(), u"so"_s);
        f.clock.advance(1000);
        QCOMPARE(activeDay(), u"mo"_s);
        QCOMPARE(f.digits(), u"0000"_s);
    }

    // Takes one alarm through waiting, ringing, snooze, second ring and stop, with neither a
    // bridge nor window operations.
    void ringsWithoutABridge()
    {
        // An alarm at 13:30 in 12-hour display: the overlay shows the stored 24-hour time.
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(13, 29, 58)), {alarmRecord(u"a1"_s, u"13:30"_s)}, u"false"_s,
            /*withWindow=*/false);
        f.interface->init();
        QVERIFY(!f.overlay()->isShown());
        QCOMPARE(f.nextAlarmText(), u"today, 13:30"_s);
        // 13:29:58 plus 2.5 seconds is 13:30:00.5, just past the alarm time.
        f.clock.advance(2500);
        QVERIFY(f.overlay()->isShown());
        QCOMPARE(f.digits(), u"0130"_s);
        QCOMPARE(f.overlay()->findChild<QLabel*>(u"alarm-display-time"_s)->text(), u"13:30"_s);
        // The record's label is empty, so the overlay falls back to the text for the key "alarm",
        // which englishText returns as it is.
        QCOMPARE(f.overlay()->findChild<QLabel*>(u"alarm-display-label"_s)->text(), u"alarm"_s);
        QCOMPARE(f.sound.plays.size(), 1);
        QCOMPARE(f.sound.plays.first().soundId, u"gentle-rise"_s);

        QTest::mouseClick(f.overlay()->findChild<QPushButton*>(u"snooze-btn"_s), Qt::LeftButton);
        QVERIFY(!f.overlay()->isShown());
        QCOMPARE(f.nextAlarmText(), u"Snooze: 5 min"_s);
        // A snoozed alarm still counts as set, although the text no longer names a time.
        QVERIFY(f.face()->findChild<QWidget*>(u"next-alarm-text"_s)->property("alarm-set").toBool());
        // A language change replaces the snooze text with the next-alarm text.
        f.interface->onLanguageChanged();
        // Today's 13:30 has passed and the alarm repeats on all days, so the next regular ring is
        // tomorrow. The snooze itself goes on, as the second ring shows.
        QCOMPARE(f.nextAlarmText(), u"tomorrow, 13:30"_s);

        // Exactly the five minutes from the record's snooze duration.
        f.clock.advance(5 * 60 * 1000);
        QVERIFY(f.overlay()->isShown());
        QTest::mouseClick(f.overlay()->findChild<QPushButton*>(u"dismiss-btn"_s), Qt::LeftButton);
        QVERIFY(!f.overlay()->isShown());
        QCOMPARE(f.nextAlarmText(), u"tomorrow, 13:30"_s);
    }

    // The start is five seconds after an alarm at 07:30, still within its minute, so init's first
    // tick rings without any advance of the clock. The overlay and the editor are then both open
    // when Escape arrives.
    void escapeDismissesBeforeItClosesTheEditor()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(7, 30, 5)), {alarmRecord(u"a1"_s, u"07:30"_s)});
        SettingsHalf settings(*f.interface);
        f.interface->init();
        settings.openEditor();
        QVERIFY(f.overlay()->isShown());

        QTest::keyClick(f.interface->root(), Qt::Key_Escape);
        QVERIFY(!f.overlay()->isShown());
        QVERIFY(!f.engine->isRinging());
        // One key press does one thing: the press that stopped the alarm must leave the editor
        // open, or unsaved input would go with it.
        QCOMPARE(settings.editorCloses, 0);
        QVERIFY(!settings.editor->property("hidden").toBool());

        QTest::keyClick(f.interface->root(), Qt::Key_Escape);
        QCOMPARE(settings.editorCloses, 1);

        QTest::keyClick(f.interface->root(), Qt::Key_Escape);
        // With nothing left to dismiss or close, a further Escape must not call closeEditor again
        // or stop the sound a second time.
        QCOMPARE(settings.editorCloses, 1);
        QCOMPARE(f.sound.stops, 1);
    }

    // The "held" column names buttons that are down besides the pressed one. A plain primary press
    // may start a move from the body or from a digit lying on it, but not from a button.
    void windowOperations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::MouseButtons>("held");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("primary dragged on the body moves")
            << u"clock-body"_s << Qt::LeftButton << Qt::MouseButtons() << QStringList {u"startMove"_s};
        QTest::newRow("primary dragged from a digit moves")
            << u"min2"_s << Qt::LeftButton << Qt::MouseButtons() << QStringList {u"startMove"_s};
        QTest::newRow("secondary does not move")
            << u"clock-body"_s << Qt::RightButton << Qt::MouseButtons() << QStringList {};
        QTest::newRow("primary with secondary held does not move")
            << u"clock-body"_s << Qt::LeftButton << Qt::MouseButtons(Qt::RightButton) << QStringList {};
        QTest::newRow("press on the format button does not move")
            << u"time-format-btn"_s << Qt::LeftButton << Qt::MouseButtons() << QStringList {};
        QTest::newRow("press on the settings button does not move")
            << u"settings-btn"_s << Qt::LeftButton << Qt::MouseButtons() << QStringList {};
        QTest::newRow("quit button closes through the window")
            << u"quit-btn"_s << Qt::LeftButton << Qt::MouseButtons() << QStringList {u"close"_s};
    }
    void windowOperations()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::MouseButtons, held);
        QFETCH(QStringList, calls);
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
        f.interface->init();
        QWidget* widget = f.control(target);
        QVERIFY(widget);
        // On the clock body the point lies 120 pixels below the centre; other targets are pressed
        // at their centre.
        const QPoint at = widget->rect().center() + QPoint(0, target == u"clock-body"_s ? 120 : 0);
        // Qt Test cannot hold a second button, so the press is built by hand.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
            Qt::MouseButtons(button) | held, Qt::NoModifier);
        // Sent through the application object, so a press that a child ignores travels on to its
        // parent, as real input does.
        QApplication::sendEvent(widget, &press);
        // The pointer travels a little with the buttons held (a drag, still inside a button).
        const QPoint to = at + QPoint(12, 0);
        // A move event names no button of its own; the buttons still down are given in the set
        // that follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
            Qt::MouseButtons(button) | held, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        // By Qt's convention a release lists the buttons still down afterwards, so the released
        // one is left out and the held ones remain.
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(to), widget->mapToGlobal(QPointF(to)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        QCOMPARE(f.window.calls, calls);
    }

    // A refused close is logged as critical and a refused move as a warning, and the window stays
    // visible in both cases.
    void failedWindowOperationsGoToTheConsole()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
        f.interface->init();
        f.window.failWith = u"refused"_s;
        // The expected message has to be registered before the click. Qt Test also fails the test
        // function if the message never comes, so this line is a check and not just a filter.
        QTest::ignoreMessage(QtCriticalMsg, "Could not close app: refused");
        QTest::mouseClick(f.control(u"quit-btn"_s), Qt::LeftButton);
        QTest::ignoreMessage(QtWarningMsg, "Dragging not available: refused");
        QTest::mousePress(f.control(u"clock-body"_s), Qt::LeftButton, {}, QPoint(300, 150));
        // Moves 20 pixels with the button down, a real drag, before the button is released.
        QTest::mouseMove(f.control(u"clock-body"_s), QPoint(320, 150));
        QTest::mouseRelease(f.control(u"clock-body"_s), Qt::LeftButton, {}, QPoint(320, 150));
        QVERIFY(f.interface->root()->isVisible());
    }

    // With no window operations to ask, the quit button has to close the root widget itself.
    void quitWithoutWindowOperationsClosesTheContent()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), {}, {}, /*withWindow=*/false);
        f.interface->init();
        QTest::mouseClick(f.control(u"quit-btn"_s), Qt::LeftButton);
        QVERIFY(!f.interface->root()->isVisible());
    }

    // Walks through the rule for clicks outside the panel in one run, so each step relies on the
    // panel state the previous one left. The start at 07:30:05 makes the alarm ring during init,
    // which the first step needs.
    void settingsButtonAndOutsideClicks()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(7, 30, 5)), {alarmRecord(u"a1"_s, u"07:30"_s)});
        SettingsHalf settings(*f.interface);
        f.interface->init();
        // Ringing: Stop also closes the open panel.
        settings.panel->show();
        // Stop lies on the overlay and not in the panel, so the same click ends the ringing and
        // counts as an outside click.
        QTest::mouseClick(f.overlay()->findChild<QPushButton*>(u"dismiss-btn"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(settings.panel->isHidden());

        QWidget* gear = f.control(u"settings-btn"_s);
        QTest::mouseClick(gear, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!settings.panel->isHidden());
        // Inside the panel: stays open.
        QTest::mouseClick(settings.panel, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!settings.panel->isHidden());
        // The format button keeps its click.
        QTest::mouseClick(f.control(u"time-format-btn"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!settings.panel->isHidden());
        // With the editor open nothing closes.
        settings.openEditor();
        // The point (5, 5) is inside the editor but outside the panel, which begins at (40, 185).
        // Without the exception for an open editor, this click would close the panel.
        QTest::mouseClick(settings.editor, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(!settings.panel->isHidden());
        // Both marks are reset by hand, because the next click must find the editor closed for the
        // outside rule to apply again.
        settings.editor->setProperty("hidden", true);
        settings.editor->hide();
        // Elsewhere: closes.
        QTest::mouseClick(f.control(u"clock-body"_s), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        QVERIFY(settings.panel->isHidden());
        // Escape never closes the panel.
        QTest::mouseClick(gear, Qt::LeftButton);
        QTest::keyClick(f.interface->root(), Qt::Key_Escape);
        QVERIFY(!settings.panel->isHidden());
        // The gear closes it again.
        QTest::mouseClick(gear, Qt::LeftButton);
        QVERIFY(settings.panel->isHidden());
    }

    // Each callback appends its name to a list, so the order of start-up, language change and
    // timed renewal can be compared as a whole.
    void startUpRunsItsStepsInOrder()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
        QStringList steps;
        // The alarm list's draw, as a list view subscribes: before the interface's own listeners.
        QObject::connect(f.alarms.get(), &AlarmManager::alarmsChanged, f.interface.get(),
            [&] { steps << u"renderAlarms:"_s + f.digits(); });
        SettingsSection section;
        section.startNightMode = [&] { steps << u"nightMode"_s; };
        section.restorePreventSleep = [&] { steps << u"preventSleep"_s; };
        // Throws on purpose. The failure must be logged with the step's name and the exception's
        // text, while init still completes and started() turns true.
        section.startWakeHelper = [&] { throw std::runtime_error("helper exploded"); };
        section.renewPreventSleep = [&] { steps << u"renew"_s; };
        section.retranslate = [&] { steps << u"retranslate"_s; };
        f.interface->setSettingsSection(section);

        f.interface->onLanguageChanged(); // before init: ignored
        QVERIFY(steps.isEmpty());

        QTest::ignoreMessage(QtCriticalMsg, "Start-up step failed: startWakeHelper helper exploded");
        QTest::ignoreMessage(QtInfoMsg, "Lerchruf - Initialized");
        f.interface->init();
        QVERIFY(f.interface->started());
        QCOMPARE(steps, (QStringList {u"renderAlarms:0900"_s, u"nightMode"_s, u"preventSleep"_s}));
        QCOMPARE(f.nextAlarmText(), u"No alarm set"_s);

        steps.clear();
        f.interface->onLanguageChanged();
        // A language change announces the list again and then retranslates the settings; night
        // mode and sleep prevention are not started a second time.
        QCOMPARE(steps, (QStringList {u"renderAlarms:0900"_s, u"retranslate"_s}));

        steps.clear();
        // Ten simulated hours bring exactly one renewal, and ten more bring exactly one again, so
        // the renewal repeats and does not pile up.
        f.clock.advance(10LL * 60 * 60 * 1000);
        QCOMPARE(steps, QStringList {u"renew"_s});
        f.clock.advance(10LL * 60 * 60 * 1000);
        QCOMPARE(steps, (QStringList {u"renew"_s, u"renew"_s}));
    }

    void nightDimmingReachesBothClocks()
    {
        Fixture f(QDateTime(QDate(2025, 3, 3), QTime(9, 0)));
        f.interface->init();
        f.interface->setNightDimming(true, 0.2);
        // Glides over a second, driven by real animation time: only the target is checked here.
        f.interface->setNightDimming(false, 0.2);
        // Turning the dimming off aims at full brightness, 1.0, whatever level is passed along
        // with it.
        QCOMPARE(f.face()->dimming(), 1.0);
        QCOMPARE(f.overlay()->dimming(), 1.0);
        // With false as the second argument the new value can be read back at once, so no waiting
        // is needed.
        f.face()->setDimming(0.2, false);
        f.overlay()->setDimming(0.2, false);
        QCOMPARE(f.face()->dimming(), 0.2);
        QCOMPARE(f.overlay()->dimming(), 0.2);
    }
};

// Supplies a main function with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file itself.
QTEST_MAIN(TestInterface)
#include "tst_interface.moc"
