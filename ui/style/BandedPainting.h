#pragma once

#include <QRect>

#include <functional>

class QPainter;

// Qt's raster engine hands a large fill (a gradient, or an antialiased shape taller than about 30
// device rows) to Qt's own pool of paint threads, which then idle for 30 s before they end. The
// clock's glow images are rendered once each, but its frame and its status line are filled with
// such shapes, and a minute's turn repaints part of the status line. So these are painted in bands
// short enough that the engine keeps the work on the calling thread: a clock at rest keeps no idle
// threads. (A glow image's text cannot be kept under the limit this way, as the number of runs
// per row grows with the text; they are rendered once per process.)

namespace BandedPainting {

// Device rows per band: small enough that no fill of the clock's shapes is split into threads.
inline constexpr int kBandDeviceRows = 16;

// Calls paint once for each band of `area` (in the painter's logical coordinates, no transform
// beyond a translation), with the painter's clip narrowed to that band; the painter's state is
// saved and restored around each call.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);

} // namespace BandedPainting
