#include "host/BusConnection.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <atomic>

namespace {

QString uniqueConnectionName(BusConnection::Bus bus)
{
    static std::atomic<quint64> made {0};
    return QStringLiteral("lerchruf-%1-%2")
        .arg(bus == BusConnection::Bus::System ? QStringLiteral("system") : QStringLiteral("session"))
        .arg(++made);
}

QDBusConnection connect(BusConnection::Bus bus, const std::optional<QString>& address, const QString& name)
{
    if (address)
        return QDBusConnection::connectToBus(*address, name);
    return QDBusConnection::connectToBus(
        bus == BusConnection::Bus::System ? QDBusConnection::SystemBus : QDBusConnection::SessionBus, name);
}

} // namespace

BusConnection::BusConnection(Bus bus, const std::optional<QString>& address)
    : m_bus(bus)
    , m_name(uniqueConnectionName(bus))
    , m_connection(connect(bus, address, m_name))
{ }

BusConnection::~BusConnection()
{
    QDBusConnection::disconnectFromBus(m_name);
}

Result<> BusConnection::ready() const
{
    if (m_connection.isConnected())
        return {};
    QString reason = m_connection.lastError().message();
    if (reason.isEmpty())
        reason = QStringLiteral("no connection");
    return Failure {QStringLiteral("the %1 bus is not reachable: %2")
                        .arg(m_bus == Bus::System ? QStringLiteral("system") : QStringLiteral("session"), reason)};
}

bool BusConnection::hasOwner(const QString& service) const
{
    const QDBusConnectionInterface* bus = m_connection.interface();
    if (!bus)
        return false;
    const QDBusReply<bool> owned = bus->isServiceRegistered(service);
    return owned.isValid() && owned.value();
}
