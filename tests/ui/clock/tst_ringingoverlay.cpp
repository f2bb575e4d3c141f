/*
 * Checks the ringing overlay as a widget on its own, with no clock, alarm list or storage behind
 * it. The tests pass alarm records as JSON to showAlarm() and read the outcome from child widgets
 * looked up by object name, so those names and the "ringing" property are part of what is tested.
 * Where real visibility or mouse clicks matter, the overlay is the child of a shown window; the
 * other tests use an overlay without a parent and look at its flags and texts.
 */
#include "ui/clock/RingingOverlay.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRingingOverlay : public QObject
{
    Q_OBJECT

private slots:
    void startsHidden()
    {
        RingingOverlay overlay;
        QVERIFY(overlay.isHidden());
        QVERIFY(!overlay.isShown());
    }

    void fillsFromTheRecord_data()
    {
        // One input column, then the three expected results. The values streamed into each row
        // must follow this order and these types, and QFETCH finds them by the column names.
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("snoozeShown");
        const QJsonObject snoozeOn {{u"enabled"_s, true}, {u"duration"_s, 9}};
        QTest::newRow("afternoon time as stored")
            << QJsonObject {{u"time"_s, u"13:30"_s}, {u"label"_s, u"Gym"_s}, {u"snooze"_s, snoozeOn}} << u"13:30"_s
            << u"Gym"_s << true;
        QTest::newRow("empty label falls back")
            << QJsonObject {{u"time"_s, u"06:00"_s}, {u"label"_s, u""_s}, {u"snooze"_s, snoozeOn}} << u"06:00"_s
            << u"Alarm"_s << true;
        // This record has neither a label nor a snooze object, so one row covers both defaults:
        // the fallback label and no snooze button.
        QTest::newRow("missing label falls back")
            << QJsonObject {{u"time"_s, u"06:00"_s}} << u"06:00"_s << u"Alarm"_s << false;
        QTest::newRow("snooze off") << QJsonObject {{u"time"_s, u"07:15"_s}, {u"label"_s, u"Work"_s},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, false}, {u"duration"_s, 9}}}}
                                    << u"07:15"_s << u"Work"_s << false;
        // The string "true" is not a JSON boolean and must not count as one, so the button stays
        // away.
        QTest::newRow("snooze enabled not a boolean")
            << QJsonObject {{u"time"_s, u"07:15"_s}, {u"snooze"_s, QJsonObject {{u"enabled"_s, u"true"_s}}}}
            << u"07:15"_s << u"Alarm"_s << false;
    }
    void fillsFromTheRecord()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, time);
        QFETCH(QString, label);
        QFETCH(bool, snoozeShown);
        QWidget window;
        window.resize(700, 650);
        auto* overlay = new RingingOverlay(&window);
        // No layout places the overlay in its parent, so it is given the whole 700 x 650 window by
        // hand.
        overlay->setGeometry(window.rect());
        window.show();
        overlay->showAlarm(record);
        QVERIFY(overlay->isShown());
        QVERIFY(!overlay->isHidden());
        QCOMPARE(overlay->findChild<QLabel*>(u"alarm-display-time"_s)->text(), time);
        QCOMPARE(overlay->findChild<QLabel*>(u"alarm-display-label"_s)->text(), label);
        // isVisible() is true only when every ancestor is shown as well, which is why the window
        // is shown before this check.
        QCOMPARE(overlay->findChild<QPushButton*>(u"snooze-btn"_s)->isVisible(), snoozeShown);
        QVERIFY(overlay->findChild<QPushButton*>(u"dismiss-btn"_s)->isVisible());
        // A property that was never set reads as an invalid QVariant, which toBool() turns into
        // false, so this also fails if the property is missing.
        QVERIFY(overlay->findChild<QWidget*>(u"alarm-clock"_s)->property("ringing").toBool());
    }

    void fallbackLabelUsesTheLanguageOfTheMoment()
    {
        RingingOverlay overlay;
        // Answers the one key "alarm" and returns other keys unchanged. It is set before
        // showAlarm(), whose record has no label, so the text must come from this function.
        overlay.setTranslate(
            [](const QString& key, const QVariantMap&) { return key == u"alarm"_s ? u"Wecker"_s : key; });
        overlay.showAlarm(QJsonObject {{u"time"_s, u"06:00"_s}});
        QCOMPARE(overlay.findChild<QLabel*>(u"alarm-display-label"_s)->text(), u"Wecker"_s);
    }

    void hidingKeepsTheTexts()
    {
        RingingOverlay overlay;
        overlay.showAlarm(QJsonObject {{u"time"_s, u"06:00"_s}, {u"label"_s, u"Run"_s}});
        overlay.hideAlarm();
        QVERIFY(overlay.isHidden());
        QVERIFY(!overlay.isVisible());
        QCOMPARE(overlay.findChild<QLabel*>(u"alarm-display-label"_s)->text(), u"Run"_s);
    }

    void buttonsReportTheirClicks()
    {
        QWidget window;
        window.resize(700, 650);
        auto* overlay = new RingingOverlay(&window);
        overlay->setGeometry(window.rect());
        window.show();
        overlay->showAlarm(QJsonObject {{u"time"_s, u"06:00"_s}, {u"snooze"_s, QJsonObject {{u"enabled"_s, true}}}});
        // A spy records only what is emitted after it is built, so both exist before the first
        // click. One count each after two clicks shows that neither button also reports as the
        // other.
        QSignalSpy snoozes(overlay, &RingingOverlay::snoozeClicked);
        QSignalSpy dismissals(overlay, &RingingOverlay::dismissClicked);
        QTest::mouseClick(overlay->findChild<QPushButton*>(u"snooze-btn"_s), Qt::LeftButton);
        QTest::mouseClick(overlay->findChild<QPushButton*>(u"dismiss-btn"_s), Qt::LeftButton);
        QCOMPARE(snoozes.size(), 1);
        QCOMPARE(dismissals.size(), 1);
    }
};

QTEST_MAIN(TestRingingOverlay)
#include "tst_ringingoverlay.moc"
