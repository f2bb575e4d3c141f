#pragma once

#include <QLoggingCategory>

// Console lines of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
// Timing marks for the start-up benchmark ("First frame painted"), written as info lines. Off
// unless turned on, e.g. QT_LOGGING_RULES="lerchruf.startup.timing.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartupTiming)
// The start-up's check of the sound output; off unless a rule turns its info on
// (QT_LOGGING_RULES=lerchruf.startup.sound.info=true, as scripts/check-package.sh does): "Sound
// output loads: <path>". A failure is a warning of lcShell, always shown.
Q_DECLARE_LOGGING_CATEGORY(lcStartupSound)

// Console lines carry just their message; the categories above stay for filtering. Qt's own
// QT_MESSAGE_PATTERN, when set, still wins (the start-up benchmark stamps lines with it).
void useMessageOnlyConsole();
