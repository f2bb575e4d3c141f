#include "ui/style/FocusMark.h"

#include "ui/style/Palette.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

FocusMark::FocusMark(QWidget* parent)
    : QFocusFrame(parent)
{
    setObjectName(QStringLiteral("focus-mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusMark::follow(QWidget* control)
{
    if (control == m_control)
        return;
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = control;
    if (!control || control->property(kDrawsOwn).toBool()) {
        m_control = nullptr;
        hide();
        return;
    }
    setParent(control);
    setGeometry(control->rect());
    control->installEventFilter(this);
    raise();
    show();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_control->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise(); // stays above what the control adds later
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QVariant asked = m_control ? m_control->property(kRadius) : QVariant();
    const qreal radius = std::min<qreal>(asked.isValid() ? asked.toReal() : 6.0, std::min(width(), height()) / 2.0);
    // A soft glow inwards, then the 2 px ring at the edge.
    QColor glow = Palette::digitGlow;
    glow.setAlpha(90);
    painter.setPen(QPen(glow, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), std::max<qreal>(0, radius - 2), std::max<qreal>(0, radius - 2));
    painter.setPen(QPen(Palette::digitColor, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}
