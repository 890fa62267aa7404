// The RIFF WAVE reader of the voice files over arbitrary bytes.
#include "unt/vpm/VPM_WaveFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto layout = vpm::ParseWave(data, size);
    if (layout) {
        // The samples the device would be handed lie inside the input.
        if (layout->dataOffset + layout->dataSize > size) __builtin_trap();
        volatile bool playable = layout->format.IsPlayablePcm();
        (void)playable;
    }
    return 0;
}
