#include "ui/clock/NextAlarmText.h"

using namespace Qt::StringLiterals;

QString fitNextAlarmText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype separator = text.lastIndexOf(u", "_s);
    if (separator > 0) {
        const QString time = text.mid(separator);
        const int labelWidth = width - metrics.horizontalAdvance(time);
        const QString label = metrics.elidedText(text.left(separator), Qt::ElideRight, labelWidth);
        // elidedText gives up with an empty text when not even "…" fits.
        if (!label.isEmpty())
            return label + time;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}
