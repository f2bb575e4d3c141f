#include "AsyncCommandCaller.h"

#include "CommandBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace {

// Commands that wait for a tool or a dialog each hold a worker; leave room for the quick ones.
constexpr int maxWorkers = 8;

} // namespace

AsyncCommandCaller::AsyncCommandCaller(
    std::shared_ptr<const CommandBridge> bridge, QObject* mainContext, QObject* parent)
    : QObject(parent)
    , m_bridge(std::move(bridge))
    , m_mainContext(mainContext ? mainContext : QCoreApplication::instance())
{
    m_workers.setMaxThreadCount(maxWorkers);
}

AsyncCommandCaller::~AsyncCommandCaller()
{
    m_workers.clear();
    m_workers.waitForDone();
}

void AsyncCommandCaller::deliver(ReplyHandler onReply, CommandReply reply)
{
    // Queued even when already on this thread, so that no reply ever comes from inside call().
    QMetaObject::invokeMethod(
        this, [onReply = std::move(onReply), reply = std::move(reply)] { onReply(reply); }, Qt::QueuedConnection);
}

void AsyncCommandCaller::call(const QString& command, const QJsonObject& args, ReplyHandler onReply)
{
    if (!onReply)
        onReply = [](const CommandReply&) {};

    if (CommandBridge::runsOnMainThread(command) && m_mainContext) {
        QPointer<AsyncCommandCaller> self(this);
        QMetaObject::invokeMethod(
            m_mainContext,
            [self, bridge = m_bridge, command, args, onReply = std::move(onReply)]() mutable {
                CommandReply reply = bridge->answer(command, args);
                if (self)
                    self->deliver(std::move(onReply), std::move(reply));
            },
            Qt::QueuedConnection);
        return;
    }

    m_workers.start([this, bridge = m_bridge, command, args, onReply = std::move(onReply)]() mutable {
        // The destructor waits for running workers, so this object outlives the task.
        deliver(std::move(onReply), bridge->answer(command, args));
    });
}
