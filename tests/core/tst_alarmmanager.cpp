/*
 * Drives AlarmManager through a real Storage on top of a store that can be told to refuse writes,
 * with a hand-moved clock, so ids and time stamps can be predicted. Each test builds a Fixture,
 * opens a manager, changes or reads alarms, then checks both what the manager reports and what
 * text reached the store. Reopening the manager on the same store shows whether a change survived
 * outside memory. Tests with a matching _data function run once per row of that table. Expected
 * log messages have to be registered before the call that produces them.
 */
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "core/Storage.h"
#include "tests/core/CoreDoubles.h"
#include "tests/support/ManualClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Malformed text or a top-level value that is not an object yields an empty object without any
// error, so a typo in a literal turns into "nothing given" rather than a failure here.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Keeps the order of the input, so comparing the result checks positions as well as membership.
QStringList ids(const QList<QJsonObject>& alarms)
{
    QStringList result;
    for (const QJsonObject& alarm : alarms)
        result.append(AlarmRecord::id(alarm));
    return result;
}

// The key as the raw store sees it. It is spelled out instead of being taken from
// AlarmManager::kStorageKey, so a change to the persisted key makes tests fail instead of passing
// unnoticed.
const QString kStoredKey = u"rezede-rur-rezede-rur-alarms"_s;

} // namespace

class TestAlarmManager : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Only the store needs the path; the manager stays empty until open() is called, which
        // lets a test put text into the store first.
        explicit Fixture(const QString& path)
            : store(path)
        { }
        // Members are built in this order and destroyed in reverse: storage is constructed from
        // store, and the manager, which is given storage and clock, has to go first.
        FailingKeyValueStore store;
        Storage storage {store};
        // The instant is fixed in UTC and then converted to local time, so the expected stamps,
        // such as 2025-03-03T08:00:00.000Z, hold in whatever time zone the tests run.
        ManualClock clock {QDateTime(QDate(2025, 3, 3), QTime(8, 0), Qt::UTC).toLocalTime()};
        std::optional<AlarmManager> manager;
        // emplace() destroys the previous manager before building the next one on the same store,
        // storage and clock. What the old one held only in memory is lost, so a second open()
        // shows just what was written. Signal connections to the old manager end too.
        AlarmManager& open()
        {
            manager.emplace(storage, clock);
            return *manager;
        }
        // The raw text, not the parsed list. The marker keeps a missing key distinct from a stored
        // empty list, which reads "[]".
        QString stored() const { return store.value(kStoredKey).value_or(u"<absent>"_s); }
    };

    QString path() const { return m_dir.filePath(u"Lerchruf.conf"_s); }

private slots:
    // Qt Test calls this before each test function and each data row. All of them share one path,
    // so without the removal alarms from one row would still be there in the next.
    void init() { QFile::remove(path()); }

    void creationDefaults_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected"); // members that must hold exactly these values
        QTest::newRow("nothing given") << QByteArray(
            "{}") << QByteArray(R"({"time":"07:00","label":"","enabled":true,"repeatType":"recurring",
                "days":["mo","di","mi","do","fr"],"sound":"alarm1","volume":{"start":0.1,"end":1,"duration":30},
                "snooze":{"enabled":true,"duration":5},"fadeEnabled":true})");
        // A list that was given is kept even when empty; only a missing "days" becomes Monday to
        // Friday.
        QTest::newRow("empty days stay empty") << QByteArray(R"({"days":[]})") << QByteArray(R"({"days":[]})");
        // Empty text counts as missing for these three members.
        QTest::newRow("empty texts take defaults")
            << QByteArray(R"({"time":"","repeatType":"","sound":""})")
            << QByteArray(R"({"time":"07:00","repeatType":"recurring","sound":"alarm1"})");
        // Defaults are applied member by member: the duration 0 is replaced by 5 while the given
        // enabled=false survives.
        QTest::newRow("snooze duration 0 becomes 5") << QByteArray(R"({"snooze":{"enabled":false,"duration":0}})")
                                                     << QByteArray(R"({"snooze":{"enabled":false,"duration":5}})");
        QTest::newRow("snooze duration not a number") << QByteArray(R"({"snooze":{"duration":"ten"}})")
                                                      << QByteArray(R"({"snooze":{"enabled":true,"duration":5}})");
        // Unlike the snooze duration, 0 is a valid start volume. Only the missing duration is
        // filled in, with 30.
        QTest::newRow("volume start 0 stays 0") << QByteArray(R"({"volume":{"start":0,"end":0.55}})")
                                                << QByteArray(R"({"volume":{"start":0,"end":0.55,"duration":30}})");
        QTest::newRow("fade off") << QByteArray(R"({"fadeEnabled":false})") << QByteArray(R"({"fadeEnabled":false})");
        // Neither the number 0 nor null counts as false, so both switches end up on.
        QTest::newRow("only exactly false disables") << QByteArray(R"({"enabled":0,"fadeEnabled":null})")
                                                     << QByteArray(R"({"enabled":true,"fadeEnabled":true})");
        QTest::newRow("disabled once alarm")
            << QByteArray(R"({"enabled":false,"repeatType":"once","time":"06:30","label":"Gym","days":["sa"]})")
            << QByteArray(R"({"enabled":false,"repeatType":"once","time":"06:30","label":"Gym","days":["sa"]})");
        // The expected object is empty, so the member loop compares nothing. This row is decided
        // by the exact key list, which has no "colour", and by the id pattern, which "mine" does
        // not match.
        QTest::newRow("given id and unknown members ignored")
            << QByteArray(R"({"id":"mine","colour":"red"})") << QByteArray(R"({})");
    }
    void creationDefaults()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QJsonObject alarm = manager.addAlarm(QJsonDocument::fromJson(input).object());
        const QJsonObject want = QJsonDocument::fromJson(expected).object();
        // Only the members a row lists are compared, but nested objects are compared whole. A row
        // that gives part of "volume" or "snooze" must therefore expect the filled-in members as
        // well.
        for (auto it = want.begin(); it != want.end(); ++it)
            QCOMPARE(alarm.value(it.key()), it.value());
        // QJsonObject::keys() is sorted, so this list has to stay alphabetical. It also proves
        // that a new alarm carries no "updatedAt".
        QCOMPARE(alarm.keys(),
            (QStringList {u"createdAt"_s, u"days"_s, u"enabled"_s, u"fadeEnabled"_s, u"id"_s, u"label"_s,
                u"repeatType"_s, u"snooze"_s, u"sound"_s, u"time"_s, u"volume"_s}));
        // 1740988800000 is the fixture clock's 2025-03-03 08:00 UTC in milliseconds since the
        // epoch. The suffix varies from call to call, so only its alphabet and its length of one
        // to nine characters are checked.
        QVERIFY(QRegularExpression(u"^alarm-1740988800000-[0-9a-z]{1,9}$"_s).match(AlarmRecord::id(alarm)).hasMatch());
        QCOMPARE(alarm.value("createdAt"_L1).toString(), u"2025-03-03T08:00:00.000Z"_s);
        // Stored as the only element, and read back the same by a fresh manager.
        QCOMPARE(f.open().getAlarms(), QList<QJsonObject> {alarm});
    }

    // Compares raw text because parsing would hide spacing and number formatting: 0.7 must be
    // stored as 0.7, not as a longer expansion of the same double. Members appear in alphabetical
    // order, at the top level and inside nested objects.
    void persistedFormIsCompactWithShortestNumbers()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QJsonObject alarm = manager.addAlarm(object(R"({"time":"06:30","days":["mo"],"volume":{"end":0.7}})"));
        QCOMPARE(f.stored(),
            u"[{\"createdAt\":\"2025-03-03T08:00:00.000Z\",\"days\":[\"mo\"],\"enabled\":true,"
            "\"fadeEnabled\":true,\"id\":\""_s
                + AlarmRecord::id(alarm)
                + u"\",\"label\":\"\",\"repeatType\":\"recurring\",\"snooze\":{\"duration\":5,\"enabled\":true},"
                  "\"sound\":\"alarm1\",\"time\":\"06:30\",\"volume\":{\"duration\":30,\"end\":0.7,\"start\":0.1}}]"_s);
    }

    void mergeRule_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("expected"); // the whole record without updatedAt
        QTest::newRow("only enabled changes")
            << QByteArray(
                   R"({"id":"a","time":"07:00","enabled":true,"repeatType":"once","volume":{"start":0.1,"end":1,"duration":30}})")
            << QByteArray(R"({"enabled":false})")
            << QByteArray(
                   R"({"id":"a","time":"07:00","enabled":false,"repeatType":"once","volume":{"start":0.1,"end":1,"duration":30}})");
        QTest::newRow("volume end only keeps start and duration")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":{"start":0.1,"end":1,"duration":30}})")
            << QByteArray(R"({"volume":{"end":0.8}})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":{"start":0.1,"end":0.8,"duration":30}})");
        // A stored volume that is not an object is replaced by the update's members alone. The
        // result has just "end": 0.8, with no start or duration defaults added.
        QTest::newRow("plain-number volume contributes nothing")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":0.5})")
            << QByteArray(R"({"volume":{"end":0.8}})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":{"end":0.8}})");
        // The old number is dropped only when the update itself carries a volume; a change of
        // label leaves 0.5 in place.
        QTest::newRow("plain-number volume kept without update")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":0.5})") << QByteArray(R"({"label":"x"})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","volume":0.5,"label":"x"})");
        QTest::newRow("snooze merged member by member")
            << QByteArray(R"({"id":"a","repeatType":"recurring","snooze":{"enabled":true,"duration":5}})")
            << QByteArray(R"({"snooze":{"duration":10}})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","snooze":{"enabled":true,"duration":10}})");
        // An empty repeatType in an update means "no change" here, whereas at creation it means
        // "recurring".
        QTest::newRow("empty repeatType keeps the old one")
            << QByteArray(R"({"id":"a","repeatType":"once"})") << QByteArray(R"({"repeatType":""})")
            << QByteArray(R"({"id":"a","repeatType":"once"})");
        // repeatType is the one default an update fills in; the other missing members stay
        // missing.
        QTest::newRow("missing repeatType becomes recurring")
            << QByteArray(R"({"id":"a"})") << QByteArray(R"({"label":"Gym"})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","label":"Gym"})");
        QTest::newRow("unknown members kept and added")
            << QByteArray(R"({"id":"a","repeatType":"recurring","colour":"red"})") << QByteArray(R"({"shape":"round"})")
            << QByteArray(R"({"id":"a","repeatType":"recurring","colour":"red","shape":"round"})");
    }
    void mergeRule()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, expected);
        Fixture f(path());
        AlarmManager& manager = f.open();
        // Import is used because it keeps the ids and members as written, while addAlarm() would
        // assign its own id and fill in defaults. The second record makes it visible if the
        // updated one moves within the list.
        QVERIFY(manager.importAlarms(u"["_s + QString::fromUtf8(old) + u",{\"id\":\"other\"}]"_s));
        // Moves the clock from 08:00:00.000 to 08:00:01.500, so updatedAt can be told apart from
        // the time of the import.
        f.clock.advance(1500);
        const std::optional<QJsonObject> merged = manager.updateAlarm(u"a"_s, QJsonDocument::fromJson(update).object());
        QVERIFY(merged);
        QCOMPARE(merged->value("updatedAt"_L1).toString(), u"2025-03-03T08:00:01.500Z"_s);
        // With the stamp taken out, the whole record can be compared, which also catches members
        // that should not have been added.
        QJsonObject withoutStamp = *merged;
        withoutStamp.remove("updatedAt"_L1);
        QCOMPARE(withoutStamp, QJsonDocument::fromJson(expected).object());
        QCOMPARE(ids(manager.alarms()), (QStringList {u"a"_s, u"other"_s})); // same position
        QCOMPARE(f.open().getAlarm(u"a"_s), merged); // and stored
    }

    void unknownIdsChangeNothing()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        manager.addAlarm({});
        // Counted after the add, so the final comparison catches even a write that would store the
        // same text again.
        const int writes = f.store.writes;
        QCOMPARE(manager.updateAlarm(u"nope"_s, {{u"label"_s, u"x"_s}}), std::nullopt);
        QVERIFY(!manager.deleteAlarm(u"nope"_s));
        QCOMPARE(manager.toggleAlarm(u"nope"_s), std::nullopt);
        QCOMPARE(manager.getAlarm(u"nope"_s), std::nullopt);
        QCOMPARE(f.store.writes, writes);
    }

    void everyChangeIsAnnouncedOnceAfterItsWrite_data()
    {
        using Change = std::function<void(AlarmManager&, const QString& firstId)>;
        // The column type and the type named in QFETCH must be identical, so the alias in the test
        // below has to change together with this one.
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("announcements");
        QTest::newRow("add") << Change([](AlarmManager& m, const QString&) { m.addAlarm({}); }) << 1;
        QTest::newRow("update") << Change([](AlarmManager& m, const QString& id) {
            m.updateAlarm(id, {{u"label"_s, u"x"_s}});
        }) << 1;
        QTest::newRow("toggle") << Change([](AlarmManager& m, const QString& id) { m.toggleAlarm(id); }) << 1;
        QTest::newRow("delete") << Change([](AlarmManager& m, const QString& id) { m.deleteAlarm(id); }) << 1;
        QTest::newRow("clear") << Change([](AlarmManager& m, const QString&) { m.clearAllAlarms(); }) << 1;
        // The single element has neither id nor other members, and replacing the whole list still
        // counts as one change.
        QTest::newRow("import") << Change([](AlarmManager& m, const QString&) { m.importAlarms(u"[{}]"_s); }) << 1;
        QTest::newRow("unknown id: nothing") << Change([](AlarmManager& m, const QString&) {
            m.updateAlarm(u"nope"_s, {});
            m.toggleAlarm(u"nope"_s);
            m.deleteAlarm(u"nope"_s);
        }) << 0;
        // ignoreMessage() also makes the test fail if the message does not appear, so this row
        // checks the log as well as the silence of the signal.
        QTest::newRow("refused import: nothing") << Change([](AlarmManager& m, const QString&) {
            QTest::ignoreMessage(QtCriticalMsg, "Import failed: Invalid format");
            m.importAlarms(u"{}"_s);
        }) << 0;
        QTest::newRow("reads: nothing") << Change([](AlarmManager& m, const QString& id) {
            m.getAlarms();
            m.getAlarm(id);
            m.getNextAlarm();
            m.exportAlarms();
        }) << 0;
    }
    void everyChangeIsAnnouncedOnceAfterItsWrite()
    {
        using Change = std::function<void(AlarmManager&, const QString& firstId)>;
        QFETCH(Change, change);
        QFETCH(int, announcements);
        Fixture f(path());
        AlarmManager& manager = f.open();
        // Added before the listener is connected, so its own announcement is not counted, and the
        // update, toggle and delete rows have an existing alarm to work on.
        const QString id = AlarmRecord::id(manager.addAlarm({}));
        // A listener reads the store: the change is written before it is announced.
        QStringList seen;
        QObject::connect(&manager, &AlarmManager::alarmsChanged, &manager, [&] { seen << f.stored(); });
        change(manager, id);
        QCOMPARE(seen.size(), announcements);
        // Rows that expect no announcement leave the list empty, and last() must not be called on
        // an empty list. For the others, the text read during the signal must equal the final
        // text; a signal sent before the write would have captured the older one.
        if (announcements > 0)
            QCOMPARE(seen.last(), f.stored());
    }

    void toggleDeleteAndClear()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QString id = AlarmRecord::id(manager.addAlarm({}));
        // The optional is dereferenced without a check because the id was just created. Two
        // toggles in a row prove that the value flips instead of being set to false.
        QCOMPARE(manager.toggleAlarm(id)->value("enabled"_L1), QJsonValue(false));
        QCOMPARE(manager.toggleAlarm(id)->value("enabled"_L1), QJsonValue(true));
        manager.addAlarm({});
        QVERIFY(manager.deleteAlarm(id));
        QCOMPARE(manager.alarms().size(), 1);
        manager.clearAllAlarms();
        // Clearing stores an empty list and does not remove the key, which would read "<absent>"
        // here.
        QCOMPARE(f.stored(), u"[]"_s);
        QVERIFY(f.open().getAlarms().isEmpty());
    }

    // getAlarms() returns a sorted copy while alarms() keeps the order of insertion. Times compare
    // as text, which matches the order of the day as long as hours have two digits. Here 05:45
    // comes first, the two 07:00 alarms keep the order they were added in, and 21:15 comes last.
    void sortIsStableByTimeText()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QString a = AlarmRecord::id(manager.addAlarm(object(R"({"time":"07:00","label":"A"})")));
        const QString late = AlarmRecord::id(manager.addAlarm(object(R"({"time":"21:15"})")));
        const QString b = AlarmRecord::id(manager.addAlarm(object(R"({"time":"07:00","label":"B"})")));
        const QString early = AlarmRecord::id(manager.addAlarm(object(R"({"time":"05:45"})")));
        QCOMPARE(ids(manager.getAlarms()), (QStringList {early, a, b, late}));
        QCOMPARE(ids(manager.alarms()), (QStringList {a, late, b, early})); // stored order untouched

        // B is imported before A with the same time, so a tie broken by id would be noticed. The
        // record without a time sorts ahead of both.
        QVERIFY(manager.importAlarms(u"[{\"id\":\"B\",\"time\":\"07:00\"},{\"id\":\"A\",\"time\":\"07:00\"},"
                                     "{\"id\":\"none\"}]"_s));
        QCOMPARE(ids(manager.getAlarms()), (QStringList {u"none"_s, u"B"_s, u"A"_s}));
    }

    // Each listing of an empty in-memory list reads the store again. Once "x" has been picked up
    // it stays in memory, so emptying the store behind the manager's back has no effect, and
    // getAlarm() still finds it.
    void emptyListReloadsFromTheStore()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        QVERIFY(manager.getAlarms().isEmpty());
        // Someone else writes the list while this one is empty: the next listing sees it.
        QVERIFY(f.storage.set(AlarmManager::kStorageKey, QJsonArray {QJsonObject {{u"id"_s, u"x"_s}}}));
        QCOMPARE(ids(manager.getAlarms()), QStringList {u"x"_s});
        // A non-empty list is not reloaded.
        QVERIFY(f.storage.set(AlarmManager::kStorageKey, QJsonArray {}));
        QCOMPARE(ids(manager.getAlarms()), QStringList {u"x"_s});
        QCOMPARE(manager.getAlarm(u"x"_s)->value("id"_L1), QJsonValue(u"x"_s));
    }

    void damagedStoredListStartsEmptyUntilOverwritten_data()
    {
        QTest::addColumn<QString>("stored");
        // Text that does not parse is logged on each read, while valid JSON of the wrong shape is
        // treated as an empty list without a message.
        QTest::addColumn<int>("loadErrorsPerRead");
        QTest::newRow("not json") << u"[{\"id\":\"a\",\"time\":"_s << 1;
        QTest::newRow("an object, not a list") << u"{\"id\":\"a\"}"_s << 0;
        QTest::newRow("a number") << u"42"_s << 0;
    }
    void damagedStoredListStartsEmptyUntilOverwritten()
    {
        QFETCH(QString, stored);
        QFETCH(int, loadErrorsPerRead);
        Fixture f(path());
        QVERIFY(f.store.setValue(kStoredKey, stored));
        // Has to run before each read, because an expected message is used up by one occurrence
        // and an unmet one fails the test.
        const auto expectLoadErrors = [&] {
            for (int i = 0; i < loadErrorsPerRead; ++i)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Load error: "_s));
        };
        // For the load that happens while the manager is being opened.
        expectLoadErrors();
        AlarmManager& manager = f.open();
        // The list is still empty after a failed load, so each getAlarms() reads the damaged text
        // again. For the "not json" row that makes three messages in total: one from opening and
        // two from this loop.
        for (int read = 0; read < 2; ++read) {
            expectLoadErrors();
            QVERIFY(manager.getAlarms().isEmpty());
        }
        QCOMPARE(manager.exportAlarms(), u"[]"_s);
        // The first change writes the whole list, which replaces the damaged text with a valid
        // list of one alarm.
        const QJsonObject added = manager.addAlarm({});
        QCOMPARE(QJsonDocument::fromJson(f.stored().toUtf8()).array(), QJsonArray {added});
    }

    // Objects with missing or oddly typed members are listed, while the bare number 5 is left out.
    // A numeric time such as 700 sorts like a missing one, so "notime" and "num" keep their stored
    // order and come before "nodays" at 07:00.
    void recordsOfAnyShapeAreKept()
    {
        Fixture f(path());
        QVERIFY(f.store.setValue(kStoredKey,
            u"[{\"id\":\"nodays\",\"time\":\"07:00\"},5,{\"id\":\"notime\",\"days\":\"mo\"},"
            "{\"id\":\"num\",\"time\":700,\"volume\":0.55}]"_s));
        AlarmManager& manager = f.open();
        QCOMPARE(ids(manager.getAlarms()), (QStringList {u"notime"_s, u"num"_s, u"nodays"_s}));
    }

    // Compared as exact text: nested levels add two spaces each, members are alphabetical, there
    // is no line break at the end, and an empty list stays "[]" on one line.
    void exportIsIndentedByTwoSpaces()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        QCOMPARE(manager.exportAlarms(), u"[]"_s);
        QVERIFY(manager.importAlarms(u"[{\"id\":\"a\",\"days\":[\"mo\"],\"volume\":{\"end\":1}}]"_s));
        QCOMPARE(manager.exportAlarms(),
            u"[\n  {\n    \"days\": [\n      \"mo\"\n    ],\n    \"id\": \"a\",\n"
            "    \"volume\": {\n      \"end\": 1\n    }\n  }\n]"_s);
    }

    void importRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        // The number of alarms the manager holds afterwards. The test adds one first, so a refused
        // import leaves 1 and an accepted one leaves exactly the imported elements.
        QTest::addColumn<int>("count");
        QTest::newRow("object instead of list") << u"{\"id\":\"a\"}"_s << false << u"Invalid format"_s << 1;
        QTest::newRow("scalar") << u"true"_s << false << u"Invalid format"_s << 1;
        // An empty error means that the wording is not fixed; the test then accepts any non-empty
        // text after "Import failed: ".
        QTest::newRow("not json") << u"[{"_s << false << QString() << 1;
        QTest::newRow("empty text") << QString() << false << u"the text is empty"_s << 1;
        QTest::newRow("only white space") << u" \n\t"_s << false << u"the text is empty"_s << 1;
        // Positions count from 0 and only the first bad element is named, so the null at position
        // 1 goes unmentioned.
        QTest::newRow("elements that are not objects")
            << u"[5,null]"_s << false << u"element 0 is a number, not an alarm object"_s << 1;
        // One bad element refuses the whole list; the valid "k" is not taken over.
        QTest::newRow("one list among objects")
            << u"[{\"id\":\"k\"},[]]"_s << false << u"element 1 is a list, not an alarm object"_s << 1;
        QTest::newRow("text element") << u"[{\"id\":\"k\"},{},\"07:00\"]"_s << false
                                      << u"element 2 is a text, not an alarm object"_s << 1;
        QTest::newRow("empty list empties") << u"[]"_s << true << QString() << 0;
        // A missing id and an empty one are both replaced by a generated id, while "k" and its
        // unknown member "x" stay.
        QTest::newRow("elements taken as they are")
            << u"[{\"id\":\"k\",\"x\":1},{\"time\":\"05:00\"},{\"id\":\"\"}]"_s << true << QString() << 3;
    }
    void importRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        QFETCH(int, count);
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QJsonObject before = manager.addAlarm({});
        const QString storedBefore = f.stored();
        // Registered before the import because the message is logged during that call. The fixed
        // wording is escaped and anchored at both ends, so extra text in the message fails the
        // row.
        if (!accepted)
            QTest::ignoreMessage(QtCriticalMsg,
                QRegularExpression(
                    u"^Import failed: "_s + (error.isEmpty() ? u".+"_s : QRegularExpression::escape(error)) + u"$"_s));
        QCOMPARE(manager.importAlarms(text), accepted);
        QCOMPARE(manager.alarms().size(), count);
        // A refused import must leave both the list in memory and the stored text exactly as they
        // were.
        if (!accepted) {
            QCOMPARE(manager.alarms().first(), before);
            QCOMPARE(f.stored(), storedBefore);
            return;
        }
        QCOMPARE(QJsonDocument::fromJson(f.stored().toUtf8()).array().size(), count);
        QStringList seen;
        for (const QJsonObject& alarm : manager.alarms()) {
            QVERIFY(!AlarmRecord::id(alarm).isEmpty());
            QVERIFY(!alarm.contains("createdAt"_L1)); // no creation defaults filled in
            seen.append(AlarmRecord::id(alarm));
        }
        // Only the "elements taken as they are" row reaches this. Its second and third ids are
        // generated at the same clock time, so they have to differ in their suffix.
        if (count == 3) {
            QCOMPARE(seen.first(), u"k"_s);
            QCOMPARE(manager.alarms().first().value("x"_L1), QJsonValue(1));
            QVERIFY(seen.at(1).startsWith(u"alarm-"_s));
            QVERIFY(seen.at(1) != seen.at(2));
        }
    }

    // The clock never moves, so all ids share the same time part and only the suffix can tell them
    // apart. The set drops duplicates, so a single collision would leave fewer than 50.
    void idsOfOneMillisecondDiffer()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i)
            seen.insert(AlarmRecord::id(manager.addAlarm({})));
        QCOMPARE(seen.size(), 50);
    }

    void failedWriteKeepsTheChangeInMemoryAndHealsLater()
    {
        Fixture f(path());
        AlarmManager& manager = f.open();
        const QJsonObject first = manager.addAlarm(object(R"({"label":"first"})"));
        // From here the store refuses writes, so the second alarm exists only in memory and the
        // stored list still holds just the first.
        f.store.failWrites = true;
        QTest::ignoreMessage(QtCriticalMsg, "Save error: quota exceeded");
        const QJsonObject second = manager.addAlarm(object(R"({"label":"second"})"));
        QCOMPARE(manager.alarms().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(f.stored().toUtf8()).array(), QJsonArray {first});
        f.store.failWrites = false;
        // Updating the first alarm writes the whole list, not only the changed record. That is how
        // the second alarm reaches the store without being touched again, and the reopened manager
        // then finds it unchanged.
        manager.updateAlarm(AlarmRecord::id(first), object(R"({"label":"renamed"})"));
        QCOMPARE(QJsonDocument::fromJson(f.stored().toUtf8()).array().size(), 2);
        QCOMPARE(f.open().getAlarm(AlarmRecord::id(second)), std::optional<QJsonObject>(second));
    }

private:
    // Lives as long as the test object, so all tests use the same directory; it is deleted
    // together with its contents at the end.
    QTemporaryDir m_dir;
};

// Provides main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAlarmManager)
#include "tst_alarmmanager.moc"
