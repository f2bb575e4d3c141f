#include "tests/host/StandInBus.h"

#include "tests/support/CloseOnExecPipe.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    if (daemon.isEmpty() || !m_dir.isValid())
        return;
    m_daemon.start(daemon,
        {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s,
            u"--address=unix:path="_s + m_dir.filePath(u"bus"_s)});
    if (!m_daemon.waitForStarted(20000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(20000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(20000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QString PrivateBus::noBusAddress() const
{
    return u"unix:path="_s + m_dir.filePath(u"no-bus-here"_s);
}

namespace {

int nextStandInNumber()
{
    static std::atomic<int> made {0};
    return ++made;
}

} // namespace

StandInServices::StandInServices(const QString& busAddress)
    : m_connectionName(u"stand-in-%1"_s.arg(nextStandInNumber()))
    , m_connection(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    m_thread.start();
    moveToThread(&m_thread);
}

StandInServices::~StandInServices()
{
    m_connection.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    for (int end : m_inhibitorEnds)
        ::close(end);
}

bool StandInServices::addLoginManager(Login behaviour)
{
    m_login = behaviour;
    return m_connection.registerVirtualObject(u"/org/freedesktop/login1"_s, this)
        && m_connection.registerService(u"org.freedesktop.login1"_s);
}

bool StandInServices::addScreenSaver(const QString& service, bool fails)
{
    if (fails) {
        const std::lock_guard lock(m_mutex);
        m_failingSavers.append(service);
    }
    const QString path = u'/' + QString(service).replace(u'.', u'/');
    return m_connection.registerVirtualObject(path, this) && m_connection.registerService(service);
}

QList<QStringList> StandInServices::inhibitCalls() const
{
    const std::lock_guard lock(m_mutex);
    return m_inhibitCalls;
}

int StandInServices::inhibitorsHeld() const
{
    const std::lock_guard lock(m_mutex);
    int held = 0;
    for (int end : m_inhibitorEnds) {
        pollfd watched {end, POLLIN, 0};
        // Once every copy of the other end is closed, the pipe hangs up.
        if (::poll(&watched, 1, 0) == 0 || !(watched.revents & POLLHUP))
            ++held;
    }
    return held;
}

QStringList StandInServices::activityCalls() const
{
    const std::lock_guard lock(m_mutex);
    return m_activityCalls;
}

QString StandInServices::introspect(const QString&) const
{
    return {};
}

bool StandInServices::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() == u"org.freedesktop.login1.Manager"_s && message.member() == u"Inhibit"_s) {
        QStringList arguments;
        for (const QVariant& argument : message.arguments())
            arguments.append(argument.toString());
        const std::lock_guard lock(m_mutex);
        m_inhibitCalls.append(arguments);
        if (m_login == Login::Refuses) {
            connection.send(
                message.createErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s, u"Permission denied"_s));
            return true;
        }
        int ends[2] = {-1, -1};
        if (!makeCloseOnExecPipe(ends)) {
            connection.send(message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"no pipe"_s));
            return true;
        }
        m_inhibitorEnds.push_back(ends[0]);
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
        ::close(ends[1]); // the reply carried its own copy
        return true;
    }
    if (message.member() == u"SimulateUserActivity"_s) {
        const std::lock_guard lock(m_mutex);
        m_activityCalls.append(message.interface() + u' ' + message.path());
        if (m_failingSavers.contains(message.interface()))
            connection.send(message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"Screen is locked"_s));
        else
            connection.send(message.createReply());
        return true;
    }
    return false;
}
