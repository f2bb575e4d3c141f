#pragma once

#include <QLoggingCategory>

// Console lines of the clock window interface.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
