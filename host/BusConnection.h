#pragma once

#include "base/Result.h"

#include <QDBusConnection>
#include <QString>

#include <optional>

// One connection of the host's own to a message bus, for the length of one command: made when the
// command needs it, so that a bus that comes up later is found then, and closed when the command
// ends, so that nothing is kept between commands. Any thread may make one; it is used and destroyed
// on that thread.
class BusConnection
{
public:
    enum class Bus
    {
        System, // the login manager's
        Session, // the desktop's: the screen saver's
    };

    // address: the bus to reach; none means the system's own system or session bus.
    BusConnection(Bus bus, const std::optional<QString>& address);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Fails with "the system bus is not reachable: <reason>" (or "session").
    Result<> ready() const;
    // Whether a service owns the name on the bus right now.
    bool hasOwner(const QString& service) const;
    const QDBusConnection& connection() const { return m_connection; }

private:
    Bus m_bus;
    QString m_name;
    QDBusConnection m_connection;
};
