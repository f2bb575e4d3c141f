#include "host/SessionPower.h"

#include <QDBusMessage>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In the order they are asked: the desktop-neutral interface, then the GNOME one.
const std::array<ScreenSaverService, 2>& screenSavers()
{
    static const std::array<ScreenSaverService, 2> services {{
        {u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s},
        {u"org.gnome.ScreenSaver"_s, u"/org/gnome/ScreenSaver"_s, u"org.gnome.ScreenSaver"_s},
    }};
    return services;
}

bool meansNoService(const QString& errorName)
{
    return errorName == u"org.freedesktop.DBus.Error.ServiceUnknown"_s
        || errorName == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s;
}

} // namespace

Result<QDBusUnixFileDescriptor> takeSleepInhibitor(
    const BusConnection& systemBus, const QString& who, const QString& why)
{
    if (const Result<> ready = systemBus.ready(); !ready)
        return Failure {ready.error()};
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s, u"Inhibit"_s);
    call << u"idle:sleep"_s << who << why << u"block"_s;
    const QDBusMessage reply = systemBus.connection().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (meansNoService(reply.errorName()))
            return Failure {u"no login manager on the system bus: "_s + reply.errorMessage()};
        return Failure {u"the login manager refused: "_s + reply.errorMessage()};
    }
    const QList<QVariant> values = reply.arguments();
    const QDBusUnixFileDescriptor inhibitor
        = values.isEmpty() ? QDBusUnixFileDescriptor() : values.first().value<QDBusUnixFileDescriptor>();
    if (!inhibitor.isValid())
        return Failure {u"the login manager answered without an inhibitor"_s};
    return inhibitor;
}

Result<std::optional<ScreenSaverService>> findScreenSaver(const BusConnection& sessionBus)
{
    if (const Result<> ready = sessionBus.ready(); !ready)
        return Failure {ready.error()};
    for (const ScreenSaverService& saver : screenSavers()) {
        if (sessionBus.hasOwner(saver.service))
            return std::optional(saver);
    }
    return std::optional<ScreenSaverService>();
}

Result<> simulateUserActivity(const BusConnection& sessionBus, const ScreenSaverService& saver)
{
    const QDBusMessage reply = sessionBus.connection().call(
        QDBusMessage::createMethodCall(saver.service, saver.path, saver.interface, u"SimulateUserActivity"_s));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Failure {saver.service + u": "_s + reply.errorMessage()};
    return {};
}
