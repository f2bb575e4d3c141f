#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing shared by the main clock and the ringing overlay's clock: wooden side pieces with screw
// heads, the gradient body and its title bar, and the two button symbols. All sizes are in logical px.
namespace ClockPainting {

inline constexpr int kClockWidth = 690;
inline constexpr int kSidePieceWidth = 35;
inline constexpr int kBodyWidth = kClockWidth - 2 * kSidePieceWidth; // 620
inline constexpr int kTitleBarHeight = 43; // 10 + 22 (18 px text) + 10, and the 1 px line below

enum class Side
{
    Left,
    Right
};

// A side piece filling `rect`: horizontal wood gradient, 12 px outer corners, two screw heads.
void paintSidePiece(QPainter& painter, const QRectF& rect, Side side);
// A 10 px screw head centred on `centre`: radial gradient, light rim on top, dark rim below.
void paintScrewHead(QPainter& painter, QPointF centre);
// The body fill (#0d1f3c -> #071222) with its 1 px border #1a3050.
void paintBody(QPainter& painter, const QRectF& rect);
// The title bar at the top of `bodyRect`, with the title centred; returns the bar's rectangle.
QRectF paintTitleBar(QPainter& painter, const QRectF& bodyRect, const QString& title);
// The three pieces side by side across `clockRect` (690 px wide); returns the body's rectangle.
QRectF paintClockFrame(QPainter& painter, const QRectF& clockRect);

// Outline of a gear with a small circle at its centre, fitted into `box` (stroke it).
QPainterPath gearSymbol(const QRectF& box);
// A circle open at the top with a vertical bar from the top down to the centre, fitted into `box`.
QPainterPath powerSymbol(const QRectF& box);
// Strokes a symbol in lines of 2/24 of the box size, rounded ends.
void strokeSymbol(QPainter& painter, const QPainterPath& symbol, const QRectF& box, const QColor& color);

} // namespace ClockPainting
