#include "ui/settings/MessageBox.h"

#include <QMessageBox>
#include <QPointer>

ShowMessage nonBlockingMessageBox(QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Lerchruf"), text, QMessageBox::Ok, owner);
        box->setObjectName(QStringLiteral("message-box"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->open();
    };
}
