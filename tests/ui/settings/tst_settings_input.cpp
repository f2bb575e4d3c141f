// The settings panel and the alarm editor driven as a person drives them: clicks, typing and wheel
// turns sent to the window at the places a person would use, and what ends up stored.
#include "tests/ui/settings/SettingsWindow.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/clock/WindowMessage.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/SleepModeSection.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>

namespace {
// A weekday morning outside the seeded 22:00 to 06:00 period, so a window opened at this moment
// starts bright.
const QDateTime MONDAY_0830(QDate(2025, 3, 3), QTime(8, 30));

// Seeds an enabled night period as raw JSON. isActive is false in it, so a dimmed state seen later
// has to come from the edit under test.
void storeNightMode(KeyValueStore& store)
{
    store.setValue(PreferenceStore::kSleepModeKey,
        QStringLiteral(
            R"({"enabled":true,"brightness":20,"autoStartTime":"22:00","autoEndTime":"06:00","isActive":false})"));
}

// Reads the raw record from the key-value store instead of asking the panel, so a value that
// changed on screen but was not written shows up as a mismatch. A missing key gives an empty
// object.
QJsonObject storedNightMode(const SettingsWindow& w)
{
    return QJsonDocument::fromJson(w.keyValues->value(PreferenceStore::kSleepModeKey).value_or(QString()).toUtf8())
        .object();
}

// Answers every open host command as a host would, the helper installed or not.
void settleHost(RecordingBridge& bridge, bool helperInstalled)
{
    // Each pass searches the whole call list afresh, because an answer can make the application
    // send a further command. The loop ends once no call is left open, so callers continue with a
    // quiet bridge.
    for (;;) {
        const QList<RecordingBridge::Call>& calls = bridge.calls();
        const auto open = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return !call.answered; });
        if (open == calls.end())
            return;
        // A copy of the name, so that it does not depend on the call list while the answer is
        // handled and new calls may be added.
        const QString command = open->command;
        // The helper query gets the boolean it asks for; other commands succeed with a null value.
        bridge.answer(command,
            RecordingBridge::ok(
                command == QStringLiteral("is_wake_helper_installed") ? QJsonValue(helperInstalled) : QJsonValue()));
    }
}

QScrollBar* editorScrollBar(const SettingsWindow& w)
{
    return w.control<QScrollArea>("modal-scroll")->verticalScrollBar();
}

QScrollBar* panelScrollBar(const SettingsWindow& w)
{
    return w.control<QScrollArea>("settings-scroll")->verticalScrollBar();
}
} // namespace

// Drives the real widgets through a SettingsWindow that each test function builds for itself, so
// no row depends on what an earlier one stored or left focused. Qt Test fills a table from the
// slot ending in _data and then runs the slot of the same name once per row. The tests share one
// course: arrange stored data and the clock, answer the start-up commands where they matter, find
// controls by object name, act through the window, then compare the widget, the live settings and
// the store.
class TestSettingsInput : public QObject
{
    Q_OBJECT

private slots:
    void nightTimeIsCompletedOrRestoredOnLeaving_data();
    void nightTimeIsCompletedOrRestoredOnLeaving();

    void typedAlarmTimeIsWhatSaveStores_data();
    void typedAlarmTimeIsWhatSaveStores();

    void wheelOverAnUnfocusedFieldScrollsTheForm_data();
    void wheelOverAnUnfocusedFieldScrollsTheForm();
    void wheelOverAFocusedFieldChangesIt_data();
    void wheelOverAFocusedFieldChangesIt();

    void wakeHelperButtonKeepsFocusAndPlace_data();
    void wakeHelperButtonKeepsFocusAndPlace();

    void confirmingTheShownLanguageChangesNothing_data();
    void confirmingTheShownLanguageChangesNothing();

    void germanFadeCaptionLeavesTheVolumeSliderItsRoom();

    void messageNeverStandsBeforeStop_data();
    void messageNeverStandsBeforeStop();

    void editorOpensALongLabelAtItsStart();
    void snoozeMinutesFollowTheSnoozeSwitch_data();
    void snoozeMinutesFollowTheSnoozeSwitch();
};

// The rows fall into three kinds: entries that are complete but for a leading zero, entries that
// cannot be read as a time and fall back to the seeded one, and the empty entry, which stands as
// it is.
void TestSettingsInput::nightTimeIsCompletedOrRestoredOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("leaveBy"); // Qt::Key_unknown: a click on the other entry
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dimmed"); // at 08:30, with the period ending at 06:00

    // The seeded start time, which comes back in the field and stays in the store when the typed
    // text is no time.
    const QString kept = QStringLiteral("22:00");
    // The hour gains its zero, and the period then runs from 08:00 over midnight to 06:00. That
    // covers 08:30, so the dimming starts.
    QTest::newRow("one-digit hour") << "8:00" << Qt::Key_unknown << "08:00"
                                    << "08:00" << true;
    QTest::newRow("one-digit hour, Tab") << "8:00" << Qt::Key_Tab << "08:00"
                                         << "08:00" << true;
    QTest::newRow("one-digit hour, Enter") << "8:00" << Qt::Key_Return << "08:00"
                                           << "08:00" << true;
    // From 00:05 to 06:00 the period lies within one morning and is over by 08:30.
    QTest::newRow("midnight hour") << "0:05" << Qt::Key_unknown << "00:05"
                                   << "00:05" << false;
    // The start belongs to the period: at exactly 08:30 the window is already dimmed.
    QTest::newRow("whole time") << "08:30" << Qt::Key_unknown << "08:30"
                                << "08:30" << true;
    QTest::newRow("last minute") << "23:59" << Qt::Key_unknown << "23:59"
                                 << "23:59" << false;
    // A single minute digit is not filled up to 22:30 or 22:03, since either would be a guess.
    // Only the hour is completed with a zero.
    QTest::newRow("one minute digit") << "22:3" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("no minutes") << "22:" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("hour alone") << "8" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("hour 25") << "25:00" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("hour 24") << "24:00" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("minute 60") << "12:60" << Qt::Key_unknown << kept << kept << false;
    QTest::newRow("letters") << "ab" << Qt::Key_unknown << kept << kept << false;
    // Refusal works per keystroke: after "12" the 3 is dropped, then ":45" is taken, which leaves
    // 12:45. That period has not begun at 08:30.
    QTest::newRow("a third hour digit is refused") << "123:45" << Qt::Key_unknown << "12:45"
                                                   << "12:45" << false;
    // The second colon is dropped while the digits around it stay, so "1:2" followed by 3 becomes
    // 1:23, completed to 01:23 on leaving.
    QTest::newRow("a second colon is refused") << "1:2:3" << Qt::Key_unknown << "01:23"
                                               << "01:23" << false;
    // An empty start is a valid choice and is stored as empty; without a start there is no period,
    // hence no dimming.
    QTest::newRow("cleared") << "" << Qt::Key_unknown << ""
                             << "" << false;
}

void TestSettingsInput::nightTimeIsCompletedOrRestoredOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, leaveBy);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(bool, dimmed);

    SettingsWindow w(MONDAY_0830, storeNightMode);
    QVERIFY(w.showActive());
    w.openPanel();
    auto* start = w.control<QLineEdit>("sleep-auto-start");
    auto* end = w.control<QLineEdit>("sleep-auto-end");
    // Clicks go to places in the window, so the entries have to be scrolled into view first. The
    // end entry is also the place clicked to leave the start entry.
    w.control<QScrollArea>("settings-scroll")->ensureWidgetVisible(end);
    // Bright before the edit, otherwise the rows expecting dimming would prove nothing.
    QVERIFY(!w.panel->sleepMode().settings().isActive);

    w.click(start);
    QVERIFY(start->hasFocus());
    w.key(Qt::Key_A, Qt::ControlModifier); // what is typed replaces the whole entry
    // Typing an empty string sends no key and would leave the selected 22:00 in place, so the
    // cleared row needs a key that deletes the selection.
    if (typed.isEmpty())
        w.key(Qt::Key_Backspace);
    else
        w.type(typed);
    // Return keeps the focus in the entry while Tab and the click move it on, so completion has to
    // work both with and without a change of focus.
    if (leaveBy == Qt::Key_unknown)
        w.click(end);
    else
        w.key(leaveBy);

    QCOMPARE(start->text(), shown);
    // The field, the stored record and the settings in memory are compared separately, because
    // each could be updated without the others.
    QCOMPARE(storedNightMode(w).value(QStringLiteral("autoStartTime")).toString(), stored);
    QCOMPARE(w.panel->sleepMode().settings().autoStartTime, stored);
    // The clock has not moved since the window opened, so a change here comes from the edit itself
    // and not from a later minute check.
    QCOMPARE(w.panel->sleepMode().settings().isActive, dimmed);
    QCOMPARE(end->text(), QStringLiteral("06:00"));
}

// The rows vary where the field is clicked as well as what is typed, because in a QTimeEdit the
// click decides which section, hour or minute, receives the first digit.
void TestSettingsInput::typedAlarmTimeIsWhatSaveStores_data()
{
    QTest::addColumn<qreal>("clickAt"); // across the field's width: 0 left edge, 0.5 centre, 1 right edge
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("centre, four digits") << 0.5 << "0645"
                                         << "06:45";
    // A click beside the text must still start at the hour: 2230 has to become 22:30, without its
    // first digits landing in the minutes.
    QTest::newRow("left of the digits, four digits") << 0.1 << "2230"
                                                     << "22:30";
    QTest::newRow("centre, with the colon") << 0.5 << "06:45"
                                            << "06:45";
    // No hour starts with 94, so the 9 is taken as the whole hour and 45 goes to the minutes.
    QTest::newRow("centre, one-digit hour") << 0.5 << "945"
                                            << "09:45";
    // The editor opens at 07:00; with just the hour typed, the minutes are still 00.
    QTest::newRow("centre, hour only") << 0.5 << "18"
                                       << "18:00";
    // The arrow stands for the Up key. One step from 07:00 to 08:00 shows that the click selected
    // the hour section; in the minutes it would give 07:01.
    QTest::newRow("centre, arrow up") << 0.5 << "↑"
                                      << "08:00";
}

void TestSettingsInput::typedAlarmTimeIsWhatSaveStores()
{
    QFETCH(qreal, clickAt);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    SettingsWindow w(MONDAY_0830);
    QVERIFY(w.openNewAlarmEditor());
    QVERIFY(w.panel->editor().isOpen());

    auto* time = w.control<QTimeEdit>("alarm-time");
    // Pins the starting time that the "hour only" and "arrow up" rows build on.
    QCOMPARE(time->time(), QTime(7, 0));
    // The fraction becomes a pixel at half height: in a field 200 px wide, 0.1 clicks at x = 20
    // and 0.5 at x = 100.
    w.click(time, QPoint(qRound(time->width() * clickAt), time->height() / 2));
    QVERIFY(time->hasFocus());
    if (typed == QStringLiteral("↑"))
        w.key(Qt::Key_Up);
    else
        w.type(typed);
    // Save is clicked straight from the time field, with no Tab or Enter before it, so text still
    // being edited has to reach the stored alarm.
    w.click(w.control("save-alarm"));

    // A closed editor shows that Save was accepted. The store held no alarm before, so the single
    // one found next is the one just saved.
    QVERIFY(!w.panel->editor().isOpen());
    QCOMPARE(w.alarms->getAlarms().size(), 1);
    QCOMPARE(w.alarms->getAlarms().first().value(QStringLiteral("time")).toString(), stored);
}

// The second column names the Qt property that holds the field's value. Reading it through
// property() lets one test body serve four different widget classes.
void TestSettingsInput::wheelOverAnUnfocusedFieldScrollsTheForm_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("time") << QByteArray("alarm-time") << QByteArray("time");
    QTest::newRow("sound list") << QByteArray("alarm-sound") << QByteArray("currentIndex");
    QTest::newRow("volume slider") << QByteArray("volume-slider") << QByteArray("value");
    QTest::newRow("snooze minutes") << QByteArray("snooze-duration") << QByteArray("value");
}

void TestSettingsInput::wheelOverAnUnfocusedFieldScrollsTheForm()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, property);

    SettingsWindow w(MONDAY_0830);
    QVERIFY(w.openNewAlarmEditor());
    QScrollBar* bar = editorScrollBar(w);
    // Without a scroll range the wheel could not move the form, and the check that it did would
    // fail for the wrong reason.
    QVERIFY2(bar->maximum() > 0, "the form fits the dialog: nothing to scroll");

    QWidget* target = w.control(field.constData());
    if (target->hasFocus())
        w.key(Qt::Key_Tab); // the editor opens with the time focused: move on
    // Brings the field into view for the wheel event. It may move the form, so the scroll position
    // is read afterwards.
    w.control<QScrollArea>("modal-scroll")->ensureWidgetVisible(target, 0, 0);
    QVERIFY(!target->hasFocus());
    const QVariant before = target->property(property.constData());
    const int scrolled = bar->value();
    // A negative notch scrolls down. With the form already at its end, say value 300 of 300, it
    // could not go further, so the wheel is turned up instead.
    const int notches = scrolled < bar->maximum() ? -1 : 1; // towards where the form can go

    w.wheel(target, notches);
    // Three things are asked of one notch: the value stays, the form moves, and the field does not
    // pick up focus from the wheel, which would let the next notch change it.
    QCOMPARE(target->property(property.constData()), before);
    QVERIFY(bar->value() != scrolled);
    QVERIFY(!target->hasFocus());
}

// Uses the same rows as the unfocused case, so a field added there is tested both ways. The call
// fills this test's own table, since addColumn and newRow act on the table currently being built.
void TestSettingsInput::wheelOverAFocusedFieldChangesIt_data()
{
    wheelOverAnUnfocusedFieldScrollsTheForm_data();
}

void TestSettingsInput::wheelOverAFocusedFieldChangesIt()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, property);

    SettingsWindow w(MONDAY_0830);
    QVERIFY(w.openNewAlarmEditor());
    QWidget* target = w.control(field.constData());
    w.control<QScrollArea>("modal-scroll")->ensureWidgetVisible(target, 0, 0);

    // Focus as a person gives it: a click on the field, the slider taken at its knob so that the
    // click itself moves nothing; the list (a click would open its menu) by Shift+Tab from "▶".
    if (qobject_cast<QComboBox*>(target)) {
        w.click(w.control("preview-sound"));
        w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QPoint grip;
        // Finds the middle of the knob: the value is mapped onto the width less 18 px, then 9 px
        // are added. A slider from 0 to 100 standing at 50 and 218 px wide gives 100 + 9 = 109.
        if (auto* slider = qobject_cast<QSlider*>(target))
            grip = QPoint(QStyle::sliderPositionFromValue(
                              slider->minimum(), slider->maximum(), slider->value(), slider->width() - 18)
                    + 9,
                slider->height() / 2);
        w.click(target, grip);
    }
    QVERIFY(target->hasFocus());
    const QVariant before = target->property(property.constData());
    const int scrolled = editorScrollBar(w)->value();

    // One notch down needs room to act: a number at its minimum or a list on its last entry would
    // not change, and the next check would fail.
    w.wheel(target, -1);
    QVERIFY(target->property(property.constData()) != before);
    // The form must stand still, as the focused field uses up the wheel turn.
    QCOMPARE(editorScrollBar(w)->value(), scrolled);
}

// The installed state the host reports at start-up decides which of the two commands the one
// button sends.
void TestSettingsInput::wakeHelperButtonKeepsFocusAndPlace_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("busyText");
    QTest::newRow("install") << false << "install_wake_helper"
                             << "Installing…";
    QTest::newRow("uninstall") << true << "uninstall_wake_helper"
                               << "Removing…";
}

void TestSettingsInput::wakeHelperButtonKeepsFocusAndPlace()
{
    QFETCH(bool, installed);
    QFETCH(QString, command);
    QFETCH(QString, busyText);

    SettingsWindow w(MONDAY_0830);
    // Three alarms lengthen the panel so that the button lies below the first screenful, and they
    // give the later Space key something it could wrongly switch.
    for (const char* time : {"06:00", "07:00", "08:00"})
        w.alarms->addAlarm(QJsonObject {{QStringLiteral("time"), QLatin1String(time)}});
    w.panel->alarmList().renderAlarms();
    // Answers the start-up query before the panel is used, so the button already offers the right
    // action for this row.
    settleHost(w.bridge, installed);
    QVERIFY(w.showActive());
    w.openPanel();

    auto* button = w.control<QPushButton>("install-helper-btn");
    QWidget* section = w.control("wake-helper-section");
    w.control<QScrollArea>("settings-scroll")->ensureWidgetVisible(button);
    const int place = panelScrollBar(w)->value();
    // With the panel at the top, a jump back to the top would go unnoticed.
    QVERIFY(place > 0);
    // Drops the start-up calls, so the command lists compared below hold what the click caused.
    w.bridge.clear();

    w.click(button);
    QCOMPARE(w.bridge.commands(), QStringList {command});
    QCOMPARE(button->text(), busyText);
    // A disabled widget cannot keep the keyboard focus, and Qt would hand it to the next control
    // in the tab order. The checks that follow require it to stay within the helper section.
    QVERIFY(!button->isEnabled());
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, so the section is compared separately. The
    // null test comes first because there may be no focus widget at all.
    QVERIFY2(focus && (focus == section || section->isAncestorOf(focus)),
        qPrintable(QStringLiteral("focus went to ") + (focus ? focus->objectName() : QStringLiteral("nothing"))));
    QCOMPARE(panelScrollBar(w)->value(), place);

    // Space while the host works switches no alarm and starts nothing more.
    w.key(Qt::Key_Space);
    // The alarms were added without an "enabled" field, so true is the value they received by
    // default. A Space that reached an alarm's switch would turn one to false.
    for (const QJsonObject& alarm : w.alarms->getAlarms())
        QCOMPARE(alarm.value(QStringLiteral("enabled")), QJsonValue(true));
    QCOMPARE(w.bridge.commands(), QStringList {command});

    // The answer (and the schedule sync after an install) gives the button back where it was.
    QVERIFY(w.bridge.answer(command, RecordingBridge::ok()));
    // The host now reports the opposite of what it said at the start: after an install the helper
    // is there, after a removal it is gone.
    settleHost(w.bridge, !installed);
    QVERIFY(button->isEnabled());
    // The focus returns to the button once it is enabled, so a keyboard user can go on from the
    // same place.
    QVERIFY(button->hasFocus());
    QCOMPARE(panelScrollBar(w)->value(), place);
}

// For a row that confirms with Enter, pick has to be the language already shown, because the test
// does not move within the open list. Another language has to be picked by click.
void TestSettingsInput::confirmingTheShownLanguageChangesNothing_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("pick"); // the entry confirmed in the open list
    QTest::addColumn<bool>("byClick"); // a click on the entry; else Enter on it
    QTest::addColumn<bool>("changed");
    QTest::newRow("English shown, Enter") << "en-US"
                                          << "English" << false << false;
    QTest::newRow("English shown, click") << "en-US"
                                          << "English" << true << false;
    QTest::newRow("German shown, Enter") << "de-DE"
                                         << "Deutsch" << false << false;
    QTest::newRow("German shown, click") << "de-DE"
                                         << "Deutsch" << true << false;
    QTest::newRow("English shown, German picked") << "en-US"
                                                  << "Deutsch" << true << true;
}

void TestSettingsInput::confirmingTheShownLanguageChangesNothing()
{
    QFETCH(QString, system);
    QFETCH(QString, pick);
    QFETCH(bool, byClick);
    QFETCH(bool, changed);

    SettingsWindow w(MONDAY_0830, {}, {system});
    settleHost(w.bridge, false);
    QVERIFY(w.showActive());
    w.openPanel();
    // Start-up traffic is cleared and the spy is attached after start-up, so the unchanged rows
    // can demand no command and no signal at all.
    w.bridge.clear();
    QSignalSpy announced(&w.i18n, &I18n::languageChanged);

    auto* select = w.control<QComboBox>("language-select");
    const int index = select->findText(pick);
    w.click(select);
    // The popup is waited for with a timeout, as it need not be open the moment the click returns.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QAbstractItemView* list = select->view();
    if (byClick) {
        // The rectangle is in the coordinates of the list's viewport and has to be mapped to the
        // popup's window before it can be clicked. The popup is a window of its own, so the click
        // goes to its handle and not to the settings window.
        const QRect item = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport()->window()->windowHandle(), Qt::LeftButton, {},
            list->viewport()->mapTo(list->viewport()->window(), item.center()));
    } else {
        // The open list starts on the current entry, which makes a bare Enter confirm the language
        // shown.
        QCOMPARE(list->currentIndex().row(), index);
        w.key(Qt::Key_Return);
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());

    const std::optional<QString> stored = w.keyValues->value(PreferenceStore::kLanguageKey);
    if (!changed) {
        // Not even the same value may be written: a stored language would turn one that follows
        // the system into a fixed choice.
        QVERIFY(!stored);
        QCOMPARE(announced.size(), 0);
        QCOMPARE(w.bridge.commands(), QStringList());
    } else {
        // The entry's data is stored, not its visible caption.
        QCOMPARE(stored, std::optional<QString>(select->itemData(index).toString()));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(w.bridge.count(QStringLiteral("set_menu_language")), 1);
    }
}

void TestSettingsInput::germanFadeCaptionLeavesTheVolumeSliderItsRoom()
{
    SettingsWindow w(MONDAY_0830, {}, {QStringLiteral("de-DE")});
    QVERIFY(w.openNewAlarmEditor());
    auto* slider = w.control<QSlider>("volume-slider");
    auto* label = w.control<QLineEdit>("alarm-label");
    // Makes sure the German caption is really in place; with another text the width measured next
    // would say nothing about it.
    QCOMPARE(w.control<QAbstractButton>("fade-enabled")->text(), QStringLiteral("Langsam lauter werden"));
    // The slider needs at least three fifths of the label field's width. Multiplying both sides
    // avoids rounding: beside a 300 px label, 180 px passes since 900 equals 900, and 179 px
    // fails.
    QVERIFY2(slider->width() * 5 >= label->width() * 3,
        qPrintable(QStringLiteral("slider %1 px of %2 px").arg(slider->width()).arg(label->width())));
}

// Eight rows combine two languages, two causes of a message and two ways to stop the alarm. The
// texts are spelled out here, so a changed or missing translation fails too.
void TestSettingsInput::messageNeverStandsBeforeStop_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cause"); // "no day": Save with no day ticked; "refused": the approval refused
    QTest::addColumn<bool>("escape"); // Escape instead of a click on Stop
    QTest::addColumn<QString>("text");
    const QString noDayEn = QStringLiteral("Please select at least one day.");
    const QString noDayDe = QStringLiteral("Bitte mindestens einen Tag auswählen.");
    const QString refusedEn = QStringLiteral("Nothing was changed: the administrator's approval was not given.");
    const QString refusedDe
        = QStringLiteral("Es wurde nichts geändert: Die Zustimmung des Administrators wurde nicht erteilt.");
    QTest::newRow("en no day, Stop") << "en"
                                     << "no day" << false << noDayEn;
    QTest::newRow("en no day, Escape") << "en"
                                       << "no day" << true << noDayEn;
    QTest::newRow("en refused, Stop") << "en"
                                      << "refused" << false << refusedEn;
    QTest::newRow("en refused, Escape") << "en"
                                        << "refused" << true << refusedEn;
    QTest::newRow("de no day, Stop") << "de"
                                     << "no day" << false << noDayDe;
    QTest::newRow("de no day, Escape") << "de"
                                       << "no day" << true << noDayDe;
    QTest::newRow("de refused, Stop") << "de"
                                      << "refused" << false << refusedDe;
    QTest::newRow("de refused, Escape") << "de"
                                        << "refused" << true << refusedDe;
}

// A message open in the window when the alarm starts ringing lies under the ringing clock: Stop and
// Escape reach the alarm at once, and the message is still there to be answered afterwards.
void TestSettingsInput::messageNeverStandsBeforeStop()
{
    QFETCH(QString, language);
    QFETCH(QString, cause);
    QFETCH(bool, escape);
    QFETCH(QString, text);
    // Thirty seconds before the alarm, which leaves time to open a message first. The later
    // advance of 31 s leads to 07:00:01, just past the ringing time.
    SettingsWindow w(QDateTime(QDate(2025, 3, 3), QTime(6, 59, 30)), {}, {language});
    w.alarms->addAlarm(QJsonObject {{QStringLiteral("time"), QStringLiteral("07:00")},
        {QStringLiteral("days"),
            QJsonArray {QStringLiteral("mo"), QStringLiteral("di"), QStringLiteral("mi"), QStringLiteral("do"),
                QStringLiteral("fr"), QStringLiteral("sa"), QStringLiteral("so")}}});
    settleHost(w.bridge, false);
    QVERIFY(w.showActive());
    w.openPanel();
    if (cause == QStringLiteral("no day")) {
        w.click(w.control("add-alarm-btn"));
        // A new alarm starts with Monday to Friday ticked, so these five clicks leave no day and
        // Save has to object.
        for (const char* day : {"day-mo", "day-di", "day-mi", "day-do", "day-fr"})
            w.click(w.control(day));
        w.click(w.control("save-alarm"));
    } else {
        auto* install = w.control<QPushButton>("install-helper-btn");
        w.control<QScrollArea>("settings-scroll")->ensureWidgetVisible(install);
        w.click(install);
        // The host's own wording is in English; the message expected below is the translated one,
        // in both languages.
        QVERIFY(w.bridge.answer(QStringLiteral("install_wake_helper"),
            RecordingBridge::failure(QStringLiteral("Installation canceled by the user."))));
        settleHost(w.bridge, false);
    }
    WindowMessage* message = w.interface->message();
    QVERIFY(message->isOpen());
    QCOMPARE(message->text(), text);
    // The message has to be part of the window and not a QDialog, which could stand above the
    // ringing clock and take the input.
    QVERIFY(!w.root()->findChild<QDialog*>());

    w.clock.advance(31'000);
    RingingOverlay* overlay = w.interface->overlay();
    QVERIFY(overlay->isShown());
    auto* stop = overlay->findChild<QPushButton*>(QStringLiteral("dismiss-btn"));
    // childAt() returns the topmost visible child at a point, so getting Stop itself proves that
    // nothing covers it there.
    QCOMPARE(w.root()->childAt(w.at(stop)), stop);
    if (escape)
        w.key(Qt::Key_Escape);
    else
        w.click(stop);
    QVERIFY(!overlay->isShown());
    QVERIFY(!w.sound.playing);

    // The message waits for its answer; answering it leaves the panel as it was.
    QVERIFY(message->isOpen());
    // Taken just before the answer, because the comparison is whether OK alters the panel,
    // whatever state the ringing left it in.
    const bool panelOpen = w.panel->isOpen();
    w.click(w.control("message-ok"));
    QVERIFY(!message->isOpen());
    QCOMPARE(w.panel->isOpen(), panelOpen);
}

// The field shows the label's first words (its cursor at the start), not its end.
void TestSettingsInput::editorOpensALongLabelAtItsStart()
{
    SettingsWindow w(MONDAY_0830);
    const QString label
        = QStringLiteral("Early run along the river before the long Monday meeting with the whole team");
    w.alarms->addAlarm(
        QJsonObject {{QStringLiteral("time"), QStringLiteral("06:00")}, {QStringLiteral("label"), label}});
    w.panel->alarmList().renderAlarms();
    QVERIFY(w.showActive());
    w.openPanel();
    w.click(w.control("alarm-info"));
    QVERIFY(w.panel->editor().isOpen());
    auto* field = w.control<QLineEdit>("alarm-label");
    QCOMPARE(field->text(), label);
    // The label has to be wider than the field, otherwise its start would be visible wherever the
    // cursor stood.
    QVERIFY(field->fontMetrics().horizontalAdvance(label) > field->width());
    QCOMPARE(field->cursorPosition(), 0);
    // The cursor position alone does not show where the text is drawn. The cursor's rectangle in
    // the first quarter of the field shows that the view stands at the start as well.
    QVERIFY(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < field->width() / 4);
}

void TestSettingsInput::snoozeMinutesFollowTheSnoozeSwitch_data()
{
    QTest::addColumn<bool>("stored"); // the snooze of the alarm opened in the editor
    QTest::newRow("opened with snooze on") << true;
    QTest::newRow("opened with snooze off") << false;
}

// Minutes only count while Snooze is on: while it is off they can be neither typed nor turned.
void TestSettingsInput::snoozeMinutesFollowTheSnoozeSwitch()
{
    QFETCH(bool, stored);
    SettingsWindow w(MONDAY_0830);
    // Just the switch is stored, without minutes, so the editor has to supply a number itself.
    w.alarms->addAlarm(QJsonObject {{QStringLiteral("time"), QStringLiteral("06:00")},
        {QStringLiteral("snooze"), QJsonObject {{QStringLiteral("enabled"), stored}}}});
    w.panel->alarmList().renderAlarms();
    QVERIFY(w.showActive());
    w.openPanel();
    w.click(w.control("alarm-info"));
    auto* snooze = w.control<QCheckBox>("snooze-enabled");
    auto* minutes = w.control<QSpinBox>("snooze-duration");
    w.control<QScrollArea>("modal-scroll")->ensureWidgetVisible(minutes);
    QCOMPARE(snooze->isChecked(), stored);
    QCOMPARE(minutes->isEnabled(), stored);

    w.click(snooze);
    QCOMPARE(minutes->isEnabled(), !stored);
    // After the first click Snooze is off in the row that opened with it on; the other row now has
    // it on, where typing would rightly change the minutes.
    if (stored) {
        // Off now: a click and typing leave the minutes as they were.
        const int before = minutes->value();
        w.click(minutes);
        w.key(Qt::Key_Backspace);
        w.type(QStringLiteral("3"));
        w.key(Qt::Key_Up);
        // Backspace, a digit and Up would each alter an enabled spin box, so an equal value means
        // that none of them got through.
        QCOMPARE(minutes->value(), before);
    }
    w.click(snooze);
    QCOMPARE(minutes->isEnabled(), stored);
    // A new alarm starts with Snooze on, and its minutes can be set.
    w.click(w.control("close-modal"));
    w.click(w.control("add-alarm-btn"));
    // The same spin box serves the new alarm, so a switch left off by the alarm opened before must
    // not carry over.
    QVERIFY(minutes->isEnabled());
}

// Supplies main() with an application object. The .moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestSettingsInput)
#include "tst_settings_input.moc"
