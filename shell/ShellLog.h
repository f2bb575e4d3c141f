#pragma once

#include <QLoggingCategory>

// Console lines of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
// Timing marks for the start-up benchmark ("First frame painted"), written as info lines. Off
// unless turned on, e.g. QT_LOGGING_RULES="lerchruf.startup.timing.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartupTiming)

// Console lines carry just their message; the categories above stay for filtering. Qt's own
// QT_MESSAGE_PATTERN, when set, still wins (the start-up benchmark stamps lines with it).
void useMessageOnlyConsole();
