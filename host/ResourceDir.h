#pragma once

#include "HostPlatform.h"

#include <QString>

#include <functional>

// Where the application's resources lie (the folder holding "helpers/"), as the shell reports it:
// the path, or the shell's description of why it cannot tell.
struct ResourceDirLookup
{
    QString path;
    QString error; // empty when path is valid

    bool found() const { return error.isEmpty(); }
};

// Asked afresh by every install and uninstall, possibly from several worker threads at once.
// Tests hand in a fixed folder.
using ResourceDirProvider = std::function<ResourceDirLookup()>;

// The resource folder of an installed application, from the folder that holds its executable:
// macOS "<bundle>/Contents/MacOS" gives "<bundle>/Contents/Resources"; Linux "<prefix>/bin" gives
// "<prefix>/share/lerchruf".
QString installedResourceDir(const QString& executableDir, HostPlatform platform = nativeHostPlatform());
