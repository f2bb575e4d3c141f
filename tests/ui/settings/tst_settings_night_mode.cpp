// Night mode: the period rule, when the dimming starts and ends on a simulated clock, and what the
// sleep-mode controls store.
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "i18n/I18n.h"
#include "i18n/widgets/I18nWidgets.h"
#include "tests/support/ManualClock.h"
#include "ui/settings/NightPeriod.h"
#include "ui/settings/SleepModeSection.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

// Runs a SleepModeSection without a window, on a clock that moves when told to and a store kept in
// a temporary directory. The tests reach its controls by object name and compare three things: the
// live settings, the signal carrying the brightness factor, and the JSON record. Qt Test calls
// init() and cleanup() around each test and each data row, so stored preferences do not pass from
// one to the next. Sections are local to the tests and so are gone before cleanup() removes what
// they were built on.
class TestNightMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void period_data();
    void period();
    void dimmingFollowsTheMinuteCheckWithinASecond();
    void restartInsideThePeriodDimsAtStartUp_data();
    void restartInsideThePeriodDimsAtStartUp();
    void nothingStoredKeepsTheDefaults();
    void switchingOnStoresBeforeDimmingAndOffLiftsAtOnce();
    void brightnessSliderFollowsLiveAndIsStoredOnRelease();
    void clearedTimeEntryStopsTheDimming();
    void timeEntriesTakeOnlyTheShapeOfATime_data();
    void timeEntriesTakeOnlyTheShapeOfATime();

private:
    QJsonObject storedRecord() const;
    void store(const QJsonObject& record);
    std::unique_ptr<SleepModeSection> makeSection();

    // Each of these rests on the one before: the store's file lies in the directory, and the
    // preferences are built on the store.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<ManualClock> m_clock;
    // Built once for the whole test object, unlike the members above that init() renews. The fixed
    // English list keeps the captions independent of the machine's language.
    I18n m_i18n {nullptr, nullptr, {QStringLiteral("en")}};
};

void TestNightMode::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<KeyValueStore>(m_dir->filePath(QStringLiteral("prefs.ini")));
    m_preferences = std::make_unique<PreferenceStore>(*m_store);
    // Noon lies outside the default night period; tests that need the night set the clock before
    // they make a section.
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
}

void TestNightMode::cleanup()
{
    // Taken down in reverse order of creation, so the preferences go before their store, and the
    // store before QTemporaryDir deletes the directory with its file.
    m_preferences.reset();
    m_store.reset();
    m_dir.reset();
}

// A field missing from the record reads as undefined, which is not equal to a QJsonValue of false
// or of an empty string, so the comparisons below also prove that the field was written.
QJsonObject TestNightMode::storedRecord() const
{
    return QJsonDocument::fromJson(m_store->value(PreferenceStore::kSleepModeKey).value_or(QString()).toUtf8())
        .object();
}

// Replaces the whole record. Fields a test leaves out are missing from the store, and the section
// has to fall back to its defaults for them.
void TestNightMode::store(const QJsonObject& record)
{
    m_store->setValue(
        PreferenceStore::kSleepModeKey, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

// Does not load anything: a test calls loadSleepModeSettings() itself, after it has filled the
// store and set the clock.
std::unique_ptr<SleepModeSection> TestNightMode::makeSection()
{
    return std::make_unique<SleepModeSection>(*m_preferences, *m_clock, m_i18n.translate());
}

// The rule in the table: the start belongs to the period and the end does not, and a start later
// than the end runs over midnight. Equal times give an empty period, not a whole day, and a text
// that is not exactly two digits, a colon and two digits within range gives none.
void TestNightMode::period_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("dimmed");
    const QString s22 = QStringLiteral("22:00"), s06 = QStringLiteral("06:00");
    // The last second before the start, which shows that the time is not rounded up to the next
    // minute.
    QTest::newRow("over midnight, 21:59") << s22 << s06 << QTime(21, 59, 59) << false;
    QTest::newRow("over midnight, 22:00") << s22 << s06 << QTime(22, 0) << true;
    QTest::newRow("over midnight, 23:59") << s22 << s06 << QTime(23, 59) << true;
    QTest::newRow("over midnight, 00:00") << s22 << s06 << QTime(0, 0) << true;
    QTest::newRow("over midnight, 05:59") << s22 << s06 << QTime(5, 59, 59) << true;
    QTest::newRow("over midnight, 06:00") << s22 << s06 << QTime(6, 0) << false;
    QTest::newRow("afternoon, 12:59") << QStringLiteral("13:00") << QStringLiteral("14:00") << QTime(12, 59) << false;
    QTest::newRow("afternoon, 13:00") << QStringLiteral("13:00") << QStringLiteral("14:00") << QTime(13, 0) << true;
    QTest::newRow("afternoon, 13:59") << QStringLiteral("13:00") << QStringLiteral("14:00") << QTime(13, 59) << true;
    QTest::newRow("afternoon, 14:00") << QStringLiteral("13:00") << QStringLiteral("14:00") << QTime(14, 0) << false;
    QTest::newRow("equal times, at them") << s22 << s22 << QTime(22, 0) << false;
    QTest::newRow("equal times, elsewhere") << s22 << s22 << QTime(3, 0) << false;
    QTest::newRow("cleared start") << QString() << s06 << QTime(3, 0) << false;
    QTest::newRow("cleared end") << s22 << QString() << QTime(23, 0) << false;
    QTest::newRow("half-typed end") << s22 << QStringLiteral("06:") << QTime(23, 0) << false;
    // The clock times of the malformed rows are chosen to tell: were 24:00 read as midnight, 03:00
    // would lie between it and 06:00 and come out dimmed.
    QTest::newRow("hour 24 is no time") << QStringLiteral("24:00") << s06 << QTime(3, 0) << false;
    QTest::newRow("minute 60 is no time") << s22 << QStringLiteral("05:60") << QTime(23, 0) << false;
    // The rule itself wants two hour digits. Read leniently, 7:30 to 06:00 would run over midnight
    // and include 03:00.
    QTest::newRow("one-digit hour") << QStringLiteral("7:30") << s06 << QTime(3, 0) << false;
    QTest::newRow("space after") << s22 << QStringLiteral("06:00 ") << QTime(23, 0) << false;
    // The digits are Arabic-Indic twos. Qt can count such characters as digits, so a loose check
    // would read 22:00 and dim at 03:00.
    QTest::newRow("other digits") << QStringLiteral("\u0662\u0662:00") << s06 << QTime(3, 0) << false;
    // The shortest period over midnight: one minute, from 23:59 up to but not including 00:00.
    QTest::newRow("latest minute") << QStringLiteral("23:59") << QStringLiteral("00:00") << QTime(23, 59) << true;
}

void TestNightMode::period()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QTime, now);
    QFETCH(bool, dimmed);
    QCOMPARE(isInNightPeriod(now, start, end), dimmed);
}

void TestNightMode::dimmingFollowsTheMinuteCheckWithinASecond()
{
    // No times are stored, so the default period of 22:00 to 06:00 applies.
    store(QJsonObject {{QStringLiteral("enabled"), true}, {QStringLiteral("brightness"), 30}});
    // Deliberately off the full minute. A plain 60 s interval from here would fire at 21:59:17.250
    // and 22:00:17.250; the test wants the change at 22:00:00.000, so the checks have to line up
    // with the clock.
    m_clock->setNow(QDateTime(QDate(2025, 3, 3), QTime(21, 58, 17, 250)));
    auto section = makeSection();
    QSignalSpy factor(section.get(), &SleepModeSection::nightDimmingChanged);
    section->loadSleepModeSettings();
    section->checkSleepModeTime();
    section->startMinuteCheck();

    m_clock->advanceTo(QDateTime(QDate(2025, 3, 3), QTime(21, 59, 59, 999)));
    QVERIFY(!section->settings().isActive);
    // Expected log lines have to be announced before they appear. Qt Test fails the test if the
    // message does not come, so this is a check as well.
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 30");
    m_clock->advance(1); // 22:00:00.000
    QVERIFY(section->settings().isActive);
    // The stored percentage divided by 100: 30 gives 0.3.
    QCOMPARE(section->brightnessFactor(), 0.3);
    QCOMPARE(factor.last(), (QList<QVariant> {true, 0.3}));

    // Eight hours on and over the date change, one millisecond before the end: still dimmed.
    m_clock->advanceTo(QDateTime(QDate(2025, 3, 4), QTime(5, 59, 59, 999)));
    QVERIFY(section->settings().isActive);
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode deactivated");
    m_clock->advance(1); // 06:00:00.000
    QVERIFY(!section->settings().isActive);
    // Full brightness is signalled as a factor of 1.0 together with false.
    QCOMPARE(factor.last(), (QList<QVariant> {false, 1.0}));
}

// Both rows expect the same outcome, because the stored flag must not decide whether the dimming
// starts.
void TestNightMode::restartInsideThePeriodDimsAtStartUp_data()
{
    QTest::addColumn<bool>("storedActive");
    QTest::newRow("stored while dimmed") << true;
    QTest::newRow("stored while bright") << false;
}

void TestNightMode::restartInsideThePeriodDimsAtStartUp()
{
    QFETCH(bool, storedActive);
    store(QJsonObject {{QStringLiteral("enabled"), true}, {QStringLiteral("brightness"), 20},
        {QStringLiteral("autoStartTime"), QStringLiteral("22:00")},
        {QStringLiteral("autoEndTime"), QStringLiteral("06:00")}, {QStringLiteral("isActive"), storedActive}});
    m_clock->setNow(QDateTime(QDate(2025, 3, 3), QTime(23, 30)));
    auto section = makeSection();
    section->loadSleepModeSettings();
    // Loading leaves the section bright even if the record says isActive. The check that follows
    // then sees a change and goes through the normal activation, including its log line.
    QVERIFY(!section->settings().isActive);
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 20");
    section->checkSleepModeTime();
    QVERIFY(section->settings().isActive);
    QCOMPARE(section->brightnessFactor(), 0.2);
    QVERIFY(section->findChild<QAbstractButton*>(QStringLiteral("sleep-mode-toggle"))->isChecked());
    // The section is not shown in this test, so isVisible() would be false in either case;
    // isHidden() tells whether the options were hidden explicitly.
    QVERIFY(!section->findChild<QFrame*>(QStringLiteral("sleep-mode-options"))->isHidden());
}

void TestNightMode::nothingStoredKeepsTheDefaults()
{
    auto section = makeSection();
    section->loadSleepModeSettings();
    QCOMPARE(section->findChild<QSlider*>(QStringLiteral("sleep-brightness"))->value(), 20);
    QCOMPARE(section->findChild<QLabel*>(QStringLiteral("brightness-value"))->text(), QStringLiteral("20%"));
    QCOMPARE(section->findChild<QLineEdit*>(QStringLiteral("sleep-auto-start"))->text(), QStringLiteral("22:00"));
    QCOMPARE(section->findChild<QLineEdit*>(QStringLiteral("sleep-auto-end"))->text(), QStringLiteral("06:00"));
    QVERIFY(!section->findChild<QAbstractButton*>(QStringLiteral("sleep-mode-toggle"))->isChecked());
    QVERIFY(section->findChild<QFrame*>(QStringLiteral("sleep-mode-options"))->isHidden());
    // Loading must not write the defaults back, so an untouched installation keeps no record.
    QVERIFY(!m_store->value(PreferenceStore::kSleepModeKey));
}

void TestNightMode::switchingOnStoresBeforeDimmingAndOffLiftsAtOnce()
{
    // Inside the default period, so the switch takes effect at once, without waiting for a minute
    // check.
    m_clock->setNow(QDateTime(QDate(2025, 3, 3), QTime(23, 0)));
    auto section = makeSection();
    section->loadSleepModeSettings();
    auto* toggle = section->findChild<QAbstractButton*>(QStringLiteral("sleep-mode-toggle"));

    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 20");
    toggle->click();
    // Written with isActive still false: the dimming begins after the write.
    QCOMPARE(storedRecord().value(QStringLiteral("enabled")), QJsonValue(true));
    // The stored flag lags one step behind the live one: false here although the section is
    // dimmed, true after switching off although it is bright. That is why a load cannot rely on
    // it.
    QCOMPARE(storedRecord().value(QStringLiteral("isActive")), QJsonValue(false));
    QVERIFY(section->settings().isActive);
    QVERIFY(!section->findChild<QFrame*>(QStringLiteral("sleep-mode-options"))->isHidden());

    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode deactivated");
    toggle->click();
    QVERIFY(!section->settings().isActive);
    QCOMPARE(section->brightnessFactor(), 1.0);
    QVERIFY(section->findChild<QFrame*>(QStringLiteral("sleep-mode-options"))->isHidden());
    QCOMPARE(storedRecord().value(QStringLiteral("enabled")), QJsonValue(false));
    QCOMPARE(storedRecord().value(QStringLiteral("isActive")), QJsonValue(true)); // written before lifting
}

void TestNightMode::brightnessSliderFollowsLiveAndIsStoredOnRelease()
{
    m_clock->setNow(QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
    auto section = makeSection();
    auto* slider = section->findChild<QSlider*>(QStringLiteral("sleep-brightness"));
    auto* value = section->findChild<QLabel*>(QStringLiteral("brightness-value"));
    QSignalSpy factor(section.get(), &SleepModeSection::nightDimmingChanged);

    // Not dimmed: only the text follows.
    slider->setSliderDown(true);
    slider->setValue(60);
    QCOMPARE(value->text(), QStringLiteral("60%"));
    QCOMPARE(factor.size(), 0);
    // Nothing has been stored at this point, neither on construction nor during the drag; the
    // release creates the record.
    QVERIFY(!m_store->value(PreferenceStore::kSleepModeKey));
    slider->setSliderDown(false);
    QCOMPARE(storedRecord().value(QStringLiteral("brightness")), QJsonValue(60));

    // Dimmed: the clock follows the slider while it moves; nothing is written until release.
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 60");
    // Activated directly, since noon lies outside the period. The minute check was not started, so
    // nothing ends the dimming during the test.
    section->activateSleepMode();
    slider->setSliderDown(true);
    slider->setValue(5);
    QCOMPARE(section->brightnessFactor(), 0.05);
    QCOMPARE(factor.last(), (QList<QVariant> {true, 0.05}));
    QCOMPARE(storedRecord().value(QStringLiteral("brightness")), QJsonValue(60));
    slider->setValue(100);
    // At 100 the factor is 1.0, the same as without dimming, yet night mode remains active, as the
    // stored flag confirms below.
    QCOMPARE(section->brightnessFactor(), 1.0);
    slider->setSliderDown(false);
    QCOMPARE(storedRecord().value(QStringLiteral("brightness")), QJsonValue(100));
    QCOMPARE(storedRecord().value(QStringLiteral("isActive")), QJsonValue(true));
}

void TestNightMode::clearedTimeEntryStopsTheDimming()
{
    store(QJsonObject {{QStringLiteral("enabled"), true}});
    m_clock->setNow(QDateTime(QDate(2025, 3, 3), QTime(23, 0)));
    auto section = makeSection();
    section->loadSleepModeSettings();
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 20");
    section->checkSleepModeTime();

    auto* start = section->findChild<QLineEdit*>(QStringLiteral("sleep-auto-start"));
    start->setFocus();
    // With everything selected, one Delete empties the entry in a single edit, so no half-deleted
    // time comes in between.
    start->selectAll();
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode deactivated");
    QTest::keyClick(start, Qt::Key_Delete);
    QCOMPARE(start->text(), QString());
    QVERIFY(!section->settings().isActive);
    // Unlike a half-typed time, an empty entry is stored at once and ends the dimming without the
    // entry being left.
    QCOMPARE(storedRecord().value(QStringLiteral("autoStartTime")), QJsonValue(QString()));

    // Typing a time again: half-typed changes nothing, the complete one counts.
    QTest::keyClicks(start, QStringLiteral("22:"));
    QCOMPARE(storedRecord().value(QStringLiteral("autoStartTime")), QJsonValue(QString()));
    QTest::ignoreMessage(QtInfoMsg, "Sleep Mode activated - Brightness: 20");
    // After the 3 the entry reads 22:3 and still does not count; the 0 completes 22:30. At 23:00
    // that period is running, so the dimming returns on the last keystroke.
    QTest::keyClicks(start, QStringLiteral("30"));
    QCOMPARE(storedRecord().value(QStringLiteral("autoStartTime")), QJsonValue(QStringLiteral("22:30")));
    QVERIFY(section->settings().isActive);
}

// The validator judges shape, not meaning: up to two digits, a colon, up to two digits. Unfinished
// text has to be acceptable too, because QLineEdit does not report editing as finished while its
// validator finds the text unacceptable.
void TestNightMode::timeEntriesTakeOnlyTheShapeOfATime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("an hour digit") << QStringLiteral("2") << true;
    QTest::newRow("hour and colon") << QStringLiteral("22:") << true;
    QTest::newRow("a colon alone") << QStringLiteral(":") << true;
    QTest::newRow("one minute digit") << QStringLiteral("22:3") << true;
    QTest::newRow("a whole time") << QStringLiteral("22:30") << true;
    QTest::newRow("three hour digits") << QStringLiteral("223") << false;
    QTest::newRow("three minute digits") << QStringLiteral("22:300") << false;
    QTest::newRow("two colons") << QStringLiteral("1:2:3") << false;
    QTest::newRow("letters") << QStringLiteral("ab") << false;
    // The count is right, but the characters are not ASCII digits, so the entry refuses them just
    // as the period rule does.
    QTest::newRow("other digits") << QStringLiteral("\u0662\u0662") << false;
    QTest::newRow("a space") << QStringLiteral("22 30") << false;
}

void TestNightMode::timeEntriesTakeOnlyTheShapeOfATime()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    const std::unique_ptr<SleepModeSection> section = makeSection();
    for (const char* id : {"sleep-auto-start", "sleep-auto-end"}) {
        const auto* entry = section->findChild<QLineEdit*>(QLatin1String(id));
        // Both pointers are checked before use, so a renamed entry or a missing validator fails
        // here and does not crash.
        QVERIFY(entry && entry->validator());
        int position = 0;
        // Intermediate counts as not taken, so a text the validator would merely tolerate while
        // typing does not pass for an accepted one.
        QCOMPARE(entry->validator()->validate(text, position) == QValidator::Acceptable, taken);
    }
}

// The widgets need a QApplication, which this macro sets up before it runs the test object.
QTEST_MAIN(TestNightMode)
#include "tst_settings_night_mode.moc"
