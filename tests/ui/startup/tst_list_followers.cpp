// What follows a change of the alarm list, on the interface as the application assembles it: each
// change, made as a person makes it where the window offers a way, draws the list once, then writes
// the next-alarm text once, then hands the wake schedule to the host once.
#include "core/NextAlarm.h"
#include "i18n/I18n.h"
#include "tests/support/AlarmCoreStack.h"
#include "tests/support/RecordingBridge.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/startup/Interface.h"
#include "ui/startup/SettingsBinding.h"

#include <QJsonArray>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Writes "sync" into the log for each start of a wake-schedule hand-over, then records the call.
class LoggingBridge final : public CommandCaller
{
public:
    explicit LoggingBridge(QStringList& log)
        : m_log(log)
    { }
    void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) override
    {
        if (command == u"is_wake_helper_installed"_s)
            m_log << u"sync"_s;
        recorded.call(command, args, std::move(onReply));
    }
    RecordingBridge recorded;

private:
    QStringList& m_log;
};

// Writes "list" into the log once per draw of the list: a draw takes the old rows out of the list's
// content, then puts the new ones in.
class DrawWatcher final : public QObject
{
public:
    DrawWatcher(QWidget* listContent, QStringList& log)
        : m_log(log)
    {
        listContent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildRemoved)
            m_taken = true;
        if (event->type() == QEvent::ChildAdded && m_taken) {
            m_taken = false;
            m_log << u"list"_s;
        }
        return false;
    }

private:
    QStringList& m_log;
    bool m_taken = false;
};

QJsonObject alarmRecord(const QString& id, const QString& time, const QString& repeatType)
{
    return {{u"id"_s, id}, {u"time"_s, time}, {u"label"_s, u""_s}, {u"enabled"_s, true}, {u"repeatType"_s, repeatType},
        {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
        {u"sound"_s, u"alarm1"_s}};
}

// The application's assembly, with the next-alarm text's catalogue look-ups logged as "text": every
// writing of that text looks up exactly one day word ("today", "tomorrow", a weekday or "noAlarmSet").
struct App : AlarmCoreStack
{
    explicit App(const QList<QJsonObject>& stored)
        : AlarmCoreStack(QDateTime(QDate(2025, 3, 3), QTime(6, 59, 58)),
            [&stored](KeyValueStore& store) {
                QJsonArray list;
                for (const QJsonObject& alarm : stored)
                    list.append(alarm);
                Storage(store).set(AlarmManager::kStorageKey, list);
            })
        , bridge(log)
        , i18n(preferences.get(), &bridge, {u"en"_s})
        , sync(*alarms, clock, &bridge, i18n.translate())
    {
        const Translate catalogue = i18n.translate();
        const Translate statusText = [this, catalogue](const QString& key, const QVariantMap& values) {
            static const QStringList dayWords {u"today"_s, u"tomorrow"_s, u"noAlarmSet"_s};
            if (dayWords.contains(key) || key.startsWith(u"weekdays.full."_s))
                log << u"text"_s;
            return catalogue(key, values);
        };
        interface = std::make_unique<Interface>(
            Interface::Dependencies {*engine, *alarms, *preferences, sync, clock, statusText, &bridge, nullptr});
        panel = new SettingsPanel(SettingsPanel::Services {*alarms, *preferences, clock, &bridge, catalogue,
                                      [this](std::function<void()> done) { sync.syncWakeSchedule(std::move(done)); },
                                      {}, [](const QString&) {}},
            interface->root());
        attachSettingsPanel(*interface, *panel);
        QObject::connect(&i18n, &I18n::languageChanged, interface.get(), [this] { interface->onLanguageChanged(); });
        watcher = std::make_unique<DrawWatcher>(root()->findChild<QWidget*>(u"alarms-list-content"_s), log);
        interface->init();
    }
    ~App() { interface.reset(); }

    QWidget* root() const { return interface->root(); }
    QWidget* control(const QString& name, int index = 0) const
    {
        const QList<QWidget*> all = root()->findChildren<QWidget*>(name);
        return index < all.size() ? all.at(index) : nullptr;
    }
    // A left click in the window, at the middle of that control.
    void click(const QWidget* target)
    {
        QTest::mouseClick(root()->windowHandle(), Qt::LeftButton, {}, target->mapTo(root(), target->rect().center()));
        QCoreApplication::processEvents(); // the outside-click rule runs after the control
    }
    void openPanel() { click(control(u"settings-btn"_s)); }

    QStringList log;
    LoggingBridge bridge;
    I18n i18n;
    WakeScheduleSync sync;
    std::unique_ptr<Interface> interface;
    SettingsPanel* panel = nullptr;
    std::unique_ptr<DrawWatcher> watcher;
};

using Change = std::function<void(App&)>;

} // namespace

class TestListFollowers : public QObject
{
    Q_OBJECT

private slots:
    void eachChangeIsFollowedOnceInOrder_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("followers");
        const QStringList once {u"list"_s, u"text"_s, u"sync"_s};
        QTest::newRow("new alarm saved") << Change([](App& app) {
            app.openPanel();
            app.click(app.control(u"add-alarm-btn"_s));
            app.click(app.control(u"save-alarm"_s));
        }) << once;
        QTest::newRow("alarm edited and saved") << Change([](App& app) {
            app.openPanel();
            app.click(app.control(u"alarm-info"_s));
            app.click(app.control(u"save-alarm"_s));
        }) << once;
        QTest::newRow("alarm deleted in the editor") << Change([](App& app) {
            app.openPanel();
            app.click(app.control(u"alarm-info"_s));
            app.click(app.control(u"delete-alarm"_s));
        }) << once;
        QTest::newRow("list switch") << Change([](App& app) {
            app.openPanel();
            app.click(app.control(u"alarm-toggle"_s));
        }) << once;
        QTest::newRow("repeating alarm stopped") << Change([](App& app) {
            app.clock.advance(3000);
            app.click(app.control(u"dismiss-btn"_s));
        }) << once;
        QTest::newRow("one-time alarm stopped (and deleted)") << Change([](App& app) {
            app.clock.advance(3000);
            app.click(app.control(u"dismiss-btn"_s));
        }) << once;
        QTest::newRow("list imported") << Change([](App& app) { app.alarms->importAlarms(u"[]"_s); }) << once;
        // The language change writes the next-alarm text once more, after the others.
        QTest::newRow("language changed")
            << Change([](App& app) { app.i18n.setLanguage(u"de"_s); }) << (once + QStringList {u"text"_s});
    }
    void eachChangeIsFollowedOnceInOrder()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, followers);
        const bool once = QByteArray(QTest::currentDataTag()).startsWith("one-time");
        App app({alarmRecord(u"a"_s, u"07:00"_s, once ? u"once"_s : u"weekly"_s)});
        app.root()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root()));
        // Start-up: the first announcement of the list, then the wake-helper section's own question.
        QCOMPARE(app.log, (QStringList {u"list"_s, u"text"_s, u"sync"_s, u"sync"_s}));
        app.log.clear();

        change(app);
        QCOMPARE(app.log, followers);
    }
};

QTEST_MAIN(TestListFollowers)
#include "tst_list_followers.moc"
