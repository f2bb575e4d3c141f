#pragma once

#include "base/HostPlatform.h"

#include <QString>

// The power switch's texts that name the computer, as the platform the tests run on shows them:
// "Mac" on macOS, "your computer" elsewhere.
namespace ComputerTexts {

inline bool onMac()
{
    return nativeHostPlatform() == HostPlatform::MacOS;
}

inline QString heldEn()
{
    return onMac() ? QStringLiteral("✓ Mac sleep is being prevented")
                   : QStringLiteral("✓ Computer sleep is being prevented");
}

inline QString offEn()
{
    return onMac() ? QStringLiteral("Prevents your Mac from sleeping while an alarm is active")
                   : QStringLiteral("Prevents your computer from sleeping while an alarm is active");
}

inline QString heldDe()
{
    return onMac() ? QStringLiteral("✓ Mac-Ruhezustand wird verhindert")
                   : QStringLiteral("✓ Ruhezustand Ihres Computers wird verhindert");
}

inline QString offDe()
{
    return onMac()
        ? QStringLiteral("Verhindert den Mac-Ruhezustand, solange ein Wecker aktiv ist")
        : QStringLiteral("Verhindert, dass Ihr Computer in den Ruhezustand wechselt, solange ein Wecker aktiv ist");
}

} // namespace ComputerTexts
