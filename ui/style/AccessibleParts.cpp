#include "ui/style/AccessibleParts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace AccessibleParts {

namespace {

constexpr const char* kLeafRole = "accessibleLeafRole";
constexpr const char* kRole = "accessibleRole";

// Reads as one item; of its parts only the controls that take the keyboard focus themselves (a
// row's Skip next) stay in the tree, as its children: what holds the focus must have a name.
class Leaf final : public QAccessibleWidget
{
public:
    Leaf(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    { }
    int childCount() const override { return int(ownControls().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> controls = ownControls();
        return index >= 0 && index < controls.size() ? QAccessible::queryAccessibleInterface(controls[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(ownControls().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QWidget* control : ownControls()) {
            if (QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(control);
        }
        return nullptr;
    }

private:
    QList<QWidget*> ownControls() const
    {
        QList<QWidget*> controls;
        for (QWidget* part : widget()->findChildren<QWidget*>()) {
            if (!part->isWindow() && part->isVisibleTo(widget()) && (part->focusPolicy() & Qt::TabFocus))
                controls << part;
        }
        return controls;
    }
};

class NamedSelector final : public QAccessibleWidget
{
public:
    explicit NamedSelector(QComboBox* selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()))
            return selector()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = selector()->view() && selector()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override
    {
        return QStringList {showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction())
            selector()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* selector() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* create(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (const QVariant role = widget->property(kLeafRole); role.isValid())
        return new Leaf(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (auto* selector = qobject_cast<CaptionedSelector*>(widget))
        return new NamedSelector(selector);
    if (const QVariant role = widget->property(kRole); role.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

} // namespace

void installOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

void makeLeaf(QWidget* widget, QAccessible::Role role)
{
    installOnce();
    widget->setProperty(kLeafRole, static_cast<int>(role));
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    installOnce();
    widget->setProperty(kRole, static_cast<int>(role));
}

void announceAlert(QWidget* widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace AccessibleParts

CaptionedSelector::CaptionedSelector(QWidget* parent)
    : QComboBox(parent)
{
    AccessibleParts::installOnce();
}
