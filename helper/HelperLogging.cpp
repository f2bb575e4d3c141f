#include "helper/HelperLogging.h"

Q_LOGGING_CATEGORY(lcHelper, "lerchruf.helper")
