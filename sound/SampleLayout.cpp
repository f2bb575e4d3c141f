#include "sound/SampleLayout.h"

int SampleLayout::bytesPerSample() const
{
    switch (encoding) {
    case Encoding::UInt8:
        return 1;
    case Encoding::Int16:
        return 2;
    case Encoding::Int32:
    case Encoding::Float:
        return 4;
    }
    return 0;
}

qint64 SampleLayout::bytesForDuration(qint64 microseconds) const
{
    if (!isValid())
        return 0;
    return microseconds * sampleRate / 1'000'000 * bytesPerFrame();
}

qint64 SampleLayout::durationForBytes(qint64 bytes) const
{
    if (!isValid() || bytesPerFrame() <= 0)
        return 0;
    return bytes / bytesPerFrame() * 1'000'000 / sampleRate;
}
