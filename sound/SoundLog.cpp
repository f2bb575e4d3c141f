#include "sound/SoundLog.h"

Q_LOGGING_CATEGORY(lcSound, "lerchruf.sound")
