#pragma once

#include "ui/clock/ShakenLayer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class HollowButton;
class HollowLabel;
class QVariantAnimation;

// The ringing overlay's clock: frame, title, pulsing time, label and the two buttons, drawn as one
// picture and shaken about its centre. Marked `ringing` always. Its controls draw nothing themselves
// and sit where the clock is at rest, so clicks land within a few pixels of the shaking picture.
//
// Cost while it rings: each frame of the shake is rendered once (ShakenLayer) and then copied, the
// time's pulse is that copy's opacity, and only the rectangle the clock moves in is repainted. Inside
// it, an opaque child covers what the shaking picture always covers, so Qt repaints what lies
// beneath the see-through overlay only along the clock's edges.
class RingingClock final : public QWidget
{
    Q_OBJECT
public:
    explicit RingingClock(QWidget* parent);

    HollowLabel* title() const { return m_title; }
    HollowLabel* timeLabel() const { return m_time; }
    HollowLabel* label() const { return m_label; }
    HollowButton* snoozeButton() const { return m_snooze; }
    HollowButton* dismissButton() const { return m_dismiss; }

    // Starts or stops the shake and pulse; runs only while the overlay is shown. Stopping lets the
    // rendered frames go.
    void setAnimating(bool on);
    // The monotonic milliseconds the animations follow (a steady timer unless a test sets one).
    void setAnimationClock(std::function<qint64()> monotonicMs);
    // The frame shown: the animations as they are frame / 30 s after the overlay was shown.
    qint64 shownFrame() const { return m_frame; }
    void setDimming(double factor, bool animate);
    double dimming() const { return m_dimming; }
    // Lays the controls out anew after texts or Snooze's visibility changed.
    void relayout();

    // Height of the clock picture (frame and content), from the fonts in use.
    int clockHeight() const { return m_clockHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF clockRect() const;
    // One step of the animation timer: glides the buttons' hover and moves to the frame due now.
    void advance();
    void advanceHover(qreal seconds);
    // Repaints the whole clock (its look changed, not only its place).
    void refresh();
    // Renders the layers' pictures anew where what they show changed.
    void updateLayers();
    QImage bodyPicture();
    QImage timePicture(QPoint& offset);
    // Draws the current frame into `region` of a painter whose origin lies at `origin` in this
    // widget (this widget's paint and its opaque child's).
    void paintFrame(QPainter& painter, const QRegion& region, QPoint origin);

    HollowLabel* m_title = nullptr;
    HollowLabel* m_time = nullptr;
    HollowLabel* m_label = nullptr;
    HollowButton* m_snooze = nullptr;
    HollowButton* m_dismiss = nullptr;
    QWidget* m_core = nullptr; // opaque, where the shaking picture always lies

    QTimer m_frameTimer;
    std::function<qint64()> m_now;
    qint64 m_startMs = 0;
    qint64 m_frame = 0; // frame shown: the animations at m_frame / 30 s since the start
    QRect m_shownExtent; // where the frame shown may touch
    qreal m_lastFrameSeconds = 0;
    std::array<qreal, 2> m_hover {}; // glide 0..1 of Snooze and Stop
    QImage m_static; // frame, title, label and action-row fill; rebuilt when a text changes
    QString m_staticKey;
    ShakenLayer m_body; // the static picture with the buttons
    ShakenLayer m_timeLayer; // the glowing time at full opacity
    int m_clockHeight = 335;
    double m_dimming = 1.0;
    QVariantAnimation* m_dimAnimation = nullptr;
};
