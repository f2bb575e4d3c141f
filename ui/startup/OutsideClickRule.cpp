#include "OutsideClickRule.h"

#include <QApplication>
#include <QMouseEvent>

OutsideClickRule::OutsideClickRule(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    qApp->installEventFilter(this);
}

bool OutsideClickRule::inside(QWidget* target, QWidget* container)
{
    return container && target && (target == container || container->isAncestorOf(target));
}

bool OutsideClickRule::keepsClick(QWidget* target) const
{
    for (QWidget* w = target; w && w != m_parts.root; w = w->parentWidget()) {
        if (w->property("keepsClick").toBool())
            return true;
    }
    return false;
}

void OutsideClickRule::apply(QWidget* target)
{
    if (!target || keepsClick(target))
        return;
    if (m_parts.editorOpen && m_parts.editorOpen())
        return;
    QWidget* panel = m_parts.panel ? m_parts.panel() : nullptr;
    if (!panel || panel->isHidden())
        return;
    if (inside(target, panel) || inside(target, m_parts.settingsButton))
        return;
    if (m_parts.closePanel)
        m_parts.closePanel();
}

bool OutsideClickRule::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    // An ignored mouse event passes this filter again for each parent it propagates to; only its
    // first receiver (the widget under the pointer, or the one holding the implicit grab) counts.
    if (event == m_lastEvent && event->type() == m_lastType)
        return false;
    m_lastEvent = event;
    m_lastType = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWidgetType() || !inside(widget, m_parts.root))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = widget;
        return false;
    }
    const QPointer<QWidget> clicked = m_pressed;
    m_pressed = nullptr;
    m_lastEvent = nullptr;
    if (clicked && clicked == widget) {
        // Queued, so that the control has handled the click first.
        QMetaObject::invokeMethod(
            this, [this, clicked] { apply(clicked); }, Qt::QueuedConnection);
    }
    return false;
}
