// Colour emoji in the settings panel's and the editor's texts: drawn in colour and inside the room the
// text was given, whatever the process drew before. Each opening of `firstOpening` must be the first
// thing its process draws, so `eachOpeningFirstInItsProcess` starts this executable again for each
// of its rows; run on its own, `firstOpening` skips.
#include "tests/ui/settings/SettingsWindow.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/ElidedLabel.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kMonday0830(QDate(2025, 3, 3), QTime(8, 30));

// Answers every open host command as a host without the wake helper would.
void settleHost(RecordingBridge& bridge)
{
    for (;;) {
        const QList<RecordingBridge::Call>& calls = bridge.calls();
        const auto open = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return !call.answered; });
        if (open == calls.end())
            return;
        bridge.answer(open->command, RecordingBridge::ok(QJsonValue(false)));
    }
}

// A saturated red, orange or yellow pixel, also at half opacity: the rooster's comb, the sunrise, the moon. The panel
// and the editor draw their texts in greys and blues on dark blue, so these come only from the emoji.
bool warm(const QColor& pixel)
{
    const QColor hsv = pixel.toHsv();
    return hsv.hsvSaturation() > 120 && hsv.value() > 80 && (hsv.hsvHue() < 70 || hsv.hsvHue() > 330);
}

// The box of the warm pixels of `image` inside `area`, and their number.
struct WarmPixels
{
    int count = 0;
    QRect box;
};

WarmPixels warmPixels(const QImage& image, const QRect& area)
{
    WarmPixels found;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (warm(image.pixelColor(x, y))) {
                ++found.count;
                found.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

QJsonObject alarm(const QString& time, const QString& label, bool once, bool enabled = true)
{
    QJsonObject record {{QStringLiteral("time"), time}, {QStringLiteral("label"), label},
        {QStringLiteral("sound"), QStringLiteral("rooster")},
        {QStringLiteral("days"), QJsonArray {QStringLiteral("mo"), QStringLiteral("di"), QStringLiteral("mi")}},
        {QStringLiteral("enabled"), enabled}};
    if (once)
        record.insert(QStringLiteral("repeatType"), QStringLiteral("once"));
    return record;
}

// The part of `target` that the window shows: its own rectangle cut to its scroll area's view.
QRect shownRect(const SettingsWindow& w, const QWidget* target)
{
    QRect rect(target->mapTo(w.root(), QPoint()), target->size());
    for (const QWidget* up = target->parentWidget(); up && up != w.root(); up = up->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up))
            rect &= QRect(area->viewport()->mapTo(w.root(), QPoint()), area->viewport()->size());
    }
    return rect;
}
} // namespace

class TestEmojiTexts : public QObject
{
    Q_OBJECT

private slots:
    void eachOpeningFirstInItsProcess_data();
    void eachOpeningFirstInItsProcess();
    void firstOpening_data();
    void firstOpening();

    void rowsKeepTheirPartsApart_data();
    void rowsKeepTheirPartsApart();
};

void TestEmojiTexts::eachOpeningFirstInItsProcess_data()
{
    firstOpening_data();
}

void TestEmojiTexts::eachOpeningFirstInItsProcess()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("firstOpening:") + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60'000));
    const QByteArray output = child.readAll();
    QByteArray failures; // the child's failed checks, without its log
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("FAIL!") || line.startsWith("   "))
            failures += line + '\n';
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, failures.constData());
    QVERIFY2(output.contains("PASS   : TestEmojiTexts::firstOpening("), output.constData());
}

void TestEmojiTexts::firstOpening_data()
{
    QTest::addColumn<QString>("language");
    // "night" (the night mode's title), "row", "sound" (the editor's), "pill" (the clock's next alarm)
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("text");
    // When an earlier alarm rings (its title "⏰ …" drawn with a shadow) and is stopped: "never",
    // "first" (before the text is drawn), "between" (after the text is drawn, before it is looked at)
    QTest::addColumn<QString>("ring");
    for (const char* language : {"en", "de"}) {
        const QString lang = QLatin1String(language);
        const bool de = lang == QStringLiteral("de");
        const QString night = de ? QStringLiteral("🌙 Nachtmodus") : QStringLiteral("🌙 Sleep Mode");
        const QString sound = de ? QStringLiteral("🌅 Sanftes Erwachen") : QStringLiteral("🌅 Gentle Rise");
        const QString rooster = QStringLiteral("🐓 Wake up");
        const QString sunrise = QStringLiteral("🌅 Gentle Rise");
        QTest::addRow("night title, %s", language) << lang << QStringLiteral("night") << night << u"never"_s;
        QTest::addRow("row label, %s", language) << lang << QStringLiteral("row") << rooster << u"never"_s;
        QTest::addRow("next alarm, %s", language) << lang << QStringLiteral("pill") << sunrise << u"never"_s;
        QTest::addRow("sound selector, %s", language) << lang << QStringLiteral("sound") << sound << u"never"_s;
        QTest::addRow("next alarm after a ring, %s", language)
            << lang << QStringLiteral("pill") << sunrise << u"first"_s;
        QTest::addRow("night title, a ring, again, %s", language)
            << lang << QStringLiteral("night") << night << u"between"_s;
        QTest::addRow("row label, a ring, again, %s", language)
            << lang << QStringLiteral("row") << rooster << u"between"_s;
        QTest::addRow("sound selector, a ring, again, %s", language)
            << lang << QStringLiteral("sound") << sound << u"between"_s;
    }
}

void TestEmojiTexts::firstOpening()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (!std::any_of(arguments.begin(), arguments.end(),
            [](const QString& argument) { return argument.startsWith(QStringLiteral("firstOpening:")); }))
        QSKIP("runs as the first thing of a process of its own, started by eachOpeningFirstInItsProcess");
    QFETCH(QString, language);
    QFETCH(QString, opened);
    QFETCH(QString, text);
    QFETCH(QString, ring);

    const bool pill = opened == QStringLiteral("pill");
    SettingsWindow w(QDateTime(kMonday0830.date(), QTime(6, 59, 30)), {}, {language}, false);
    if (ring != QStringLiteral("never"))
        w.alarms->addAlarm(alarm(QStringLiteral("07:00"), QStringLiteral("Work"), false));
    if (opened == QStringLiteral("row"))
        w.alarms->addAlarm(alarm(QStringLiteral("06:00"), text, false));
    if (pill)
        w.alarms->addAlarm(alarm(QStringLiteral("07:30"), text, false));
    settleHost(w.bridge);
    QVERIFY(w.showActive());
    const auto ringAndStop = [&w] {
        w.clock.advance(31'000);
        RingingOverlay* overlay = w.interface->overlay();
        QVERIFY(overlay->isShown());
        w.root()->grab(); // the ringing clock drawn
        w.click(overlay->findChild<QPushButton*>(QStringLiteral("dismiss-btn")));
        QVERIFY(!overlay->isShown());
    };
    if (ring == QStringLiteral("first"))
        ringAndStop();
    QWidget* target = nullptr;
    if (pill) {
        target = w.control("next-alarm-text");
        QCOMPARE(static_cast<QLabel*>(target)->text(), text + QStringLiteral(", 07:30"));
    } else {
        w.openPanel();
        settleHost(w.bridge);
    }
    // The night mode's title or the row's label in the open panel, scrolled into view. The list may
    // make its rows anew after a ring, so it is looked for again then.
    const auto inPanel = [&]() -> QWidget* {
        QWidget* found = nullptr;
        if (opened == QStringLiteral("night")) {
            const QList<QLabel*> titles = w.root()->findChildren<QLabel*>(QStringLiteral("section-title"));
            const auto title = std::find_if(
                titles.begin(), titles.end(), [&](const QLabel* label) { return label->text() == text; });
            found = title != titles.end() ? *title : nullptr;
        } else {
            const QList<ElidedLabel*> labels = w.root()->findChildren<ElidedLabel*>(QStringLiteral("alarm-details"));
            const auto label = std::find_if(
                labels.begin(), labels.end(), [&](const ElidedLabel* shown) { return shown->shownText() == text; });
            found = label != labels.end() ? *label : nullptr;
        }
        if (found)
            w.control<QScrollArea>("settings-scroll")->ensureWidgetVisible(found);
        return found;
    };
    if (opened == QStringLiteral("night") || opened == QStringLiteral("row")) {
        target = inPanel();
        QVERIFY(target);
    } else if (opened == QStringLiteral("sound")) {
        w.click(w.control("add-alarm-btn"));
        auto* sound = w.control<QComboBox>("alarm-sound");
        QVERIFY(w.panel->editor().isOpen());
        QCOMPARE(sound->currentText(), text);
        w.control<QScrollArea>("modal-scroll")->ensureWidgetVisible(sound);
        target = sound;
    }
    QCoreApplication::processEvents();
    if (ring == QStringLiteral("between")) {
        w.root()->grab(); // the text drawn once
        ringAndStop();
        if (opened == QStringLiteral("sound")) {
            QVERIFY(w.panel->editor().isOpen());
        } else {
            w.openPanel(); // the ring closed it
            target = inPanel();
            QVERIFY(target);
        }
        QCoreApplication::processEvents();
    }

    const QImage shown = w.root()->grab().toImage();
    const QRect room = shownRect(w, target);
    QVERIFY2(room.width() > 20 && room.height() > 10, "the text is out of view");
    const WarmPixels emoji = warmPixels(shown, room);
    QVERIFY2(emoji.count > 20, qPrintable(QStringLiteral("%1 colour pixels of %2").arg(emoji.count).arg(text)));
    if (pill) {
        // In its own place: the letters, dark on the lit pill, never inside the emoji's box.
        int dark = 0;
        for (int y = emoji.box.top(); y <= emoji.box.bottom(); ++y) {
            for (int x = emoji.box.left(); x <= emoji.box.right(); ++x)
                dark += shown.pixelColor(x, y).value() < 70 ? 1 : 0;
        }
        QVERIFY2(dark == 0, qPrintable(QStringLiteral("%1 letter pixels under the emoji").arg(dark)));
        return;
    }
    // In its own place: no wider than the advance the text's layout gave it, so not over the next letter.
    const qreal advance = target->fontMetrics().horizontalAdvance(text.left(text.indexOf(u' ')));
    QVERIFY2(emoji.box.width() <= advance + 1,
        qPrintable(QStringLiteral("emoji %1 px wide in an advance of %2 px").arg(emoji.box.width()).arg(advance)));
}

void TestEmojiTexts::rowsKeepTheirPartsApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("once");
    QTest::addColumn<bool>("enabled"); // a switched-off row is drawn at half opacity
    const QString longLabel = QStringLiteral("🌅 Early run along the river before the long Monday meeting");
    const QString manyEmoji = QStringLiteral("🐓🌅🌙").repeated(30);
    for (const char* language : {"en", "de"}) {
        const QString lang = QLatin1String(language);
        for (const bool once : {false, true}) {
            const char* kind = once ? "once" : "weekly";
            QTest::addRow("rooster, %s, %s", kind, language) << lang << QStringLiteral("🐓 Rooster") << once << true;
            QTest::addRow("rooster, %s, off, %s", kind, language)
                << lang << QStringLiteral("🐓 Rooster") << once << false;
            QTest::addRow("gentle rise, %s, %s", kind, language)
                << lang << QStringLiteral("🌅 Sanftes Erwachen") << once << true;
            QTest::addRow("long label, %s, %s", kind, language) << lang << longLabel << once << true;
            QTest::addRow("emoji only, %s, %s", kind, language) << lang << manyEmoji << once << true;
        }
    }
}

// A row's time, badge, skip control, label, days and switch each keep their own place, and the label's
// emoji are drawn in colour inside the label.
void TestEmojiTexts::rowsKeepTheirPartsApart()
{
    QFETCH(QString, language);
    QFETCH(QString, label);
    QFETCH(bool, once);
    QFETCH(bool, enabled);
    SettingsWindow w(kMonday0830, {}, {language});
    w.alarms->addAlarm(alarm(QStringLiteral("07:00"), label, once, enabled));
    settleHost(w.bridge);
    QVERIFY(w.showActive());
    w.openPanel();
    settleHost(w.bridge);
    QCoreApplication::processEvents();

    QWidget* row = w.control("alarm-item");
    QVERIFY(row);
    const auto* details = w.control<ElidedLabel>("alarm-details");
    QList<QWidget*> parts;
    for (const char* name : {"alarm-time-display", "badge-once", "skip-next", "alarm-details", "alarm-toggle"}) {
        auto* part = row->findChild<QWidget*>(QLatin1String(name));
        if (part && part->isVisible())
            parts << part;
    }
    const QList<QWidget*> days = row->findChildren<QWidget*>(QStringLiteral("day-mini"));
    QCOMPARE(days.size(), 7);
    parts << days;
    QCOMPARE(parts.contains(row->findChild<QWidget*>(QStringLiteral("badge-once"))), once);
    auto inRow = [row](const QWidget* part) { return QRect(part->mapTo(row, QPoint()), part->size()); };
    for (int i = 0; i < parts.size(); ++i) {
        QVERIFY2(row->rect().contains(inRow(parts[i])),
            qPrintable(parts[i]->objectName() + QStringLiteral(" leaves the row")));
        for (int j = i + 1; j < parts.size(); ++j) {
            QVERIFY2(!inRow(parts[i]).intersects(inRow(parts[j])),
                qPrintable(parts[i]->objectName() + QStringLiteral(" over ") + parts[j]->objectName()));
        }
    }
    // The shown text fits the label: its end is "…" inside the row, not under the switch.
    const QString shownText = details->shownText();
    QVERIFY(!shownText.isEmpty());
    QVERIFY(details->fontMetrics().horizontalAdvance(shownText) <= details->contentsRect().width());

    const QImage shown = w.root()->grab().toImage();
    const QRect labelRect = shownRect(w, details);
    const WarmPixels emoji = warmPixels(shown, labelRect);
    QVERIFY2(emoji.count > 10, qPrintable(QStringLiteral("%1 colour pixels in %2").arg(emoji.count).arg(shownText)));
    // Outside the label the row has no emoji colour, but for the orange "once" badge.
    QRect rowRect = shownRect(w, row);
    const WarmPixels outside = warmPixels(
        shown, QRect(rowRect.left(), labelRect.bottom() + 1, rowRect.width(), rowRect.bottom() - labelRect.bottom()));
    QCOMPARE(outside.count, 0);
}

QTEST_MAIN(TestEmojiTexts)
#include "tst_emoji_texts.moc"
