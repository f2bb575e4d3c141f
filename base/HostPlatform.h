#pragma once

#include <QtGlobal>

// The operating systems whose tools and installation paths the host knows. Both tables are compiled
// everywhere so that tests can exercise either one; production uses the native one.
enum class HostPlatform
{
    MacOS,
    Linux,
};

// The platform this build runs on.
constexpr HostPlatform nativeHostPlatform()
{
#ifdef Q_OS_MACOS
    return HostPlatform::MacOS;
#else
    return HostPlatform::Linux;
#endif
}
