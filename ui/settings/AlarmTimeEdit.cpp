#include "ui/settings/AlarmTimeEdit.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

AlarmTimeEdit::AlarmTimeEdit(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    setAlignment(Qt::AlignCenter);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setWrapping(true);
    lineEdit()->installEventFilter(this);
}

bool AlarmTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Nearly every click lands on the text field inside the entry.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            selectSectionLater(mouse->position().toPoint());
    }
    return QTimeEdit::eventFilter(watched, event);
}

void AlarmTimeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the entry's padding, around the text field.
    QTimeEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        selectSectionLater(lineEdit()->mapFrom(this, event->position().toPoint()));
}

void AlarmTimeEdit::selectSectionLater(const QPoint& posInEdit)
{
    // The text is centred with the colon in its middle: left of the colon's right edge is the hours.
    const QLineEdit* edit = lineEdit();
    const int colonRight = edit->contentsRect().center().x() + edit->fontMetrics().horizontalAdvance(u':') / 2;
    const Section section = posInEdit.x() <= colonRight ? HourSection : MinuteSection;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AlarmTimeEdit>(this), section] {
            if (self && self->hasFocus())
                self->setSelectedSection(section);
        },
        Qt::QueuedConnection);
}
