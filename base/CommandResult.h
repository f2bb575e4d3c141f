#pragma once

#include "base/CommandCaller.h"

#include <QJsonValue>
#include <QString>

// The two shapes of a command's answer.
inline CommandReply commandResult(QJsonValue value)
{
    return CommandReply {true, std::move(value), {}};
}

inline CommandReply commandError(QString text)
{
    return CommandReply {false, {}, std::move(text)};
}
