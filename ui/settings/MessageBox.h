#pragma once

#include "base/Translate.h"

#include <QString>

#include <functional>

class QWidget;

// Shows the user a message with a translated text. Injected so that tests can record the messages.
using ShowMessage = std::function<void(const QString& text)>;

// The window's own message (WindowMessage) in `window`: the one already among window's children,
// else one made there. It opens without waiting for the answer.
ShowMessage inWindowMessage(QWidget* window, Translate translate);
