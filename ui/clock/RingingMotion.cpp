/*
 * Turns elapsed milliseconds into a frame number, and a frame's seconds into an opacity and a
 * shake, which becomes a transform; nothing is stored between calls, so equal times give equal
 * pictures.
 */
#include "ui/clock/RingingMotion.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace RingingMotion {

qreal ease(qreal progress)
{
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

Shake shakeAt(qreal seconds)
{
    const qreal phase = std::fmod(seconds, 0.5) / 0.5;
    auto between = [](Shake a, Shake b, qreal p) {
        const qreal e = ease(p);
        return Shake {a.dx + (b.dx - a.dx) * e, a.degrees + (b.degrees - a.degrees) * e};
    };
    const Shake rest {0, 0};
    const Shake left {-5, -1};
    const Shake right {5, 1};
    if (phase < 0.25)
        return between(rest, left, phase / 0.25);
    if (phase < 0.75)
        return between(left, right, (phase - 0.25) / 0.5);
    return between(right, rest, (phase - 0.75) / 0.25);
}

qreal pulseAt(qreal seconds)
{
    const qreal phase = std::fmod(seconds, 1.0);
    const qreal towardsLow = phase < 0.5 ? ease(phase / 0.5) : 1 - ease((phase - 0.5) / 0.5);
    return 1.0 - 0.3 * towardsLow;
}

qint64 frameAt(qint64 ms)
{
    // Adding half the divisor makes the integer division round to the nearest frame: 16 ms gives
    // 980 / 1000 = 0, 17 ms gives 1010 / 1000 = 1.
    return (std::max<qint64>(0, ms) * kFramesPerSecond + 500) / 1000;
}

QTransform shaken(const QRectF& clockAtRest, Shake shake)
{
    // The step added last acts on a point first: centre to the origin, turn there, then out to the
    // shaken centre.
    QTransform transform;
    transform.translate(clockAtRest.center().x() + shake.dx, clockAtRest.center().y());
    transform.rotate(shake.degrees);
    transform.translate(-clockAtRest.width() / 2, -clockAtRest.height() / 2);
    return transform;
}

} // namespace RingingMotion
