#pragma once

#include <QFocusFrame>
#include <QPointer>

// The focus mark: a ring in the clock's glowing digit colour drawn just inside the edge of the
// control that holds the keyboard focus, on top of whatever the control draws. It lies inside the
// control, so a scroll area or a clipping parent never cuts it off, and it takes no clicks.
//
// Its corners follow the control's dynamic property `focusRadius` (px; a round button gives half
// its size), 6 px when unset. A control that draws its own mark (the ringing overlay's buttons,
// which shake with their clock) carries `drawsOwnFocusMark` = true and is never given this one.
//
// A QFocusFrame, so that the accessibility tree leaves it out of its controls' children.
class FocusMark final : public QFocusFrame
{
    Q_OBJECT
public:
    static constexpr const char* kRadius = "focusRadius";
    static constexpr const char* kDrawsOwn = "drawsOwnFocusMark";

    explicit FocusMark(QWidget* parent = nullptr);

    // Moves the mark onto control, or takes it away with null.
    void follow(QWidget* control);
    QWidget* followed() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_control;
};
