// The real program, snoozed with a real click on its window on a private X display, then killed
// with SIGKILL: started again, it rings the snooze at the snooze's own time. Skips where Xvfb or
// xdotool are missing.
#include "core/AlarmManager.h"
#include "core/KeptSnoozes.h"
#include "core/KeyValueStore.h"
#include "tests/support/ProgramConsole.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/style/Fonts.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr double kSnoozeMinutes = 1.25;

QJsonObject snoozingAlarm(const QTime& time)
{
    return {{u"id"_s, u"alarm-now"_s}, {u"time"_s, time.toString(u"HH:mm"_s)}, {u"label"_s, u"Wake up"_s},
        {u"enabled"_s, true}, {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
        {u"sound"_s, u"gentle-rise"_s}, {u"fadeEnabled"_s, false},
        {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, kSnoozeMinutes}}}};
}

// The tool's standard output, or none when it did not run to a clean exit.
std::optional<QString> run(const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Where a person sees the Snooze button in the window: the ringing overlay, which fills the
// window's content from its top left corner, laid out for the record as the program lays it out.
QPoint snoozeButtonCentre(const QJsonObject& record)
{
    Fonts::loadBundled();
    RingingOverlay overlay;
    overlay.resize(700, 650);
    overlay.showAlarm(record);
    auto* button = overlay.findChild<QAbstractButton*>(u"snooze-btn"_s);
    return button ? button->mapTo(&overlay, button->rect().center()) : QPoint();
}

} // namespace

class TestSnoozeAfterKill : public QObject
{
    Q_OBJECT

    QProcess m_xvfb;
    QString m_display;

    void startApp(QProcess& app, const QString& configHome, const QString& platform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        environment.insert(u"DISPLAY"_s, m_display);
        environment.remove(u"QT_MESSAGE_PATTERN"_s);
        environment.remove(u"QT_LOGGING_RULES"_s);
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(LERCHRUF_EXECUTABLE), {});
    }

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs Xvfb and xdotool");
        // Xvfb picks a free display and writes its number to the descriptor given.
        m_xvfb.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x900x24"_s, u"-nolisten"_s, u"tcp"_s});
        QVERIFY2(m_xvfb.waitForStarted(), qPrintable(m_xvfb.errorString()));
        QByteArray number;
        const QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && !deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
            if (m_xvfb.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                number += m_xvfb.readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "Xvfb did not tell its display");
        m_display = u":"_s + QString::fromLatin1(number.trimmed());
    }

    void cleanupTestCase()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished();
        }
    }

    void ringsTheSnoozeAtItsTimeAfterAKill()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString settingsFile = config.filePath(u"feinkram/Lerchruf.conf"_s);
        // The first run must start within the alarm's minute: not in a minute about to end.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().second() < 30, 35000);
        const QTime alarmTime = QTime::currentTime();
        const QJsonObject record = snoozingAlarm(alarmTime);
        {
            KeyValueStore store(settingsFile);
            QVERIFY(store.setValue(settingsFileKey(AlarmManager::kStorageKey),
                QString::fromUtf8(QJsonDocument(QJsonArray {record}).toJson(QJsonDocument::Compact))));
        }

        // The first run rings the alarm of this minute; a person clicks Snooze.
        QProcess first;
        startApp(first, config.path(), u"xcb"_s);
        QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
        QByteArray console = readConsoleUntil(first, "Triggering alarm: Wake up", 20000);
        QVERIFY2(console.contains("Triggering alarm: Wake up"), console.constData());
        const QString window = run(u"xdotool"_s,
            {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(first.processId())}, m_display)
                                   .value_or(QString())
                                   .section(u'\n', 0, 0);
        QVERIFY2(!window.isEmpty(), "no window of the program on the display");
        const QPoint snooze = snoozeButtonCentre(record);
        QVERIFY(!snooze.isNull());
        QVERIFY(run(u"xdotool"_s,
            {u"mousemove"_s, u"--sync"_s, u"--window"_s, window, QString::number(snooze.x()),
                QString::number(snooze.y()), u"click"_s, u"1"_s},
            m_display));

        // The snooze is in the store as soon as it starts; then the program dies without a word.
        QDateTime ringAt;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            const std::optional<QString> kept
                = KeyValueStore(settingsFile).value(settingsFileKey(KeptSnoozes::kStorageKey));
            if (!kept)
                return false;
            const QJsonArray snoozes = QJsonDocument::fromJson(kept->toUtf8()).array();
            ringAt = QDateTime::fromString(snoozes.at(0)[u"ringAt"_s].toString(), Qt::ISODateWithMs).toLocalTime();
            return ringAt.isValid();
        }()),
            10000);
        first.kill(); // SIGKILL
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(!first.readAll().contains("Snoozed alarm ringing"));

        // Started again once the alarm's own minute is over, it rings the snooze at its time.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().minute() != alarmTime.minute(), 70000);
        QVERIFY2(QDateTime::currentDateTime() < ringAt.addSecs(-3), "the snooze must still be ahead");
        QProcess second;
        startApp(second, config.path(), u"offscreen"_s);
        QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
        console = readConsoleUntil(
            second, "Snoozed alarm ringing: Wake up", QDateTime::currentDateTime().msecsTo(ringAt) + 10000);
        const QDateTime rang = QDateTime::currentDateTime();
        second.kill();
        second.waitForFinished();
        QVERIFY2(console.contains("Snoozed alarm ringing: Wake up"), console.constData());
        QVERIFY2(!console.contains("Triggering alarm"), console.constData());
        // Within the tolerance of reading the console; never early.
        QVERIFY2(rang >= ringAt && rang <= ringAt.addMSecs(1500),
            qPrintable(
                u"rang at %1 for %2"_s.arg(rang.toString(Qt::ISODateWithMs), ringAt.toString(Qt::ISODateWithMs))));
    }
};

QTEST_MAIN(TestSnoozeAfterKill)
#include "tst_snooze_after_kill.moc"
