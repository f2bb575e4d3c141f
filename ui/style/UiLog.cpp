/*
 * Defines the category object that the header only declares, once per program.
 */
#include "ui/style/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "lerchruf.ui")
