// The window driven by the keyboard alone, as a person without a mouse (or with a screen reader)
// drives it: real key presses sent to the window, and what follows: the control with the focus,
// the panel and the editor, what is stored and which host commands go out.
#include "base/CommandNames.h"
#include "core/Storage.h"
#include "tests/ui/settings/SettingsWindow.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/settings/AlarmEditorDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
// 3 March 2025 is a Monday, which the alarm records need: they repeat weekly on "mo", so one set
// for 08:31 is due a minute after this start.
const QDateTime MONDAY_0830(QDate(2025, 3, 3), QTime(8, 30));

// How the window stands before the keys.
enum class Before
{
    FreshStart, // shown and activated as the program starts
    Face, // shown, the focus taken away
    HelperPressedPanelClosed, // Install Helper pressed with the mouse, the panel closed by a side piece
    LanguagePickedPanelClosed, // the shown language picked again with the mouse, the panel closed
    EditorOpenedByMouse, // the panel opened and "+ Add Alarm" clicked
};

// Given to the SettingsWindow constructor to fill the store before the test begins. With the
// preference stored as on, a key that switched it off would make the two storedValues snapshots
// differ.
void storeKeepAwakeOn(KeyValueStore& store)
{
    store.setValue(PreferenceStore::kPreventSleepKey, QStringLiteral("true"));
}

// Answers every open host command with success; the wake helper is not installed.
void settleHost(RecordingBridge& bridge)
{
    // The work is done in the condition: answering goes on until answerOldest reports that nothing
    // was left. A command sent while an answer is being handled is therefore answered as well.
    while (bridge.answerOldest(RecordingBridge::ok(QJsonValue(false)))) { }
}

// The commands sent that change something on the host. Opening the panel asks the host what it
// holds (queries); no key may send anything else on a person's behalf that they did not ask for.
QStringList actingCommands(const RecordingBridge& bridge)
{
    // Whatever is not listed here counts as acting. If opening the panel comes to send a further
    // query, it must be added, or the rows that open the panel by key will fail.
    const QStringList queries {Command::kCheckSleepPermission, Command::kIsWakeHelperInstalled,
        Command::kGetWakeHelperStatus, Command::kIsStartAtLogin};
    QStringList acting;
    // Order and repeats are kept, so sending a command a second time also makes the lists before
    // and after the keys differ.
    for (const QString& command : bridge.commands()) {
        if (!queries.contains(command))
            acting << command;
    }
    return acting;
}

// The control a person would say has the focus: a time or spin box rather than its text field;
// "(nothing)" when no control has it (the window itself may).
QString focusedName()
{
    // Qt reports a focus widget only while one of the program's windows is active, which is why
    // the tests call showActive before they ask.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->isWindow())
        return QStringLiteral("(nothing)");
    // A compound control can pass its focus to an inner widget through its focus proxy. Only the
    // direct parent is looked at, and it is named only if its proxy is exactly the focused widget.
    if (QWidget* owner = focus->parentWidget(); owner && owner->focusProxy() == focus)
        return owner->objectName();
    return focus->objectName();
}

// Presses keys given as words: "Tab", "Backtab" (Shift+Tab), "Space", "Return", "Down", "Right",
// "Escape";
// "Tab*30" repeats.
void press(SettingsWindow& w, const QString& script)
{
    // Shift+Tab is sent as the Tab key with the Shift modifier, which Qt treats as a step
    // backwards. "Enter" is the key on the number pad and carries the keypad modifier, apart from
    // "Return" on the main keyboard.
    static const QMap<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys {
        {QStringLiteral("Tab"), {Qt::Key_Tab, {}}}, {QStringLiteral("Backtab"), {Qt::Key_Tab, Qt::ShiftModifier}},
        {QStringLiteral("Space"), {Qt::Key_Space, {}}}, {QStringLiteral("Return"), {Qt::Key_Return, {}}},
        {QStringLiteral("Enter"), {Qt::Key_Enter, Qt::KeypadModifier}}, {QStringLiteral("Down"), {Qt::Key_Down, {}}},
        {QStringLiteral("Right"), {Qt::Key_Right, {}}}, {QStringLiteral("Escape"), {Qt::Key_Escape, {}}}};
    // Skipping empty parts makes an empty script press nothing, which the rows with "" as their
    // keys rely on.
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('*'));
        const auto key = keys.value(parts.first(), {Qt::Key_unknown, {}});
        // A misspelt word fails the test here and is named in the message. The macro returns from
        // press only, so the calling test still runs on to its own checks.
        QVERIFY2(key.first != Qt::Key_unknown, qPrintable(word));
        // "Tab*30" splits into "Tab" and "30" and gives 30 presses; a word without a star gives
        // one. A count that is not a number reads as 0 and presses nothing.
        for (int i = 0, n = parts.size() > 1 ? parts[1].toInt() : 1; i < n; ++i) {
            w.key(key.first, key.second);
            QCoreApplication::processEvents(); // what a control posts (a list drawn anew) before the next key
        }
    }
}

// A snapshot to compare before and after the keys. The map sorts by key, so the order in which the
// store lists its keys does not matter; a key without a value reads as an empty string.
QMap<QString, QString> storedValues(const SettingsWindow& w)
{
    QMap<QString, QString> values;
    for (const QString& key : w.keyValues->keys())
        values.insert(key, w.keyValues->value(key).value_or(QString()));
    return values;
}

// An enabled alarm that repeats on Mondays, the weekday of MONDAY_0830. Only the id, the time and
// whether snoozing is offered vary, the last deciding which button the ringing tests expect to
// have the focus.
QJsonObject alarmRecord(const QString& id, const QString& time, bool snooze)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("time"), time},
        {QStringLiteral("label"), QStringLiteral("Tea")}, {QStringLiteral("enabled"), true},
        {QStringLiteral("repeatType"), QStringLiteral("weekly")},
        {QStringLiteral("days"), QJsonArray {QStringLiteral("mo")}},
        {QStringLiteral("sound"), QStringLiteral("gentle-rise")},
        {QStringLiteral("snooze"), QJsonObject {{QStringLiteral("enabled"), snooze}, {QStringLiteral("duration"), 5}}}};
}

// A left click on the left wooden side piece: outside the panel.
void clickSidePiece(SettingsWindow& w)
{
    // The point is taken from the left edge of the clock face, so it moves along if the face is
    // placed elsewhere in the window.
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, QPoint(w.interface->clockFace()->x() + 15, 300));
    QCoreApplication::processEvents();
}
} // namespace

// Two table-driven tests and one long walk through the life of an alarm. Each row, and the walk,
// builds its own SettingsWindow, so no focus, stored value or host command is carried from one to
// the next.
class TestKeyboardReach : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test of the same name without "_data" and runs that test once
    // per row. Renaming one without the other breaks the pair.
    void keysReachOnlyWhatIsShown_data();
    void keysReachOnlyWhatIsShown();

    void ringingTakesTheKeysAndGivesThemBack_data();
    void ringingTakesTheKeysAndGivesThemBack();

    void keyboardAloneAddsSwitchesReopensAndDeletesAnAlarm();
};

// A row gives the state before the keys, the keys, and then the focus, panel and editor expected
// after them. The values must be streamed in the order of the columns, whose names the test
// fetches.
void TestKeyboardReach::keysReachOnlyWhatIsShown_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<bool>("editorOpen");

    const auto fresh = Before::FreshStart;
    QTest::newRow("fresh start: no control has the focus") << fresh << ""
                                                           << "(nothing)" << false << false;
    QTest::newRow("fresh start: Space acts on nothing") << fresh << "Space"
                                                        << "(nothing)" << false << false;
    QTest::newRow("fresh start: Return acts on nothing") << fresh << "Return"
                                                         << "(nothing)" << false << false;
    QTest::newRow("fresh start: Down acts on nothing") << fresh << "Down"
                                                       << "(nothing)" << false << false;
    QTest::newRow("fresh start: Tab reaches the gear") << fresh << "Tab"
                                                       << "settings-btn" << false << false;
    QTest::newRow("fresh start: then the format button") << fresh << "Tab*2"
                                                         << "time-format-btn" << false << false;
    QTest::newRow("fresh start: Shift+Tab reaches Quit") << fresh << "Backtab"
                                                         << "quit-btn" << false << false;
    QTest::newRow("fresh start: Tab Space opens the panel") << fresh << "Tab Space"
                                                            << "add-alarm-btn" << true << false;

    // With the panel closed there are three stops: gear, format button and Quit. The fourth Tab is
    // therefore back on the gear, and a control of the closed panel that stayed reachable would
    // break that count.
    const auto face = Before::Face;
    QTest::newRow("face: Tab reaches the gear") << face << "Tab"
                                                << "settings-btn" << false << false;
    QTest::newRow("face: then the format button") << face << "Tab*2"
                                                  << "time-format-btn" << false << false;
    QTest::newRow("face: then Quit") << face << "Tab*3"
                                     << "quit-btn" << false << false;
    QTest::newRow("face: Tab goes round") << face << "Tab*4"
                                          << "settings-btn" << false << false;
    // With no control focused, going backwards starts from the end of the round, so the first stop
    // is Quit.
    QTest::newRow("face: Shift+Tab from nothing") << face << "Backtab"
                                                  << "quit-btn" << false << false;
    QTest::newRow("face: Return on the gear opens the panel") << face << "Tab Return"
                                                              << "add-alarm-btn" << true << false;
    QTest::newRow("face: Space on the gear opens the panel") << face << "Tab Space"
                                                             << "add-alarm-btn" << true << false;
    // The opened panel puts the focus on "+ Add Alarm". One step back is the language selector and
    // the next is Quit, so the panel's controls follow those of the face in the tab order.
    QTest::newRow("panel: reading order, then the face") << face << "Tab Return Backtab"
                                                         << "language-select" << true << false;
    QTest::newRow("panel: the face below it stays reachable") << face << "Tab Return Backtab*2"
                                                              << "quit-btn" << true << false;
    // Counted back from "+ Add Alarm", the four steps are language selector, Quit, format button
    // and gear. Space then presses the gear, which keeps the focus as the panel closes.
    QTest::newRow("panel: the gear closes it again") << face << "Tab Return Backtab*4 Space"
                                                     << "settings-btn" << false << false;
    QTest::newRow("panel: Escape leaves it open") << face << "Tab Return Escape"
                                                  << "add-alarm-btn" << true << false;
    QTest::newRow("panel: Return on add opens the editor at its time") << face << "Tab Return Return"
                                                                       << "alarm-time" << true << true;
    // The first Return opens the panel and the second the editor. Escape closes the editor alone:
    // the panel stays open, with the focus on the button that opened the editor.
    QTest::newRow("panel: Escape gives the focus back to add") << face << "Tab Return Return Escape"
                                                               << "add-alarm-btn" << true << false;

    // The last control used lies in the panel that was then closed. Space and Return must open the
    // panel anew; pressing Install Helper a second time would show up as one more acting command.
    const auto helper = Before::HelperPressedPanelClosed;
    QTest::newRow("helper pressed, panel closed: Space") << helper << "Space"
                                                         << "add-alarm-btn" << true << false;
    QTest::newRow("helper pressed, panel closed: Return") << helper << "Return"
                                                          << "add-alarm-btn" << true << false;
    // An arrow key on a button moves the focus on, as Tab does.
    QTest::newRow("helper pressed, panel closed: Down") << helper << "Down"
                                                        << "quit-btn" << false << false;

    // On a focused selector, Down could pick another language and Space could open its list, even
    // with the panel closed. The test therefore also checks at its end that the language is still
    // "en".
    const auto language = Before::LanguagePickedPanelClosed;
    QTest::newRow("language picked, panel closed: Down") << language << "Down"
                                                         << "quit-btn" << false << false;
    QTest::newRow("language picked, panel closed: Return") << language << "Return"
                                                           << "add-alarm-btn" << true << false;
    QTest::newRow("language picked, panel closed: Space") << language << "Space"
                                                          << "add-alarm-btn" << true << false;

    // Counted from the time field, a new alarm's form goes label, type, seven days from Sunday,
    // sound and preview. Two Tabs thus reach "type-recurring" and six reach "day-mi".
    const auto editor = Before::EditorOpenedByMouse;
    QTest::newRow("editor: Tab, Tab, Space stays in the form") << editor << "Tab*2 Space"
                                                               << "type-recurring" << true << true;
    // Recurring and Once are one stop, as a pair of radio buttons: the arrows move between them.
    QTest::newRow("editor: six Tabs and Space stay in the form") << editor << "Tab*6 Space"
                                                                 << "day-mi" << true << true;
    // The form has 18 stops: the time is 0, the preview 11, Save 16 and the cross 17. Thirty Tabs
    // make one full round and 12 more steps, ending on the volume slider just after the preview.
    QTest::newRow("editor: 30 Tabs go round inside it") << editor << "Tab*30"
                                                        << "volume-slider" << true << true;
    QTest::newRow("editor: Shift+Tab goes round backwards") << editor << "Backtab*2"
                                                            << "save-alarm" << true << true;
    QTest::newRow("editor: Enter on the cross closes it") << editor << "Backtab Enter"
                                                          << "add-alarm-btn" << true << false;
}

// Brings the window into the wanted state, takes snapshots of the stored values and acting
// commands, presses the keys and compares. Even the rows that open the panel or change the
// editor's form must leave both snapshots as they were.
void TestKeyboardReach::keysReachOnlyWhatIsShown()
{
    QFETCH(Before, before);
    QFETCH(QString, keys);
    QFETCH(QString, focused);
    QFETCH(bool, panelOpen);
    QFETCH(bool, editorOpen);

    SettingsWindow w(MONDAY_0830, storeKeepAwakeOn);
    settleHost(w.bridge);
    QVERIFY(w.showActive());
    switch (before) {
    case Before::FreshStart:
        break;
    case Before::Face:
        // There may be no focused control to clear at this point, hence the check.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        break;
    case Before::HelperPressedPanelClosed: {
        w.openPanel();
        auto* install = w.control<QPushButton>("install-helper-btn");
        // The button sits in a scroll area, and a mouse click needs it to be within the visible
        // part.
        w.control<QScrollArea>("settings-scroll")->ensureWidgetVisible(install);
        w.click(install);
        // The failed answer brings up a message, which has to be dismissed before the side piece
        // is clicked. The check also proves that the click on the button did send the command.
        QVERIFY(w.bridge.answer(QStringLiteral("install_wake_helper"), RecordingBridge::failure(QStringLiteral("no"))));
        auto* ok = w.control<QPushButton>("message-ok");
        QTRY_VERIFY(ok->isVisible());
        w.click(ok);
        QTRY_VERIFY(!ok->isVisible());
        clickSidePiece(w);
        break;
    }
    case Before::LanguagePickedPanelClosed: {
        w.openPanel();
        auto* selector = w.control<QComboBox>("language-select");
        w.click(selector);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QAbstractItemView* list = selector->view();
        const QRect english = list->visualRect(list->model()->index(0, 0));
        // The list opens in a window of its own, so the click goes to that window's handle, with
        // the middle of the first entry converted from viewport to window coordinates.
        QTest::mouseClick(list->viewport()->window()->windowHandle(), Qt::LeftButton, {},
            list->viewport()->mapTo(list->viewport()->window(), english.center()));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The case depends on this: the focus must be inside the panel at the moment the panel
        // closes.
        QVERIFY(selector->hasFocus());
        clickSidePiece(w);
        break;
    }
    case Before::EditorOpenedByMouse:
        QVERIFY(w.openNewAlarmEditor());
        break;
    }
    // Confirms the preparation before any key is sent. Only the editor case leaves the panel open;
    // in the two cases that opened and closed it, this shows that the click on the side piece
    // worked.
    QCOMPARE(w.panel->isOpen(), before == Before::EditorOpenedByMouse);
    // Opening the panel during the preparation asked the host questions. They are answered before
    // the snapshots, so that what follows from those answers is not put down to the keys.
    settleHost(w.bridge);
    const QStringList commandsBefore = actingCommands(w.bridge);
    const QMap<QString, QString> storedBefore = storedValues(w);

    press(w, keys);

    QCOMPARE(focusedName(), focused);
    QCOMPARE(w.panel->isOpen(), panelOpen);
    QCOMPARE(w.panel->editor().isOpen(), editorOpen);
    QCOMPARE(storedValues(w), storedBefore);
    QCOMPARE(actingCommands(w.bridge), commandsBefore);
    QCOMPARE(w.i18n.getLanguage(), QStringLiteral("en"));
}

// The focus while ringing is read before the row's key is sent. "Tab, Space stops" therefore
// expects "snooze-btn" there, although its Space then lands on Stop.
void TestKeyboardReach::ringingTakesTheKeysAndGivesThemBack_data()
{
    QTest::addColumn<bool>("ringsAtStart"); // in the window shown, before it is active
    QTest::addColumn<QString>("keysBefore"); // before the alarm rings
    QTest::addColumn<bool>("snoozeOffered");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("focusedWhileRinging");
    QTest::addColumn<bool>("snoozed");
    QTest::addColumn<QString>("focusedAfter");

    // The panel opened from the keyboard: "+ Add Alarm" has the focus.
    const QString panel = QStringLiteral("Tab Return");
    const QString add = QStringLiteral("add-alarm-btn");
    QTest::newRow("Space snoozes") << false << panel << true << "Space"
                                   << "snooze-btn" << true << add;
    QTest::newRow("Return snoozes") << false << panel << true << "Return"
                                    << "snooze-btn" << true << add;
    QTest::newRow("Tab, Space stops") << false << panel << true << "Tab Space"
                                      << "snooze-btn" << false << add;
    QTest::newRow("Escape stops") << false << panel << true << "Escape"
                                  << "snooze-btn" << false << add;
    QTest::newRow("without snooze: Space stops") << false << panel << false << "Space"
                                                 << "dismiss-btn" << false << add;
    // Without snoozing, Stop is the only button, so Tab comes back to it and Return still stops
    // the alarm.
    QTest::newRow("without snooze: Tab stays on Stop") << false << panel << false << "Tab Return"
                                                       << "dismiss-btn" << false << add;
    QTest::newRow("on the gear: Escape stops, the gear has it back") << false << "Tab" << true << "Escape"
                                                                     << "snooze-btn" << false << "settings-btn";
    QTest::newRow("fresh start: Space snoozes, no control has it after") << false << "" << true << "Space"
                                                                         << "snooze-btn" << true << "(nothing)";
    // The alarm rings while the window is shown but not yet active. Once activated, the window
    // must still give the focus to the overlay's button, and to no control afterwards.
    QTest::newRow("rings at start: Space snoozes, no control has it after") << true << "" << true << "Space"
                                                                            << "snooze-btn" << true << "(nothing)";
}

// Puts the focus somewhere, lets the alarm ring, ends the ringing by key and checks where the
// focus went. The row decides whether the ringing comes before or after the window is activated.
void TestKeyboardReach::ringingTakesTheKeysAndGivesThemBack()
{
    QFETCH(bool, ringsAtStart);
    QFETCH(QString, keysBefore);
    QFETCH(bool, snoozeOffered);
    QFETCH(QString, key);
    QFETCH(QString, focusedWhileRinging);
    QFETCH(bool, snoozed);
    QFETCH(QString, focusedAfter);

    // The alarm is stored before the window's parts start, so they load it as one kept from an
    // earlier run. It goes through Storage under the alarm manager's own key, in the form the
    // manager reads.
    SettingsWindow w(MONDAY_0830, [&](KeyValueStore& store) {
        Storage(store).set(AlarmManager::kStorageKey,
            QJsonArray {alarmRecord(QStringLiteral("a1"), QStringLiteral("08:31"), snoozeOffered)});
    });
    // If the record were refused, nothing would ring and the later failures would mislead.
    QCOMPARE(w.alarms->getAlarms().size(), 1);
    if (ringsAtStart) {
        w.root()->show();
        // From 08:30:00, 61 seconds lead to 08:31:01, just past the alarm's time.
        w.clock.advance(61 * 1000);
    }
    QVERIFY(w.showActive());
    press(w, keysBefore);
    if (!ringsAtStart)
        w.clock.advance(61 * 1000);
    QVERIFY(w.interface->overlay()->isShown());
    QCOMPARE(focusedName(), focusedWhileRinging);

    press(w, key);
    QVERIFY(!w.interface->overlay()->isShown());
    QVERIFY(!w.engine->isRinging());
    const QString nextAlarm = w.control<QLabel>("next-alarm-text")->text();
    // Snooze and Stop both close the overlay and end the ringing. What tells them apart is the
    // next-alarm line, which starts with "Snooze" only after snoozing.
    QCOMPARE(nextAlarm.startsWith(QStringLiteral("Snooze")), snoozed);
    // The focus is back where it was.
    QCOMPARE(focusedName(), focusedAfter);
}

// The whole path with the keyboard alone: open the settings, add an alarm with a time, a label,
// days and a sound, save it, switch it off and on, open it again and delete it.
void TestKeyboardReach::keyboardAloneAddsSwitchesReopensAndDeletesAnAlarm()
{
    SettingsWindow w(MONDAY_0830);
    settleHost(w.bridge);
    QVERIFY(w.showActive());

    // Tab reaches the gear, the first Return opens the panel with the focus on "+ Add Alarm", and
    // the second opens the editor.
    press(w, QStringLiteral("Tab Return Return"));
    QCOMPARE(focusedName(), QStringLiteral("alarm-time"));
    // Digits alone are enough: the field moves on from hours to minutes by itself, and "0745" is
    // stored as "07:45".
    w.type(QStringLiteral("0745"));
    press(w, QStringLiteral("Tab"));
    QCOMPARE(focusedName(), QStringLiteral("alarm-label"));
    w.type(QStringLiteral("Tea"));
    // Once, then Monday off and Saturday on; the days follow Sunday first.
    press(w, QStringLiteral("Tab Right"));
    QCOMPARE(focusedName(), QStringLiteral("type-once"));
    // From the type, two Tabs pass Sunday and reach Monday, which Space turns off. Five more go
    // over Tuesday to Friday to Saturday, which Space turns on. The next Tab reaches the sound,
    // Down picks another, and the last Tab leaves for the preview.
    press(w, QStringLiteral("Tab*2 Space Tab*5 Space Tab Down Tab"));
    QCOMPARE(focusedName(), QStringLiteral("preview-sound"));
    press(w, QStringLiteral("Tab*5"));
    QCOMPARE(focusedName(), QStringLiteral("save-alarm"));
    press(w, QStringLiteral("Return"));

    QCOMPARE(w.alarms->getAlarms().size(), 1);
    const QJsonObject stored = w.alarms->getAlarms().first();
    QCOMPARE(stored.value(QStringLiteral("time")).toString(), QStringLiteral("07:45"));
    QCOMPARE(stored.value(QStringLiteral("label")).toString(), QStringLiteral("Tea"));
    QCOMPARE(stored.value(QStringLiteral("repeatType")).toString(), QStringLiteral("once"));
    // A new alarm starts with Monday to Friday chosen. Without Monday and with Saturday, Tuesday
    // to Saturday remain, stored in the order of the week.
    QCOMPARE(stored.value(QStringLiteral("days")).toArray(),
        QJsonArray({QStringLiteral("di"), QStringLiteral("mi"), QStringLiteral("do"), QStringLiteral("fr"),
            QStringLiteral("sa")}));
    // Checks only that Down changed the sound, without naming the new one, so the order of the
    // sounds may change.
    QVERIFY(stored.value(QStringLiteral("sound")).toString() != QStringLiteral("gentle-rise"));
    QVERIFY(!w.panel->editor().isOpen());
    QCOMPARE(focusedName(), QStringLiteral("add-alarm-btn"));

    // The row is the next stop; Space switches it, and the row drawn anew keeps the focus.
    const QString id = stored.value(QStringLiteral("id")).toString();
    press(w, QStringLiteral("Tab Space"));
    QCOMPARE(w.alarms->getAlarm(id)->value(QStringLiteral("enabled")), QJsonValue(false));
    QCOMPARE(focusedName(), QStringLiteral("alarm-item"));
    // The object name does not tell one row from another, and the row may be a new widget after
    // the redraw. The alarm's id shows that the focus is on the same alarm.
    QCOMPARE(QApplication::focusWidget()->property("alarmId").toString(), id);
    // This works only if the redrawn row kept the focus, since no Tab is pressed in between.
    press(w, QStringLiteral("Space"));
    QCOMPARE(w.alarms->getAlarm(id)->value(QStringLiteral("enabled")), QJsonValue(true));

    press(w, QStringLiteral("Return"));
    QVERIFY(w.panel->editor().isOpen());
    // The editor must be changing this alarm, not adding a new one.
    QCOMPARE(w.panel->editor().editingAlarmId(), std::optional<QString>(id));
    QCOMPARE(focusedName(), QStringLiteral("alarm-time"));
    // Going backwards from the time field passes the start of the form and comes in from its end,
    // where Delete is the third stop for an existing alarm.
    press(w, QStringLiteral("Backtab*3"));
    QCOMPARE(focusedName(), QStringLiteral("delete-alarm"));
    press(w, QStringLiteral("Space"));
    QVERIFY(w.alarms->getAlarms().isEmpty());
    QVERIFY(!w.panel->editor().isOpen());
    // The row that opened the editor is gone with its alarm, so the focus goes to "+ Add Alarm"
    // instead.
    QCOMPARE(focusedName(), QStringLiteral("add-alarm-btn"));
}

// Supplies main with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboard_reach.moc"
