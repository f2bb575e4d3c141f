#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>

class DimEffect;
struct GlowSprite;
class HollowButton;
class HollowLabel;
class QVariantAnimation;

// The bedside clock that the window shows nearly all the time: wooden side pieces, the body with
// its title bar, the weekday strip, four digits with a blinking colon, the AM/PM marks and the status
// line with the next-alarm text and the format, settings and quit buttons.
//
// Every control is a child widget named by its id (`hour1`, `next-alarm-text`, `quit-btn`, ...) and
// carries its marks as boolean properties; this view draws them all from cached glow images, so a
// tick that changes one digit repaints that digit only. It stores nothing and calls nobody: the
// buttons and presses come out as signals for the interface start-up to route.
class ClockFaceView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 379;

    explicit ClockFaceView(QWidget* parent = nullptr);
    ~ClockFaceView() override;

    // The display step of the tick: digits, AM/PM marks and today's weekday from this local instant;
    // it also lights the colon for the first half of the second.
    void showTime(const QDateTime& now);

    // 24-hour display (true) or 12-hour display; also relabels and marks the format button
    // ("24H" unmarked, "12H" marked `active-12h`). The digits follow at the next showTime.
    void setUse24HourFormat(bool use24Hour);
    bool use24HourFormat() const { return m_use24Hour; }

    // The status line's text and its `alarm-set` mark (lit pill).
    void setNextAlarmText(const QString& text, bool alarmSet);

    // Night dimming: every colour channel multiplied by factor (clamped to 0.05 .. 1). With animate,
    // glides there from the present factor over 1 s (easing in and out); otherwise at once.
    void setDimming(double factor, bool animate);
    double dimming() const { return m_dimming; }

    // While something above repaints over the face many times a second (a ringing clock), the face
    // keeps what it paints as one image (about a megabyte), drawn again until the face itself
    // changes; only the blinking colon is painted over it each time. Off, the image goes.
    void holdPaintedImage(bool hold);

    // True while a look change (a mark or a hover) is still gliding to its end: until then the
    // face's pixels follow the wall clock.
    bool isGliding() const { return m_glideTimer.isActive(); }

    QWidget* body() const { return m_body; }

signals:
    void formatButtonClicked();
    void settingsButtonClicked();
    void quitButtonClicked();
    // Exactly the primary button went down on the clock body, not on a button, and the pointer
    // then travelled (QApplication::startDragDistance) with it still held. Once per press.
    void moveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void layoutControls();
    void applyDimming(double factor);
    // Lights or dims the colon and times its next change.
    void setColonLit(bool lit);
    void repaintControl(const QWidget* control, int glowMargin);
    QRect rectOf(const QWidget* control) const;
    // Where a part's pixels land, glows included, in this view's coordinates: a change repaints
    // exactly this, and a repaint that reaches it draws the part.
    QRect digitExtent(const HollowLabel* digit) const;
    QRect colonExtent() const;
    QRect statusExtent() const;
    // The glow image a digit shows, looked up in the cache only when the digit or the pixel ratio
    // changed: the blink draws two digits' glows twice a second.
    const GlowSprite& digitSprite(size_t index, qreal dpr) const;
    // Lays the status line out again and repaints where it was and where it is now.
    void refreshStatusLine();
    void paintBackground(QPainter& painter, const QRect& dirty);
    void paintWeekdays(QPainter& painter, const QRect& dirty);
    // Repaints `area` (the whole face when null) after a change of the face's own.
    void changed(const QRect& area = QRect());
    // Everything the face shows in `dirty`, the colon only withColon.
    void paintLayers(QPainter& painter, const QRect& dirty, bool withColon);
    void paintTime(QPainter& painter, const QRect& dirty, bool withColon);
    void paintColon(QPainter& painter, const QRect& dirty);
    void paintStatusLine(QPainter& painter, const QRect& dirty);
    void paintStatusLineBand(QPainter& painter);
    // The settings (quit false) or quit button at rest or under the pointer, rendered once, with a
    // pixel of room on each side.
    const QImage& roundButtonImage(bool quit, bool hovered, QSize size, qreal dpr);

    // Look changes glide (marks 0.3 s, hover 0.2 s): the level of a look runs from 0 (off) to 1 (on).
    struct Glide
    {
        double from = 0;
        double to = 0;
        int durationMs = 0;
        QElapsedTimer timer;
    };
    void glide(const QWidget* control, bool on, int durationMs, int glowMargin);
    double level(const QWidget* control, bool on) const;
    void advanceGlides();

    QWidget* m_body = nullptr;
    QWidget* m_weekdays = nullptr;
    QWidget* m_timeRow = nullptr; // holds the digits and the colon; one text in the accessibility tree
    std::array<HollowLabel*, 7> m_weekdayItems {};
    std::array<HollowLabel*, 4> m_digits {}; // hour1, hour2, min1, min2
    QWidget* m_colon = nullptr;
    QWidget* m_ampm = nullptr;
    HollowLabel* m_am = nullptr;
    HollowLabel* m_pm = nullptr;
    QWidget* m_statusBar = nullptr;
    HollowLabel* m_nextAlarm = nullptr;
    HollowButton* m_formatButton = nullptr;
    HollowLabel* m_formatLabel = nullptr;
    HollowButton* m_settingsButton = nullptr;
    HollowButton* m_quitButton = nullptr;

    bool m_use24Hour = true;
    bool m_colonDimmed = false;
    QTimer m_colonTimer;
    QRect m_statusExtent; // as of the status line's last refresh
    // Each place's digit as shown, rendered here rather than in the glow cache: the four shown are
    // drawn all day, the others not again for hours, and each is large.
    struct ShownDigit
    {
        QString text;
        qreal dpr = 0;
        std::shared_ptr<const GlowSprite> sprite;
    };
    mutable std::array<ShownDigit, 4> m_digitSprites {};
    // The frame's parts that are costly to paint, each rendered on first use at the pixel ratio.
    struct FrameParts
    {
        QImage left;
        QImage right;
        QImage titleBar;
        qreal dpr = 0;
    };
    FrameParts m_frameParts;
    struct FittedText
    {
        QString source;
        int width = -1;
        bool lit = false;
        QString fitted;
    };
    FittedText m_fittedText; // the next-alarm text as fitted into its pill
    std::array<QImage, 4> m_roundButtons {}; // settings, settings hovered, quit, quit hovered
    QSize m_roundButtonSize;
    qreal m_roundButtonDpr = 0;
    double m_dimming = 1.0;
    bool m_holdImage = false;
    QImage m_heldImage; // while held: everything but the colon, null until painted
    QPointer<DimEffect> m_dimEffect;
    QVariantAnimation* m_dimAnimation = nullptr;
    std::map<const QWidget*, Glide> m_glides;
    std::map<const QWidget*, int> m_glideMargins;
    QTimer m_glideTimer;
    std::map<const QWidget*, bool> m_hoverShown; // hover state each button was last drawn in
};
