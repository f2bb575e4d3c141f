#pragma once

#include <QLoggingCategory>

// lerchruf.ui: console lines of the alarm list, the editor and the settings panel.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
