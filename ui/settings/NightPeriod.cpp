#include "ui/settings/NightPeriod.h"

#include <QRegularExpression>

namespace {
std::optional<int> minutesOfDay(const QString& hhmm)
{
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = pattern.match(hhmm);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}
} // namespace

bool isInNightPeriod(const QTime& now, const QString& start, const QString& end)
{
    const std::optional<int> from = minutesOfDay(start);
    const std::optional<int> to = minutesOfDay(end);
    if (!from || !to || !now.isValid())
        return false;
    const int minute = now.hour() * 60 + now.minute();
    if (*from > *to)
        return minute >= *from || minute < *to;
    return *from <= minute && minute < *to;
}

std::optional<QString> completedTime(const QString& typed)
{
    static const QRegularExpression pattern(QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = pattern.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).rightJustified(2, u'0') + u':' + match.captured(2);
}
