#include "core/PreferenceStore.h"
#include "tests/core/CoreDoubles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SleepModeSettings)

class TestPreferenceStore : public QObject
{
    Q_OBJECT

    QString path() const { return m_dir.filePath(u"Lerchruf.conf"_s); }

private slots:
    void init() { QFile::remove(path()); }

    void emptyStoreGivesDefaults()
    {
        KeyValueStore store(path());
        PreferenceStore prefs(store);
        QCOMPARE(prefs.loadTimeFormat(), true);
        QCOMPARE(prefs.loadTimeFormat(false), false); // absent: the current value stays
        QCOMPARE(prefs.loadSleepModeSettings(), std::nullopt);
        QCOMPARE(prefs.loadPowerSettings(), std::nullopt);
        QCOMPARE(prefs.loadLanguage(), std::nullopt);
    }

    void switchTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << u"true"_s << true;
        QTest::newRow("false") << u"false"_s << false;
        QTest::newRow("upper case TRUE") << u"TRUE"_s << false;
        QTest::newRow("one") << u"1"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("padded") << u" true"_s << false;
    }
    void switchTexts()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        KeyValueStore store(path());
        QVERIFY(store.setValue(u"use24HourFormat"_s, stored));
        QVERIFY(store.setValue(u"preventSleepEnabled"_s, stored));
        PreferenceStore prefs(store);
        QCOMPARE(prefs.loadTimeFormat(), on);
        QCOMPARE(prefs.loadPowerSettings(), std::optional<bool>(on));
    }

    void switchesAreWrittenAsPlainText()
    {
        KeyValueStore store(path());
        PreferenceStore prefs(store);
        QVERIFY(prefs.saveTimeFormat(false));
        QVERIFY(prefs.savePowerSettings(true));
        QVERIFY(prefs.saveLanguage(u"de"_s));
        KeyValueStore reopened(path());
        QCOMPARE(reopened.value(u"use24HourFormat"_s), std::optional<QString>(u"false"_s));
        QCOMPARE(reopened.value(u"preventSleepEnabled"_s), std::optional<QString>(u"true"_s));
        QCOMPARE(reopened.value(u"lerchruf-language"_s), std::optional<QString>(u"de"_s));
    }

    void language_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::newRow("de") << u"de"_s << std::optional<QString>(u"de"_s);
        QTest::newRow("en") << u"en"_s << std::optional<QString>(u"en"_s);
        QTest::newRow("fr counts as absent") << u"fr"_s << std::optional<QString>();
        QTest::newRow("DE counts as absent") << u"DE"_s << std::optional<QString>();
        QTest::newRow("de-DE counts as absent") << u"de-DE"_s << std::optional<QString>();
    }
    void language()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<QString>, language);
        KeyValueStore store(path());
        QVERIFY(store.setValue(u"lerchruf-language"_s, stored));
        QCOMPARE(PreferenceStore(store).loadLanguage(), language);
    }

    void sleepModeLoading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<SleepModeSettings>>("expected");
        const SleepModeSettings defaults;
        SleepModeSettings full;
        full.enabled = true;
        full.brightness = 35;
        full.autoStartTime = u"23:15"_s;
        full.autoEndTime = u"05:30"_s;
        SleepModeSettings partial;
        partial.enabled = true;
        QTest::newRow("empty value") << QString() << std::optional<SleepModeSettings>();
        QTest::newRow("not json") << u"{enabled:true"_s << std::optional<SleepModeSettings>();
        QTest::newRow("a list") << u"[true,20]"_s << std::optional<SleepModeSettings>();
        QTest::newRow("a string") << u"\"on\""_s << std::optional<SleepModeSettings>();
        QTest::newRow("empty object") << u"{}"_s << std::optional<SleepModeSettings>(defaults);
        QTest::newRow("all members, active while saved")
            << u"{\"enabled\":true,\"brightness\":35,\"autoStartTime\":\"23:15\",\"autoEndTime\":\"05:30\","
               "\"isActive\":true}"_s
            << std::optional<SleepModeSettings>(full);
        QTest::newRow("members missing") << u"{\"enabled\":true}"_s << std::optional<SleepModeSettings>(partial);
        QTest::newRow("wrong types keep defaults")
            << u"{\"enabled\":\"yes\",\"brightness\":\"35\",\"autoStartTime\":2300,\"autoEndTime\":null}"_s
            << std::optional<SleepModeSettings>(defaults);
    }
    void sleepModeLoading()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<SleepModeSettings>, expected);
        KeyValueStore store(path());
        QVERIFY(store.setValue(u"sleepModeSettings"_s, stored));
        QCOMPARE(PreferenceStore(store).loadSleepModeSettings(), expected);
    }

    void sleepModeIsWrittenCompactInOrder()
    {
        KeyValueStore store(path());
        PreferenceStore prefs(store);
        SleepModeSettings settings;
        settings.enabled = true;
        QVERIFY(prefs.saveSleepModeSettings(settings));
        QCOMPARE(KeyValueStore(path()).value(u"sleepModeSettings"_s),
            std::optional<QString>(u"{\"enabled\":true,\"brightness\":20,\"autoStartTime\":\"22:00\","
                                   "\"autoEndTime\":\"06:00\",\"isActive\":false}"_s));
        settings.isActive = true;
        settings.brightness = 55;
        settings.autoEndTime = u"07:\"30"_s;
        QVERIFY(prefs.saveSleepModeSettings(settings));
        QCOMPARE(KeyValueStore(path()).value(u"sleepModeSettings"_s),
            std::optional<QString>(u"{\"enabled\":true,\"brightness\":55,\"autoStartTime\":\"22:00\","
                                   "\"autoEndTime\":\"07:\\\"30\",\"isActive\":true}"_s));
        settings.isActive = false;
        QCOMPARE(prefs.loadSleepModeSettings(), std::optional<SleepModeSettings>(settings));
    }

    void unwritableStoreKeepsDefaultsAndReportsWrites()
    {
        FailingKeyValueStore store(path());
        store.failWrites = true;
        PreferenceStore prefs(store);
        QVERIFY(!prefs.saveTimeFormat(false));
        QVERIFY(!prefs.saveSleepModeSettings({}));
        QCOMPARE(prefs.loadTimeFormat(), true);
        QCOMPARE(prefs.loadSleepModeSettings(), std::nullopt);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preferencestore.moc"
