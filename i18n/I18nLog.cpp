#include "i18n/I18nLog.h"

Q_LOGGING_CATEGORY(lcI18n, "lerchruf.i18n")
