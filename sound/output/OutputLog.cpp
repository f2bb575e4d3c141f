/*
 * Defines the logging category that SinkFeeder's warnings are written to.
 */
#include "sound/output/OutputLog.h"

Q_LOGGING_CATEGORY(lcSoundOutput, "lerchruf.sound")
