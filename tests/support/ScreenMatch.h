#pragma once

#include "tests/support/PaintCounter.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Where what a top-level widget shows on its screen differs from a full paint of it, as one
// rectangle (empty when they agree). A repaint that leaves pixels wrong shows here; the pixels a
// full paint leaves see-through are skipped (the offscreen screen shows them black), and copies and
// blends of the same image may round differently by a step or two.
inline QRect whereTheScreenDiffersFromAFullPaint(QWidget& widget)
{
    const QImage onScreen
        = widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage full = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRect differs;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QRgb a = onScreen.pixel(x, y);
            const QRgb b = full.pixel(x, y);
            if (qAlpha(b) < 255)
                continue;
            if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3
                || std::abs(qBlue(a) - qBlue(b)) > 3)
                differs |= QRect(x, y, 1, 1);
        }
    }
    return differs;
}

// The same, checked right after each of the widget's next `repaints` paints (the clock's colon
// repaints it twice a second, and a part a repaint misses may look right in one of its states):
// the union of what differed, or an invalid rectangle when the paints do not come.
inline QRect whereTheScreenDiffersThroughRepaints(QWidget& widget, int repaints)
{
    PaintCounter counter;
    widget.installEventFilter(&counter);
    QRect differs;
    for (int i = 0; i < repaints; ++i) {
        const int before = counter.paints;
        if (!QTest::qWaitFor([&] { return counter.paints > before; }, 5000)) {
            differs = QRect(0, 0, -2, -2);
            break;
        }
        // A change that came in the same turn of the event loop as the paint (the colon's blink
        // after another part's repaint) has asked for its repaint but not had it yet: it is painted
        // first, or the screen would be caught between the two. A part that a repaint misses is
        // never asked for, so it stays wrong.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        differs |= whereTheScreenDiffersFromAFullPaint(widget);
    }
    widget.removeEventFilter(&counter);
    return differs;
}
