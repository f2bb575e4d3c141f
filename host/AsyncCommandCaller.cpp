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
    , m_installation(1)
    , m_wakeSchedule(1)
    , m_keepAwake(1)
    , m_menuBar(1)
    , m_loginItem(1)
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
    for (WorkQueue* queue : {&m_installation, &m_wakeSchedule, &m_keepAwake, &m_menuBar, &m_loginItem, &m_beside})
        queue->close();
}

void AsyncCommandCaller::call(const QString& command, const QJsonObject& args, ReplyHandler onReply)
{
    if (!onReply)
        onReply = [](const CommandReply&) {};
    queueFor(command).post(
        [target = m_target, bridge = m_bridge, command, args, onReply = std::move(onReply)]() mutable {
            target->deliver(std::move(onReply), bridge->answer(command, args));
        });
}

WorkQueue& AsyncCommandCaller::queueFor(const QString& command)
{
    switch (CommandBridge::touches(command)) {
    case CommandBridge::Touches::Installation:
        return m_installation;
    case CommandBridge::Touches::WakeSchedule:
        return m_wakeSchedule;
    case CommandBridge::Touches::KeepAwake:
        return m_keepAwake;
    case CommandBridge::Touches::MenuBar:
        return m_menuBar;
    case CommandBridge::Touches::LoginItem:
        return m_loginItem;
    case CommandBridge::Touches::Nothing:
        break;
    }
    return m_beside;
}
