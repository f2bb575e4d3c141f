#pragma once

#include <QObject>
#include <QVariantAnimation>

// The brightness factor at which the clocks are drawn (each colour channel × factor). Dimming to a
// factor glides there over 1 s (easing in and out), as does a new factor while dimmed; lifting the
// dimming returns to full brightness at once.
class NightDimmer : public QObject
{
    Q_OBJECT

public:
    explicit NightDimmer(QObject* parent = nullptr);

    // The factor the clocks draw with at this moment, 0.05..1.
    double factor() const { return m_factor; }
    // The factor the current glide ends at (the factor itself when no glide runs).
    double targetFactor() const { return m_target; }
    bool isDimmed() const { return m_dimmed; }

    // Glides to the factor (0.05..1).
    void dimTo(double factor);
    // Full brightness at once.
    void lift();

signals:
    void factorChanged(double factor);

private:
    void setFactor(double factor);

    double m_factor = 1.0;
    double m_target = 1.0;
    bool m_dimmed = false;
    QVariantAnimation m_glide;
};
