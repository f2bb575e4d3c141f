#pragma once

#include <QFontMetrics>
#include <QString>

// The next-alarm text as it fits the status line's pill: "<label or day word>, <time>". When it is
// too wide, the label is shortened with "…" and the time after the last ", " stays whole, since
// the time is what a glance at the clock looks for. A text without that separator, or one whose
// time alone does not fit, is shortened at its end.
QString fitNextAlarmText(const QString& text, const QFontMetrics& metrics, int width);
