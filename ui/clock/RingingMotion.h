#pragma once

#include <QRectF>
#include <QTransform>

// The ringing clock's two animations as functions of the time since the overlay was shown, and the
// frames they are drawn in. Every frame of the shake is one of kShakeFrames pictures, so that each
// can be rendered once and then copied.
namespace RingingMotion {

inline constexpr int kFramesPerSecond = 30;
inline constexpr int kShakeFrames = kFramesPerSecond / 2; // one shake cycle of 0.5 s

// Moved `dx` px to the right and turned `degrees` clockwise about the clock's centre.
struct Shake
{
    qreal dx = 0;
    qreal degrees = 0;
};

// 0.5 s cycle: at rest at 0 % and 100 %, 5 px left and 1 degree anticlockwise at 25 %, 5 px right
// and 1 degree clockwise at 75 %, easing in and out between.
Shake shakeAt(qreal seconds);
// 1 s cycle of the time's opacity: 1 at 0 % and 100 %, 0.7 at 50 %, easing in and out between.
qreal pulseAt(qreal seconds);
// Slow out of one key point, fast in the middle, slow into the next (a sine curve); progress 0..1.
qreal ease(qreal progress);

// The frame shown at `ms` milliseconds (the nearest one); frame n shows the animations at n / 30 s.
qint64 frameAt(qint64 ms);
inline qreal frameSeconds(qint64 frame)
{
    return static_cast<qreal>(frame) / kFramesPerSecond;
}

// Maps the clock picture's own coordinates (0,0 at its top left) to where `shake` puts it when at
// rest it fills `clockAtRest`.
QTransform shaken(const QRectF& clockAtRest, Shake shake);

} // namespace RingingMotion
