#pragma once

#include "base/HostPlatform.h"
#include "host/ResourceDir.h"

#include <QString>

// Where the running program's resources (the folder holding "helpers/") lie: the bundle's
// Resources on macOS; <prefix>/share/lerchruf beside <prefix>/bin/lerchruf on Linux, which the
// build tree mirrors. Asked afresh on every call.
ResourceDirLookup locateResources();

// The sound output module's file for a program whose executable lies in executableDir: the
// bundle's Contents/PlugIns on macOS ("<bundle>/Contents/MacOS" gives
// "<bundle>/Contents/PlugIns/<file>"); <prefix>/lib/lerchruf beside <prefix>/bin on Linux, which
// the build tree mirrors (<build>/shell beside <build>/lib/lerchruf).
QString soundOutputModulePath(const QString& executableDir, HostPlatform platform = nativeHostPlatform());
// The module's file for the running program.
QString locateSoundOutputModule();

// The program that checks in a process of its own whether the module loads (sound/check): beside
// the app in the bundle's Contents/MacOS on macOS; beside the module in <prefix>/lib/lerchruf on
// Linux, which the build tree mirrors.
QString soundCheckPath(const QString& executableDir, HostPlatform platform = nativeHostPlatform());
// The check's program for the running program.
QString locateSoundCheck();
