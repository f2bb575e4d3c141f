#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

// The interface's one way to the host: a command by name with a JSON object of named arguments,
// answered exactly once, later, on the interface thread (never from inside call()).
//
// A reply is either a result (ok == true, value holds the JSON result) or an error (ok == false,
// error holds the host's error text unchanged). "Bridge present" means that the interface was given
// a CommandCaller at all; code that has none skips its host calls.
struct CommandReply
{
    bool ok = false;
    QJsonValue value;
    QString error;
};

class CommandCaller
{
public:
    using ReplyHandler = std::function<void(const CommandReply&)>;

    virtual ~CommandCaller() = default;
    virtual void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) = 0;
};
