#pragma once

#include <QLoggingCategory>

// Console lines of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
