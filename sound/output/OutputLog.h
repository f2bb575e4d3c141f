#pragma once

#include <QLoggingCategory>

// The module's own handle on the sound library's category ("lerchruf.sound"): the module carries
// no code of the program.
Q_DECLARE_LOGGING_CATEGORY(lcSoundOutput)
