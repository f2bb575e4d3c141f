// Feeds arbitrary bytes to the wake schedule reader. Whatever it accepts must survive a round
// trip through the writer unchanged.
#include "schedule/WakeScheduleFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto schedule
        = readWakeSchedule(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!schedule)
        return 0;
    const QByteArray written = writeWakeSchedule(*schedule);
    const auto again = readWakeSchedule(written);
    if (!again || !(*again == *schedule))
        std::abort();
    if (writeWakeSchedule(*again) != written)
        std::abort();
    return 0;
}
