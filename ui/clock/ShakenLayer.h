#pragma once

#include "ui/clock/RingingMotion.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

// One layer of the ringing clock's picture (the clock with its buttons, or the glowing time), turned
// and moved as each frame of the shake has it. A frame is rendered the first time it is asked for
// (in bands, on the calling thread: see BandedPainting) and then only copied, until the layer's
// picture changes. Interface thread only.
class ShakenLayer
{
public:
    // A rendered frame: `image` goes at `topLeft`, in the widget's logical px, with no transform.
    struct Frame
    {
        QImage image;
        QPoint topLeft;
    };

    // Whether the picture in use was set under `key`.
    bool holds(const QString& key) const { return !m_picture.isNull() && key == m_key; }
    // Sets the picture (premultiplied ARGB, its device pixel ratio set), placed at `offset` in the
    // clock picture's coordinates, where the clock at rest fills `clockAtRest`. Drops every frame
    // rendered from the previous picture.
    void setPicture(const QString& key, QImage picture, QPoint offset, const QRectF& clockAtRest);
    // Frame `shakeFrame` (0 .. kShakeFrames - 1) of the shake, rendered on first use.
    const Frame& frame(int shakeFrame);
    // Forgets the picture and its frames (their memory goes).
    void clear();

    // Where the clock picture at rest in `clockAtRest` may touch in frame `shakeFrame`, without
    // rendering it: each layer lies inside.
    static QRect clockExtent(const QRectF& clockAtRest, int shakeFrame);

private:
    QString m_key;
    QImage m_picture;
    QPoint m_offset;
    QRectF m_clock;
    std::array<Frame, RingingMotion::kShakeFrames> m_frames;
};
