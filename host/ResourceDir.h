#pragma once

#include "base/HostPlatform.h"
#include "base/Result.h"

#include <QString>

#include <functional>

// Where the application's resources lie (the folder holding "helpers/"), as the shell reports it:
// the folder's path, or the shell's description of why it cannot tell.
using ResourceDirLookup = Result<QString>;

// Asked afresh by every install and uninstall, possibly from several worker threads at once.
// Tests hand in a fixed folder.
using ResourceDirProvider = std::function<ResourceDirLookup()>;

// The resource folder of an installed application, from the folder that holds its executable:
// macOS "<bundle>/Contents/MacOS" gives "<bundle>/Contents/Resources"; Linux "<prefix>/bin" gives
// "<prefix>/share/lerchruf".
QString installedResourceDir(const QString& executableDir, HostPlatform platform = nativeHostPlatform());

// The resource folder above, when it holds a "helpers" folder; otherwise an error naming the
// helpers folder that is missing. No other place is searched: the scripts found there run as
// administrator, so a program must never pick them up from a folder it was not installed with
// (such as the folder it was built in). The build tree has the same shape, <build>/shell/lerchruf
// beside <build>/share/lerchruf/helpers, so a program run from there is found the same way.
ResourceDirLookup findInstalledResources(const QString& executableDir, HostPlatform platform = nativeHostPlatform());
