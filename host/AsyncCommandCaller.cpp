#include "host/AsyncCommandCaller.h"

#include "host/CommandBridge.h"

#include <QMetaObject>

#include <mutex>

namespace {

// Commands that wait for a tool each hold a thread; leave room for the quick ones.
constexpr int kMaxQueriesAtOnce = 8;

} // namespace

// Where a finished command's reply goes: the caller while it lives, nowhere after. The command's
// thread holds this, not the caller, so it never touches a destroyed caller.
struct AsyncCommandCaller::ReplyTarget
{
    std::mutex mutex;
    AsyncCommandCaller* caller = nullptr;

    void deliver(CommandCaller::ReplyHandler onReply, CommandReply reply)
    {
        const std::lock_guard lock(mutex);
        if (!caller)
            return;
        // Queued even when already on the caller's thread, so that no reply ever comes from inside
        // call(). Events still posted when the caller is destroyed are discarded with it.
        QMetaObject::invokeMethod(
            caller, [onReply = std::move(onReply), reply = std::move(reply)] { onReply(reply); }, Qt::QueuedConnection);
    }
};

AsyncCommandCaller::AsyncCommandCaller(std::shared_ptr<const CommandBridge> bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(std::move(bridge))
    , m_target(std::make_shared<ReplyTarget>())
    , m_inOrder(1)
    , m_beside(kMaxQueriesAtOnce)
{
    m_target->caller = this;
}

AsyncCommandCaller::~AsyncCommandCaller()
{
    {
        const std::lock_guard lock(m_target->mutex);
        m_target->caller = nullptr;
    }
    m_inOrder.close();
    m_beside.close();
}

void AsyncCommandCaller::call(const QString& command, const QJsonObject& args, ReplyHandler onReply)
{
    if (!onReply)
        onReply = [](const CommandReply&) {};
    WorkQueue& queue = CommandBridge::changesState(command) ? m_inOrder : m_beside;
    queue.post([target = m_target, bridge = m_bridge, command, args, onReply = std::move(onReply)]() mutable {
        target->deliver(std::move(onReply), bridge->answer(command, args));
    });
}
