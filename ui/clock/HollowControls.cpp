#include "ui/clock/HollowControls.h"

#include <QEvent>

HollowLabel::HollowLabel(const QString& objectName, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    // Presses fall through to the container, so a press on a text of the clock body moves the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HollowLabel::paintEvent(QPaintEvent*)
{
    if (text() != m_drawnText) {
        m_drawnText = text();
        emit textChangedForDrawing();
    }
}

HollowButton::HollowButton(const QString& objectName, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a click does not move the focus (and its mark) onto it.
    setFocusPolicy(Qt::TabFocus);
}

void HollowButton::paintEvent(QPaintEvent*)
{
    if (text() != m_drawnText) {
        m_drawnText = text();
        emit textChangedForDrawing();
    }
}

bool HollowButton::event(QEvent* event)
{
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        emit lookChanged();
        break;
    default:
        break;
    }
    return handled;
}
