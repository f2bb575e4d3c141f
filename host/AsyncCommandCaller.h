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
// - Commands that change something outside the call (CommandBridge::touches) go to one queue per
//   thing they change, each with one thread of its own: the installation (install, uninstall),
//   the wake schedule file, the keep-awake requests, the menu bar, the login entry. Within a queue they run one at a
//   time, each after the previous one ended, in the order call() was made, so the last schedule
//   sent is the last one written and an uninstall never overtakes the install sent before it.
//   Queues do not wait for each other: keep-awake and the schedule go on while an install waits in
//   its approval dialog. set_menu_language's menu work itself is handed from its queue's thread to
//   the bridge's main-thread context, which runs it while that thread waits.
// - Every other command (read-only queries, and the fire-and-forget ones that only start a tool)
//   goes to one more queue whose threads run beside each other and beside the others, so a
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
    WorkQueue& queueFor(const QString& command);

    std::shared_ptr<const CommandBridge> m_bridge;
    std::shared_ptr<ReplyTarget> m_target;
    WorkQueue m_installation;
    WorkQueue m_wakeSchedule;
    WorkQueue m_keepAwake;
    WorkQueue m_menuBar;
    WorkQueue m_loginItem;
    WorkQueue m_beside;
};
