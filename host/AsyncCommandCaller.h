#pragma once

#include "base/CommandCaller.h"
#include "host/WorkQueue.h"

#include <QObject>

#include <memory>

class CommandBridge;

// The interface's CommandCaller: each command runs away from the interface thread, so that a
// command waiting for a tool or for the approval dialog never freezes the window, and its one
// reply arrives later on the thread this object lives in (the interface thread), never from inside
// call().
//
// Threads and order:
// - Commands that change state (CommandBridge::changesState: the schedule writers, prevent_sleep,
//   set_menu_language, install and uninstall) go to one queue with one thread of its own. They run
//   one at a time, each after the previous one ended, in the order call() was made, so the last
//   schedule sent is the last one written. set_menu_language's menu work itself is handed from
//   that thread to the bridge's main-thread context, which runs it while the queue's thread waits.
// - Every other command (read-only queries, and the fire-and-forget ones that only start a tool)
//   goes to a second queue whose threads run beside each other and beside the first queue, so a
//   blocked status query holds up neither the schedule nor other queries.
// - Replies are queued to this object's thread in the order the commands ended.
//
// Destroying the caller never waits: replies still due are dropped, commands not yet started are
// dropped, and a command already running (a status query on a hung tool, an installer whose
// approval dialog is open) is left to end on its own thread; the installer itself is not stopped.
// So quitting is never held up by a command. The bridge is shared with those threads and lives
// until the last of them ends.
class AsyncCommandCaller final : public QObject, public CommandCaller
{
    Q_OBJECT

public:
    explicit AsyncCommandCaller(std::shared_ptr<const CommandBridge> bridge, QObject* parent = nullptr);
    ~AsyncCommandCaller() override;

    void call(const QString& command, const QJsonObject& args, ReplyHandler onReply) override;

private:
    struct ReplyTarget;

    std::shared_ptr<const CommandBridge> m_bridge;
    std::shared_ptr<ReplyTarget> m_target;
    WorkQueue m_inOrder;
    WorkQueue m_beside;
};
