#pragma once

#include "schedule/HelperPaths.h"

// Whether a wake helper installation is present, and which one the host serves.
//
// An installation counts as installed when its executable and its service file both exist. A path
// exists when stat() succeeds on it (symbolic links followed); any failure, missing rights
// included, counts as absent. The executable is tested first and the service file only when it
// exists. Nothing is cached: the installation can change outside the program at any time.

bool isInstalled(const HelperInstallation& installation);

// The current installation when it is installed, else the former one when that is installed, else
// the current one. Used for the schedule file's location and for the status report.
const HelperInstallation& selectedInstallation(const HelperPaths& paths);

// True when the current or the former installation is installed.
bool anyHelperInstalled(const HelperPaths& paths);
