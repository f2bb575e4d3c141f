#pragma once

#include "ResourceDir.h"

// Where the application's resources (the folder holding "helpers/") lie: the bundle's Resources on
// macOS; <prefix>/share/lerchruf beside an installed binary on Linux; the build tree's
// share/lerchruf when the program runs from there.
ResourceDirLookup locateResources();
