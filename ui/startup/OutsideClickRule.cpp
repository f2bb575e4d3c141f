#include "ui/startup/OutsideClickRule.h"

#include "ui/style/Marks.h"

#include <QApplication>
#include <QMouseEvent>

OutsideClickRule::OutsideClickRule(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    qApp->installEventFilter(this);
}

QWidget* OutsideClickRule::hitAt(QPoint at) const
{
    QWidget* hit = m_parts.root->childAt(at);
    return hit ? hit : m_parts.root;
}

bool OutsideClickRule::keepsClick(QWidget* target) const
{
    for (QWidget* w = target; w && w != m_parts.root; w = w->parentWidget()) {
        if (w->property(Marks::kKeepsClick).toBool())
            return true;
    }
    return false;
}

bool OutsideClickRule::insidePanelOrButton(QWidget* target) const
{
    QWidget* panel = m_parts.panel ? m_parts.panel() : nullptr;
    for (QWidget* container : {panel, m_parts.settingsButton}) {
        if (container && (target == container || container->isAncestorOf(target)))
            return true;
    }
    return false;
}

void OutsideClickRule::apply(bool outside)
{
    if (!outside)
        return;
    if (m_parts.editorOpen && m_parts.editorOpen())
        return;
    QWidget* panel = m_parts.panel ? m_parts.panel() : nullptr;
    if (!panel || panel->isHidden())
        return;
    if (m_parts.closePanel)
        m_parts.closePanel();
}

bool OutsideClickRule::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_parts.root || widget->window() != m_parts.root->window())
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();
    const QPoint at = m_parts.root->mapFromGlobal(global).toPoint();

    if (type != QEvent::MouseButtonRelease) {
        // A press nobody accepts comes again for each parent of its first receiver, as a copy at
        // the same place; the second press of a double click comes once more as a double click.
        const bool copy = m_pressOpen && m_pressGlobal == global
            && (type == QEvent::MouseButtonDblClick || (m_pressReceiver && widget->isAncestorOf(m_pressReceiver)));
        if (copy)
            return false;
        m_pressOpen = true;
        m_pressReceiver = widget;
        m_pressGlobal = global;
        m_pressHit = hitAt(at);
        return false;
    }

    // The first release after the press ends the click; its copies find no open press.
    if (!m_pressOpen)
        return false;
    m_pressOpen = false;
    QWidget* hit = m_pressHit;
    if (!hit || hit != hitAt(at) || keepsClick(hit))
        return false;
    const bool outside = !insidePanelOrButton(hit);
    // Queued, so that the control has handled the click first (a click on the editor's backdrop
    // closes the editor, and the rule then sees it closed).
    QMetaObject::invokeMethod(
        this, [this, outside] { apply(outside); }, Qt::QueuedConnection);
    return false;
}
