#pragma once

#include <QLoggingCategory>

// Console lines of the translation catalogue ("lerchruf.i18n").
Q_DECLARE_LOGGING_CATEGORY(lcI18n)
