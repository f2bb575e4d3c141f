#include "SettingsLogging.h"

Q_LOGGING_CATEGORY(lcSettings, "lerchruf.ui")
