#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

// A message bus of the test's own (dbus-daemon with the session bus's configuration), standing in
// for the system or the session bus. Skip the test when isRunning() is false.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // An address where no bus listens.
    QString noBusAddress() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Stand-ins for the services the host asks on a bus: the login manager and the screen savers.
// They answer on a thread of their own, so a command that blocks the test's main thread is still
// answered. Each records what it was asked; any thread may read the records.
class StandInServices final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    enum class Login
    {
        Grants, // hands out an inhibitor: one end of a pipe whose other end the stand-in keeps
        Refuses, // answers org.freedesktop.DBus.Error.AccessDenied "Permission denied"
    };

    explicit StandInServices(const QString& busAddress);
    ~StandInServices() override;

    // Takes org.freedesktop.login1 on the bus. False when it could not.
    bool addLoginManager(Login behaviour);
    // Takes the screen saver's name (org.freedesktop.ScreenSaver or org.gnome.ScreenSaver) on the
    // bus; a failing one answers every call with org.freedesktop.DBus.Error.Failed "Screen is locked".
    bool addScreenSaver(const QString& service, bool fails = false);

    // Each Inhibit call's arguments (what, who, why, mode), in the order they came.
    QList<QStringList> inhibitCalls() const;
    // The inhibitors handed out whose descriptors some process still holds open.
    int inhibitorsHeld() const;
    // The SimulateUserActivity calls, as "<interface> <path>", in the order they came.
    QStringList activityCalls() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QThread m_thread;
    QString m_connectionName;
    QDBusConnection m_connection;
    Login m_login = Login::Grants;
    QStringList m_failingSavers;
    mutable std::mutex m_mutex;
    QList<QStringList> m_inhibitCalls;
    std::vector<int> m_inhibitorEnds; // the read ends the stand-in keeps
    QStringList m_activityCalls;
};
