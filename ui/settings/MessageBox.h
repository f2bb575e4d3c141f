#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows the user a modal message with a translated text. Injected so that tests can record the
// messages instead of blocking on a dialog.
using ShowMessage = std::function<void(const QString& text)>;

// A window-modal QMessageBox over `parent`, opened without blocking (QMessageBox::open) and deleted
// when it closes. Tests find it among the parent's children.
ShowMessage nonBlockingMessageBox(QWidget* parent);
