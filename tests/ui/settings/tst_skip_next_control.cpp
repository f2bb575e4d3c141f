// "Skip next" in the alarm list's rows and in the editor, clicked as a person clicks it on the
// window: what it reads in both languages, what it stores, what follows (the next alarm), and that
// a click on it opens no editor.
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/NextAlarm.h"
#include "tests/support/ProgramConsole.h"
#include "tests/ui/settings/SettingsWindow.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QDateTime MONDAY_0830(QDate(2025, 3, 3), QTime(8, 30));

// A recurring alarm on workdays at 07:00 ("work") and a one-time alarm ("dentist").
void storeAlarms(KeyValueStore& store)
{
    const QJsonArray alarms {
        QJsonObject {{u"id"_s, u"work"_s}, {u"time"_s, u"07:00"_s}, {u"label"_s, u"Work"_s}, {u"enabled"_s, true},
            {u"repeatType"_s, u"recurring"_s}, {u"days"_s, QJsonArray {u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s}}},
        QJsonObject {{u"id"_s, u"dentist"_s}, {u"time"_s, u"09:30"_s}, {u"label"_s, u"Dentist"_s}, {u"enabled"_s, true},
            {u"repeatType"_s, u"once"_s}, {u"days"_s, QJsonArray {u"sa"_s}}},
    };
    QVERIFY(store.setValue(settingsFileKey(AlarmManager::kStorageKey),
        QString::fromUtf8(QJsonDocument(alarms).toJson(QJsonDocument::Compact))));
}

} // namespace

class TestSkipNextControl : public QObject
{
    Q_OBJECT

    // The skip control of the drawn row of that record, if the row shows one.
    static QPushButton* rowControl(SettingsWindow& w, const QString& id)
    {
        for (QWidget* row : w.panel->alarmList().widget()->findChildren<QWidget*>(u"alarm-item"_s)) {
            if (row->property("alarmId").toString() == id) {
                auto* control = row->findChild<QPushButton*>(u"skip-next"_s);
                return control && !control->isHidden() ? control : nullptr;
            }
        }
        return nullptr;
    }
    static QJsonValue storedSkip(SettingsWindow& w, const QString& id)
    {
        return w.alarms->getAlarm(id)->value(AlarmRecord::kSkipped);
    }
    static QString nextWake(SettingsWindow& w)
    {
        return wakeScheduleRequest(w.alarms->getNextAlarm(), w.clock.now(), {}).value(u"nextWake"_s).toString();
    }

private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("skipNext");
        QTest::addColumn<QString>("skips");
        QTest::newRow("English") << u"en"_s << u"Skip next"_s << u"Skips Tue 07:00"_s;
        QTest::newRow("German") << u"de-DE"_s << u"Nächsten auslassen"_s << u"Lässt Di 07:00 aus"_s;
    }

    void rowControlSkipsAndTakesItBack_data() { languages_data(); }
    void rowControlSkipsAndTakesItBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, skipNext);
        QFETCH(QString, skips);
        SettingsWindow w(MONDAY_0830, storeAlarms, {language});
        QVERIFY(w.showActive());
        w.openPanel();
        QVERIFY2(!rowControl(w, u"dentist"_s), "a one-time alarm offers no skip");
        QPushButton* control = rowControl(w, u"work"_s);
        QVERIFY(control);
        QCOMPARE(control->text(), skipNext);
        QCOMPARE(nextWake(w), u"2025-03-04T07:00:00"_s);

        w.click(control);
        QCOMPARE(storedSkip(w, u"work"_s), QJsonValue(u"2025-03-04T07:00"_s));
        QVERIFY2(!w.panel->editor().isOpen(), "the click belongs to the control, not to the row");
        control = rowControl(w, u"work"_s); // the list drew itself again
        QVERIFY(control);
        QCOMPARE(control->text(), skips);
        QCOMPARE(control->accessibleName(), skips);
        QCOMPARE(nextWake(w), u"2025-03-05T07:00:00"_s);
        QCOMPARE(w.control<QLabel>("next-alarm-text")->text(), u"Work, 07:00"_s);

        w.click(control);
        QCOMPARE(storedSkip(w, u"work"_s), QJsonValue());
        QCOMPARE(rowControl(w, u"work"_s)->text(), skipNext);
        QCOMPARE(nextWake(w), u"2025-03-04T07:00:00"_s);
    }

    void switchedOffAlarmOffersNoSkip()
    {
        SettingsWindow w(MONDAY_0830, storeAlarms);
        QVERIFY(w.showActive());
        w.openPanel();
        QVERIFY(rowControl(w, u"work"_s));
        w.alarms->toggleAlarm(u"work"_s);
        QVERIFY(!rowControl(w, u"work"_s));
    }

    void editorControlSkipsTheStoredRecord_data() { languages_data(); }
    void editorControlSkipsTheStoredRecord()
    {
        QFETCH(QString, language);
        QFETCH(QString, skipNext);
        QFETCH(QString, skips);
        SettingsWindow w(MONDAY_0830, storeAlarms, {language});
        QVERIFY(w.showActive());
        w.openPanel();
        AlarmEditorDialog& editor = w.panel->editor();
        auto* control = editor.findChild<QPushButton*>(u"skip-next"_s);
        QVERIFY(control);

        w.click(rowControl(w, u"work"_s)->parentWidget(), {4, 4}); // the row's info region, away from the control
        QVERIFY(editor.isOpen());
        QCOMPARE(editor.editingAlarmId(), std::optional<QString>(u"work"_s));
        QVERIFY(!control->isHidden());
        QCOMPARE(control->text(), skipNext);
        w.click(control);
        QCOMPARE(storedSkip(w, u"work"_s), QJsonValue(u"2025-03-04T07:00"_s));
        QCOMPARE(control->text(), skips);
        QVERIFY(editor.isOpen());
        QCOMPARE(rowControl(w, u"work"_s)->text(), skips); // the list behind follows
        w.click(control);
        QCOMPARE(storedSkip(w, u"work"_s), QJsonValue());
        QCOMPARE(control->text(), skipNext);

        // Save keeps a pending skip: the form has no say in it.
        w.click(control);
        w.click(w.control("save-alarm"));
        QVERIFY(!editor.isOpen());
        QCOMPARE(storedSkip(w, u"work"_s), QJsonValue(u"2025-03-04T07:00"_s));
    }

    void editorOffersNoSkipForANewOrOneTimeAlarm()
    {
        SettingsWindow w(MONDAY_0830, storeAlarms);
        QVERIFY(w.openNewAlarmEditor());
        auto* control = w.panel->editor().findChild<QPushButton*>(u"skip-next"_s);
        QVERIFY(control->isHidden());
        w.panel->editor().closeModal();
        w.panel->editor().editAlarm(u"dentist"_s);
        QVERIFY(w.panel->editor().isOpen());
        QVERIFY(control->isHidden());
    }
};

QTEST_MAIN(TestSkipNextControl)
#include "tst_skip_next_control.moc"
