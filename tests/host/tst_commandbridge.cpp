#include "host/CommandBridge.h"
#include "schedule/WakeScheduleFormat.h"
#include "tests/host/StubTools.h"
#include "tests/support/ManualClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <utility>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HostPlatform)

// Routing, argument conversion and the power commands, through the bridge as the shell calls it,
// with stub tools on the search path and the installation paths inside a temporary folder.
class TestCommandBridge : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void unknownNamesAreNotTaken_data();
    void unknownNamesAreNotTaken();
    void eachCallStartsOneMoreTool();
    void powerToolMissingOrFailing_data();
    void powerToolMissingOrFailing();
    void setMenuLanguage_data();
    void setMenuLanguage();
    void setMenuLanguageFromAWorkerRunsOnTheMainThread();
    void wrongTypesForEveryCommandNeverCrash_data();
    void wrongTypesForEveryCommandNeverCrash();
};

namespace {

QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray replyText(const CommandReply& reply)
{
    if (!reply.ok)
        return "error: " + reply.error.toUtf8();
    return QJsonDocument(QJsonArray {reply.value}).toJson(QJsonDocument::Compact);
}

struct Fixture
{
    explicit Fixture(HostPlatform platform, MenuLanguageHandler menu = {})
    {
        HostSetup setup;
        setup.platform = platform;
        setup.pathRoot = root.path();
        setup.searchPath = tools.binDir();
        setup.resourceDir = [this] { return ResourceDirLookup(root.filePath(u"resources"_s)); };
        setup.clock = &clock;
        setup.setMenuLanguage = std::move(menu);
        // No bus answers here: on Linux the screen is woken with the X11 tool, and keep-awake is
        // refused before any tool starts (the buses have tests of their own).
        setup.power.systemBusAddress = u"unix:path="_s + root.filePath(u"no-bus"_s);
        setup.power.sessionBusAddress = setup.power.systemBusAddress;
        setup.power.x11Display = true;
        bridge = std::make_unique<CommandBridge>(std::move(setup));
    }

    StubTools tools;
    QTemporaryDir root;
    ManualClock clock;
    std::unique_ptr<CommandBridge> bridge;
};

const QStringList powerTools {u"caffeinate"_s, u"sleep"_s, u"xset"_s};

// A refused call starts no tool. A tool that did start would record its run a moment later, so a
// valid call is made after it and its record awaited: the refused call's record, had there been
// one, comes first. Then the only run on record must be the valid one.
void expectNoToolStarted(Fixture& f, HostPlatform platform)
{
    for (const QString& stub : powerTools)
        f.tools.add(stub);
    QVERIFY(f.bridge->answer(u"wake_screen"_s, {}).ok);
    const ToolCommand marker = PlatformTools(platform).wakeDisplay();
    QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(marker.program).size(), 1, 20000);
    for (const QString& stub : powerTools) {
        const QList<QStringList> expected
            = stub == marker.program ? QList<QStringList> {marker.arguments} : QList<QStringList> {};
        QCOMPARE(f.tools.calls(stub), expected);
    }
}

} // namespace

void TestCommandBridge::commands_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QByteArray>("reply"); // [result] compact, or "error: <text>"
    QTest::addColumn<QString>("tool"); // the tool that must have started, if any
    QTest::addColumn<QStringList>("toolArgs");

    const auto mac = HostPlatform::MacOS;
    const auto onLinux = HostPlatform::Linux;
    const QString none;

    QTest::newRow("prevent_sleep 720") << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":720})")
                                       << QByteArray(R"(["Sleep prevented for 720 minutes"])") << u"caffeinate"_s
                                       << QStringList {u"-d"_s, u"-t"_s, u"43200"_s};
    QTest::newRow("prevent_sleep 0") << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":0})")
                                     << QByteArray(R"(["Sleep prevented for 0 minutes"])") << u"caffeinate"_s
                                     << QStringList {u"-d"_s, u"-t"_s, u"0"_s};
    QTest::newRow("prevent_sleep largest") << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":4294967295})")
                                           << QByteArray(R"(["Sleep prevented for 4294967295 minutes"])")
                                           << u"caffeinate"_s << QStringList {u"-d"_s, u"-t"_s, u"257698037700"_s};
    QTest::newRow("prevent_sleep as text")
        << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":"720"})")
        << QByteArray("error: invalid args `minutes` for command `prevent_sleep`: invalid type: string \"720\", "
                      "expected u32")
        << none << QStringList {};
    QTest::newRow("prevent_sleep fraction")
        << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":720.5})")
        << QByteArray("error: invalid args `minutes` for command `prevent_sleep`: invalid type: floating point "
                      "`720.5`, expected u32")
        << none << QStringList {};
    QTest::newRow("prevent_sleep negative")
        << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":-1})")
        << QByteArray("error: invalid args `minutes` for command `prevent_sleep`: invalid value: integer `-1`, "
                      "expected u32")
        << none << QStringList {};
    QTest::newRow("prevent_sleep too large")
        << mac << u"prevent_sleep"_s << QByteArray(R"({"minutes":4294967296})")
        << QByteArray("error: invalid args `minutes` for command `prevent_sleep`: invalid value: integer "
                      "`4294967296`, expected u32")
        << none << QStringList {};
    QTest::newRow("prevent_sleep empty")
        << mac << u"prevent_sleep"_s << QByteArray("{}")
        << QByteArray("error: invalid args `minutes` for command `prevent_sleep`: command prevent_sleep missing "
                      "required key minutes")
        << none << QStringList {};
    QTest::newRow("wake_screen extra members")
        << mac << u"wake_screen"_s << QByteArray(R"({"minutes":"x","a":[1]})") << QByteArray(R"(["Screen awakened"])")
        << u"caffeinate"_s << QStringList {u"-u"_s, u"-t"_s, u"5"_s};
    QTest::newRow("wake_screen Linux, X11 and no screen saver")
        << onLinux << u"wake_screen"_s << QByteArray("{}") << QByteArray(R"(["Screen awakened"])") << u"xset"_s
        << QStringList {u"s"_s, u"reset"_s};
    QTest::newRow("check_sleep_permission") << mac << u"check_sleep_permission"_s << QByteArray(R"({"x":null})")
                                            << QByteArray("[true]") << none << QStringList {};
    QTest::newRow("schedule_wake hour 256")
        << mac << u"schedule_wake"_s << QByteArray(R"({"hour":256,"minute":0})")
        << QByteArray("error: invalid args `hour` for command `schedule_wake`: invalid value: integer `256`, "
                      "expected u8")
        << none << QStringList {};
    QTest::newRow("schedule_wake minute missing")
        << mac << u"schedule_wake"_s << QByteArray(R"({"hour":7})")
        << QByteArray("error: invalid args `minute` for command `schedule_wake`: command schedule_wake missing "
                      "required key minute")
        << none << QStringList {};
    QTest::newRow("update_wake_schedule next wake number")
        << mac << u"update_wake_schedule"_s << QByteArray(R"({"nextWake":5})")
        << QByteArray("error: invalid args `nextWake` for command `update_wake_schedule`: invalid type: integer `5`, "
                      "expected a string")
        << none << QStringList {};
    QTest::newRow("update_wake_schedule label after good texts")
        << mac << u"update_wake_schedule"_s << QByteArray(R"({"nextWake":"a","alarmTime":null,"label":{}})")
        << QByteArray("error: invalid args `label` for command `update_wake_schedule`: invalid type: map, expected a "
                      "string")
        << none << QStringList {};
    QTest::newRow("notify_missed_alarm Linux, the interface's texts")
        << onLinux << u"notify_missed_alarm"_s
        << QByteArray(R"({"label":"Gym \"early\" \\ 'x'","time":"06:30","title":"Verpasster Wecker",)"
                      R"("body":"Gym \"early\" \\ 'x' um 06:30"})")
        << QByteArray(R"(["Notification sent"])") << u"notify-send"_s
        << QStringList {
               u"--app-name=Lerchruf"_s, u"--"_s, u"Verpasster Wecker"_s, u"Gym \"early\" \\\\ 'x' um 06:30"_s};
    QTest::newRow("notify_missed_alarm Linux, a label like an option")
        << onLinux << u"notify_missed_alarm"_s << QByteArray(R"({"label":"-u critical","time":"06:30","body":null})")
        << QByteArray(R"(["Notification sent"])") << u"notify-send"_s
        << QStringList {u"--app-name=Lerchruf"_s, u"--"_s, u"Missed alarm"_s,
               u"-u critical at 06:30: the computer was asleep or switched off."_s};
    QTest::newRow("notify_missed_alarm macOS, the host's texts")
        << mac << u"notify_missed_alarm"_s << QByteArray(R"({"label":"Gym \"early\" \\ 'x'","time":"06:30"})")
        << QByteArray(R"(["Notification sent"])") << u"osascript"_s
        << QStringList {u"-e"_s,
               u"display notification \"Gym \\\"early\\\" \\\\ 'x' at 06:30: the computer was asleep or "
               u"switched off.\" with title \"Missed alarm\""_s};
    QTest::newRow("notify_missed_alarm macOS, no label")
        << mac << u"notify_missed_alarm"_s << QByteArray(R"({"label":"","time":"07:00","title":"T","body":"B"})")
        << QByteArray(R"(["Notification sent"])") << u"osascript"_s
        << QStringList {u"-e"_s, u"display notification \"B\" with title \"T\""_s};
    QTest::newRow("notify_missed_alarm time missing")
        << onLinux << u"notify_missed_alarm"_s << QByteArray(R"({"label":"Gym"})")
        << QByteArray("error: invalid args `time` for command `notify_missed_alarm`: command notify_missed_alarm "
                      "missing required key time")
        << none << QStringList {};
    QTest::newRow("notify_missed_alarm label null")
        << mac << u"notify_missed_alarm"_s << QByteArray(R"({"label":null,"time":"06:30"})")
        << QByteArray("error: invalid args `label` for command `notify_missed_alarm`: invalid type: null, expected a "
                      "string")
        << none << QStringList {};
    QTest::newRow("notify_missed_alarm title a number")
        << onLinux << u"notify_missed_alarm"_s << QByteArray(R"({"label":"","time":"06:30","title":5})")
        << QByteArray("error: invalid args `title` for command `notify_missed_alarm`: invalid type: integer `5`, "
                      "expected a string")
        << none << QStringList {};
    QTest::newRow("set_menu_language missing")
        << mac << u"set_menu_language"_s << QByteArray("{}")
        << QByteArray("error: invalid args `language` for command `set_menu_language`: command set_menu_language "
                      "missing required key language")
        << none << QStringList {};
    QTest::newRow("set_menu_language null")
        << mac << u"set_menu_language"_s << QByteArray(R"({"language":null})")
        << QByteArray("error: invalid args `language` for command `set_menu_language`: invalid type: null, expected "
                      "a string")
        << none << QStringList {};
}

void TestCommandBridge::commands()
{
    QFETCH(HostPlatform, platform);
    QFETCH(QString, name);
    QFETCH(QByteArray, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QString, tool);
    QFETCH(QStringList, toolArgs);

    Fixture f(platform);
    for (const QString& stub : {u"caffeinate"_s, u"sleep"_s, u"xset"_s, u"notify-send"_s, u"osascript"_s})
        f.tools.add(stub);
    const std::optional<CommandReply> answer = f.bridge->handle(name, object(arguments));
    QVERIFY(answer.has_value());
    QCOMPARE(replyText(*answer), reply);

    if (!tool.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(tool).size(), 1, 20000);
        QCOMPARE(f.tools.calls(tool).constFirst(), toolArgs);
    }
    // A refused call touches nothing: no schedule file appears and no tool starts.
    if (!answer->ok) {
        const HelperPaths paths(f.root.path(), platform);
        QVERIFY(!QFile::exists(paths.current().scheduleFile));
        expectNoToolStarted(f, platform);
    }
}

void TestCommandBridge::unknownNamesAreNotTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("letter case") << u"Prevent_sleep"_s;
    QTest::newRow("hyphen") << u"prevent-sleep"_s;
    QTest::newRow("trailing blank") << u"prevent_sleep "_s;
    QTest::newRow("leading blank") << u" wake_screen"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("window operation") << u"close"_s;
}

void TestCommandBridge::unknownNamesAreNotTaken()
{
    QFETCH(QString, name);
    Fixture f(HostPlatform::MacOS);
    f.tools.add(u"caffeinate"_s);
    QVERIFY(!f.bridge->handle(name, object(R"({"minutes":5})")).has_value());
    const CommandReply reply = f.bridge->answer(name, {});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, u"Command "_s + name + u" not found"_s);
}

void TestCommandBridge::eachCallStartsOneMoreTool()
{
    Fixture f(HostPlatform::MacOS);
    f.tools.add(u"caffeinate"_s);
    QVERIFY(f.bridge->answer(u"prevent_sleep"_s, object(R"({"minutes":720})")).ok);
    QVERIFY(f.bridge->answer(u"prevent_sleep"_s, object(R"({"minutes":600})")).ok);
    QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(u"caffeinate"_s).size(), 2, 20000);
}

void TestCommandBridge::powerToolMissingOrFailing_data()
{
    QTest::addColumn<HostPlatform>("platform");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("toolPresent"); // present but failing right after its start
    QTest::addColumn<QByteArray>("reply");
    const QByteArray missing("error: Error: No such file or directory");
    QTest::newRow("prevent_sleep macOS missing") << HostPlatform::MacOS << u"prevent_sleep"_s << false << missing;
    QTest::newRow("wake_screen macOS missing") << HostPlatform::MacOS << u"wake_screen"_s << false << missing;
    QTest::newRow("wake_screen Linux missing") << HostPlatform::Linux << u"wake_screen"_s << false << missing;
    QTest::newRow("notify_missed_alarm macOS missing")
        << HostPlatform::MacOS << u"notify_missed_alarm"_s << false << missing;
    QTest::newRow("notify_missed_alarm Linux missing")
        << HostPlatform::Linux << u"notify_missed_alarm"_s << false << missing;
    // A tool that ends at once with a failure is told as a failure, with its complaint.
    QTest::newRow("notify_missed_alarm tool fails")
        << HostPlatform::Linux << u"notify_missed_alarm"_s << true
        << QByteArray("error: Error: notify-send exited with status 1: unrecognized option");
    QTest::newRow("wake_screen tool fails") << HostPlatform::MacOS << u"wake_screen"_s << true
                                            << QByteArray("error: Error: caffeinate exited with status 1: "
                                                          "unrecognized option");
    QTest::newRow("wake_screen Linux tool fails") << HostPlatform::Linux << u"wake_screen"_s << true
                                                  << QByteArray("error: Error: xset exited with status 1: "
                                                                "unrecognized option");
    QTest::newRow("prevent_sleep tool fails") << HostPlatform::MacOS << u"prevent_sleep"_s << true
                                              << QByteArray("error: Error: caffeinate exited with status 1: "
                                                            "unrecognized option");
}

void TestCommandBridge::powerToolMissingOrFailing()
{
    QFETCH(HostPlatform, platform);
    QFETCH(QString, name);
    QFETCH(bool, toolPresent);
    QFETCH(QByteArray, reply);
    Fixture f(platform);
    if (toolPresent) {
        for (const QString& stub : {u"caffeinate"_s, u"xset"_s, u"notify-send"_s})
            f.tools.add(stub, 1, {}, "unrecognized option\n");
    }
    QCOMPARE(replyText(f.bridge->answer(name, object(R"({"minutes":1,"label":"","time":"06:30"})"))), reply);
    if (toolPresent) {
        const QString tool = name == u"notify_missed_alarm"_s ? u"notify-send"_s
            : platform == HostPlatform::Linux                 ? u"xset"_s
                                                              : u"caffeinate"_s;
        QTRY_COMPARE_WITH_TIMEOUT(f.tools.calls(tool).size(), 1, 20000);
    }
}

void TestCommandBridge::setMenuLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("de") << u"de"_s << QByteArray("[null]");
    QTest::newRow("anything else is the shell's business") << u" EN-us"_s << QByteArray("[null]");
    QTest::newRow("failure passed on") << u"fail"_s << QByteArray("error: menu bar refused");
}

void TestCommandBridge::setMenuLanguage()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, reply);
    QStringList seen;
    Fixture f(HostPlatform::MacOS, [&seen](const QString& l) -> Result<> {
        seen.append(l);
        if (l == u"fail"_s)
            return Failure {u"menu bar refused"_s};
        return {};
    });
    QJsonObject arguments {{u"language"_s, language}};
    QCOMPARE(replyText(f.bridge->answer(u"set_menu_language"_s, arguments)), reply);
    QCOMPARE(seen, QStringList {language});
}

void TestCommandBridge::setMenuLanguageFromAWorkerRunsOnTheMainThread()
{
    QThread* menuThread = nullptr;
    Fixture f(HostPlatform::MacOS, [&menuThread](const QString&) -> Result<> {
        menuThread = QThread::currentThread();
        return {};
    });
    CommandReply reply;
    bool done = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        reply = f.bridge->answer(u"set_menu_language"_s, {{u"language"_s, u"en"_s}});
        done = true;
    }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000); // the main thread's event loop runs the menu work meanwhile
    worker->wait();
    QVERIFY(reply.ok);
    QCOMPARE(menuThread, QThread::currentThread());
}

// Every command with arguments, each of its arguments, each kind of value that argument does not
// take: always the conversion error naming that argument, and nothing runs.
void TestCommandBridge::wrongTypesForEveryCommandNeverCrash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    const QList<std::pair<const char*, QJsonValue>> notNumbers {{"null", QJsonValue(QJsonValue::Null)}, {"true", true},
        {"text", u"12"_s}, {"long text", QString(1 << 20, u'x')}, {"odd text", QString::fromUtf8("\xff\xfe\x01")},
        {"list", QJsonArray {1}}, {"object", QJsonObject {{u"a"_s, 1}}}};
    const QList<std::pair<const char*, QJsonValue>> badNumbers {
        {"negative", -5}, {"fraction", 1.5}, {"huge", 1e300}, {"minus zero point five", -0.5}};
    const QList<std::pair<const char*, QJsonValue>> notTexts {{"true", true}, {"number", 5}, {"fraction", 1.5},
        {"list", QJsonArray {u"a"_s}}, {"object", QJsonObject {{u"a"_s, u"b"_s}}}};

    struct Argument
    {
        QString name;
        QString key;
        QList<std::pair<const char*, QJsonValue>> wrong;
    };
    auto numbers = notNumbers + badNumbers;
    auto u32 = numbers;
    u32.append({"above u32", 4294967296.0});
    auto u8 = numbers;
    u8.append({"above u8", 256});
    auto requiredText = notTexts;
    requiredText.append({"null", QJsonValue(QJsonValue::Null)});
    const QList<Argument> arguments {
        {u"prevent_sleep"_s, u"minutes"_s, u32},
        {u"schedule_wake"_s, u"hour"_s, u8},
        {u"schedule_wake"_s, u"minute"_s, u8},
        {u"update_wake_schedule"_s, u"nextWake"_s, notTexts},
        {u"update_wake_schedule"_s, u"alarmTime"_s, notTexts},
        {u"update_wake_schedule"_s, u"label"_s, notTexts},
        {u"set_menu_language"_s, u"language"_s, requiredText},
        {u"notify_missed_alarm"_s, u"label"_s, requiredText},
        {u"notify_missed_alarm"_s, u"time"_s, requiredText},
        {u"notify_missed_alarm"_s, u"title"_s, notTexts},
        {u"notify_missed_alarm"_s, u"body"_s, notTexts},
    };
    for (const Argument& argument : arguments) {
        for (const auto& [what, value] : argument.wrong) {
            QTest::addRow("%s %s %s", qPrintable(argument.name), qPrintable(argument.key), what)
                << argument.name << argument.key << value;
        }
    }
}

void TestCommandBridge::wrongTypesForEveryCommandNeverCrash()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    int menuCalls = 0;
    Fixture f(HostPlatform::Linux, [&menuCalls](const QString&) {
        ++menuCalls;
        return Result<>();
    });
    // Every other argument is valid, so the wrong one alone decides.
    QJsonObject arguments {{u"minutes"_s, 1}, {u"hour"_s, 1}, {u"minute"_s, 1}, {u"nextWake"_s, u"x"_s},
        {u"alarmTime"_s, u"07:00"_s}, {u"label"_s, u"y"_s}, {u"language"_s, u"en"_s}, {u"time"_s, u"06:30"_s}};
    arguments.insert(key, value);
    const CommandReply reply = f.bridge->answer(name, arguments);
    QVERIFY2(!reply.ok, replyText(reply).left(200).constData());
    const QString prefix = u"invalid args `"_s + key + u"` for command `"_s + name + u"`: "_s;
    QVERIFY2(
        reply.error.startsWith(prefix + u"invalid type: "_s) || reply.error.startsWith(prefix + u"invalid value: "_s),
        qPrintable(reply.error.left(200)));

    QCOMPARE(menuCalls, 0);
    QVERIFY(!QFile::exists(HelperPaths(f.root.path(), HostPlatform::Linux).current().scheduleFile));
    expectNoToolStarted(f, HostPlatform::Linux);
}

QTEST_GUILESS_MAIN(TestCommandBridge)
#include "tst_commandbridge.moc"
