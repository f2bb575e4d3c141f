#pragma once

#include <QString>
#include <QTime>

// Whether `now` lies in the night period from `start` to `end` (both "HH:MM", minutes resolution).
// start > end crosses midnight: now >= start or now < end. Otherwise start <= now < end, so equal
// times never hold. A time that is not HH:MM (a cleared entry) never holds.
bool isInNightPeriod(const QTime& now, const QString& start, const QString& end);
