#pragma once

#include <QColor>

// The named colours of the clock's look. Other colours are given where they are used.
namespace Palette {
inline const QColor clockBg {0x0a, 0x16, 0x28}; // text on the lit next-alarm pill
inline const QColor clockBgGradientTop {0x0d, 0x1f, 0x3c}; // clock body fill, top
inline const QColor clockBgGradientBottom {0x07, 0x12, 0x22}; // clock body fill, bottom
inline const QColor woodLight {0xc9, 0xa6, 0x6b};
inline const QColor woodDark {0x8b, 0x69, 0x14};
inline const QColor woodGrain {0xa6, 0x7c, 0x3d};
inline const QColor digitColor {0x4f, 0xc3, 0xf7}; // digits, colon, lit marks, value texts
inline const QColor digitGlow {0x00, 0xbc, 0xd4}; // glow of lit elements
inline const QColor textLight {0xe0, 0xe0, 0xe0}; // default text
inline const QColor textDim {0x60, 0x7d, 0x8b}; // dim text and captions
inline const QColor accentBlue {0x21, 0x96, 0xf3}; // buttons, selections, settings switches
inline const QColor accentGreen {0x4c, 0xaf, 0x50}; // list switches when on, power text when on
} // namespace Palette
