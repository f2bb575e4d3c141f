#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The wake schedule file shared by the host (writer) and the wake helper daemon (reader).
//
// Layout, byte for byte: "{", line feed, then the four members in the order nextWake, enabled,
// alarmTime, label, each on its own line indented by two spaces as "key": value, lines joined by a
// comma and a line feed, then a line feed and "}" with no line feed after it. A text that is none
// is written as null. Texts are escaped as JSON requires (quotation mark, backslash, control
// characters) and every other character is written as it is, in UTF-8.
struct WakeSchedule
{
    std::optional<QString> nextWake; // local date and time "YYYY-MM-DDTHH:MM:SS", not checked here
    bool enabled = false; // true when nextWake is present
    std::optional<QString> alarmTime; // "HH:MM", not checked here
    std::optional<QString> label; // the alarm's label as the user sees it

    friend bool operator==(const WakeSchedule&, const WakeSchedule&) = default;
};

// The largest schedule file the wake helper reads, in bytes. The folder is writable by every user,
// so the daemon refuses anything bigger as hostile; the host never writes a file it would refuse.
// Far above what an alarm makes: a label of 250,000 emoji still fits.
inline constexpr qsizetype kMaxWakeScheduleBytes = 1024 * 1024;

// The file's exact bytes for a schedule. Never fails: a lone surrogate in a text (which UTF-8
// cannot carry) is written as "?".
QByteArray writeWakeSchedule(const WakeSchedule& schedule);

// Reads a schedule file's content. Accepted: one JSON object, or a JSON array of exactly four
// elements in member order. "enabled" is required and must be a boolean; the three texts may be
// missing or null (both mean none) and must otherwise be strings; other members are ignored.
// Invalid UTF-8, broken JSON, a wrong type, a missing "enabled" or a key that appears twice give
// std::nullopt (no schedule).
std::optional<WakeSchedule> readWakeSchedule(QByteArrayView content);
