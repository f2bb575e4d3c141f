#pragma once

#include <QLoggingCategory>

// Console categories of the alarm core.
Q_DECLARE_LOGGING_CATEGORY(lcCore) // lerchruf.core: next alarm, wake schedule, preferences
Q_DECLARE_LOGGING_CATEGORY(lcStore) // lerchruf.store: key-value store, Storage, AlarmManager
Q_DECLARE_LOGGING_CATEGORY(lcEngine) // lerchruf.engine: the tick, ringing, snooze, screen wake
