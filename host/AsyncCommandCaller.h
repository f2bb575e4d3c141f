#pragma once

#include "CommandCaller.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

class CommandBridge;

// The interface's CommandCaller: each command runs away from the interface thread, so that a
// command waiting for a tool or for the approval dialog never freezes the window, and its one
// reply arrives later on the thread this object lives in (the interface thread), never from inside
// call(). Menu work (set_menu_language) runs on the main thread instead of a worker.
//
// Destroying the caller drops the replies still due and waits for the commands already running.
class AsyncCommandCaller final : public QObject, public CommandCaller
{
    Q_OBJECT

public:
    explicit AsyncCommandCaller(
        std::shared_ptr<const CommandBridge> bridge, QObject* mainContext = nullptr, QObject* parent = nullptr);
    ~AsyncCommandCaller() override;

    void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) override;

private:
    void deliver(ReplyHandler onReply, CommandReply reply);

    std::shared_ptr<const CommandBridge> m_bridge;
    QObject* m_mainContext;
    QThreadPool m_workers;
};
