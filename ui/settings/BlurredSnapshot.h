#pragma once

#include <QImage>

class QWidget;

// The widget's current look, blurred by the given radius in px (Gaussian-like), for backdrops that
// show the window's content softened behind them.
QImage blurredSnapshot(QWidget* widget, qreal radius);
