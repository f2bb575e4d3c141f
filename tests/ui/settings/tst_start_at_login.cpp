// The "Start at login" switch of the power section over the real host (the command bridge on its
// own threads) and a real configuration folder: clicks on the shown window write and remove the
// autostart entry, the switch shows the entry's presence each time the section is shown, and a
// failed write puts the switch back.
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"
#include "i18n/I18n.h"
#include "ui/settings/PowerSection.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A power section in its own shown window, over a bridge whose login entry goes under `config`.
struct LoginSwitchWindow
{
    LoginSwitchWindow(const QString& config, const QString& language)
        : caller(bridge(config))
        , store(prefs.filePath(u"prefs.ini"_s))
        , preferences(store)
        , i18n(nullptr, nullptr, {language})
    {
        i18n.setLanguage(language, false);
        power = std::make_unique<PowerSection>(preferences, &caller, i18n.translate());
        power->resize(420, power->sizeHint().height());
        toggle = power->findChild<QAbstractButton*>(u"start-at-login-toggle"_s);
    }
    static std::shared_ptr<CommandBridge> bridge(const QString& config)
    {
        HostSetup setup;
        setup.platform = HostPlatform::Linux;
        setup.loginItem.homeFolder = config;
        setup.loginItem.configFolder = config;
        setup.loginItem.executable = u"/usr/bin/lerchruf"_s;
        return std::make_shared<CommandBridge>(std::move(setup));
    }
    bool show()
    {
        power->show();
        return QTest::qWaitForWindowExposed(power.get());
    }
    void clickSwitch()
    {
        QTest::mouseClick(
            power->windowHandle(), Qt::LeftButton, {}, toggle->mapTo(power.get(), toggle->rect().center()));
    }

    AsyncCommandCaller caller;
    QTemporaryDir prefs;
    KeyValueStore store;
    PreferenceStore preferences;
    I18n i18n;
    std::unique_ptr<PowerSection> power;
    QAbstractButton* toggle = nullptr;
};

class TestStartAtLogin : public QObject
{
    Q_OBJECT

private slots:
    void clicksWriteAndRemoveTheEntry_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << u"en"_s << u"Start at login"_s;
        QTest::newRow("German") << u"de"_s << u"Bei der Anmeldung starten"_s;
    }
    void clicksWriteAndRemoveTheEntry()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QTemporaryDir config;
        const QString entry = config.filePath(u"autostart/com.hornwache.clock.desktop"_s);
        LoginSwitchWindow w(config.path(), language);
        QCOMPARE(w.power->findChild<QLabel*>(u"start-at-login-caption"_s)->text(), caption);
        QVERIFY(w.show());
        QVERIFY(!w.toggle->isChecked()); // off by default

        QTest::ignoreMessage(QtInfoMsg, "Start at login: on");
        w.clickSwitch();
        QTRY_VERIFY(QFile::exists(entry));
        QTRY_VERIFY(w.toggle->isChecked());

        // Removed by hand while the panel is closed: shown again, the switch is off.
        w.power->hide();
        QVERIFY(QFile::remove(entry));
        QVERIFY(w.show());
        QTRY_VERIFY(!w.toggle->isChecked());

        QTest::ignoreMessage(QtInfoMsg, "Start at login: on");
        w.clickSwitch();
        QTRY_VERIFY(QFile::exists(entry));
        QTest::ignoreMessage(QtInfoMsg, "Start at login: off");
        w.clickSwitch();
        QTRY_VERIFY(!QFile::exists(entry));
        QVERIFY(!w.toggle->isChecked());
    }

    void anEntryMadeElsewhereShowsOn()
    {
        QTemporaryDir config;
        {
            LoginSwitchWindow first(config.path(), u"en"_s);
            QVERIFY(first.show());
            first.clickSwitch();
            QTRY_VERIFY(QFile::exists(config.filePath(u"autostart/com.hornwache.clock.desktop"_s)));
        }
        LoginSwitchWindow second(config.path(), u"en"_s);
        QVERIFY(second.show());
        QTRY_VERIFY(second.toggle->isChecked());
    }

    void aFailedWritePutsTheSwitchBack()
    {
        QTemporaryDir config;
        QFile blocker(config.filePath(u"autostart"_s)); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        LoginSwitchWindow w(config.path(), u"en"_s);
        QVERIFY(w.show());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^set_start_at_login error: .*Could not write "_s));
        QSignalSpy flipped(w.toggle, &QAbstractButton::toggled);
        w.clickSwitch();
        QCOMPARE(flipped.value(0).value(0), QVariant(true)); // the click turned it on
        QTRY_VERIFY(!w.toggle->isChecked()); // and the host's answer turned it back
        QVERIFY(!QFile::exists(config.filePath(u"autostart/com.hornwache.clock.desktop"_s)));
    }
};

QTEST_MAIN(TestStartAtLogin)
#include "tst_start_at_login.moc"
