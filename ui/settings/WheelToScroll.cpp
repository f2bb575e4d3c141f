#include "ui/settings/WheelToScroll.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {
class WheelToScroll final : public QObject
{
public:
    explicit WheelToScroll(QWidget* field)
        : QObject(field)
        , m_field(field)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::Wheel && !m_field->hasFocus()) {
            // Unaccepted and not delivered: the application hands the turn to the field's parents.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_field;
};
} // namespace

void passWheelUnlessFocused(QWidget* field)
{
    if ((field->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelToScroll(field));
}
