// The module's one entry point (see SoundOutputFactory).

#include "sound/SoundOutput.h"
#include "sound/output/SinkFeeder.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT SoundOutput* lerchrufSoundOutputV1(const SoundOutputSetup* setup)
{
    if (!setup || !setup->source)
        return nullptr;
    // The feeder keeps a reference to the source, which must therefore outlive it.
    return new SinkFeeder(*setup->source, setup->lost);
}
// A signature that differs from the shared type stops the build.
static_assert(std::is_same_v<decltype(&lerchrufSoundOutputV1), SoundOutputFactory>);
