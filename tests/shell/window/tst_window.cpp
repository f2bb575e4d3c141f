// The real top-level window driven as a person drives it: mouse and key events go to the window's
// platform window at the places a person clicks, and the checks look at what the person then sees.
#include "shell/menu/MenuBarHolder.h"
#include "tests/shell/window/AppWindow.h"
#include "tests/support/ScreenMatch.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/WindowMessage.h"
#include "ui/settings/AlarmEditorDialog.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

const QDateTime MONDAY_NOON(QDate(2025, 3, 3), QTime(12, 0));

// A window manager that, like a real one, takes over a system move only once its request has
// travelled to it (the next turn of the event loop), and then moves the window with the pointer
// until it sees a button released. A release that came before it took over is lost on it.
class LateGrabWindowManager final : public QObject
{
public:
    HostWindow::SystemMove systemMove()
    {
        return [this](QWindow& window) {
            ++requests;
            QTimer::singleShot(0, this, [this, w = QPointer<QWindow>(&window)] {
                if (!w)
                    return;
                m_window = w;
                m_offset.reset();
                qApp->installEventFilter(this);
            });
            return true;
        };
    }
    bool moving() const { return !m_window.isNull(); }
    int requests = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!m_offset)
                m_offset = global - m_window->position();
            m_window->setPosition(global - *m_offset);
            return true; // the grab keeps the pointer's motion from the application
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_window.clear();
            qApp->removeEventFilter(this);
            return true;
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
    std::optional<QPoint> m_offset;
};

HostWindow::SystemMove refusedSystemMove()
{
    return [](QWindow&) { return false; };
}

// How far a pixel stands out from a reference colour (largest channel difference).
int contrast(QColor pixel, QColor reference)
{
    return std::max({std::abs(pixel.red() - reference.red()), std::abs(pixel.green() - reference.green()),
        std::abs(pixel.blue() - reference.blue())});
}

// Strongest contrast in the 3 x 3 pixels around a point (a 1.5 px antialiased line may fall
// between pixel centres).
int strongestAround(const QImage& image, QPointF at, QColor reference)
{
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            best = std::max(best, contrast(image.pixelColor(qFloor(at.x()) + dx, qFloor(at.y()) + dy), reference));
    }
    return best;
}

// Checks a power symbol drawn into `box` of `image`: a circle (radius 9/24 of the box, its centre
// 1/24 below the box's) open at the top, with a bar from the top down to the centre.
void verifyPowerSymbol(const QImage& image, const QRectF& box)
{
    const qreal unit = box.width() / 24;
    const QPointF centre = box.center() + QPointF(0, unit);
    const qreal radius = 9 * unit;
    auto onCircle = [&](qreal degrees) {
        const qreal a = degrees * std::numbers::pi / 180;
        return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
    };
    // Inside the circle, away from the bar: what the symbol is drawn on.
    const QColor ground = image.pixelColor((centre + QPointF(-radius / 2, radius / 3)).toPoint());
    for (const qreal drawn : {0.0, 180.0, 225.0, 270.0, 315.0}) {
        QVERIFY2(strongestAround(image, onCircle(drawn), ground) > 60,
            qPrintable(u"circle missing at %1 degrees"_s.arg(drawn)));
    }
    for (const qreal open : {65.0, 115.0}) {
        const QPointF at = onCircle(open);
        QVERIFY2(contrast(image.pixelColor(qFloor(at.x()), qFloor(at.y())), ground) < 40,
            qPrintable(u"circle drawn at %1 degrees, where it should be open"_s.arg(open)));
    }
    QVERIFY2(strongestAround(image, QPointF(box.center().x(), box.top() + 5 * unit), ground) > 60,
        "no bar from the top down to the centre");
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void isFramelessSeeThroughAndFixed();
    void opensCentredOnItsScreen();
    void fallbackMoveFollowsThePointerWhileTheButtonIsHeld_data();
    void fallbackMoveFollowsThePointerWhileTheButtonIsHeld();
    void tapOnTheClockLeavesTheWindowInPlace_data();
    void tapOnTheClockLeavesTheWindowInPlace();
    void clickDecidesWhetherThePanelStaysOpen_data();
    void clickDecidesWhetherThePanelStaysOpen();
    void escapeClosesTheEditorAndNeverThePanel();
    void powerSymbolsAreOpenAtTheTop();
    void longLabelsLeaveEverySwitchInView_data();
    void longLabelsLeaveEverySwitchInView();
    void longListMakesRowsAsTheyScrollIntoView();
    void tooltipsShowInTheClocksColours_data();
    void tooltipsShowInTheClocksColours();
    void clicksLeaveOnScreenWhatAFullPaintDraws_data();
    void clicksLeaveOnScreenWhatAFullPaintDraws();
    void rightClickOnTheClockOpensTheMenu_data();
    void rightClickOnTheClockOpensTheMenu();
    void aboutShowsInTheWindow_data();
    void aboutShowsInTheWindow();
    void aboutBringsAHiddenWindowBack_data();
    void aboutBringsAHiddenWindowBack();
};

void TestWindow::isFramelessSeeThroughAndFixed()
{
    AppWindow w(MONDAY_NOON);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(w.window.size(), QSize(700, 650));
    QVERIFY(w.window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w.window.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    // What the window manager is told: it may not resize the window.
    QCOMPARE(w.handle()->minimumSize(), QSize(700, 650));
    QCOMPARE(w.handle()->maximumSize(), QSize(700, 650));
    // The corner beside the clock is see-through; the wood and the body are not.
    const QImage shot = w.window.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2).alpha(), 0);
    const QRect clock = w.interface->clockFace()->geometry();
    QCOMPARE(shot.pixelColor(clock.left() + 17, clock.center().y()).alpha(), 255);
    QCOMPARE(shot.pixelColor(clock.center().x(), clock.top() + 10).alpha(), 255);
}

void TestWindow::opensCentredOnItsScreen()
{
    AppWindow w(MONDAY_NOON);
    const QRect available = w.window.screen()->availableGeometry();
    // Exactly in the middle: equal room on the left and the right, above and below.
    const QRect frame = w.window.frameGeometry();
    QCOMPARE(frame.left() - available.left(), available.right() - frame.right());
    QCOMPARE(frame.top() - available.top(), available.bottom() - frame.bottom());
}

void TestWindow::fallbackMoveFollowsThePointerWhileTheButtonIsHeld_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("title bar") << u"title"_s;
    QTest::newRow("digits") << u"hour1"_s;
    QTest::newRow("status strip") << u"status"_s;
}

void TestWindow::fallbackMoveFollowsThePointerWhileTheButtonIsHeld()
{
    QFETCH(QString, place);
    AppWindow w(MONDAY_NOON, refusedSystemMove());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QRect face = w.interface->clockFace()->geometry();
    QPoint at;
    if (place == u"title"_s)
        at = QPoint(face.left() + 150, face.top() + 20);
    else if (place == u"status"_s)
        at = QPoint(face.center().x(), face.bottom() - 8);
    else
        at = w.middleOf("hour1");
    const QPoint start = w.window.pos();
    const QPoint grabbed = w.handle()->mapToGlobal(at);

    QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
    // The pointer travels 60 px right and 40 px down with the button held, in small steps.
    for (int step = 1; step <= 10; ++step) {
        const QPoint pointer = grabbed + QPoint(6 * step, 4 * step);
        QTest::mouseMove(w.handle(), w.handle()->mapFromGlobal(pointer));
    }
    const QPoint pointer = grabbed + QPoint(60, 40);
    // The window keeps up with the pointer, less the first few pixels that tell a drag from a click.
    const QPoint lag = QPoint(60, 40) - (w.window.pos() - start);
    QVERIFY2(lag.manhattanLength() <= QApplication::startDragDistance() + 10,
        qPrintable(u"window %1,%2 behind the pointer"_s.arg(lag.x()).arg(lag.y())));
    const QPoint moved = w.window.pos();
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.handle()->mapFromGlobal(pointer));
    // Once the button is up, the pointer goes on alone.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(w.handle(), w.handle()->mapFromGlobal(pointer + QPoint(10 * step, 0)));
    QCOMPARE(w.window.pos(), moved);
}

void TestWindow::tapOnTheClockLeavesTheWindowInPlace_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("window manager moves") << true;
    QTest::newRow("no window manager") << false;
}

void TestWindow::tapOnTheClockLeavesTheWindowInPlace()
{
    QFETCH(bool, windowManager);
    LateGrabWindowManager manager;
    AppWindow w(MONDAY_NOON, windowManager ? manager.systemMove() : refusedSystemMove());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QRect face = w.interface->clockFace()->geometry();
    const QPoint title(face.left() + 150, face.top() + 20);
    const QPoint start = w.window.pos();

    for (int tap = 0; tap < 20; ++tap) {
        // A touchpad tap: press and release at the same instant, with no motion between.
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, title, 0);
        QCoreApplication::processEvents();
        // Then the pointer wanders off with no button held.
        const QPoint global = w.handle()->mapToGlobal(title);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(w.handle(), w.handle()->mapFromGlobal(global + QPoint(7 * step, 5 * step)));
        QCoreApplication::processEvents();
        QVERIFY2(!manager.moving(), "the window manager still moves the window with no button held");
        QCOMPARE(w.window.pos(), start);
        QTest::mouseMove(w.handle(), title);
    }

    // A real drag still moves the window, and the move ends with its button.
    const QPoint grabbed = w.handle()->mapToGlobal(title);
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, title);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(w.handle(), w.handle()->mapFromGlobal(grabbed + QPoint(5 * step, 3 * step)));
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(w.window.pos() != start);
    const QPoint released = grabbed + QPoint(50, 30);
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.handle()->mapFromGlobal(released));
    QCoreApplication::processEvents();
    QVERIFY(!manager.moving());
    const QPoint moved = w.window.pos();
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(w.handle(), w.handle()->mapFromGlobal(released + QPoint(9 * step, 0)));
    QCOMPARE(w.window.pos(), moved);
}

void TestWindow::clickDecidesWhetherThePanelStaysOpen_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("panelOpenBefore");
    QTest::addColumn<bool>("editorOpenBefore");
    QTest::addColumn<bool>("panelOpenAfter");
    QTest::addColumn<bool>("editorOpenAfter");

    QTest::newRow("left side piece") << u"left side piece"_s << true << false << false << false;
    QTest::newRow("right side piece") << u"right side piece"_s << true << false << false << false;
    QTest::newRow("title bar") << u"title bar"_s << true << false << false << false;
    QTest::newRow("status strip") << u"status strip"_s << true << false << false << false;
    QTest::newRow("next-alarm pill") << u"next-alarm-text"_s << true << false << false << false;
    QTest::newRow("see-through corner") << u"corner"_s << true << false << false << false;
    QTest::newRow("format button") << u"time-format-btn"_s << true << false << true << false;
    QTest::newRow("gear, open") << u"settings-btn"_s << true << false << false << false;
    QTest::newRow("gear, closed") << u"settings-btn"_s << false << false << true << false;
    QTest::newRow("inside the panel") << u"settings-panel"_s << true << false << true << false;
    QTest::newRow("weekday strip, closed") << u"weekdays-display"_s << false << false << false << false;
    QTest::newRow("digits, closed") << u"hour1"_s << false << false << false << false;
    QTest::newRow("inside the editor") << u"alarm-label"_s << true << true << true << true;
    QTest::newRow("editor backdrop") << u"corner"_s << true << true << false << false;
    QTest::newRow("editor close") << u"close-modal"_s << true << true << true << false;
}

void TestWindow::clickDecidesWhetherThePanelStaysOpen()
{
    QFETCH(QString, place);
    QFETCH(bool, panelOpenBefore);
    QFETCH(bool, editorOpenBefore);
    QFETCH(bool, panelOpenAfter);
    QFETCH(bool, editorOpenAfter);

    AppWindow w(MONDAY_NOON);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    if (panelOpenBefore)
        w.click(w.middleOf("settings-btn"));
    if (editorOpenBefore)
        w.click(w.middleOf("add-alarm-btn"));
    QCOMPARE(w.panel->isOpen(), panelOpenBefore);
    QCOMPARE(w.panel->editor().isOpen(), editorOpenBefore);

    const QRect face = w.interface->clockFace()->geometry();
    QPoint at;
    if (place == u"left side piece"_s)
        at = QPoint(face.left() + 17, face.center().y());
    else if (place == u"right side piece"_s)
        at = QPoint(face.right() - 17, face.center().y());
    else if (place == u"title bar"_s)
        at = QPoint(face.left() + 120, face.top() + 20);
    else if (place == u"status strip"_s) // between the pill and the format button, below the panel
        at = QPoint(face.center().x(), face.bottom() - 12);
    else if (place == u"corner"_s)
        at = QPoint(3, 3);
    else
        at = w.middleOf(place.toLatin1().constData());
    w.click(at);

    QCOMPARE(w.panel->isOpen(), panelOpenAfter);
    QCOMPARE(w.panel->editor().isOpen(), editorOpenAfter);
}

void TestWindow::escapeClosesTheEditorAndNeverThePanel()
{
    AppWindow w(MONDAY_NOON);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.click(w.middleOf("settings-btn"));
    w.click(w.middleOf("add-alarm-btn"));
    w.click(w.middleOf("alarm-label")); // the key goes to a field of the editor
    QTest::keyClick(w.handle(), Qt::Key_Escape);
    QVERIFY(!w.panel->editor().isOpen());
    QVERIFY(w.panel->isOpen());
    QTest::keyClick(w.handle(), Qt::Key_Escape);
    QVERIFY(w.panel->isOpen());
}

void TestWindow::powerSymbolsAreOpenAtTheTop()
{
    AppWindow w(MONDAY_NOON);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    {
        // The quit button, as the window shows it: an 18 px symbol in the middle of the button.
        const QImage shot = w.window.grab().toImage();
        const QPointF middle = QRectF(w.control("quit-btn")->geometry()).center();
        const QPointF buttonMiddle = w.control("quit-btn")->parentWidget()->mapTo(&w.window, middle.toPoint());
        verifyPowerSymbol(shot, QRectF(buttonMiddle.x() - 9, buttonMiddle.y() - 9, 18, 18));
        if (QTest::currentTestFailed())
            return;
    }
    {
        // The wake-helper section's header: a 16 px symbol.
        QWidget* symbol = w.control("wake-helper-symbol");
        QVERIFY(symbol);
        const QImage image = symbol->grab().toImage();
        verifyPowerSymbol(image, QRectF(0, 0, 16, 16));
    }
}

void TestWindow::longLabelsLeaveEverySwitchInView_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("500 characters") << QString(500, u'W');
    QTest::newRow("words") << u"Wake up and take the early train to the coast "_s.repeated(10);
    QTest::newRow("emoji") << u"⏰🐓🌅👨‍👩‍👧‍👦🏳️‍🌈"_s.repeated(40);
}

void TestWindow::longLabelsLeaveEverySwitchInView()
{
    QFETCH(QString, label);
    AppWindow w(MONDAY_NOON);
    w.alarms->addAlarm(QJsonObject {{u"time"_s, u"06:30"_s}, {u"label"_s, u"Short"_s}});
    w.interface->init();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.click(w.middleOf("settings-btn"));
    QVERIFY(w.panel->isOpen());

    // A new alarm with the long label, typed and saved; then opened and saved once more.
    w.click(w.middleOf("add-alarm-btn"));
    QVERIFY(w.panel->editor().isOpen());
    // Typed in part and pasted in part, as a person enters a long text.
    w.click(w.middleOf("alarm-label"));
    const qsizetype typed = label.at(0).isHighSurrogate() ? 2 : 1; // the first character
    w.typeText(label.left(typed));
    QGuiApplication::clipboard()->setText(label.mid(typed));
    QTest::keyClick(w.handle(), Qt::Key_V, Qt::ControlModifier);
    w.click(w.middleOf("save-alarm"));
    QVERIFY(!w.panel->editor().isOpen());
    QCOMPARE(w.alarms->getAlarms().size(), 2);
    QCOMPARE(w.alarms->getAlarms().at(1).value(u"label"_s).toString(), label);

    for (int round = 0; round < 2; ++round) {
        auto* list = w.window.findChild<QScrollArea*>(u"alarms-list"_s);
        const QRect viewport = QRect(list->viewport()->mapTo(&w.window, QPoint(0, 0)), list->viewport()->size());
        const auto rows = list->findChildren<QWidget*>(u"alarm-item"_s);
        QCOMPARE(rows.size(), 2);
        for (QWidget* row : rows) {
            for (const char* part : {"alarm-toggle", "alarm-time-display"}) {
                QWidget* widget = row->findChild<QWidget*>(QLatin1String(part));
                const QRect seen(widget->mapTo(&w.window, QPoint(0, 0)), widget->size());
                QVERIFY2(viewport.contains(seen),
                    qPrintable(u"%1 out of view after %2 saves"_s.arg(QLatin1String(part)).arg(round + 1)));
            }
        }
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        auto* panelScroll = w.window.findChild<QScrollArea*>(u"settings-scroll"_s);
        QCOMPARE(panelScroll->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(panelScroll->horizontalScrollBar()->value(), 0);

        // The long label's row opens its editor like any other; saving it again changes nothing.
        if (round == 0) {
            QWidget* longRow = rows.at(1);
            w.click(longRow->mapTo(&w.window, QPoint(40, longRow->height() / 2)));
            QVERIFY(w.panel->editor().isOpen());
            w.click(w.middleOf("save-alarm"));
            QVERIFY(!w.panel->editor().isOpen());
        }
    }
    // A click on the long row's switch switches that alarm off and leaves the panel open.
    auto* list = w.window.findChild<QScrollArea*>(u"alarms-list"_s);
    QWidget* longSwitch = list->findChildren<QWidget*>(u"alarm-item"_s).at(1)->findChild<QWidget*>(u"alarm-toggle"_s);
    w.click(longSwitch->mapTo(&w.window, longSwitch->rect().center()));
    QVERIFY(w.panel->isOpen());
    QCOMPARE(w.alarms->getAlarms().at(1).value(u"enabled"_s), QJsonValue(false));
}

// A list of hundreds of alarms: only the rows near the view exist, and a row that the wheel brings
// into view is drawn, clicked and switched like any other.
void TestWindow::longListMakesRowsAsTheyScrollIntoView()
{
    AppWindow w(MONDAY_NOON, {}, [](KeyValueStore& store) {
        QJsonArray list;
        for (int i = 0; i < 400; ++i) {
            list.append(QJsonObject {{u"id"_s, u"alarm-%1"_s.arg(i)},
                {u"time"_s, QTime(0, 0).addSecs(60 * i).toString(u"HH:mm"_s)}, {u"label"_s, u"Alarm %1"_s.arg(i)},
                {u"enabled"_s, true}, {u"days"_s, QJsonArray {u"mo"_s}}});
        }
        Storage(store).set(AlarmManager::kStorageKey, list);
    });
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.click(w.middleOf("settings-btn"));
    auto* list = w.window.findChild<QScrollArea*>(u"alarms-list"_s);
    const auto made
        = [list] { return list->widget()->findChildren<QWidget*>(u"alarm-item"_s, Qt::FindDirectChildrenOnly); };
    QVERIFY2(made().size() < 20, qPrintable(QString::number(made().size())));
    // Where the list shows: its own view, inside the panel's (which scrolls too).
    auto* panelView = w.window.findChild<QScrollArea*>(u"settings-scroll"_s)->viewport();
    const auto viewportRect = [&] {
        return QRect(list->viewport()->mapTo(&w.window, QPoint(0, 0)), list->viewport()->size())
            & QRect(panelView->mapTo(&w.window, QPoint(0, 0)), panelView->size());
    };
    const auto inView = [&](const QString& id) -> QWidget* {
        const QRect viewport = viewportRect();
        for (QWidget* row : made()) {
            if (row->property("alarmId").toString() == id && row->isVisible()
                && viewport.contains(row->mapTo(&w.window, QPoint(40, row->height() / 2)))
                && viewport.contains(row->mapTo(&w.window, row->rect().topRight() + QPoint(-20, row->height() / 2))))
                return row;
        }
        return nullptr;
    };

    // The wheel over the list, as the window system sends it, until alarm 200 is in view.
    QWidget* target = nullptr;
    for (int turn = 0; turn < 200 && !target; ++turn) {
        const QPoint over = viewportRect().center();
        QWheelEvent wheel(QPointF(over), QPointF(w.window.mapToGlobal(over)), QPoint(), QPoint(0, -120 * 2),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(w.handle(), &wheel);
        QCoreApplication::processEvents();
        target = inView(u"alarm-200"_s);
    }
    QVERIFY(target);
    QVERIFY2(made().size() < 20, qPrintable(QString::number(made().size())));
    QCOMPARE(target->findChild<QLabel*>(u"alarm-details"_s)->text(), u"Alarm 200"_s);
    QStringList order; // the rows that exist are the content's children in list order
    for (QWidget* row : made())
        order << row->property("alarmId").toString().mid(6).rightJustified(3, u'0');
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(order, sorted);

    // Its info region opens its editor; its switch switches it off, and the list stays where it was.
    w.click(target->mapTo(&w.window, QPoint(40, target->height() / 2)));
    QVERIFY(w.panel->editor().isOpen());
    QCOMPARE(w.panel->editor().editingAlarmId(), std::optional<QString>(u"alarm-200"_s));
    w.click(w.middleOf("close-modal"));
    QVERIFY(!w.panel->editor().isOpen());
    QWidget* toggle = inView(u"alarm-200"_s)->findChild<QWidget*>(u"alarm-toggle"_s);
    w.click(toggle->mapTo(&w.window, toggle->rect().center()));
    QCOMPARE(w.alarms->getAlarm(u"alarm-200"_s)->value(u"enabled"_s), QJsonValue(false));
    QVERIFY(inView(u"alarm-200"_s));
    QVERIFY(inView(u"alarm-200"_s)->property("disabled").toBool());
}

void TestWindow::tooltipsShowInTheClocksColours_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("gear") << u"settings-btn"_s << u"Settings"_s;
    QTest::newRow("quit") << u"quit-btn"_s << u"Quit Lerchruf"_s;
    QTest::newRow("editor close, under a style sheet") << u"close-modal"_s << u"Close"_s;
}

void TestWindow::tooltipsShowInTheClocksColours()
{
    QFETCH(QString, control);
    QFETCH(QString, tip);
    AppWindow w(MONDAY_NOON);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    if (control == u"close-modal"_s) {
        w.click(w.middleOf("settings-btn"));
        w.click(w.middleOf("add-alarm-btn"));
    }
    // The pointer comes to rest on the control.
    const QPoint at = w.middleOf(control.toLatin1().constData());
    QTest::mouseMove(w.handle(), at + QPoint(-6, 0));
    QTest::mouseMove(w.handle(), at);
    QWidget* tipLabel = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->inherits("QTipLabel") && top->isVisible())
                    tipLabel = top;
            }
            return tipLabel != nullptr;
        }(),
        10000);
    QCOMPARE(QToolTip::text(), tip);
    const QImage image = tipLabel->grab().toImage();
    // The box's fill (just inside its edge) is the panels' dark blue, not a pale yellow.
    const QColor fill = image.pixelColor(3, image.height() / 2);
    QVERIFY2(contrast(fill, QColor(30, 40, 60)) <= 12, qPrintable(fill.name()));
    // Its text is light: some pixel is nearly the clock's light text colour.
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    }
    QVERIFY2(lightest > 180, "no light text on the tooltip");
    QToolTip::hideText();
}

// The clock repaints only the pixels a change touches. After what a person does with the window,
// the screen must show what a full paint of the window draws.
void TestWindow::clicksLeaveOnScreenWhatAFullPaintDraws_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("to 12-hour display") << QStringList {u"time-format-btn"_s};
    QTest::newRow("to 12-hour display and back") << QStringList {u"time-format-btn"_s, u"time-format-btn"_s};
    QTest::newRow("panel opened and closed") << QStringList {u"settings-btn"_s, u"settings-btn"_s};
    QTest::newRow("editor opened and closed")
        << QStringList {u"settings-btn"_s, u"add-alarm-btn"_s, u"close-modal"_s, u"settings-btn"_s};
}

void TestWindow::clicksLeaveOnScreenWhatAFullPaintDraws()
{
    QFETCH(QStringList, clicks);
    AppWindow w(MONDAY_NOON.addSecs(13 * 3600)); // 01:00 in 12-hour display: the time row changes width
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    for (const QString& control : clicks) {
        QTRY_VERIFY(w.control(control.toLatin1().constData())->isVisible());
        w.click(w.middleOf(control.toLatin1().constData()));
    }
    // Glides and slides run their course first: a glide's look follows the wall clock, so until it
    // ends a full paint is ahead of the screen. Then what is on screen must hold through the blink.
    QTRY_VERIFY(!w.interface->clockFace()->isGliding());
    const bool settled
        = QTest::qWaitFor([&] { return whereTheScreenDiffersThroughRepaints(w.window, 2) == QRect(); }, 10000);
    QCOMPARE(whereTheScreenDiffersThroughRepaints(w.window, 4), QRect()); // names what differs
    QVERIFY(settled);
}

void TestWindow::rightClickOnTheClockOpensTheMenu_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("items"); // the menu's items, submenus by their titles
    QTest::newRow("en") << u"en"_s
                        << QStringList {
                               u"About Lerchruf"_s, u"Hide Lerchruf"_s, u"Quit Lerchruf"_s, u"Edit"_s, u"Window"_s};
    QTest::newRow("de") << u"de"_s
                        << QStringList {u"Über Lerchruf"_s, u"Lerchruf ausblenden"_s, u"Lerchruf beenden"_s,
                               u"Bearbeiten"_s, u"Fenster"_s};
}

// Where there is no global menu bar, the bar's menus open with a right click on the clock body, in
// the language the bar was last given.
void TestWindow::rightClickOnTheClockOpensTheMenu()
{
    QFETCH(QString, language);
    QFETCH(QStringList, items);
    AppWindow w(MONDAY_NOON);
    MenuBarHolder holder([](const QString& code) { return buildMenuBar(code, HostPlatform::Linux); });
    QVERIFY(holder.setMenuLanguage(u"en"_s));
    w.window.setContextMenu([&holder] { return holder.menuBar(); });
    QVERIFY(holder.setMenuLanguage(language));
    QVERIFY(QTest::qWaitForWindowActive(&w.window));

    const QWidget* body = w.control("clock-body");
    w.click(body->mapTo(&w.window, QPoint(20, body->height() / 2)), Qt::RightButton);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QCOMPARE(menu->objectName(), u"context-menu"_s);
    QStringList shown;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            shown << action->text();
    }
    QCOMPARE(shown, items);

    // In the clock's look, its submenus too: the clock body's dark fill, items in the digits' colour,
    // the interface font.
    QList<QMenu*> menus {menu};
    for (const QAction* action : menu->actions()) {
        if (action->menu())
            menus << action->menu();
    }
    QCOMPARE(menus.size(), 3);
    for (QMenu* shownMenu : menus) {
        const QImage image = shownMenu->grab().toImage();
        const QColor fill = image.pixelColor(4, image.height() / 2);
        QVERIFY2(
            contrast(fill, Palette::clockBgGradientTop) <= 24 || contrast(fill, Palette::clockBgGradientBottom) <= 24,
            qPrintable(shownMenu->title() + u" fill "_s + fill.name()));
        int digitLike = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                digitLike += contrast(image.pixelColor(x, y), Palette::digitColor) <= 40 ? 1 : 0;
        }
        QVERIFY2(digitLike > 30, qPrintable(shownMenu->title() + u": no text in the digits' colour"_s));
        QCOMPARE(shownMenu->font().family(), Fonts::interface(14).family());
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestWindow::aboutShowsInTheWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("keys"); // About chosen and the message closed with keys, else with clicks
    QTest::newRow("en, clicks") << u"en"_s << u"About Lerchruf"_s << false;
    QTest::newRow("de, clicks") << u"de"_s << u"Über Lerchruf"_s << false;
    QTest::newRow("de, keys") << u"de"_s << u"Über Lerchruf"_s << true;
}

// About, chosen from the menu that a right click opens, shows the name and the version in the
// window's own message, not in a dialog of the platform.
void TestWindow::aboutShowsInTheWindow()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(bool, keys);
    AppWindow w(MONDAY_NOON);
    MenuBarHolder holder([&w](const QString& code) {
        return buildMenuBar(code, HostPlatform::Linux,
            [&w](const QString& heading, const QString& text) { w.window.showMessage(heading, text); });
    });
    QVERIFY(holder.setMenuLanguage(language));
    w.window.setContextMenu([&holder] { return holder.menuBar(); });
    QVERIFY(QTest::qWaitForWindowActive(&w.window));

    const QWidget* body = w.control("clock-body");
    w.click(body->mapTo(&w.window, QPoint(20, body->height() / 2)), Qt::RightButton);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    const QList<QAction*> actions = menu->actions();
    const auto about
        = std::find_if(actions.begin(), actions.end(), [&](const QAction* action) { return action->text() == title; });
    QVERIFY(about != actions.end());
    if (keys) {
        QTest::keyClick(menu, Qt::Key_Down); // the first item, About
        QCOMPARE(menu->activeAction(), *about);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*about).center());
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());

    WindowMessage* message = w.interface->message();
    QVERIFY(message->isOpen());
    QCOMPARE(message->window(), &w.window);
    QCOMPARE(message->title(), title);
    QCOMPARE(message->text(), u"Lerchruf\nVersion 1.1.8"_s);
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* top) { return qobject_cast<QMessageBox*>(top); }));
    if (keys)
        QTest::keyClick(w.handle(), Qt::Key_Escape);
    else
        w.click(w.middleOf("message-ok"));
    QVERIFY(!message->isOpen());
}

void TestWindow::aboutBringsAHiddenWindowBack_data()
{
    QTest::addColumn<bool>("minimized"); // else hidden with the menu's Hide
    QTest::newRow("hidden") << false;
    QTest::newRow("minimized") << true;
}

// On macOS About stays in the menu bar while the window is hidden or in the Dock: it brings the
// window back with the message.
void TestWindow::aboutBringsAHiddenWindowBack()
{
    QFETCH(bool, minimized);
    AppWindow w(MONDAY_NOON);
    const MenuBuildResult built = buildMenuBar(u"en"_s, HostPlatform::MacOS,
        [&w](const QString& heading, const QString& text) { w.window.showMessage(heading, text); });
    QVERIFY(built.ok());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QAction* about = nullptr;
    for (const QAction* menu : built.value()->actions()) {
        for (QAction* action : menu->menu()->actions())
            about = action->text() == u"About Lerchruf"_s ? action : about;
    }
    QVERIFY(about);
    if (minimized)
        w.window.showMinimized();
    else
        w.window.hide();
    QTRY_VERIFY(minimized ? w.window.isMinimized() : !w.window.isVisible());

    about->trigger();
    QVERIFY(w.window.isVisible());
    QVERIFY(!w.window.isMinimized());
    QVERIFY(w.interface->message()->isOpen());
    QCOMPARE(w.interface->message()->title(), u"About Lerchruf"_s);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
