/*
 * Paints the whole clock in one view: frame, weekday strip, digits, colon and status line. The
 * child widgets hold texts, geometry, marks and mouse input; the view reads them back and draws
 * their looks itself. A setter or a tick changes a child, lays the controls out where widths may
 * differ and asks for a repaint through changed(), which also drops the held image; the colon's
 * blink goes round that. paintEvent then draws the layers per dirty rectangle, reusing sprites and
 * images rendered earlier. Running glides supply the levels between two looks.
 */
#include "ui/clock/ClockFaceView.h"

#include "core/AlarmRecord.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/clock/HollowControls.h"
#include "ui/clock/NextAlarmText.h"
#include "ui/style/AccessibleParts.h"
#include "ui/style/BandedPainting.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/DimEffect.h"
#include "ui/style/FocusMark.h"
#include "ui/style/Fonts.h"
#include "ui/style/GlowCache.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using ClockPainting::kBodyWidth;
using ClockPainting::kSidePieceWidth;
using ClockPainting::kTitleBarHeight;

// Vertical bands of the body (px from the clock's top).
constexpr int kWeekdayTop = kTitleBarHeight; // strip: 20 above, 16 px items, 15 below
constexpr int kTimeTop = kWeekdayTop + 55; // row: 30 above, 130 digits, 40 below
constexpr int kDigitTop = kTimeTop + 30;
constexpr int kDigitHeight = 130;
constexpr int kDigitWidth = 95;
constexpr int kStatusTop = kTimeTop + 200; // 1 px line, then 18 + 42 + 18
constexpr int kStatusContentTop = kStatusTop + 1 + 18;
constexpr int kStatusContentHeight = 42;

constexpr int kRowGap = 8;
constexpr int kPairGap = 5;
// The 18 px square with 12 px of room on either side, 42 px in all.
constexpr int kColonWidth = 12 + 18 + 12;
constexpr int kIndicatorGap = 28;

// The weekday strip's English texts and names until the catalogue fills them, Sunday first as
// WEEKDAYS_MAP.
constexpr std::array<const char*, 7> kEnglishWeekdays {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr std::array<const char*, 7> kEnglishDayNames {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

const QColor kButtonText {0x88, 0x99, 0xaa};

// Mixes two colours channel by channel, alpha included. Halfway between the alphas 26 and 51 lies
// 38.5, which rounds to 39. Levels outside 0 .. 1 give the nearer end colour unchanged.
QColor blend(const QColor& from, const QColor& to, double level)
{
    if (level <= 0)
        return from;
    if (level >= 1)
        return to;
    auto mix = [level](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * level)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
        mix(from.alpha(), to.alpha()));
}

// A round status button (settings or quit) in `r`, its hover look at `hover` (0 .. 1).
void paintRoundButton(QPainter& painter, const QRectF& r, bool quit, double hover)
{
    const QColor restFill(255, 255, 255, 26);
    const QColor restBorder(255, 255, 255, 51);
    const QColor buttonFill = blend(restFill, quit ? QColor(244, 67, 54, 51) : QColor(255, 255, 255, 51), hover);
    const QColor buttonBorder = blend(restBorder, quit ? QColor(244, 67, 54, 153) : restBorder, hover);
    const QColor symbol = blend(kButtonText, quit ? QColor(0xff, 0x6b, 0x6b) : QColor(0xaa, 0xbb, 0xcc), hover);
    // A 1 px pen is centred on the outline, so callers pass a rectangle moved in by half a pixel
    // to have the border fall on whole pixels.
    painter.setPen(QPen(buttonBorder, 1));
    painter.setBrush(buttonFill);
    painter.drawEllipse(r);
    const QRectF box(r.center().x() - 9, r.center().y() - 9, 18, 18);
    ClockPainting::strokeSymbol(
        painter, quit ? ClockPainting::powerSymbol(box) : ClockPainting::gearSymbol(box), box, symbol);
}

// Built once: drawing asks for them on every repaint.
const QFont& weekdayFont()
{
    // A static inside the function is built at the first call, when the application that fonts
    // depend on already exists; at namespace scope it would be built before main.
    static const QFont font = [] {
        QFont f = Fonts::interface(16, 600, 1);
        f.setCapitalization(QFont::AllUppercase);
        return f;
    }();
    return font;
}
const QFont& digitFont()
{
    static const QFont font = Fonts::digit(130, 700);
    return font;
}
const QFont& indicatorFont()
{
    static const QFont font = Fonts::interface(20, 600);
    return font;
}
const QFont& pillFont(bool lit)
{
    // The lit pill has the bolder, wider font. layoutControls measures with the same choice as the
    // painting, so the pill's width fits the text that is drawn in it.
    static const QFont regular = Fonts::interface(18, 400);
    static const QFont bold = Fonts::interface(18, 600);
    return lit ? bold : regular;
}
const QFont& formatFont()
{
    static const QFont font = Fonts::interface(13, 600);
    return font;
}

// Shared by digitExtent, which says what to repaint, and digitSprite, which renders the image.
// Both must use the same glows, or the edge of an old glow could stay on screen.
const std::vector<Glow>& digitGlows()
{
    static const std::vector<Glow> glows {
        {20, Palette::digitGlow}, {40, Palette::digitGlow}, {60, QColor(0, 188, 212, 77)}};
    return glows;
}

const std::vector<Glow>& markGlow()
{
    static const std::vector<Glow> glows {{10, Palette::digitGlow}};
    return glows;
}

constexpr QRectF kColonSquare(0, 0, 18, 18);

const std::vector<Glow>& colonGlows()
{
    static const std::vector<Glow> glows {{15, Palette::digitGlow}};
    return glows;
}

// The key names no size or colour because both are fixed here; a square of another size or colour
// would need a key of its own.
GlowCache::Sprite colonSquare(qreal dpr)
{
    static const QPainterPath square = [] {
        QPainterPath path;
        path.addRoundedRect(kColonSquare, 2, 2);
        return path;
    }();
    return GlowCache::shape(u"colon-square"_s, square, Palette::digitColor, colonGlows(), dpr);
}

// The centres of the colon's two squares within the colon's rectangle: the pair's centre lies
// 7.5 px above the row's centre line, and the squares are 35 px apart.
std::array<QPointF, 2> colonSquareCentres(const QRect& colon)
{
    const QPointF centre(QRectF(colon).center().x(), colon.top() + kDigitHeight / 2.0 - 7.5);
    // The 35 px are the gap between the squares' edges, so their centres are 35 + 18 = 53 px
    // apart, 26.5 px either way. In a colon whose top is 0 the pair's centre is at 65 - 7.5 = 57.5
    // and the squares are centred at 31 and 84.
    const QPointF offset(0, (35 + 18) / 2.0);
    return {centre - offset, centre + offset};
}

const std::vector<Glow>& pillGlows()
{
    static const std::vector<Glow> glows {{15, Palette::digitGlow}, {30, Palette::digitGlow}};
    return glows;
}

// The size is part of the key, since each text width makes a pill of its own. The radius is capped
// at half the height: a pill 42 px high gets 21, not 25, the same as the unlit pill in
// paintStatusLineBand.
GlowCache::Sprite litPill(const QSizeF& size, qreal dpr)
{
    const qreal radius = std::min<qreal>(25, size.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return GlowCache::shape(
        u"pill-%1x%2"_s.arg(size.width()).arg(size.height()), shape, Palette::digitColor, pillGlows(), dpr);
}

// The parent owns the container, which groups controls under a name and gives them a common
// origin.
QWidget* plainContainer(const QString& name, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// The clock body: the handle by which the window moves. Presses on texts fall through to it;
// buttons keep theirs. The move is asked for once the pointer travels with exactly the primary
// button held, so a click or a tap (press and release with no motion between) never starts one.
class ClockBody final : public QWidget
{
public:
    explicit ClockBody(ClockFaceView* face)
        : QWidget(face)
        , m_face(face)
    {
        setObjectName(u"clock-body"_s);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Any new press forgets the old one first, so pressing a second button during a left press
        // gives up the pending move.
        m_pressAt.reset();
        if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton)
            m_pressAt = event->globalPosition();
        // Accepted here, so the press does not go on to the parent.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressAt)
            return;
        // Another button has joined in or the left one is no longer down: the press is over, and
        // going back to the left button alone does not revive it.
        if (event->buttons() != Qt::LeftButton) {
            m_pressAt.reset();
            return;
        }
        // The distance is the sum of both axes: with a drag distance of 10, going 6 px right and 4
        // px down is enough. Global positions keep the measure independent of where the widget
        // lies.
        if ((event->globalPosition() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressAt.reset(); // one move per press
            // Called by name and directly, so the request is handled before this event returns,
            // while the button is still held.
            QMetaObject::invokeMethod(m_face, "moveRequested", Qt::DirectConnection);
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressAt.reset(); }

private:
    ClockFaceView* m_face;
    // Empty means that no move can start, either because nothing is pressed or because this press
    // has already been used up.
    std::optional<QPointF> m_pressAt; // where exactly the primary button went down, until a move
};

} // namespace

ClockFaceView::ClockFaceView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"clock-face"_s);
    setFixedSize(ClockPainting::kClockWidth, kHeight);
    // The controls come first, since the calls below write to them and lay them out.
    buildControls();
    setUse24HourFormat(true);
    setNextAlarmText(u"No alarm set"_s, false);

    // The colon blinks on a 1 s cycle, full for the first half and 0.3 for the second, in step with
    // the seconds: each showTime (the tick, at the turn of a second) lights it, and its timer dims
    // it half a second later, so a second costs one wake-up besides the tick's. Without ticks it
    // goes on by itself, lighting again 0.6 s after dimming. The blink changes the colon's squares
    // and nothing else: at rest, this is all the clock paints.
    m_colonTimer.setTimerType(Qt::PreciseTimer);
    m_colonTimer.setSingleShot(true);
    // The timeout turns the colon over: a dimmed colon is lit and a lit one dimmed.
    connect(&m_colonTimer, &QTimer::timeout, this, [this] { setColonLit(m_colonDimmed); });
    showTime(QDateTime::currentDateTime());

    // About 60 steps a second; the timer runs only while some look is gliding.
    m_glideTimer.setInterval(16);
    connect(&m_glideTimer, &QTimer::timeout, this, &ClockFaceView::advanceGlides);
}

// Starts a gradual change of a control's look towards on or off. advanceGlides drives the repaints
// and the paint methods ask level() how far it has come. While the view is hidden nothing is
// recorded, and the new look simply applies.
void ClockFaceView::glide(const QWidget* control, bool on, int durationMs, int glowMargin)
{
    if (!isVisible())
        return; // nothing on screen to glide from
    Glide next;
    // Read before the old glide is replaced below. With no glide running, !on yields the former
    // resting look; with one running, its present level counts. A hover that ends at level 0.5
    // thus fades from 0.5 to 0 without a jump, over the full duration.
    next.from = level(control, !on); // where the look is now (before the change)
    next.to = on ? 1 : 0;
    next.durationMs = durationMs;
    next.timer.start();
    m_glides[control] = next;
    m_glideMargins[control] = glowMargin;
    if (!m_glideTimer.isActive())
        m_glideTimer.start();
}

double ClockFaceView::level(const QWidget* control, bool on) const
{
    const auto it = m_glides.find(control);
    if (it == m_glides.end())
        return on ? 1 : 0;
    const Glide& g = it->second;
    const double progress = std::min(1.0, g.timer.elapsed() / static_cast<double>(g.durationMs));
    static const QEasingCurve ease(QEasingCurve::InOutQuad);
    return g.from + (g.to - g.from) * ease.valueForProgress(progress);
}

void ClockFaceView::advanceGlides()
{
    for (auto it = m_glides.begin(); it != m_glides.end();) {
        // The repaint is only asked for here and takes place later. For a glide that has run out,
        // that paint comes after the erase below, so level() answers with the exact resting value.
        repaintControl(it->first, m_glideMargins[it->first]);
        if (it->second.timer.elapsed() >= it->second.durationMs)
            it = m_glides.erase(it);
        else
            ++it;
    }
    if (m_glides.empty())
        m_glideTimer.stop();
}

ClockFaceView::~ClockFaceView()
{
    // The children outlive this object's members; they must not call back while being destroyed.
    for (HollowButton* button : {m_formatButton, m_settingsButton, m_quitButton})
        disconnect(button, nullptr, this, nullptr);
}

// Creates the controls with English texts and notes the catalogue keys on them as properties. It
// runs once from the constructor, and the order of creation settles which controls a slot may
// already touch.
void ClockFaceView::buildControls()
{
    m_body = new ClockBody(this);
    m_weekdays = plainContainer(u"weekdays-display"_s, m_body);
    // One index serves the map, both English tables and the items, and showTime compares it with
    // the weekday's number, so all of them must keep the same order of days.
    for (size_t i = 0; i < WEEKDAYS_MAP.size(); ++i) {
        auto* item = new HollowLabel(u"weekday-item"_s, m_weekdays);
        item->setProperty("day", WEEKDAYS_MAP[i]);
        item->setProperty(TextMarkers::kText, QString(u"weekdays.short."_s + WEEKDAYS_MAP[i]));
        item->setText(QLatin1String(kEnglishWeekdays[i]));
        item->setProperty(TextMarkers::kAccessibleName, QString(u"weekdays.full."_s + WEEKDAYS_MAP[i]));
        item->setAccessibleName(QLatin1String(kEnglishDayNames[i]));
        // Connected after the first setText, because layoutControls reaches for digits and buttons
        // that do not exist yet at this point. Later a translated text may have another width,
        // which shifts the whole strip.
        connect(item, &HollowLabel::textChangedForDrawing, this, [this] {
            layoutControls();
            changed();
        });
        m_weekdayItems[i] = item;
    }

    // The time row: one text for a screen reader ("07:45"), not four digits and a colon.
    m_timeRow = plainContainer(u"time-display"_s, m_body);
    // Lets presses on the digits through to the body, which moves the window.
    m_timeRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    AccessibleParts::makeLeaf(m_timeRow, QAccessible::StaticText);
    const std::array<QString, 4> digitIds {u"hour1"_s, u"hour2"_s, u"min1"_s, u"min2"_s};
    for (size_t i = 0; i < digitIds.size(); ++i) {
        m_digits[i] = new HollowLabel(digitIds[i], m_timeRow);
        m_digits[i]->setText(u"0"_s);
    }
    m_colon = plainContainer(u"colon"_s, m_timeRow);
    m_colon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ampm = plainContainer(u"ampm-indicator"_s, m_body);
    m_am = new HollowLabel(u"am-indicator"_s, m_ampm);
    m_am->setText(u"AM"_s);
    m_pm = new HollowLabel(u"pm-indicator"_s, m_ampm);
    m_pm->setText(u"PM"_s);
    // Whether the column is painted goes by its `visible` mark, set in showTime, and not by the
    // widget's own visibility. Its geometry is kept up to date all the same.
    m_ampm->hide();

    m_statusBar = plainContainer(u"status-bar"_s, m_body);
    m_nextAlarm = new HollowLabel(u"next-alarm-text"_s, m_statusBar);
    connect(m_nextAlarm, &HollowLabel::textChangedForDrawing, this, &ClockFaceView::refreshStatusLine);

    m_formatButton = new HollowButton(u"time-format-btn"_s, m_statusBar);
    m_formatButton->setProperty(TextMarkers::kTitle, u"toggleTimeFormat"_s);
    m_formatButton->setToolTip(u"Toggle 12/24-hour format"_s);
    m_formatButton->setProperty(TextMarkers::kAccessibleName, u"toggleTimeFormat"_s);
    m_formatButton->setAccessibleName(u"Toggle 12/24-hour format"_s);
    m_formatLabel = new HollowLabel(u"format-label"_s, m_formatButton);
    m_settingsButton = new HollowButton(u"settings-btn"_s, m_statusBar);
    m_settingsButton->setProperty(TextMarkers::kTitle, u"settings"_s);
    m_settingsButton->setToolTip(u"Settings"_s);
    m_settingsButton->setProperty(TextMarkers::kAccessibleName, u"settings"_s);
    m_settingsButton->setAccessibleName(u"Settings"_s);
    m_quitButton = new HollowButton(u"quit-btn"_s, m_statusBar);
    m_quitButton->setProperty(TextMarkers::kTitle, u"quit"_s);
    m_quitButton->setProperty(TextMarkers::kAccessibleName, u"quit"_s);
    m_quitButton->setToolTip(u"Quit Lerchruf"_s);
    m_quitButton->setAccessibleName(u"Quit Lerchruf"_s);
    // These three keep their clicks from the rule that closes the settings panel on outside clicks.
    for (HollowButton* button : {m_settingsButton, m_quitButton})
        button->setProperty(FocusMark::kRadius, 18); // round
    for (HollowButton* button : {m_formatButton, m_settingsButton, m_quitButton}) {
        button->setProperty(Marks::kKeepsClick, true);
        // Without a running glide level() already answers with the goal, so the remembered hover
        // is what reveals a change. During a glide the level differs from the goal and the glide
        // starts afresh from where it is. A look change of another kind, with the hover settled,
        // just repaints.
        connect(button, &HollowButton::lookChanged, this, [this, button] {
            const bool hover = button->underMouse();
            if (level(button, hover) != (hover ? 1.0 : 0.0) || m_hoverShown[button] != hover)
                glide(button, hover, 200, 4);
            m_hoverShown[button] = hover;
            repaintControl(button, 4);
        });
    }
    connect(m_formatButton, &QPushButton::clicked, this, &ClockFaceView::formatButtonClicked);
    connect(m_settingsButton, &QPushButton::clicked, this, &ClockFaceView::settingsButtonClicked);
    connect(m_quitButton, &QPushButton::clicked, this, &ClockFaceView::quitButtonClicked);
}

// Places every control from the present texts, format and marks, so these must be set before the
// call. Geometry is relative to the parent: the digits count from the time row and the buttons
// from the status bar. It asks for no repaint of the view; callers do that.
void ClockFaceView::layoutControls()
{
    m_body->setGeometry(kSidePieceWidth, 0, kBodyWidth, kHeight);

    // Weekday strip: one centred row, 30 px between items.
    const QFontMetrics weekdayMetrics(weekdayFont());
    int stripWidth = 0;
    for (HollowLabel* item : m_weekdayItems)
        stripWidth += weekdayMetrics.horizontalAdvance(item->text());
    // Seven items have six gaps between them, 180 px in all.
    stripWidth += 30 * (static_cast<int>(m_weekdayItems.size()) - 1);
    const int stripHeight = weekdayMetrics.height();
    m_weekdays->setGeometry((kBodyWidth - stripWidth) / 2, kWeekdayTop + 20, stripWidth, stripHeight);
    int x = 0;
    for (HollowLabel* item : m_weekdayItems) {
        const int width = weekdayMetrics.horizontalAdvance(item->text());
        item->setGeometry(x, 0, width, stripHeight);
        x += width + 30;
    }

    // Time row: hour pair, colon, minute pair and, in 12-hour display, the AM/PM column.
    const QFontMetrics indicatorMetrics(indicatorFont());
    // Measured on "AM" for both marks, so that the two boxes are equally wide; the text has 8 px
    // of room at the sides and 4 px above and below.
    const QSize markSize(indicatorMetrics.horizontalAdvance(u"AM"_s) + 16, indicatorMetrics.height() + 8);
    const int pairWidth = 2 * kDigitWidth + kPairGap;
    // Two pairs of 195 px, the colon's 42 px and two gaps of 8 px make 448 px. The 12-hour column
    // widens the row, and as the row is centred, the digits move left by half of that.
    int rowWidth = 2 * pairWidth + kColonWidth + 2 * kRowGap;
    if (!m_use24Hour)
        rowWidth += kIndicatorGap + markSize.width();
    x = (kBodyWidth - rowWidth) / 2;
    // The row spans the full body, so x positions within it are those of the body.
    m_timeRow->setGeometry(0, kDigitTop, kBodyWidth, kDigitHeight);
    m_digits[0]->setGeometry(x, 0, kDigitWidth, kDigitHeight);
    m_digits[1]->setGeometry(x + kDigitWidth + kPairGap, 0, kDigitWidth, kDigitHeight);
    x += pairWidth + kRowGap;
    m_colon->setGeometry(x, 0, kColonWidth, kDigitHeight);
    x += kColonWidth + kRowGap;
    m_digits[2]->setGeometry(x, 0, kDigitWidth, kDigitHeight);
    m_digits[3]->setGeometry(x + kDigitWidth + kPairGap, 0, kDigitWidth, kDigitHeight);
    x += pairWidth + kIndicatorGap;
    const int columnHeight = 2 * markSize.height() + 12;
    m_ampm->setGeometry(x, kDigitTop + (kDigitHeight - columnHeight) / 2, markSize.width(), columnHeight);
    m_am->setGeometry(QRect(QPoint(0, 0), markSize));
    m_pm->setGeometry(QRect(QPoint(0, markSize.height() + 12), markSize));

    // Status line: the pill at the left end, the buttons at the right end, 10 px apart.
    m_statusBar->setGeometry(0, kStatusTop, kBodyWidth, kHeight - kStatusTop);
    const int contentTop = kStatusContentTop - kStatusTop;
    // `right` is the free right edge and moves left as controls are placed. With W as the body's
    // width, the quit button covers W - 66 to W - 30 and the settings button W - 112 to W - 76;
    // the format button ends at W - 122.
    int right = kBodyWidth - 30;
    m_quitButton->setGeometry(right - 36, contentTop + (kStatusContentHeight - 36) / 2, 36, 36);
    right -= 36 + 10;
    m_settingsButton->setGeometry(right - 36, contentTop + (kStatusContentHeight - 36) / 2, 36, 36);
    right -= 36 + 10;
    const QFontMetrics formatMetrics(formatFont());
    const QSize formatSize(formatMetrics.horizontalAdvance(m_formatLabel->text()) + 24, formatMetrics.height() + 16);
    m_formatButton->setGeometry(right - formatSize.width(),
        contentTop + (kStatusContentHeight - formatSize.height()) / 2, formatSize.width(), formatSize.height());
    m_formatLabel->setGeometry(QRect(QPoint(0, 0), formatSize));
    right -= formatSize.width() + 20;
    const QFontMetrics pillMetrics(pillFont(Marks::has(m_nextAlarm, "alarm-set")));
    // The text gets 20 px of room on either side plus 4 px to spare. A long text is held to the
    // space left of the format button and shortened when painted; an empty one still leaves a pill
    // of 40 px.
    const int pillWidth = std::min(right - 30, pillMetrics.horizontalAdvance(m_nextAlarm->text()) + 44);
    m_nextAlarm->setGeometry(30, contentTop, std::max(40, pillWidth), kStatusContentHeight);
}

// Brings digits, marks and the active weekday in line with `now`. It may be called every second:
// each part is compared with what is shown, so a tick within the same minute repaints nothing but
// the colon.
void ClockFaceView::showTime(const QDateTime& now)
{
    const int hour = now.time().hour();
    const int minute = now.time().minute();
    const bool afternoon = hour >= 12;
    // In 12-hour display 0 and 12 both read 12, and 13 reads 1. The leading zero stays, so 13:05
    // becomes the digits 0105.
    const int shownHour = m_use24Hour ? hour : (hour % 12 == 0 ? 12 : hour % 12);
    const QString digits = u"%1%2"_s.arg(shownHour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    for (size_t i = 0; i < m_digits.size(); ++i) {
        const QString digit = digits.mid(static_cast<qsizetype>(i), 1);
        if (m_digits[i]->text() != digit) {
            // Taken before the text changes: the old digit and its glow may reach further than the
            // new one, so both extents are repainted.
            const QRect before = digitExtent(m_digits[i]);
            m_digits[i]->setText(digit);
            changed(before | digitExtent(m_digits[i]));
        }
    }

    const QString spoken
        = digits.left(2) + u':' + digits.mid(2) + (m_use24Hour ? QString() : (afternoon ? u" PM"_s : u" AM"_s));
    // The time changes once a minute but the ticks come every second, so an unchanged name is left
    // alone.
    if (m_timeRow->accessibleName() != spoken)
        m_timeRow->setAccessibleName(spoken);

    const bool indicatorVisible = !m_use24Hour;
    if (Marks::set(m_ampm, "visible", indicatorVisible)) {
        layoutControls();
        changed();
    }
    for (HollowLabel* mark : {m_am, m_pm}) {
        // Compares two truths: the PM mark is on in the afternoon and the AM mark when it is not.
        // In 24-hour display both are off.
        const bool on = indicatorVisible && (mark == m_pm) == afternoon;
        if (Marks::set(mark, "active", on)) {
            // The 20 px margin covers the mark's glow and equals the one paintTime tests against;
            // the two have to stay in step. The weekday items below do the same with
            // paintWeekdays.
            glide(mark, on, 300, 20);
            repaintControl(mark, 20);
        }
    }

    const int today = weekdayNumber(now.date());
    for (size_t i = 0; i < m_weekdayItems.size(); ++i) {
        const bool on = static_cast<int>(i) == today;
        if (Marks::set(m_weekdayItems[i], "active", on)) {
            glide(m_weekdayItems[i], on, 300, 20);
            repaintControl(m_weekdayItems[i], 20);
        }
    }
    setColonLit(true);
}

// Repaints only if the look really changes, but starts the timer anew either way. It calls
// update() rather than changed(), since the held image is painted without the colon and stays
// valid.
void ClockFaceView::setColonLit(bool lit)
{
    if (m_colonDimmed == lit) {
        m_colonDimmed = !lit;
        update(colonExtent());
    }
    // Lit at 0 ms, the colon dims at 500 ms; the next tick at 1000 ms lights it before the 600 ms
    // run out at 1100 ms. A tick that stays away leaves the lighting to the timer.
    m_colonTimer.start(lit ? 500 : 600);
}

// The format must be stored before refreshStatusLine, whose layout depends on it. The hour digits
// and the AM/PM marks follow at the next showTime.
void ClockFaceView::setUse24HourFormat(bool use24Hour)
{
    // The time row makes room for the AM/PM column, or gives it back, at once.
    if (use24Hour != m_use24Hour)
        changed();
    m_use24Hour = use24Hour;
    m_formatLabel->setText(use24Hour ? u"24H"_s : u"12H"_s);
    Marks::set(m_formatButton, "active-12h", !use24Hour);
    refreshStatusLine();
}

void ClockFaceView::setNextAlarmText(const QString& text, bool alarmSet)
{
    m_nextAlarm->setText(text);
    // The mark chooses the pill's font, so the layout has to run once more after it is set, even
    // if the new text has already caused one.
    Marks::set(m_nextAlarm, "alarm-set", alarmSet);
    refreshStatusLine();
}

void ClockFaceView::refreshStatusLine()
{
    layoutControls();
    const QRect now = statusExtent();
    // By now text and marks have changed, so the former extent can no longer be computed and comes
    // from m_statusExtent. Without it, a pill that is no longer lit would leave its glow above the
    // bar.
    changed(m_statusExtent | now);
    m_statusExtent = now;
}

void ClockFaceView::setDimming(double factor, bool animate)
{
    factor = std::clamp(factor, 0.05, 1.0);
    // An animation still running would go on overwriting the factor set below.
    if (m_dimAnimation)
        m_dimAnimation->stop();
    if (!animate || factor == m_dimming) {
        applyDimming(factor);
        return;
    }
    if (!m_dimAnimation) {
        m_dimAnimation = new QVariantAnimation(this);
        m_dimAnimation->setDuration(1000);
        m_dimAnimation->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_dimAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyDimming(value.toDouble()); });
    }
    // Starts from the factor now applied, which may be midway: a change from 1.0 to 0.3 that is
    // interrupted at 0.6 goes on from 0.6.
    m_dimAnimation->setStartValue(m_dimming);
    m_dimAnimation->setEndValue(factor);
    m_dimAnimation->start();
}

void ClockFaceView::applyDimming(double factor)
{
    // Stored on every step, so that the next setDimming knows where to start from.
    m_dimming = factor;
    if (factor >= 1.0) {
        if (m_dimEffect)
            setGraphicsEffect(nullptr); // deletes it; a bright clock draws without the detour
        return;
    }
    if (!m_dimEffect) {
        m_dimEffect = new DimEffect(this);
        setGraphicsEffect(m_dimEffect);
    }
    m_dimEffect->setFactor(factor);
}

// A control's rectangle in the view's coordinates, however deep it is nested. Painting and repaint
// areas both use these coordinates.
QRect ClockFaceView::rectOf(const QWidget* control) const
{
    return QRect(control->mapTo(this, QPoint(0, 0)), control->size());
}

// Uses the font, glows, pixel ratio and centre that paintTime draws with, so the area covers what
// is on screen.
QRect ClockFaceView::digitExtent(const HollowLabel* digit) const
{
    return glowingTextExtentAt(
        digit->text(), digitFont(), digitGlows(), devicePixelRatioF(), QRectF(rectOf(digit)).center());
}

QRect ClockFaceView::colonExtent() const
{
    const auto centres = colonSquareCentres(rectOf(m_colon));
    const qreal dpr = devicePixelRatioF();
    return glowingShapeExtentAt(kColonSquare, colonGlows(), dpr, centres[0])
        | glowingShapeExtentAt(kColonSquare, colonGlows(), dpr, centres[1]);
}

QRect ClockFaceView::statusExtent() const
{
    const QRect bar = rectOf(m_statusBar);
    if (!Marks::has(m_nextAlarm, "alarm-set"))
        return bar; // the plain pill and the buttons lie inside the bar
    const QRect pill = rectOf(m_nextAlarm);
    return bar
        | glowingShapeExtentAt(
            QRectF(QPointF(0, 0), pill.size()), pillGlows(), devicePixelRatioF(), QRectF(pill).center());
}

// Returns the image for one of the four digit places, rendering it only when text or pixel ratio
// differ from what the place holds. Going from 07:45 to 07:46 renders one "6". The reference lasts
// while a place still shares that image, so use it before the digit changes.
const GlowSprite& ClockFaceView::digitSprite(size_t index, qreal dpr) const
{
    ShownDigit& shown = m_digitSprites[index];
    const QString& text = m_digits[index]->text();
    if (shown.sprite && shown.text == text && shown.dpr == dpr)
        return *shown.sprite;
    // The same digit in another place is the same image.
    for (const ShownDigit& other : m_digitSprites) {
        if (other.sprite && other.text == text && other.dpr == dpr) {
            // Copies the shared pointer and not the image, so 11:11 keeps a single "1" for its
            // four places.
            shown = other;
            return *shown.sprite;
        }
    }
    shown = {text, dpr,
        std::make_shared<const GlowSprite>(renderGlowingText(
            text, digitFont(), Palette::digitColor, digitGlows(), dpr, glowScaleFor(digitGlows(), dpr)))};
    return *shown.sprite;
}

// The margin takes in a glow or border that reaches beyond the control's rectangle.
void ClockFaceView::repaintControl(const QWidget* control, int glowMargin)
{
    changed(rectOf(control).adjusted(-glowMargin, -glowMargin, glowMargin, glowMargin));
}

void ClockFaceView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        changed();
        // The title bar's image contains text, so the rendered parts are dropped and made again at
        // the next paint.
        m_frameParts = {};
    }
    QWidget::changeEvent(event);
}

void ClockFaceView::paintBackground(QPainter& painter, const QRect& dirty)
{
    const qreal dpr = devicePixelRatioF();
    // Images made for another pixel ratio would be scaled when copied, so they are discarded
    // together and the new ratio is noted.
    if (m_frameParts.dpr != dpr)
        m_frameParts = {{}, {}, {}, dpr};
    const QRectF body(kSidePieceWidth, 0, kBodyWidth, kHeight);
    const QRect left(0, 0, kSidePieceWidth, kHeight);
    const QRect right(kSidePieceWidth + kBodyWidth, 0, kSidePieceWidth, kHeight);
    // One pixel inside the body, so the copied title bar leaves the frame's outline alone. The
    // drawing itself is still given the whole body, and the image's edges cut off what lies
    // outside.
    const QRect titleBar(kSidePieceWidth + 1, 1, kBodyWidth - 2, kTitleBarHeight - 1);
    // A part with shapes, curves or text: rendered once, then copied.
    auto copyPart = [&](QImage& image, const QRect& place, const std::function<void(QPainter&)>& paint) {
        // A part outside the dirty rectangle is neither rendered nor copied, so its image is first
        // made when it is needed.
        if (!dirty.intersects(place))
            return;
        if (image.isNull()) {
            image = QImage((QSizeF(place.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter part(&image);
            part.translate(-place.topLeft()); // whole pixels: the part's pixels are the frame's
            BandedPainting::paintInBands(part, place, [&] { paint(part); });
        }
        painter.drawImage(place.topLeft(), image);
    };
    // In the order the parts overlap, and the plain fills straight onto the view, in bands (see
    // BandedPainting): a whole cached frame would hold a megabyte for these few gradients.
    copyPart(m_frameParts.left, left,
        [&](QPainter& part) { ClockPainting::paintSidePiece(part, QRectF(left), ClockPainting::Side::Left); });
    BandedPainting::paintInBands(
        painter, dirty & body.toAlignedRect(), [&] { ClockPainting::paintBody(painter, body); });
    copyPart(m_frameParts.right, right,
        [&](QPainter& part) { ClockPainting::paintSidePiece(part, QRectF(right), ClockPainting::Side::Right); });
    copyPart(m_frameParts.titleBar, titleBar,
        [&](QPainter& part) { ClockPainting::paintTitleBar(part, body, u"Lerchruf"_s); });
    const QRectF status(body.left() + 1, kStatusTop, body.width() - 2, body.bottom() - 1 - kStatusTop);
    BandedPainting::paintInBands(painter, dirty & status.toAlignedRect(), [&] {
        // The gradient runs over the full status area and not over a band, so its shade goes on
        // evenly from one band to the next.
        QLinearGradient shade(status.topLeft(), status.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 51));
        shade.setColorAt(1, QColor(0, 0, 0, 102));
        painter.fillRect(status, shade);
        painter.fillRect(QRectF(status.left(), status.top(), status.width(), 1), QColor(0x1a, 0x30, 0x50));
    });
}

void ClockFaceView::paintWeekdays(QPainter& painter, const QRect& dirty)
{
    const qreal dpr = devicePixelRatioF();
    for (HollowLabel* item : m_weekdayItems) {
        const QRect r = rectOf(item);
        if (!dirty.intersects(r.adjusted(-20, -20, 20, 20)))
            continue;
        const double lit = level(item, Marks::has(item, "active"));
        static const std::vector<Glow> none;
        // During a glide the dim and the glowing text lie over each other, with weights that add
        // up to 1: at level 0.25 the dim one has 0.75. At rest one of the two is skipped.
        if (lit < 1)
            GlowCache::text(item->text(), weekdayFont(), Palette::textDim, none, dpr)
                ->drawCentred(painter, QRectF(r).center(), 1 - lit);
        if (lit > 0)
            GlowCache::text(item->text(), weekdayFont(), Palette::digitColor, markGlow(), dpr)
                ->drawCentred(painter, QRectF(r).center(), lit);
    }
}

// Called within paintTime and, while an image is held, straight from paintEvent. The area tested
// is the one setColonLit updates.
void ClockFaceView::paintColon(QPainter& painter, const QRect& dirty)
{
    if (!dirty.intersects(colonExtent()))
        return;
    const GlowCache::Sprite square = colonSquare(devicePixelRatioF());
    for (const QPointF& centre : colonSquareCentres(rectOf(m_colon)))
        square->drawCentred(painter, centre, m_colonDimmed ? 0.3 : 1.0);
}

void ClockFaceView::paintTime(QPainter& painter, const QRect& dirty, bool withColon)
{
    const qreal dpr = devicePixelRatioF();
    for (size_t i = 0; i < m_digits.size(); ++i) {
        // The sprite is fetched before the test, since its extent comes from the image itself.
        const GlowSprite& sprite = digitSprite(i, dpr);
        const QPointF centre = QRectF(rectOf(m_digits[i])).center();
        if (dirty.intersects(sprite.extentAt(centre)))
            sprite.drawCentred(painter, centre);
    }

    if (withColon)
        paintColon(painter, dirty);

    if (Marks::has(m_ampm, "visible") && dirty.intersects(rectOf(m_ampm).adjusted(-20, -20, 20, 20))) {
        for (HollowLabel* mark : {m_am, m_pm}) {
            const QRectF r = rectOf(mark);
            const double lit = level(mark, Marks::has(mark, "active"));
            // Saved and restored, so the pen, brush and smoothing of the box do not carry over to
            // what is painted next.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(blend(QColor(0, 0, 0, 77), QColor(79, 195, 247, 38), lit));
            painter.drawRoundedRect(r, 3, 3);
            painter.restore();
            static const std::vector<Glow> none;
            if (lit < 1)
                GlowCache::text(mark->text(), indicatorFont(), Palette::textDim, none, dpr)
                    ->drawCentred(painter, r.center(), 1 - lit);
            if (lit > 0)
                GlowCache::text(mark->text(), indicatorFont(), Palette::digitColor, markGlow(), dpr)
                    ->drawCentred(painter, r.center(), lit);
        }
    }
}

void ClockFaceView::paintStatusLine(QPainter& painter, const QRect& dirty)
{
    const QRect extent = statusExtent();
    if (dirty.intersects(extent)) // its shapes in bands, see BandedPainting
        BandedPainting::paintInBands(painter, dirty & extent, [&] { paintStatusLineBand(painter); });
}

// Runs once for each band, clipped to it, so it must draw the same every time and must not replace
// the band's clip.
void ClockFaceView::paintStatusLineBand(QPainter& painter)
{
    const qreal dpr = devicePixelRatioF();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Next-alarm pill; lit with `alarm-set`.
    const QRectF pill = rectOf(m_nextAlarm);
    const bool lit = Marks::has(m_nextAlarm, "alarm-set");
    const qreal radius = std::min<qreal>(25, pill.height() / 2);
    if (lit) {
        litPill(pill.size(), dpr)->drawCentred(painter, pill.center());
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(33, 150, 243, 38));
        painter.drawRoundedRect(pill, radius, radius);
    }
    // Set before the fitting below, which measures with the painter's current font.
    painter.setFont(pillFont(lit));
    painter.setPen(lit ? Palette::clockBg : Palette::accentBlue);
    const QRectF textRect = pill.adjusted(20, 0, -20, 0);
    // Fitted once per text and width: the status line is painted band by band, and along a ringing
    // overlay's edges many times a second.
    const int textWidth = qRound(textRect.width());
    // The lit state counts as well as text and width, because it changes the font and so how much
    // of the text fits.
    if (m_fittedText.source != m_nextAlarm->text() || m_fittedText.width != textWidth || m_fittedText.lit != lit) {
        m_fittedText = {m_nextAlarm->text(), textWidth, lit,
            fitNextAlarmText(m_nextAlarm->text(), painter.fontMetrics(), textWidth)};
    }
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_fittedText.fitted);

    // Format button.
    const QRectF format = QRectF(rectOf(m_formatButton)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool twelve = Marks::has(m_formatButton, "active-12h");
    const double formatHover = level(m_formatButton, m_formatButton->underMouse());
    // In 12-hour display the button has its active colours and hovering does not alter them.
    const QColor fill
        = twelve ? QColor(79, 195, 247, 51) : blend(QColor(255, 255, 255, 26), QColor(255, 255, 255, 38), formatHover);
    const QColor border = twelve ? Palette::digitColor : QColor(255, 255, 255, 51);
    const QColor text = twelve ? Palette::digitColor : blend(kButtonText, Palette::textLight, formatHover);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(format, 6, 6);
    painter.setFont(formatFont());
    painter.setPen(text);
    painter.drawText(format, Qt::AlignCenter, m_formatLabel->text());

    // Round symbol buttons: stroking a symbol is costly, and a ringing overlay above has the status
    // line repainted along its edges many times a second, so a button at rest is a copied image.
    auto roundButton = [&](HollowButton* button, bool quit) {
        const QRect place = rectOf(button);
        // Skips a button the current band does not touch. The extra pixel on each side is the room
        // that roundButtonImage leaves around the button.
        if (painter.hasClipping() && !painter.clipBoundingRect().intersects(QRectF(place).adjusted(-1, -1, 1, 1)))
            return;
        const double hover = level(button, button->underMouse());
        // At exactly 0 or 1 a stored image fits; the levels in between are drawn directly, as
        // storing one image per step would gain nothing.
        if (hover == 0 || hover == 1) {
            painter.drawImage(place.topLeft() - QPoint(1, 1), roundButtonImage(quit, hover == 1, place.size(), dpr));
            return;
        }
        paintRoundButton(painter, QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5), quit, hover);
    };
    roundButton(m_settingsButton, false);
    roundButton(m_quitButton, true);
    painter.restore();
}

// Keeps four images, picked by index: settings at rest 0 and hovered 1, quit at rest 2 and hovered
// 3. They share one size and pixel ratio, so both buttons must be equally large, or each call
// would discard the other's images. A 36 px button at ratio 2 gives an image of 76 by 76 pixels.
const QImage& ClockFaceView::roundButtonImage(bool quit, bool hovered, QSize size, qreal dpr)
{
    if (size != m_roundButtonSize || dpr != m_roundButtonDpr) {
        m_roundButtons = {};
        m_roundButtonSize = size;
        m_roundButtonDpr = dpr;
    }
    QImage& image = m_roundButtons.at((quit ? 2 : 0) + (hovered ? 1 : 0));
    if (image.isNull()) {
        // A pixel of room around the button, which lies at whole pixels: its edges fall on the
        // image's pixels as they fall on the view's.
        image = QImage((QSizeF(size + QSize(2, 2)) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // In bands, as on the view: the circle is too tall to be filled at once on this thread.
        BandedPainting::paintInBands(painter, QRect(QPoint(0, 0), size + QSize(2, 2)), [&] {
            painter.setRenderHint(QPainter::Antialiasing);
            paintRoundButton(
                painter, QRectF(QPointF(1, 1), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), quit, hovered ? 1 : 0);
        });
    }
    return image;
}

// The way to announce a change to anything but the colon's blink: the held image is stale then and
// is dropped before the repaint. A null area stands for the whole view.
void ClockFaceView::changed(const QRect& area)
{
    m_heldImage = QImage();
    if (area.isNull())
        update();
    else
        update(area);
}

// Switches between painting afresh and copying a kept image. Both ways start without an image: the
// next paint event makes one if holding is on, and otherwise its memory is given back. The picture
// looks the same, so no repaint is asked for.
void ClockFaceView::holdPaintedImage(bool hold)
{
    m_holdImage = hold;
    m_heldImage = QImage();
}

// Paints everything within one rectangle, from the frame up to the status line. The colon is left
// out for the held image, where a lit or dimmed one would be frozen in.
void ClockFaceView::paintLayers(QPainter& painter, const QRect& dirty, bool withColon)
{
    const QRect body(kSidePieceWidth + 1, 0, kBodyWidth - 2, kHeight - 1);
    painter.save();
    painter.setClipRect(dirty);
    paintBackground(painter, dirty);
    // Narrowed to the inside of the body, so that glows do not spill over the side pieces or the
    // outline.
    painter.setClipRect(body & dirty);
    paintWeekdays(painter, dirty);
    paintTime(painter, dirty, withColon);
    paintStatusLine(painter, dirty);
    painter.restore();
}

void ClockFaceView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_holdImage) {
        // Rectangle by rectangle: images over one rectangle are plain copies, where over several at
        // once Qt's raster engine would hand them to its paint threads (see BandedPainting).
        for (const QRect& dirty : event->region())
            paintLayers(painter, dirty, true);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    if (m_heldImage.isNull() || m_heldImage.devicePixelRatio() != dpr) {
        m_heldImage = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_heldImage.setDevicePixelRatio(dpr);
        m_heldImage.fill(Qt::transparent);
        QPainter held(&m_heldImage);
        // Paints the full view and not just the dirty part, because later events copy other parts
        // from this image.
        paintLayers(held, rect(), false);
    }
    // The colon lies over the held image: its blink changes nothing else.
    const QRect body(kSidePieceWidth + 1, 0, kBodyWidth - 2, kHeight - 1);
    for (const QRect& dirty : event->region()) {
        painter.save();
        painter.setClipRect(dirty);
        // The source rectangle counts in image pixels: at ratio 2 a dirty area at (10, 20) of 30
        // by 40 is read from (20, 40) with 60 by 80.
        painter.drawImage(
            dirty.topLeft(), m_heldImage, QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
        // The same inner clip as in paintLayers, so the colon's glow ends where it does without a
        // held image.
        painter.setClipRect(body & dirty);
        paintColon(painter, dirty);
        painter.restore();
    }
}
