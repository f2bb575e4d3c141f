#pragma once

#include <QLoggingCategory>

// Console lines of the host services: commands, platform tools, the wake schedule file.
Q_DECLARE_LOGGING_CATEGORY(lcHost) // lerchruf.host
