#include "ui/settings/NightPeriod.h"

namespace {
// Up to `most` ASCII digits and at least `least` (a pattern would bring the regular expression engine
// into the process at start, for the minute check alone): their value, or nothing.
std::optional<int> digitsValue(QStringView digits, qsizetype least, qsizetype most)
{
    if (digits.size() < least || digits.size() > most)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "HH:MM", 00:00 to 23:59, as minutes of the day.
std::optional<int> minutesOfDay(const QString& hhmm)
{
    if (hhmm.size() != 5 || hhmm[2] != u':')
        return std::nullopt;
    const std::optional<int> hour = digitsValue(QStringView(hhmm).first(2), 2, 2);
    const std::optional<int> minute = digitsValue(QStringView(hhmm).sliced(3), 2, 2);
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return *hour * 60 + *minute;
}
} // namespace

bool isTimeOfDay(const QString& hhmm)
{
    return minutesOfDay(hhmm).has_value();
}

bool isTimeInTheTyping(const QString& typed)
{
    const qsizetype colon = typed.indexOf(u':');
    if (colon < 0)
        return digitsValue(typed, 0, 2).has_value();
    return digitsValue(QStringView(typed).first(colon), 0, 2)
        && digitsValue(QStringView(typed).sliced(colon + 1), 0, 2);
}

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
    const qsizetype colon = typed.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const std::optional<int> hour = digitsValue(QStringView(typed).first(colon), 1, 2);
    const QStringView minute = QStringView(typed).sliced(colon + 1);
    const std::optional<int> minuteValue = digitsValue(minute, 2, 2);
    if (!hour || !minuteValue || *hour > 23 || *minuteValue > 59)
        return std::nullopt;
    return QStringLiteral("%1:").arg(*hour, 2, 10, QLatin1Char('0')) + minute.toString();
}
