#include "ui/settings/MessageBox.h"

#include "ui/clock/WindowMessage.h"

#include <QPointer>

ShowMessage inWindowMessage(QWidget* window, Translate translate)
{
    QPointer<QWidget> owner(window);
    return [owner, translate = std::move(translate)](const QString& text) {
        if (!owner)
            return;
        auto* message = owner->findChild<WindowMessage*>(QString(), Qt::FindDirectChildrenOnly);
        if (!message)
            message = new WindowMessage(translate, owner);
        message->open(text);
    };
}
