// The power and wake-helper sections against a scripted host: what is sent, when, and what the user
// sees while answers are slow, fail or never come.
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "i18n/I18n.h"
#include "i18n/widgets/I18nWidgets.h"
#include "tests/support/ComputerTexts.h"
#include "tests/support/RecordingBridge.h"
#include "ui/settings/PowerSection.h"
#include "ui/settings/WakeHelperSection.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(CommandReply)

class TestHostSections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchingPowerOnSendsOneRequestAndOffSendsNothing();
    void storedPowerOnAsksAtStartAndOnEachRenewal();
    void keepAwakeShowsWhatTheReplySays_data();
    void keepAwakeShowsWhatTheReplySays();

    void startUpShowsInstalledStateAndNextWakeAfterTheSync();
    void startUpWithNoHelperShowsNotInstalled();
    void installSuccessSynchronisesBeforeTheButtonReturns();
    void failedInstallOrRemovalShowsTheErrorThenTheFreshState_data();
    void failedInstallOrRemovalShowsTheErrorThenTheFreshState();
    void removalHidesTheInfoLine();
    void languageChangeWhileRemovingKeepsTheButtonDisabled();
    void withoutBridgeTheSectionStaysCheckingAndExplains();

private:
    struct Wake
    {
        std::unique_ptr<WakeHelperSection> section;
        QList<std::function<void()>> pendingSyncs;
        QStringList messages;
    };
    void makeWake(Wake& wake, CommandCaller* bridge);
    static QPushButton* button(QWidget* root)
    {
        return root->findChild<QPushButton*>(QStringLiteral("install-helper-btn"));
    }
    static QString text(QWidget* root, const char* name)
    {
        return root->findChild<QLabel*>(QLatin1String(name))->text();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<PreferenceStore> m_preferences;
    I18n m_i18n {nullptr, nullptr, {QStringLiteral("en")}};
    RecordingBridge m_bridge;
};

void TestHostSections::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<KeyValueStore>(m_dir->filePath(QStringLiteral("prefs.ini")));
    m_preferences = std::make_unique<PreferenceStore>(*m_store);
    m_bridge = RecordingBridge();
    m_i18n.setLanguage(QStringLiteral("en"), false);
}

void TestHostSections::cleanup()
{
    m_preferences.reset();
    m_store.reset();
    m_dir.reset();
}

void TestHostSections::makeWake(Wake& wake, CommandCaller* bridge)
{
    wake.section = std::make_unique<WakeHelperSection>(
        bridge, [&wake](std::function<void()> done) { wake.pendingSyncs.append(std::move(done)); },
        [&wake](const QString& text) { wake.messages.append(text); }, m_i18n.translate());
}

void TestHostSections::switchingPowerOnSendsOneRequestAndOffSendsNothing()
{
    PowerSection power(*m_preferences, &m_bridge, m_i18n.translate());
    auto* toggle = power.findChild<QAbstractButton*>(QStringLiteral("prevent-sleep-toggle"));
    QVERIFY(toggle);
    QCOMPARE(text(&power, "power-status"), ComputerTexts::offEn());

    toggle->click();
    // The text follows the switch before the host has answered, but claims nothing yet.
    QCOMPARE(text(&power, "power-status"), QStringLiteral("Asking to keep the computer awake…"));
    QVERIFY(!power.findChild<QLabel*>(QStringLiteral("power-status"))->property("active").toBool());
    QCOMPARE(m_bridge.commands(), QStringList {QStringLiteral("prevent_sleep")});
    QCOMPARE(m_bridge.calls().first().args, (QJsonObject {{QStringLiteral("minutes"), 720}}));
    QCOMPARE(m_preferences->loadPowerSettings(), std::optional<bool>(true));
    QTest::ignoreMessage(QtInfoMsg, "Prevent Sleep: caffeinate started");
    m_bridge.answer(QStringLiteral("prevent_sleep"), RecordingBridge::ok(QStringLiteral("caffeinate started")));
    QCOMPARE(text(&power, "power-status"), ComputerTexts::heldEn());
    QVERIFY(power.findChild<QLabel*>(QStringLiteral("power-status"))->property("active").toBool());

    toggle->click();
    QCOMPARE(text(&power, "power-status"), ComputerTexts::offEn());
    QVERIFY(!power.findChild<QLabel*>(QStringLiteral("power-status"))->property("active").toBool());
    QCOMPARE(m_bridge.calls().size(), 1);
    QCOMPARE(m_preferences->loadPowerSettings(), std::optional<bool>(false));
}

void TestHostSections::storedPowerOnAsksAtStartAndOnEachRenewal()
{
    m_preferences->savePowerSettings(true);
    PowerSection power(*m_preferences, &m_bridge, m_i18n.translate());
    power.loadPowerSettings();
    QCOMPARE(m_bridge.count(QStringLiteral("prevent_sleep")), 1);
    QVERIFY(power.findChild<QAbstractButton*>(QStringLiteral("prevent-sleep-toggle"))->isChecked());
    QCOMPARE(text(&power, "power-status"), QStringLiteral("Asking to keep the computer awake…"));
    QTest::ignoreMessage(QtInfoMsg, "Prevent Sleep: Sleep prevented for 720 minutes");
    m_bridge.answer(
        QStringLiteral("prevent_sleep"), RecordingBridge::ok(QStringLiteral("Sleep prevented for 720 minutes")));

    // A renewal on its way leaves the held keep-awake shown as held.
    power.renewPreventSleep();
    QCOMPARE(text(&power, "power-status"), ComputerTexts::heldEn());
    QCOMPARE(m_bridge.count(QStringLiteral("prevent_sleep")), 2);
    QCOMPARE(m_bridge.calls().last().args, (QJsonObject {{QStringLiteral("minutes"), 720}}));

    // Switched off, a renewal sends nothing.
    power.findChild<QAbstractButton*>(QStringLiteral("prevent-sleep-toggle"))->click();
    power.renewPreventSleep();
    QCOMPARE(m_bridge.count(QStringLiteral("prevent_sleep")), 2);
}

// Only the reply says whether the computer is kept awake; a reply to a request that has since been
// followed by another one, or by switching off, changes nothing.
void TestHostSections::keepAwakeShowsWhatTheReplySays_data()
{
    QTest::addColumn<QList<CommandReply>>("replies"); // to the requests in the order sent
    QTest::addColumn<bool>("switchOffBeforeTheReplies");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("marks");

    const QString held = ComputerTexts::heldEn();
    const QString off = ComputerTexts::offEn();
    const CommandReply refused
        = RecordingBridge::failure(QStringLiteral("Error: the login manager refused: Permission denied"));
    const CommandReply ok = RecordingBridge::ok(QStringLiteral("Sleep prevented for 720 minutes"));
    QTest::newRow("refused") << QList<CommandReply> {refused} << false
                             << QStringLiteral(
                                    "✗ Could not keep the computer awake: the login manager refused: Permission denied")
                             << QStringList {QStringLiteral("failed")};
    QTest::newRow("a failed renewal")
        << QList<CommandReply> {ok, refused} << false
        << QStringLiteral("✗ Could not keep the computer awake: the login manager refused: Permission denied")
        << QStringList {QStringLiteral("failed")};
    QTest::newRow("a renewal after a failure")
        << QList<CommandReply> {refused, ok} << false << held << QStringList {QStringLiteral("active")};
    QTest::newRow("answered after switching off") << QList<CommandReply> {ok} << true << off << QStringList {};
}

void TestHostSections::keepAwakeShowsWhatTheReplySays()
{
    QFETCH(QList<CommandReply>, replies);
    QFETCH(bool, switchOffBeforeTheReplies);
    QFETCH(QString, status);
    QFETCH(QStringList, marks);
    PowerSection power(*m_preferences, &m_bridge, m_i18n.translate());
    auto* toggle = power.findChild<QAbstractButton*>(QStringLiteral("prevent-sleep-toggle"));
    toggle->click();
    for (qsizetype i = 1; i < replies.size(); ++i)
        power.renewPreventSleep();
    if (switchOffBeforeTheReplies)
        toggle->click();
    for (const CommandReply& reply : std::as_const(replies)) {
        QTest::ignoreMessage(reply.ok ? QtInfoMsg : QtCriticalMsg,
            qPrintable(reply.ok ? QStringLiteral("Prevent Sleep: ") + reply.value.toString()
                                : QStringLiteral("prevent_sleep error: ") + reply.error));
        m_bridge.answer(QStringLiteral("prevent_sleep"), reply);
    }
    QCOMPARE(text(&power, "power-status"), status);
    auto* label = power.findChild<QLabel*>(QStringLiteral("power-status"));
    QCOMPARE(label->property("active").toBool(), marks.contains(QStringLiteral("active")));
    QCOMPARE(label->property("failed").toBool(), marks.contains(QStringLiteral("failed")));
    QCOMPARE(toggle->isChecked(), !switchOffBeforeTheReplies);
}

void TestHostSections::startUpShowsInstalledStateAndNextWakeAfterTheSync()
{
    Wake wake;
    makeWake(wake, &m_bridge);
    QWidget* root = wake.section.get();
    QCOMPARE(text(root, "helper-status-text"), QStringLiteral("Checking…"));
    wake.section->initWakeHelper();
    m_bridge.answer(QStringLiteral("is_wake_helper_installed"), RecordingBridge::ok(true));
    QCOMPARE(text(root, "helper-status-text"), QStringLiteral("Active"));
    QCOMPARE(button(root)->text(), QStringLiteral("Uninstall Helper"));
    QVERIFY(button(root)->property("btn-helper-uninstall").toBool());
    QVERIFY(root->findChild<QLabel*>(QStringLiteral("helper-status-dot"))->property("active").toBool());

    // The status is asked only once the sync has finished.
    QCOMPARE(wake.pendingSyncs.size(), 1);
    QCOMPARE(m_bridge.count(QStringLiteral("get_wake_helper_status")), 0);
    wake.pendingSyncs.takeFirst()();
    m_bridge.answer(QStringLiteral("get_wake_helper_status"),
        RecordingBridge::ok(QJsonObject {{QStringLiteral("installed"), true},
            {QStringLiteral("next_wake"), QStringLiteral("2025-03-04 06:59:30")}}));
    QVERIFY(!root->findChild<QFrame*>(QStringLiteral("wake-helper-info"))->isHidden());
    QCOMPARE(text(root, "wake-helper-next"), QStringLiteral("Next wake: 2025-03-04 06:59:30"));
}

void TestHostSections::startUpWithNoHelperShowsNotInstalled()
{
    Wake wake;
    makeWake(wake, &m_bridge);
    wake.section->initWakeHelper();
    m_bridge.answer(QStringLiteral("is_wake_helper_installed"), RecordingBridge::ok(false));
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Not installed"));
    QVERIFY(wake.section->findChild<QLabel*>(QStringLiteral("helper-status-dot"))->property("inactive").toBool());
    QVERIFY(button(wake.section.get())->property("btn-helper-install").toBool());
    QVERIFY(wake.pendingSyncs.isEmpty());
    QVERIFY(wake.section->findChild<QFrame*>(QStringLiteral("wake-helper-info"))->isHidden());
}

void TestHostSections::installSuccessSynchronisesBeforeTheButtonReturns()
{
    Wake wake;
    makeWake(wake, &m_bridge);
    wake.section->updateWakeHelperUI(false);
    QPushButton* b = button(wake.section.get());
    b->click();
    QVERIFY(!b->isEnabled());
    QCOMPARE(b->text(), QStringLiteral("Installing…"));
    // A second press while the host works starts nothing.
    b->click();
    QCOMPARE(m_bridge.count(QStringLiteral("install_wake_helper")), 1);

    QTest::ignoreMessage(QtInfoMsg, "Install result: Wake helper installed");
    m_bridge.answer(
        QStringLiteral("install_wake_helper"), RecordingBridge::ok(QStringLiteral("Wake helper installed")));
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Active"));
    QCOMPARE(b->text(), QStringLiteral("Uninstall Helper"));
    QCOMPARE(wake.pendingSyncs.size(), 1);
    QVERIFY(!b->isEnabled());
    wake.pendingSyncs.takeFirst()();
    QVERIFY(b->isEnabled());
    QVERIFY(wake.messages.isEmpty());
    // The info line belongs to start-up only.
    QVERIFY(wake.section->findChild<QFrame*>(QStringLiteral("wake-helper-info"))->isHidden());
}

void TestHostSections::failedInstallOrRemovalShowsTheErrorThenTheFreshState_data()
{
    QTest::addColumn<bool>("installedBefore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<CommandReply>("freshAnswer");
    QTest::addColumn<QString>("statusAfter");
    QTest::newRow("cancelled install, still not installed")
        << false << QStringLiteral("install_wake_helper") << RecordingBridge::ok(false)
        << QStringLiteral("Not installed");
    QTest::newRow("cancelled removal, still installed")
        << true << QStringLiteral("uninstall_wake_helper") << RecordingBridge::ok(true) << QStringLiteral("Active");
    QTest::newRow("failed removal, query fails too: not installed")
        << true << QStringLiteral("uninstall_wake_helper") << RecordingBridge::failure(QStringLiteral("launchctl"))
        << QStringLiteral("Not installed");
}

void TestHostSections::failedInstallOrRemovalShowsTheErrorThenTheFreshState()
{
    QFETCH(bool, installedBefore);
    QFETCH(QString, command);
    QFETCH(CommandReply, freshAnswer);
    QFETCH(QString, statusAfter);

    Wake wake;
    makeWake(wake, &m_bridge);
    wake.section->updateWakeHelperUI(installedBefore);
    QPushButton* b = button(wake.section.get());
    b->click();
    QVERIFY(!b->isEnabled());

    QTest::ignoreMessage(QtCriticalMsg, "Wake helper error: User canceled the operation.");
    m_bridge.answer(command, RecordingBridge::failure(QStringLiteral("User canceled the operation.")));
    QCOMPARE(wake.messages, QStringList {QStringLiteral("Error: User canceled the operation.")});
    QVERIFY(!b->isEnabled());
    QCOMPARE(m_bridge.pending(QStringLiteral("is_wake_helper_installed")), 1);

    m_bridge.answer(QStringLiteral("is_wake_helper_installed"), freshAnswer);
    QCOMPARE(text(wake.section.get(), "helper-status-text"), statusAfter);
    QVERIFY(b->isEnabled());
    QVERIFY(wake.pendingSyncs.isEmpty());
}

void TestHostSections::removalHidesTheInfoLine()
{
    Wake wake;
    makeWake(wake, &m_bridge);
    wake.section->initWakeHelper();
    m_bridge.answer(QStringLiteral("is_wake_helper_installed"), RecordingBridge::ok(true));
    wake.pendingSyncs.takeFirst()();
    m_bridge.answer(QStringLiteral("get_wake_helper_status"),
        RecordingBridge::ok(QJsonObject {{QStringLiteral("next_wake"), QStringLiteral("07:00")}}));
    auto* info = wake.section->findChild<QFrame*>(QStringLiteral("wake-helper-info"));
    QVERIFY(!info->isHidden());

    button(wake.section.get())->click();
    QCOMPARE(button(wake.section.get())->text(), QStringLiteral("Removing…"));
    m_bridge.answer(QStringLiteral("uninstall_wake_helper"), RecordingBridge::ok(QStringLiteral("removed")));
    QVERIFY(info->isHidden());
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Not installed"));
    QVERIFY(button(wake.section.get())->isEnabled());
}

void TestHostSections::languageChangeWhileRemovingKeepsTheButtonDisabled()
{
    Wake wake;
    makeWake(wake, &m_bridge);
    wake.section->updateWakeHelperUI(true);
    QPushButton* b = button(wake.section.get());
    b->click();
    QCOMPARE(b->text(), QStringLiteral("Removing…"));

    I18nWidgets::bindWindow(m_i18n, wake.section.get());
    m_i18n.setLanguage(QStringLiteral("de"), false);
    QCOMPARE(b->text(), QStringLiteral("Systemdienst installieren")); // the marker's text, as the catalogue leaves it
    wake.section->updateWakeHelperUI(wake.section->wakeHelperInstalled());
    QCOMPARE(b->text(), QStringLiteral("Systemdienst entfernen"));
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Aktiv"));
    QVERIFY(!b->isEnabled());

    m_bridge.answer(QStringLiteral("uninstall_wake_helper"), RecordingBridge::ok());
    QCOMPARE(b->text(), QStringLiteral("Systemdienst installieren"));
    QVERIFY(b->isEnabled());
}

void TestHostSections::withoutBridgeTheSectionStaysCheckingAndExplains()
{
    Wake wake;
    makeWake(wake, nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Command bridge not available - wake helper status unknown");
    wake.section->initWakeHelper();
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Checking…"));
    QTest::ignoreMessage(QtCriticalMsg, "Command bridge not available - cannot install or remove the wake helper");
    button(wake.section.get())->click();
    QCOMPARE(wake.messages.size(), 1);
    QVERIFY(wake.messages.first().endsWith(QStringLiteral("Please run Lerchruf as a desktop app.")));
    QVERIFY(button(wake.section.get())->isEnabled());
    QCOMPARE(text(wake.section.get(), "helper-status-text"), QStringLiteral("Checking…"));

    PowerSection power(*m_preferences, nullptr, m_i18n.translate());
    QTest::ignoreMessage(QtWarningMsg, "Command bridge not available - prevent sleep skipped");
    power.findChild<QAbstractButton*>(QStringLiteral("prevent-sleep-toggle"))->click();
    QCOMPARE(text(&power, "power-status"),
        QStringLiteral("✗ Could not keep the computer awake: Command bridge not available"));
}

QTEST_MAIN(TestHostSections)
#include "tst_settings_host_sections.moc"
