#pragma once

#include <QGraphicsEffect>

// Night dimming of a whole clock: every colour channel of the widget and its children multiplied by
// a factor (0.05 .. 1), alpha unchanged. Installed only while the factor is below 1, so a bright
// clock pays nothing for it.
class DimEffect final : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit DimEffect(QObject* parent = nullptr);
    void setFactor(double factor);
    double factor() const { return m_factor; }

protected:
    void draw(QPainter* painter) override;

private:
    double m_factor = 1.0;
};

// Multiplies the colour channels of a premultiplied image by factor, leaving alpha (shared helper
// for clocks that render themselves into an image).
void dimImage(QImage& image, double factor);
