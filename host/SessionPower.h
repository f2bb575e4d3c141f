#pragma once

#include "base/Result.h"
#include "host/BusConnection.h"

#include <QDBusUnixFileDescriptor>
#include <QString>

#include <optional>

// The login manager and the screen saver as the host reaches them on Linux, over the system and
// the session bus.

// Asks the login manager (org.freedesktop.login1) to hold off idling and sleep: an "idle:sleep"
// inhibitor in block mode, which lasts while any copy of the descriptor it comes as stays open.
// Fails with why there is none: the bus cannot be reached, there is no login manager on it, or
// the login manager refused (its own reason follows).
Result<QDBusUnixFileDescriptor> takeSleepInhibitor(
    const BusConnection& systemBus, const QString& who, const QString& why);

// A screen saver's service on the session bus.
struct ScreenSaverService
{
    QString service;
    QString path;
    QString interface;
};

// The session's screen saver: org.freedesktop.ScreenSaver where that is on the bus, otherwise
// org.gnome.ScreenSaver; none when neither is there. Fails when the bus cannot be reached.
Result<std::optional<ScreenSaverService>> findScreenSaver(const BusConnection& sessionBus);

// Tells the screen saver that the user is active, which wakes the screen. Fails with the screen
// saver's own reason.
Result<> simulateUserActivity(const BusConnection& sessionBus, const ScreenSaverService& saver);
