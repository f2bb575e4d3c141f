#pragma once

#include <QString>
#include <QTime>

#include <optional>

// Whether `now` lies in the night period from `start` to `end` (both "HH:MM", minutes resolution).
// start > end crosses midnight: now >= start or now < end. Otherwise start <= now < end, so equal
// times never hold. A time that is not HH:MM (a cleared entry) never holds.
bool isInNightPeriod(const QTime& now, const QString& start, const QString& end);

// Whether `hhmm` is a time of day in its stored form: "HH:MM", 00:00 to 23:59, ASCII digits.
bool isTimeOfDay(const QString& hhmm);

// Whether `typed` has the shape of a time being typed: up to two digits, then perhaps a colon and up
// to two more ("", "2", "22:", "22:3"). What an entry takes, so that what is typed stays in view even
// when it is no time yet.
bool isTimeInTheTyping(const QString& typed);

// A typed time of day in its stored HH:MM form: an hour 0..23 of one or two digits, a colon and a
// minute 00..59 of exactly two digits ("8:00" gives "08:00"). Nothing for anything else: a missing
// or one-digit minute ("22:3" could mean 22:03 or 22:30), hour 24 and beyond, minute 60, letters.
std::optional<QString> completedTime(const QString& typed);
