#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

// Day codes, indexed by the local weekday number 0 = Sunday ... 6 = Saturday.
inline const std::array<QString, 7> WEEKDAYS_MAP = {
    QStringLiteral("so"),
    QStringLiteral("mo"),
    QStringLiteral("di"),
    QStringLiteral("mi"),
    QStringLiteral("do"),
    QStringLiteral("fr"),
    QStringLiteral("sa"),
};

// The day code of a calendar date.
QString dayCode(const QDate& date);
// The weekday number 0..6 (Sunday = 0) of a calendar date.
int weekdayNumber(const QDate& date);

// An alarm record: its member names, lenient readers, and the writers of what the editor and the
// list's switch store through AlarmManager. Records from storage or an import are never validated,
// so every reader accepts any member in any JSON type and falls back to the documented default;
// none of them fails.
namespace AlarmRecord {

inline constexpr QLatin1StringView kId {"id"};
inline constexpr QLatin1StringView kTime {"time"};
inline constexpr QLatin1StringView kLabel {"label"};
inline constexpr QLatin1StringView kEnabled {"enabled"};
inline constexpr QLatin1StringView kRepeatType {"repeatType"};
inline constexpr QLatin1StringView kDays {"days"};
inline constexpr QLatin1StringView kSound {"sound"};
inline constexpr QLatin1StringView kVolume {"volume"};
inline constexpr QLatin1StringView kVolumeStart {"start"};
inline constexpr QLatin1StringView kVolumeEnd {"end"};
inline constexpr QLatin1StringView kVolumeDuration {"duration"};
inline constexpr QLatin1StringView kSnooze {"snooze"};
inline constexpr QLatin1StringView kSnoozeEnabled {"enabled"};
inline constexpr QLatin1StringView kSnoozeDuration {"duration"};
inline constexpr QLatin1StringView kFadeEnabled {"fadeEnabled"};
inline constexpr QLatin1StringView kCreatedAt {"createdAt"};
inline constexpr QLatin1StringView kUpdatedAt {"updatedAt"};
// The one ring that "Skip next" takes out: "YYYY-MM-DDTHH:MM", the local date and time of day of
// that ring as the clock shows them. Null or missing: nothing is skipped. A text that names no ring
// of the record (its time or days were edited since), or a ring that has passed, skips nothing.
inline constexpr QLatin1StringView kSkipped {"skipped"};

// The values of `repeatType`.
inline constexpr QLatin1StringView kRecurring {"recurring"};
inline constexpr QLatin1StringView kOnce {"once"};

inline constexpr double kDefaultRingingGain = 0.7;
inline constexpr double kDefaultSnoozeMinutes = 9;

// Whether a stored member counts as set: true, a number other than 0 and NaN, a non-empty text, any
// object or array. False, 0, NaN, "", null and a missing member count as unset.
bool isTruthy(const QJsonValue& value);

QString id(const QJsonObject& alarm); // text, else ""
QString time(const QJsonObject& alarm); // the `time` text as stored, else ""
// The `time` as a clock time when it is exactly HH:MM (00..23, 00..59); none otherwise.
std::optional<QTime> clockTime(const QJsonObject& alarm);
QStringList days(const QJsonObject& alarm); // the text elements of a `days` array; anything else -> empty
bool hasDay(const QJsonObject& alarm, const QString& dayCode);
QString label(const QJsonObject& alarm); // text, else ""
// Armed when `enabled` counts as set (see isTruthy: true, a non-zero number, a non-empty text, an
// object or array); missing reads as off.
bool enabled(const QJsonObject& alarm);
QString repeatType(const QJsonObject& alarm); // text when non-empty, else "recurring"
bool isOnce(const QJsonObject& alarm); // repeatType == "once"
// The stored `sound` text as the synthesizer gets it: "gentle-rise" when missing, empty or not text.
QString soundId(const QJsonObject& alarm);
// Gain 0..1 at which the alarm rings: `volume.end`, or a plain-number `volume`, else 0.7.
double ringingGain(const QJsonObject& alarm);
bool fadeEnabled(const QJsonObject& alarm); // true unless exactly false
bool hasSnooze(const QJsonObject& alarm); // `snooze` is an object
// The Snooze button is offered when `snooze.enabled` is exactly true.
bool snoozeEnabled(const QJsonObject& alarm);
// The editor's Snooze box: on unless `snooze.enabled` is exactly false (also when `snooze` is missing).
bool editorSnoozeEnabled(const QJsonObject& alarm);
// The editor's volume slider: ringing gain x 100, to the nearest whole number (a half going up),
// within 0..100.
int volumePercent(const QJsonObject& alarm);
// Snooze length in minutes for the engine and the editor: `snooze.duration` when it is a non-zero finite number,
// else 9.
double snoozeMinutes(const QJsonObject& alarm);

// The `skipped` ring as a wall-clock minute (kept in a UTC QDateTime, see MissedAlarms.h), when it
// is exactly "YYYY-MM-DDTHH:MM" with a real date and time; none otherwise.
std::optional<QDateTime> skippedMinute(const QJsonObject& alarm);

// What the editor's form holds when it is saved.
struct EditedAlarm
{
    QTime time;
    QString label;
    QString repeatType; // kRecurring or kOnce
    QStringList days; // day codes
    QString soundId;
    double gain = 0.7; // ringing gain 0..1
    bool fadeEnabled = true;
    bool snoozeEnabled = true;
    int snoozeMinutes = 9;
};

// The members that a Save in the editor stores (AlarmManager::addAlarm for a new alarm, updateAlarm
// for an existing one): every member of the record but id, createdAt and updatedAt, with `enabled`
// true and `time` as HH:MM. A fading alarm's volume rises from 0.1 to the gain over 30 s; one that
// does not fade starts at the gain, over 0 s.
QJsonObject edited(const EditedAlarm& alarm);
// The update of the list's on/off switch.
QJsonObject switched(bool enabled);
// The update of "Skip next": the wall-clock minute of the ring to skip, or none to undo (stored as
// null, since an update can only lay members over the record).
QJsonObject skipped(const std::optional<QDateTime>& wallClockMinute);

} // namespace AlarmRecord
