#pragma once

#include "base/HostPlatform.h"

#include <QString>

// Texts that name the computer: the catalogue's plain keys say "Mac" (the macOS texts); on every
// other platform the same texts name "your computer", under "linux.<key>". A control marks the key
// this gives, so that a language change keeps the platform's wording.
//
//   key                     macOS                    Linux
//   powerInactive           powerInactive            linux.powerInactive
//   powerActive             powerActive              linux.powerActive
//   wakeHelperDescription   wakeHelperDescription    linux.wakeHelperDescription
//   any other key           the key                  the key
QString platformTextKey(const QString& key, HostPlatform platform = nativeHostPlatform());
