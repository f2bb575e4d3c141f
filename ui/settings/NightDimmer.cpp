#include "NightDimmer.h"

#include <algorithm>

NightDimmer::NightDimmer(QObject* parent)
    : QObject(parent)
{
    m_glide.setDuration(1000);
    m_glide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setFactor(v.toDouble()); });
}

void NightDimmer::dimTo(double factor)
{
    m_dimmed = true;
    m_target = std::clamp(factor, 0.05, 1.0);
    m_glide.stop();
    m_glide.setStartValue(m_factor);
    m_glide.setEndValue(m_target);
    m_glide.start();
}

void NightDimmer::lift()
{
    m_glide.stop();
    m_dimmed = false;
    m_target = 1.0;
    setFactor(1.0);
}

void NightDimmer::setFactor(double factor)
{
    if (factor == m_factor)
        return;
    m_factor = factor;
    emit factorChanged(m_factor);
}
