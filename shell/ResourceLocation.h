#pragma once

#include "host/ResourceDir.h"

// Where the running program's resources (the folder holding "helpers/") lie: the bundle's
// Resources on macOS; <prefix>/share/lerchruf beside <prefix>/bin/lerchruf on Linux, which the
// build tree mirrors. Asked afresh on every call.
ResourceDirLookup locateResources();
