// The alarm list and the alarm editor on a real alarm store: what the rows show, what the editor
// opens with, what Save and Delete store, and how the editor closes.
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "core/Storage.h"
#include "i18n/I18n.h"
#include "i18n/widgets/I18nWidgets.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingBridge.h"
#include "ui/clock/WindowMessage.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/MessageBox.h"
#include "ui/settings/SettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
QJsonObject alarmData(const QString& time, const QString& label, const QJsonObject& extra = {})
{
    QJsonObject data {{QStringLiteral("time"), time}, {QStringLiteral("label"), label}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

template<typename T> T* child(QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
} // namespace

class TestAlarms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyStoreShowsNoAlarms();
    void rowsFollowStoreOrderWithBadgeLabelAndDays();
    void switchingOffDimsTheRowWithoutOpeningTheEditor();
    void infoClickOpensTheEditorForThatRecord();
    void newAlarmStartsWithTheDefaults();
    void chosenRepeatTypeLightsUp();
    void savingStoresTheMemberTable_data();
    void savingStoresTheMemberTable();
    void editorOpensWithTheRecordsValues_data();
    void editorOpensWithTheRecordsValues();
    void savingAnEditedAlarmSwitchesItOn();
    void changesKeepTheStoredTextOfEarlierVersions_data();
    void changesKeepTheStoredTextOfEarlierVersions();
    void savingWithoutADayAsksForOne();
    void messageBoxOpensWithoutBlocking();
    void deleteRemovesWithoutAsking();
    void closingByCrossOrBackdrop();
    void enterInAFieldNeitherSavesNorCloses();
    void tallFormScrollsBetweenHeaderAndActions();
    void languageChangeRedrawsListAndTitle();

private:
    QWidget* row(int index) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<AlarmManager> m_alarms;
    ManualClock m_clock {QDateTime(QDate(2025, 3, 3), QTime(8, 0))};
    RecordingBridge m_bridge;
    I18n m_i18n {nullptr, nullptr, {QStringLiteral("en")}};
    std::unique_ptr<QWidget> m_window;
    SettingsPanel* m_panel = nullptr;
    int m_nextAlarmUpdates = 0;
    QStringList m_messages;
    QStringList m_previews;
};

void TestAlarms::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<KeyValueStore>(m_dir->filePath(QStringLiteral("store.ini")));
    m_storage = std::make_unique<Storage>(*m_store);
    m_preferences = std::make_unique<PreferenceStore>(*m_store);
    m_alarms = std::make_unique<AlarmManager>(*m_storage, m_clock);
    m_i18n.setLanguage(QStringLiteral("en"), false);
    m_nextAlarmUpdates = 0;
    m_messages.clear();
    m_previews.clear();
    m_window = std::make_unique<QWidget>();
    m_window->resize(760, 650);
    m_panel = new SettingsPanel(
        SettingsPanel::Services {*m_alarms, *m_preferences, m_clock, &m_bridge, m_i18n.translate(),
            [](std::function<void()> done) {
                if (done)
                    done();
            },
            [this](const QString& id) { m_previews << id; }, [this](const QString& text) { m_messages << text; }},
        m_window.get());
    m_panel->placeOver(QRect(35, 0, 690, 650));
    // Where the interface writes the next-alarm text: after the list has drawn itself.
    QObject::connect(m_alarms.get(), &AlarmManager::nextAlarmDue, m_window.get(), [this] { ++m_nextAlarmUpdates; });
    m_window->show();
    m_panel->setOpen(true);
}

void TestAlarms::cleanup()
{
    m_window.reset();
    m_alarms.reset();
    m_preferences.reset();
    m_storage.reset();
    m_store.reset();
    m_dir.reset();
}

QWidget* TestAlarms::row(int index) const
{
    // Rows are the list's direct children in drawing order; rows of an earlier draw are detached.
    const QList<QWidget*> rows = m_panel->alarmList().widget()->findChildren<QWidget*>(
        QStringLiteral("alarm-item"), Qt::FindDirectChildrenOnly);
    return index < rows.size() ? rows[index] : nullptr;
}

void TestAlarms::emptyStoreShowsNoAlarms()
{
    m_alarms->announce(); // as at start-up
    auto* empty = child<QLabel>(&m_panel->alarmList(), "empty-state");
    QCOMPARE(empty->text(), QStringLiteral("No alarms set"));
    QVERIFY(!row(0));
    QCOMPARE(m_nextAlarmUpdates, 1);
}

void TestAlarms::rowsFollowStoreOrderWithBadgeLabelAndDays()
{
    m_alarms->addAlarm(alarmData(QStringLiteral("22:00"), QStringLiteral("Late")));
    m_alarms->addAlarm(alarmData(QStringLiteral("06:30"), QStringLiteral("First"),
        {{QStringLiteral("repeatType"), QStringLiteral("once")},
            {QStringLiteral("days"), QJsonArray {QStringLiteral("so"), QStringLiteral("sa")}}}));
    m_alarms->addAlarm(alarmData(QStringLiteral("06:30"), QString()));
    m_panel->alarmList().renderAlarms();
    QVERIFY(row(2));

    const QStringList times {QStringLiteral("06:30"), QStringLiteral("06:30"), QStringLiteral("22:00")};
    const QStringList labels {QStringLiteral("First"), QStringLiteral("Alarm"), QStringLiteral("Late")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(child<QLabel>(row(i), "alarm-time-display")->text(), times[i]);
        QCOMPARE(child<QLabel>(row(i), "alarm-details")->text(), labels[i]);
    }
    QCOMPARE(child<QLabel>(row(0), "badge-once")->text(), QStringLiteral("Once"));
    QVERIFY(!row(1)->findChild<QLabel*>(QStringLiteral("badge-once")));

    QStringList letters, active;
    for (QLabel* day : row(0)->findChildren<QLabel*>(QStringLiteral("day-mini"))) {
        letters << day->text();
        if (day->property("active").toBool())
            active << day->property("day").toString();
    }
    QCOMPARE(letters.join(QString()), QStringLiteral("SMTWTFS"));
    QCOMPARE(active, (QStringList {QStringLiteral("so"), QStringLiteral("sa")}));
}

void TestAlarms::switchingOffDimsTheRowWithoutOpeningTheEditor()
{
    const QString id = m_alarms->addAlarm(alarmData(QStringLiteral("07:00"), QStringLiteral("Work")))
                           .value(QStringLiteral("id"))
                           .toString();
    m_panel->alarmList().renderAlarms();
    QVERIFY(!row(0)->property("disabled").toBool());
    const int updatesBefore = m_nextAlarmUpdates;

    auto* toggle = child<QAbstractButton>(row(0), "alarm-toggle");
    QVERIFY(toggle->property("keepsClick").toBool());
    QTest::mouseClick(toggle, Qt::LeftButton);

    QCOMPARE(m_alarms->getAlarm(id)->value(QStringLiteral("enabled")), QJsonValue(false));
    QVERIFY(row(0)->property("disabled").toBool());
    auto* half = qobject_cast<QGraphicsOpacityEffect*>(row(0)->graphicsEffect());
    QVERIFY(half);
    QCOMPARE(half->opacity(), 0.5);
    QVERIFY(!m_panel->editor().isOpen());
    QVERIFY(m_panel->isOpen());
    QCOMPARE(m_nextAlarmUpdates, updatesBefore + 1);
}

void TestAlarms::infoClickOpensTheEditorForThatRecord()
{
    m_alarms->addAlarm(alarmData(QStringLiteral("09:15"), QStringLiteral("Late")));
    const QString id = m_alarms->addAlarm(alarmData(QStringLiteral("05:45"), QStringLiteral("Early")))
                           .value(QStringLiteral("id"))
                           .toString();
    m_panel->alarmList().renderAlarms();
    QVERIFY(row(0));
    QTest::mouseClick(child<QWidget>(row(0), "alarm-info"), Qt::LeftButton);
    QVERIFY(m_panel->editor().isOpen());
    QCOMPARE(m_panel->editor().editingAlarmId(), std::optional<QString>(id));
    QCOMPARE(child<QLabel>(&m_panel->editor(), "modal-title")->text(), QStringLiteral("Edit Alarm"));
    QCOMPARE(child<QTimeEdit>(&m_panel->editor(), "alarm-time")->time(), QTime(5, 45));
    QVERIFY(!child<QPushButton>(&m_panel->editor(), "delete-alarm")->isHidden());
}

void TestAlarms::newAlarmStartsWithTheDefaults()
{
    // Leave other values in the form first: opening for a new alarm sets every field again.
    m_alarms->addAlarm(alarmData(QStringLiteral("05:05"), QStringLiteral("Other"),
        {{QStringLiteral("sound"), QStringLiteral("harp")}, {QStringLiteral("repeatType"), QStringLiteral("once")}}));
    AlarmEditorDialog& editor = m_panel->editor();
    editor.editAlarm(m_alarms->getAlarms().first().value(QStringLiteral("id")).toString());
    editor.closeModal();

    QTest::mouseClick(child<QPushButton>(m_panel, "add-alarm-btn"), Qt::LeftButton);
    QVERIFY(editor.isOpen());
    QVERIFY(!editor.editingAlarmId());
    QCOMPARE(child<QLabel>(&editor, "modal-title")->text(), QStringLiteral("New Alarm"));
    QVERIFY(child<QPushButton>(&editor, "delete-alarm")->isHidden());
    QCOMPARE(child<QTimeEdit>(&editor, "alarm-time")->text(), QStringLiteral("07:00"));
    QCOMPARE(child<QLineEdit>(&editor, "alarm-label")->text(), QString());
    QVERIFY(child<QPushButton>(&editor, "type-recurring")->property("active").toBool());
    QVERIFY(!child<QPushButton>(&editor, "type-once")->property("active").toBool());
    QStringList on;
    for (const char* code : {"so", "mo", "di", "mi", "do", "fr", "sa"}) {
        if (child<QPushButton>(&editor, QByteArray(QByteArray("day-") + code).constData())->isChecked())
            on << QLatin1String(code);
    }
    QCOMPARE(on,
        (QStringList {QStringLiteral("mo"), QStringLiteral("di"), QStringLiteral("mi"), QStringLiteral("do"),
            QStringLiteral("fr")}));
    QCOMPARE(child<QComboBox>(&editor, "alarm-sound")->currentData().toString(), QStringLiteral("gentle-rise"));
    QCOMPARE(child<QComboBox>(&editor, "alarm-sound")->currentText(), QStringLiteral("🌅 Gentle Rise"));
    QCOMPARE(child<QSlider>(&editor, "volume-slider")->value(), 70);
    QVERIFY(child<QCheckBox>(&editor, "fade-enabled")->isChecked());
    QVERIFY(child<QCheckBox>(&editor, "snooze-enabled")->isChecked());
    QCOMPARE(child<QSpinBox>(&editor, "snooze-duration")->value(), 9);
    QCOMPARE(child<QSpinBox>(&editor, "snooze-duration")->minimum(), 1);
    QCOMPARE(child<QSpinBox>(&editor, "snooze-duration")->maximum(), 30);

    child<QComboBox>(&editor, "alarm-sound")->setCurrentIndex(8);
    QTest::mouseClick(child<QPushButton>(&editor, "preview-sound"), Qt::LeftButton);
    QCOMPARE(m_previews, QStringList {QStringLiteral("rooster")});
}

void TestAlarms::chosenRepeatTypeLightsUp()
{
    // The style sheet draws the chosen type in blue; a mark that changes must restyle the buttons.
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    auto* recurring = child<QPushButton>(&editor, "type-recurring");
    auto* once = child<QPushButton>(&editor, "type-once");
    const QColor chosen(0x21, 0x96, 0xf3);
    const auto fill = [](QWidget* button) { return button->grab().toImage().pixelColor(6, button->height() / 2); };
    QCOMPARE(fill(recurring), chosen);
    QVERIFY(fill(once) != chosen);

    QTest::mouseClick(once, Qt::LeftButton);
    QCOMPARE(fill(once), chosen);
    QVERIFY(fill(recurring) != chosen);

    QTest::mouseClick(recurring, Qt::LeftButton);
    QCOMPARE(fill(recurring), chosen);
    QVERIFY(fill(once) != chosen);

    // What the clicks must do beyond setting the property: alone, it leaves the old look.
    recurring->setProperty("active", false);
    QCOMPARE(fill(recurring), chosen);
}

void TestAlarms::savingStoresTheMemberTable_data()
{
    QTest::addColumn<bool>("fade");
    QTest::addColumn<QJsonObject>("volume");
    QTest::newRow("fade on at 40") << true
                                   << QJsonObject {{QStringLiteral("start"), 0.1}, {QStringLiteral("end"), 0.4},
                                          {QStringLiteral("duration"), 30}};
    QTest::newRow("fade off at 40") << false
                                    << QJsonObject {{QStringLiteral("start"), 0.4}, {QStringLiteral("end"), 0.4},
                                           {QStringLiteral("duration"), 0}};
}

void TestAlarms::savingStoresTheMemberTable()
{
    QFETCH(bool, fade);
    QFETCH(QJsonObject, volume);
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    child<QTimeEdit>(&editor, "alarm-time")->setTime(QTime(6, 5));
    child<QLineEdit>(&editor, "alarm-label")->setText(QStringLiteral("  Gym "));
    QTest::mouseClick(child<QPushButton>(&editor, "type-once"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&editor, "day-mo"), Qt::LeftButton); // off
    QTest::mouseClick(child<QPushButton>(&editor, "day-sa"), Qt::LeftButton); // on
    child<QComboBox>(&editor, "alarm-sound")->setCurrentIndex(2);
    child<QSlider>(&editor, "volume-slider")->setValue(40);
    child<QCheckBox>(&editor, "fade-enabled")->setChecked(fade);
    child<QCheckBox>(&editor, "snooze-enabled")->setChecked(false);
    child<QSpinBox>(&editor, "snooze-duration")->setValue(12);
    const int updatesBefore = m_nextAlarmUpdates;

    QTest::mouseClick(child<QPushButton>(&editor, "save-alarm"), Qt::LeftButton);
    QVERIFY(!editor.isOpen());
    QVERIFY(m_panel->isOpen());
    QCOMPARE(m_nextAlarmUpdates, updatesBefore + 1);
    const QList<QJsonObject> stored = m_alarms->getAlarms();
    QCOMPARE(stored.size(), 1);
    const QJsonObject& alarm = stored.first();
    QCOMPARE(alarm.value(QStringLiteral("time")).toString(), QStringLiteral("06:05"));
    QCOMPARE(alarm.value(QStringLiteral("label")).toString(), QStringLiteral("  Gym "));
    QCOMPARE(alarm.value(QStringLiteral("repeatType")).toString(), QStringLiteral("once"));
    QCOMPARE(alarm.value(QStringLiteral("days")).toArray(),
        (QJsonArray {QStringLiteral("di"), QStringLiteral("mi"), QStringLiteral("do"), QStringLiteral("fr"),
            QStringLiteral("sa")}));
    QCOMPARE(alarm.value(QStringLiteral("sound")).toString(), QStringLiteral("ocean-waves"));
    QCOMPARE(alarm.value(QStringLiteral("volume")).toObject(), volume);
    QCOMPARE(alarm.value(QStringLiteral("fadeEnabled")).toBool(), fade);
    QCOMPARE(alarm.value(QStringLiteral("enabled")), QJsonValue(true));
    QCOMPARE(alarm.value(QStringLiteral("snooze")).toObject(),
        (QJsonObject {{QStringLiteral("enabled"), false}, {QStringLiteral("duration"), 12}}));
    QCOMPARE(child<QLabel>(row(0), "alarm-time-display")->text(), QStringLiteral("06:05"));
}

void TestAlarms::editorOpensWithTheRecordsValues_data()
{
    QTest::addColumn<QJsonObject>("members");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("snoozeMinutes");
    QTest::addColumn<bool>("snoozeOn");
    QTest::addColumn<bool>("fadeOn");
    QTest::newRow("volume a plain 0.55, no snooze")
        << QJsonObject {{QStringLiteral("volume"), 0.55}} << 55 << 9 << true << true;
    QTest::newRow("no volume, snooze 0") << QJsonObject {{QStringLiteral("snooze"),
        QJsonObject {{QStringLiteral("enabled"), true}, {QStringLiteral("duration"), 0}}}}
                                         << 70 << 9 << true << true;
    QTest::newRow("volume end 0.125 rounds half up, snooze off 15") << QJsonObject {
        {QStringLiteral("volume"), QJsonObject {{QStringLiteral("end"), 0.125}}},
        {QStringLiteral("snooze"), QJsonObject {{QStringLiteral("enabled"), false}, {QStringLiteral("duration"), 15}}},
        {QStringLiteral("fadeEnabled"), false}} << 13 << 15 << false << false;
    QTest::newRow("snooze beyond the field is kept within it")
        << QJsonObject {{QStringLiteral("snooze"), QJsonObject {{QStringLiteral("duration"), 90}}}} << 70 << 30 << true
        << true;
}

void TestAlarms::editorOpensWithTheRecordsValues()
{
    QFETCH(QJsonObject, members);
    QFETCH(int, slider);
    QFETCH(int, snoozeMinutes);
    QFETCH(bool, snoozeOn);
    QFETCH(bool, fadeOn);
    // Stored records need not have the editor's own shape (older forms, imports): write one directly.
    QJsonObject record {{QStringLiteral("id"), QStringLiteral("alarm-1-a")},
        {QStringLiteral("time"), QStringLiteral("06:45")}, {QStringLiteral("enabled"), true},
        {QStringLiteral("days"), QJsonArray {QStringLiteral("mo")}}};
    for (auto it = members.begin(); it != members.end(); ++it)
        record.insert(it.key(), it.value());
    QVERIFY(m_alarms->importAlarms(QString::fromUtf8(QJsonDocument(QJsonArray {record}).toJson())));

    AlarmEditorDialog& editor = m_panel->editor();
    editor.editAlarm(QStringLiteral("alarm-1-a"));
    QVERIFY(editor.isOpen());
    QCOMPARE(child<QSlider>(&editor, "volume-slider")->value(), slider);
    QCOMPARE(child<QSpinBox>(&editor, "snooze-duration")->value(), snoozeMinutes);
    QCOMPARE(child<QCheckBox>(&editor, "snooze-enabled")->isChecked(), snoozeOn);
    QCOMPARE(child<QCheckBox>(&editor, "fade-enabled")->isChecked(), fadeOn);
    QCOMPARE(child<QLineEdit>(&editor, "alarm-label")->text(), QString());
    QVERIFY(child<QPushButton>(&editor, "type-recurring")->property("active").toBool());
    QCOMPARE(child<QComboBox>(&editor, "alarm-sound")->currentData().toString(), QStringLiteral("gentle-rise"));

    editor.closeModal();
    editor.editAlarm(QStringLiteral("no-such-alarm"));
    QVERIFY(!editor.isOpen());
}

void TestAlarms::savingAnEditedAlarmSwitchesItOn()
{
    const QString id = m_alarms
                           ->addAlarm(alarmData(
                               QStringLiteral("07:30"), QStringLiteral("Off"), {{QStringLiteral("enabled"), false}}))
                           .value(QStringLiteral("id"))
                           .toString();
    m_panel->editor().editAlarm(id);
    QTest::mouseClick(child<QPushButton>(&m_panel->editor(), "save-alarm"), Qt::LeftButton);
    QCOMPARE(m_alarms->getAlarm(id)->value(QStringLiteral("enabled")), QJsonValue(true));
    QCOMPARE(m_alarms->getAlarms().size(), 1);
    QVERIFY(!row(0)->property("disabled").toBool());
}

void TestAlarms::changesKeepTheStoredTextOfEarlierVersions_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("stored");
    // The settings file of an existing user is read and written by every later version: the
    // editor's Save and the list's switch must write the very text that earlier versions wrote.
    QTest::newRow("edit: label, Saturday, volume 40")
        << u"edit"_s
        << uR"([{"createdAt":"2025-03-01T06:00:00.000Z","days":["mo","fr","sa"],"enabled":true,"fadeEnabled":true,)"
           uR"("id":"alarm-1740808800000-k3j5h7g9q","label":"Gym","note":"kept","repeatType":"once",)"
           uR"("snooze":{"duration":7,"enabled":true},"sound":"harp","time":"06:30",)"
           uR"("updatedAt":"2025-03-03T07:00:00.000Z","volume":{"duration":30,"end":0.4,"start":0.1}}])"_s;
    QTest::newRow("edit: recurring, rooster, fade and snooze off")
        << u"edit without fade"_s
        << uR"([{"createdAt":"2025-03-01T06:00:00.000Z","days":["mo","fr","sa"],"enabled":true,"fadeEnabled":false,)"
           uR"("id":"alarm-1740808800000-k3j5h7g9q","label":"Gym","note":"kept","repeatType":"recurring",)"
           uR"("snooze":{"duration":12,"enabled":false},"sound":"rooster","time":"06:30",)"
           uR"("updatedAt":"2025-03-03T07:00:00.000Z","volume":{"duration":0,"end":0.4,"start":0.4}}])"_s;
    QTest::newRow("new alarm with the defaults")
        << u"new"_s
        << uR"([{"createdAt":"2025-03-01T06:00:00.000Z","days":["mo","fr"],"enabled":false,"fadeEnabled":true,)"
           uR"("id":"alarm-1740808800000-k3j5h7g9q","label":"Work","note":"kept","repeatType":"once",)"
           uR"("snooze":{"duration":7,"enabled":true},"sound":"harp","time":"06:30",)"
           uR"("volume":{"duration":15,"end":0.9,"start":0.2}},)"
           uR"({"createdAt":"2025-03-03T07:00:00.000Z","days":["mo","di","mi","do","fr"],"enabled":true,)"
           uR"("fadeEnabled":true,"id":"alarm-1740985200000-RANDOMSFX","label":"","repeatType":"recurring",)"
           uR"("snooze":{"duration":9,"enabled":true},"sound":"gentle-rise","time":"07:00",)"
           uR"("volume":{"duration":30,"end":0.7,"start":0.1}}])"_s;
    QTest::newRow("switch on")
        << u"switch"_s
        << uR"([{"createdAt":"2025-03-01T06:00:00.000Z","days":["mo","fr"],"enabled":true,"fadeEnabled":true,)"
           uR"("id":"alarm-1740808800000-k3j5h7g9q","label":"Work","note":"kept","repeatType":"once",)"
           uR"("snooze":{"duration":7,"enabled":true},"sound":"harp","time":"06:30",)"
           uR"("updatedAt":"2025-03-03T07:00:00.000Z","volume":{"duration":15,"end":0.9,"start":0.2}}])"_s;
}

void TestAlarms::changesKeepTheStoredTextOfEarlierVersions()
{
    QFETCH(QString, change);
    QFETCH(QString, stored);
    m_clock.setNow(QDateTime(QDate(2025, 3, 3), QTime(7, 0), QTimeZone::utc()).toLocalTime());
    // A record of an earlier version, with a member that this one does not know.
    QVERIFY(m_alarms->importAlarms(uR"([{"id":"alarm-1740808800000-k3j5h7g9q","time":"06:30","label":"Work",)"
                                   uR"("enabled":false,"repeatType":"once","days":["mo","fr"],"sound":"harp",)"
                                   uR"("volume":{"start":0.2,"end":0.9,"duration":15},)"
                                   uR"("snooze":{"enabled":true,"duration":7},"fadeEnabled":true,)"
                                   uR"("createdAt":"2025-03-01T06:00:00.000Z","note":"kept"}])"_s));
    m_panel->alarmList().renderAlarms();
    AlarmEditorDialog& editor = m_panel->editor();
    if (change.startsWith(u"edit"_s)) {
        QTest::mouseClick(child<QWidget>(row(0), "alarm-info"), Qt::LeftButton);
        QVERIFY(editor.isOpen());
        child<QLineEdit>(&editor, "alarm-label")->setText(u"Gym"_s);
        QTest::mouseClick(child<QPushButton>(&editor, "day-sa"), Qt::LeftButton);
        child<QSlider>(&editor, "volume-slider")->setValue(40);
        if (change == u"edit without fade"_s) {
            QTest::mouseClick(child<QPushButton>(&editor, "type-recurring"), Qt::LeftButton);
            child<QComboBox>(&editor, "alarm-sound")->setCurrentIndex(8);
            child<QCheckBox>(&editor, "fade-enabled")->setChecked(false);
            child<QCheckBox>(&editor, "snooze-enabled")->setChecked(false);
            child<QSpinBox>(&editor, "snooze-duration")->setValue(12);
        }
        QTest::mouseClick(child<QPushButton>(&editor, "save-alarm"), Qt::LeftButton);
    } else if (change == u"new"_s) {
        QTest::mouseClick(child<QPushButton>(m_panel, "add-alarm-btn"), Qt::LeftButton);
        QVERIFY(editor.isOpen());
        QTest::mouseClick(child<QPushButton>(&editor, "save-alarm"), Qt::LeftButton);
    } else {
        QTest::mouseClick(child<QAbstractButton>(row(0), "alarm-toggle"), Qt::LeftButton);
    }
    QVERIFY(!editor.isOpen());

    QString text = m_store->value(Storage::kPrefix + AlarmManager::kStorageKey).value_or(QString());
    // A new alarm's id ends in random characters.
    text.replace(QRegularExpression(u"(\"id\":\"alarm-1740985200000-)[0-9a-z]{9}\""_s), u"\\1RANDOMSFX\""_s);
    QCOMPARE(text, stored);
}

void TestAlarms::savingWithoutADayAsksForOne()
{
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    for (const char* code : {"mo", "di", "mi", "do", "fr"})
        QTest::mouseClick(
            child<QPushButton>(&editor, QByteArray(QByteArray("day-") + code).constData()), Qt::LeftButton);
    child<QLineEdit>(&editor, "alarm-label")->setText(QStringLiteral("Kept"));
    QTest::mouseClick(child<QPushButton>(&editor, "save-alarm"), Qt::LeftButton);
    QCOMPARE(m_messages, QStringList {QStringLiteral("Please select at least one day.")});
    QVERIFY(editor.isOpen());
    QVERIFY(m_alarms->getAlarms().isEmpty());
    QCOMPARE(child<QLineEdit>(&editor, "alarm-label")->text(), QStringLiteral("Kept"));

    QTest::mouseClick(child<QPushButton>(&editor, "day-so"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&editor, "save-alarm"), Qt::LeftButton);
    QVERIFY(!editor.isOpen());
    QCOMPARE(m_alarms->getAlarms().size(), 1);
    QCOMPARE(m_alarms->getAlarms().first().value(QStringLiteral("days")).toArray(), QJsonArray {QStringLiteral("so")});
}

void TestAlarms::messageBoxOpensWithoutBlocking()
{
    QWidget window;
    window.resize(700, 650);
    AlarmEditorDialog editor(*m_alarms, m_i18n.translate(), {}, inWindowMessage(&window, m_i18n.translate()), &window);
    window.show();
    editor.openNewAlarmModal();
    for (const char* code : {"mo", "di", "mi", "do", "fr"})
        child<QPushButton>(&editor, QByteArray(QByteArray("day-") + code).constData())->setChecked(false);
    editor.saveAlarm(); // returns at once: the message is open, not running its own loop
    // Inside the window, over the editor, and no window of its own.
    auto* message = child<WindowMessage>(&window, "window-message");
    QCOMPARE(message->text(), QStringLiteral("Please select at least one day."));
    QVERIFY(message->isVisible());
    QVERIFY(!message->isWindow());
    QVERIFY(message->isAncestorOf(window.childAt(window.rect().center())));
    QVERIFY(editor.isOpen());
    QTest::mouseClick(child<QPushButton>(message, "message-ok"), Qt::LeftButton);
    QVERIFY(!message->isVisible());
    QVERIFY(editor.isOpen());
}

void TestAlarms::deleteRemovesWithoutAsking()
{
    const QString id = m_alarms->addAlarm(alarmData(QStringLiteral("07:00"), QStringLiteral("Gone")))
                           .value(QStringLiteral("id"))
                           .toString();
    m_panel->alarmList().renderAlarms();
    m_panel->editor().editAlarm(id);
    QTest::mouseClick(child<QPushButton>(&m_panel->editor(), "delete-alarm"), Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_panel->editor().isOpen());
    QVERIFY(m_alarms->getAlarms().isEmpty());
    QVERIFY(m_panel->isOpen());
    QVERIFY(!row(0));
    QCOMPARE(child<QLabel>(&m_panel->alarmList(), "empty-state")->text(), QStringLiteral("No alarms set"));
}

void TestAlarms::closingByCrossOrBackdrop()
{
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    auto* cross = child<QPushButton>(&editor, "close-modal");
    QVERIFY(cross->property("keepsClick").toBool());
    QTest::mouseClick(cross, Qt::LeftButton);
    QVERIFY(!editor.isOpen());
    QVERIFY(editor.isHidden());

    // A click on the dialog itself is not one on the backdrop.
    editor.openNewAlarmModal();
    QSignalSpy backdrop(&editor, &AlarmEditorDialog::backdropClicked);
    auto* dialog = child<QWidget>(&editor, "modal-content");
    QTest::mouseClick(&editor, Qt::LeftButton, {}, dialog->geometry().center());
    QVERIFY(editor.isOpen());
    QCOMPARE(backdrop.size(), 0);
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!editor.isOpen());
    QCOMPARE(backdrop.size(), 1);
    QVERIFY(m_alarms->getAlarms().isEmpty());
}

void TestAlarms::enterInAFieldNeitherSavesNorCloses()
{
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    for (QWidget* field : {static_cast<QWidget*>(child<QLineEdit>(&editor, "alarm-label")),
             static_cast<QWidget*>(child<QTimeEdit>(&editor, "alarm-time")),
             static_cast<QWidget*>(child<QSpinBox>(&editor, "snooze-duration"))}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    }
    QVERIFY(editor.isOpen());
    QVERIFY(m_alarms->getAlarms().isEmpty());
}

void TestAlarms::tallFormScrollsBetweenHeaderAndActions()
{
    m_window->resize(760, 420);
    AlarmEditorDialog& editor = m_panel->editor();
    editor.openNewAlarmModal();
    QCOMPARE(editor.geometry(), m_window->rect());
    auto* dialog = child<QWidget>(&editor, "modal-content");
    QVERIFY(dialog->geometry().top() >= 0);
    QVERIFY(dialog->geometry().bottom() < 420);
    QCOMPARE(dialog->width(), 380);
    auto* scroll = child<QScrollArea>(&editor, "modal-scroll");
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    const QPoint saveInDialog = child<QWidget>(&editor, "save-alarm")->mapTo(dialog, QPoint(0, 0));
    QVERIFY(saveInDialog.y() + child<QWidget>(&editor, "save-alarm")->height() <= dialog->height());
    QVERIFY(child<QWidget>(&editor, "close-modal")->mapTo(dialog, QPoint(0, 0)).y() >= 0);

    m_window->resize(760, 900);
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
}

void TestAlarms::languageChangeRedrawsListAndTitle()
{
    m_alarms->addAlarm(
        alarmData(QStringLiteral("07:00"), QString(), {{QStringLiteral("repeatType"), QStringLiteral("once")}}));
    m_panel->alarmList().renderAlarms();
    m_panel->editor().openNewAlarmModal();

    I18nWidgets::bindWindow(m_i18n, m_window.get());
    m_i18n.setLanguage(QStringLiteral("de"), false);
    // What the start-up's language handler runs: the list draw, then the panel's own texts.
    m_panel->alarmList().renderAlarms();
    m_panel->retranslate();
    QVERIFY(row(0));
    QCOMPARE(child<QLabel>(row(0), "alarm-details")->text(), QStringLiteral("Wecker"));
    QCOMPARE(child<QLabel>(row(0), "badge-once")->text(), QStringLiteral("Einmalig"));
    QCOMPARE(child<QLabel>(&m_panel->editor(), "modal-title")->text(), QStringLiteral("Neuer Wecker"));
    QCOMPARE(child<QComboBox>(&m_panel->editor(), "alarm-sound")->itemText(0), QStringLiteral("🌅 Sanftes Erwachen"));
}

QTEST_MAIN(TestAlarms)
#include "tst_settings_alarms.moc"
