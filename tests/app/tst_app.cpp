#include "KeyValueStore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject everyDayAlarm(const QString& id, const QTime& time)
{
    return {{u"id"_s, id}, {u"time"_s, time.toString(u"HH:mm"_s)}, {u"label"_s, u"Wake up"_s}, {u"enabled"_s, true},
        {u"repeatType"_s, u"weekly"_s},
        {u"days"_s, QJsonArray {u"so"_s, u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s, u"sa"_s}},
        {u"sound"_s, u"gentle-rise"_s}, {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}}};
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void ringsAStoredAlarmAtItsMinute()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        {
            // The platform's settings location under XDG_CONFIG_HOME, written as the app's store does.
            KeyValueStore store(config.filePath(u"feinkram/Lerchruf.conf"_s));
            const QTime now = QTime::currentTime();
            // This minute and the next: whichever the first tick falls into rings.
            const QJsonArray alarms {
                everyDayAlarm(u"alarm-now"_s, now), everyDayAlarm(u"alarm-next"_s, now.addSecs(60))};
            QVERIFY(store.setValue(u"rezede-rur-rezede-rur-alarms"_s,
                QString::fromUtf8(QJsonDocument(alarms).toJson(QJsonDocument::Compact))));
        }

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(LERCHRUF_EXECUTABLE), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));

        QByteArray console;
        const QDeadlineTimer deadline(2000);
        while (!console.contains("Triggering alarm: Wake up") && !deadline.hasExpired()) {
            if (app.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                console += app.readAll();
            if (app.state() == QProcess::NotRunning)
                break;
        }
        console += app.readAll();
        app.kill();
        app.waitForFinished();
        QVERIFY2(console.contains("Triggering alarm: Wake up at second:"), console.constData());
    }
};

QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
