#pragma once

#include "ui/style/Glow.h"

#include <memory>

// The glowing texts and shapes the clock draws again and again (weekday names, marks, the colon,
// the lit pill, titles), rendered on first use and kept for reuse.
//
// The cache holds at most kBudgetBytes of images: past that, the sprites used longest ago go. Texts
// that change all the time (a pill's width per next-alarm text, a ringing time per minute) would
// otherwise pile up for the life of the process. A sprite handed out stays valid for as long as its
// holder keeps it, whether or not the cache still does. What a view shows for long and changes
// now and then (the face's digits) it renders and holds itself.
//
// Used on the interface thread only.
namespace GlowCache {

using Sprite = std::shared_ptr<const GlowSprite>;

// More than the clock face and a ringing clock draw at once, in either language.
inline constexpr qsizetype kBudgetBytes = 1024 * 1024;

// The glowing text for these parameters, its glows at glowScaleFor(glows, devicePixelRatio).
Sprite text(const QString& text, const QFont& font, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio);

// A glowing filled shape (e.g. the colon's squares, a lit pill); `key` names the shape and must
// change whenever the path does. textBox is the path's bounding rectangle.
Sprite shape(const QString& key, const QPainterPath& path, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio);

// What the cache holds now, and how many sprites it has rendered in all (for benchmarks and tests).
int size();
qsizetype bytes();
int renders();

} // namespace GlowCache
