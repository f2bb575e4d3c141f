#include "shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "lerchruf.shell")
Q_LOGGING_CATEGORY(lcStartupTiming, "lerchruf.startup.timing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStartupSound, "lerchruf.startup.sound", QtWarningMsg)

void useMessageOnlyConsole()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
}
