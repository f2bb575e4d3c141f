#pragma once

#include "base/Translate.h"

#include <QJsonObject>
#include <QWidget>

#include <functional>

class HollowButton;
class HollowLabel;
class RingingClock;

// The cover shown while an alarm rings (`alarm-notification`): transparent, the size of the window,
// taking every click, with a second clock in the middle that shakes and shows "⏰ ALARM!", the
// alarm's time (pulsing), its label and the Snooze and Stop buttons. Hidden while marked `hidden`.
class RingingOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit RingingOverlay(QWidget* parent = nullptr);

    // Fills the overlay from an alarm record and shows it: the record's `time` exactly as stored,
    // the `label` or the translated "Alarm" when it is empty or missing, Snooze only when the
    // record's `snooze` has `enabled` true.
    void showAlarm(const QJsonObject& record);
    // Marks the overlay `hidden` again; its texts stay until it is next shown.
    void hideAlarm();
    bool isShown() const;

    // Lookup for the fallback label; without one the English "Alarm" is used.
    void setTranslate(Translate translate) { m_translate = std::move(translate); }

    // The monotonic milliseconds the shake and the pulse follow (a steady timer unless a test sets
    // a simulated one).
    void setAnimationClock(std::function<qint64()> monotonicMs);

    // Night dimming of the overlay's clock, as ClockFaceView::setDimming.
    void setDimming(double factor, bool animate);
    double dimming() const;

signals:
    void snoozeClicked();
    void dismissClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RingingClock* m_clock = nullptr;
    Translate m_translate;
};
