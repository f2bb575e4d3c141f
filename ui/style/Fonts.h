#pragma once

#include <QFont>

// The clock's typefaces. The digit font Orbitron (weights 400 and 700) travels inside the program as
// a Qt resource; when it cannot be loaded the monospace fallbacks draw and nothing else changes.
namespace Fonts {

// Registers the bundled Orbitron faces once per process. Returns whether both loaded; safe to call
// again (later calls return the first result).
bool loadBundled();

// The digit font at a pixel size and weight (400 or 700); loads the bundled faces first if needed.
// Orbitron when it loaded; otherwise
// "SF Mono" and then any monospace face for the large digits (pixelSize >= 100), any monospace face
// elsewhere.
QFont digit(qreal pixelSize, int weight);

// The interface font at a pixel size and a weight on the font files' 100..900 scale (400 regular, 600
// semi-bold, 700 bold), with a sans-serif fallback.
QFont interface(qreal pixelSize, int weight = 400, qreal letterSpacingPx = 0);

} // namespace Fonts
