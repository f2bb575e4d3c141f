#include "core/CoreLogging.h"

Q_LOGGING_CATEGORY(lcCore, "lerchruf.core")
Q_LOGGING_CATEGORY(lcStore, "lerchruf.store")
Q_LOGGING_CATEGORY(lcEngine, "lerchruf.engine")
