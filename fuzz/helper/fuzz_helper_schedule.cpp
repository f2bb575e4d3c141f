// Feeds arbitrary bytes to the wake helper's schedule reading, the only input that other users
// control, and checks what the daemon may do with the answer: a wake only within the next eight
// days, and a reason for ignoring that fits on one log line.

#include "helper/ScheduleFile.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QDateTime now(QDate(2025, 3, 3), QTime(8, 0));
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ScheduleReading reading = interpretSchedule(content, now);

    if (const auto due = reading.dueAt()) {
        if (*due <= now || *due > now.addDays(ScheduleFile::kHorizonDays))
            __builtin_trap();
    }
    if (reading.outcome == ScheduleReading::Outcome::Ignored) {
        if (reading.reason.isEmpty() || reading.reason.contains(u'\n') || reading.reason.contains(u'\r')
            || reading.reason.size() > 200)
            __builtin_trap();
    }
    if (content.size() > kMaxWakeScheduleBytes && reading.outcome != ScheduleReading::Outcome::Ignored)
        __builtin_trap();
    return 0;
}
