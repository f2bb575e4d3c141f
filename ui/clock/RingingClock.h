#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>

class HollowButton;
class HollowLabel;
class QVariantAnimation;

// The ringing overlay's clock: frame, title, pulsing time, label and the two buttons, drawn as one
// image and shaken about its centre. Marked `ringing` always. Its controls draw nothing themselves
// and sit where the clock is at rest, so clicks land within a few pixels of the shaking picture.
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

    // Starts or stops the shake and pulse; runs only while the overlay is shown.
    void setAnimating(bool on);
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
    void renderFrame(qreal animationSeconds);
    void advanceHover(qreal seconds);

    HollowLabel* m_title = nullptr;
    HollowLabel* m_time = nullptr;
    HollowLabel* m_label = nullptr;
    HollowButton* m_snooze = nullptr;
    HollowButton* m_dismiss = nullptr;

    QTimer m_frameTimer;
    QElapsedTimer m_elapsed;
    qreal m_lastFrameSeconds = 0;
    std::array<qreal, 2> m_hover {}; // glide 0..1 of Snooze and Stop
    QImage m_static; // frame, title, label and action-row fill; rebuilt when a text changes
    QString m_staticKey;
    QImage m_frame;
    int m_clockHeight = 335;
    double m_dimming = 1.0;
    QVariantAnimation* m_dimAnimation = nullptr;
};
