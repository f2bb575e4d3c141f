#include "ui/startup/KeyboardRule.h"

#include "ui/style/FocusMark.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cstddef>

namespace {

const char* const kAlarmId = "alarmId";

bool isStop(const QWidget* widget)
{
    if (qobject_cast<const FocusMark*>(widget))
        return false;
    // A scroll area is a frame around stops, not one itself; a list of items is one.
    if (qobject_cast<const QAbstractScrollArea*>(widget) && !qobject_cast<const QAbstractItemView*>(widget))
        return false;
    // A widget that hands its focus on to one outside itself (a scroll area's viewport) is no stop.
    if (const QWidget* proxy = widget->focusProxy(); proxy && !widget->isAncestorOf(proxy))
        return false;
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
}

// A widget whose focus goes to a part of itself (a spin box's text field) stands for its parts.
bool standsForItsParts(const QWidget* widget)
{
    const QWidget* proxy = widget->focusProxy();
    return proxy && widget->isAncestorOf(proxy);
}

// The `alarmId` of widget or of the nearest widget it lies in.
QString alarmIdOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant id = w->property(kAlarmId);
        if (id.isValid())
            return id.toString();
    }
    return {};
}

} // namespace

KeyboardRule::KeyboardRule(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_mark = new FocusMark(m_parts.root);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KeyboardRule::placeMark);
    restUnlessFocused(); // the window may be shown already, waiting to be activated
}

void KeyboardRule::restUnlessFocused()
{
    // While the window has no focus widget, activating it would give the focus to its first
    // control; resting on the content, it gives it to none.
    if (!m_parts.root->window()->focusWidget())
        m_parts.root->setFocus(Qt::OtherFocusReason);
}

void KeyboardRule::placeMark()
{
    if (!m_mark)
        m_mark = new FocusMark(m_parts.root); // the last one went with the control it marked
    QWidget* focus = QApplication::focusWidget();
    if (focus && inWindow(focus) && m_parts.root->window()->isVisible() && !atRest(focus) && !reachable(focus)) {
        // Moved there by Qt's own means (an arrow key on a button walks Qt's focus chain).
        if (QWidget* back = home(); back && back != focus) {
            focusOn(back, Qt::OtherFocusReason);
            return;
        }
    }
    if (!m_keyboardInUse || !focus || !inWindow(focus) || !reachable(focus)) {
        m_mark->follow(nullptr);
        return;
    }
    QWidget* stop = stopFor(focus, stops());
    m_mark->follow(stop ? stop : focus);
}

std::vector<KeyboardRule::Layer> KeyboardRule::layers() const
{
    auto openLayer = [](QWidget* widget) { return Layer {widget, widget && !widget->isHidden()}; };
    return {openLayer(m_parts.face), openLayer(m_parts.panel ? m_parts.panel() : nullptr),
        openLayer(m_parts.editor ? m_parts.editor() : nullptr), openLayer(m_parts.message), openLayer(m_parts.overlay)};
}

bool KeyboardRule::inWindow(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget == m_parts.root || widget == m_parts.root->window() || m_parts.root->isAncestorOf(widget));
}

bool KeyboardRule::reachable(QWidget* widget) const
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    const std::vector<Layer> all = layers();
    for (size_t i = 0; i < all.size(); ++i) {
        QWidget* layer = all[i].widget;
        if (!layer || !(layer == widget || layer->isAncestorOf(widget)))
            continue;
        if (!all[i].open)
            return false;
        const QPoint centre = widget->mapTo(m_parts.root, widget->rect().center());
        for (size_t above = i + 1; above < all.size(); ++above) {
            QWidget* cover = all[above].widget;
            if (all[above].open && QRect(cover->mapTo(m_parts.root, QPoint()), cover->size()).contains(centre))
                return false;
        }
        return true;
    }
    return false;
}

std::vector<QWidget*> KeyboardRule::stops() const
{
    std::vector<QWidget*> found;
    const std::vector<Layer> all = layers();
    // The upper layer first: its controls lie above the ones below on the screen, too.
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer) {
        if (!layer->open)
            continue;
        std::function<void(QWidget*)> collect = [&](QWidget* parent) {
            for (QObject* child : parent->children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (!widget || widget->isWindow() || widget->isHidden())
                    continue;
                if (isStop(widget) && reachable(widget))
                    found.push_back(widget);
                if (!standsForItsParts(widget))
                    collect(widget);
            }
        };
        const auto firstOfLayer = static_cast<std::ptrdiff_t>(found.size());
        collect(layer->widget);
        if (layer->widget == m_parts.face) {
            // The settings button leads: it is the way to everything a person sets.
            std::stable_partition(found.begin() + firstOfLayer, found.end(),
                [this](const QWidget* stop) { return stop == m_parts.settingsButton; });
        }
        // The editor and the overlay cover the whole window: nothing beneath them counts.
        if (layer->widget != all[1].widget && layer->widget != m_parts.face)
            break;
    }
    return found;
}

QWidget* KeyboardRule::stopFor(QWidget* widget, const std::vector<QWidget*>& stops) const
{
    for (QWidget* w = widget; w && w != m_parts.root; w = w->parentWidget()) {
        if (std::find(stops.begin(), stops.end(), w) != stops.end())
            return w;
    }
    return nullptr;
}

QWidget* KeyboardRule::layerHome(QWidget* layer) const
{
    if (!layer)
        return nullptr;
    if (layer == m_parts.face)
        return reachable(m_parts.settingsButton) ? m_parts.settingsButton : nullptr;
    if (QWidget* proxy = layer->focusProxy(); proxy && reachable(proxy))
        return proxy;
    for (QWidget* stop : stops()) {
        if (layer->isAncestorOf(stop))
            return stop;
    }
    return nullptr;
}

QWidget* KeyboardRule::home() const
{
    const std::vector<Layer> all = layers();
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer) {
        if (layer->open) {
            if (QWidget* found = layerHome(layer->widget))
                return found;
        }
    }
    return nullptr;
}

void KeyboardRule::focusOn(QWidget* target, Qt::FocusReason reason)
{
    if (!target)
        return;
    target->setFocus(reason);
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w))
            scroll->ensureWidgetVisible(target, 0, 0);
    }
}

void KeyboardRule::moveFocus(bool forward)
{
    const std::vector<QWidget*> all = stops();
    if (all.empty())
        return;
    const auto current = std::find(all.begin(), all.end(), stopFor(QApplication::focusWidget(), all));
    const size_t count = all.size();
    size_t next = forward ? 0 : count - 1;
    if (current != all.end()) {
        const auto index = static_cast<size_t>(current - all.begin());
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    focusOn(all[next], forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

KeyboardRule::Remembered KeyboardRule::remember(QWidget* widget)
{
    if (!widget)
        return {};
    return {widget, widget->objectName(), alarmIdOf(widget)};
}

QWidget* KeyboardRule::recall(const Remembered& remembered) const
{
    if (remembered.widget && (atRest(remembered.widget) || reachable(remembered.widget)))
        return remembered.widget;
    if (remembered.name.isEmpty())
        return nullptr;
    for (QWidget* stop : stops()) {
        if (stop->objectName() == remembered.name && alarmIdOf(stop) == remembered.alarmId)
            return stop;
    }
    return nullptr;
}

bool KeyboardRule::holdsFocus(const QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

void KeyboardRule::layerShown(QWidget* layer)
{
    // Before the window is active, where its focus will be (the rest, or a control).
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_parts.root->window()->focusWidget();
    if (layer == m_parts.overlay) {
        m_beforeRing = remember(focus);
        focusOn(layerHome(layer), Qt::OtherFocusReason);
    } else if (m_parts.editor && layer == m_parts.editor()) {
        m_editorOpener = remember(focus);
        focusOn(layerHome(layer), Qt::OtherFocusReason);
    } else if (m_parts.message && layer == m_parts.message) {
        // Under a ringing overlay the focus stays on Snooze or Stop; the message gets it when the
        // ringing ends.
        m_messageOpener = remember(focus);
        if (QWidget* ok = layerHome(layer); ok && reachable(ok))
            focusOn(ok, Qt::OtherFocusReason);
    } else if (focus && focus == m_parts.settingsButton) {
        // The panel opened from the keyboard: the keyboard goes into it.
        focusOn(layerHome(layer), Qt::OtherFocusReason);
    }
}

void KeyboardRule::layerHidden(QWidget* layer)
{
    QWidget* back = nullptr;
    if (layer == m_parts.overlay) {
        back = recall(m_beforeRing);
        m_beforeRing = {};
    } else if (m_parts.editor && layer == m_parts.editor()) {
        back = recall(m_editorOpener);
        m_editorOpener = {};
    } else if (m_parts.message && layer == m_parts.message) {
        back = recall(m_messageOpener);
        m_messageOpener = {};
    } else if (holdsFocus(layer)) {
        back = m_parts.settingsButton;
    } else {
        return;
    }
    if (!holdsFocus(layer) && QApplication::focusWidget() && reachable(QApplication::focusWidget()))
        return; // the focus is somewhere a person sees: leave it there
    focusOn(back && (atRest(back) || reachable(back)) ? back : home(), Qt::OtherFocusReason);
}

void KeyboardRule::focusHolderHidden(QWidget* holder)
{
    Q_UNUSED(holder);
    m_pending = remember(QApplication::focusWidget());
    m_pendingSet = true;
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_settleQueued = false;
        settleFocus();
    });
}

void KeyboardRule::settleFocus()
{
    if (!m_pendingSet)
        return;
    m_pendingSet = false;
    if (QWidget* successor = recall(m_pending))
        focusOn(successor, Qt::OtherFocusReason);
    else if (!reachable(QApplication::focusWidget()))
        focusOn(home(), Qt::OtherFocusReason);
    m_pending = {};
}

bool KeyboardRule::atRest(const QWidget* widget) const
{
    return widget == m_parts.root;
}

bool KeyboardRule::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == m_parts.root->window())
        restUnlessFocused();
    if (!m_parts.root->window()->isVisible() || !inWindow(watched))
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_keyboardInUse) {
            m_keyboardInUse = false;
            placeMark();
        }
        break;
    case QEvent::Show:
        if (!event->spontaneous()) {
            const std::vector<Layer> all = layers();
            if (std::any_of(all.begin(), all.end(), [widget](const Layer& l) { return l.widget == widget; })
                && widget != m_parts.face)
                layerShown(widget);
            else if (m_pendingSet && !m_pending.name.isEmpty() && widget->objectName() == m_pending.name
                && alarmIdOf(widget) == m_pending.alarmId && reachable(widget)) {
                // The successor of a control that was hidden with the focus (a row drawn anew).
                m_pendingSet = false;
                focusOn(widget, Qt::OtherFocusReason);
            }
        }
        break;
    case QEvent::Hide:
        if (!event->spontaneous()) {
            const std::vector<Layer> all = layers();
            if (std::any_of(all.begin(), all.end(), [widget](const Layer& l) { return l.widget == widget; })
                && widget != m_parts.face)
                layerHidden(widget);
            else if (holdsFocus(widget))
                focusHolderHidden(widget);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_keyboardInUse && event->type() == QEvent::KeyPress) {
            m_keyboardInUse = true;
            placeMark();
        }
        if (key->key() == Qt::Key_Escape)
            break; // the interface's own
        QWidget* focus = QApplication::focusWidget();
        const bool press = event->type() == QEvent::KeyPress;
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!focus) {
            if (tab && press) {
                moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            break;
        }
        if (watched != focus)
            break; // passed on to a parent by the control that has the focus
        if (atRest(focus)) {
            // No control has the focus yet: Tab goes to the first stop, Shift+Tab to the last, and
            // no other key acts on anything.
            if (tab && press)
                moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            if (tab)
                return true;
            break;
        }
        if (!reachable(focus)) {
            // A control that is hidden or covered never takes a key.
            if (press)
                focusOn(home(), Qt::OtherFocusReason);
            return true;
        }
        if (tab) {
            if (press)
                moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
                if (press && !key->isAutoRepeat())
                    button->click();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
