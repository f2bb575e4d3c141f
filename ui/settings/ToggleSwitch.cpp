#include "ui/settings/ToggleSwitch.h"

#include "ui/style/FocusMark.h"
#include "ui/style/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTrackWidth = 46;
constexpr int kTrackHeight = 26;
constexpr int kKnob = 20;
constexpr int kKnobInset = 3;
constexpr int kGlideMs = 300;
const QColor kTrackOff {0x37, 0x47, 0x4f};

QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t),
        float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
} // namespace

ToggleSwitch::ToggleSwitch(Tone tone, QWidget* parent)
    : QAbstractButton(parent)
    , m_tone(tone)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty(FocusMark::kRadius, kTrackHeight / 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_glide.setDuration(kGlideMs);
    m_glide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
}

QSize ToggleSwitch::sizeHint() const
{
    // The settings knob ends 1 px beyond the track when on; leave room for it.
    return {kTrackWidth + 2, kTrackHeight};
}

void ToggleSwitch::checkStateSet()
{
    // Set from code (rows are built anew on every draw): no glide.
    moveKnob(false);
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    moveKnob(true);
}

void ToggleSwitch::moveKnob(bool animated)
{
    const double target = isChecked() ? 1.0 : 0.0;
    m_glide.stop();
    if (animated && isVisible()) {
        m_glide.setStartValue(m_position);
        m_glide.setEndValue(target);
        m_glide.start();
    } else {
        m_position = target;
        update();
    }
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor onColour = m_tone == Tone::List ? Palette::accentGreen : Palette::accentBlue;
    const int travel = m_tone == Tone::List ? 20 : 24;

    const QRectF track(0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(kTrackOff, onColour, m_position));
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);

    const QRectF knob(
        track.left() + kKnobInset + travel * m_position, track.bottom() - kKnobInset - kKnob, kKnob, kKnob);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::accentBlue, 1));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kTrackHeight / 2.0, kTrackHeight / 2.0);
    }
}
