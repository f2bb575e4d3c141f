#pragma once

#include <QString>

// Style sheets of the settings panel and the alarm editor, selecting on object names and marks.
QString settingsPanelStyleSheet();
QString alarmEditorStyleSheet();
