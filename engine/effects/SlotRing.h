#pragma once

// Pre-delay state of one effect slot: a ring per channel, sized when the slot
// is prepared, its write position, the low-cut state of each channel and a flag
// that says the ring holds only silence.

#include <cstdint>
#include <vector>

namespace brevalon
{
namespace fxrack
{
struct SlotRing
{
    std::vector<float> ring[2]; // length floats each
    int32_t length = 0;
    int32_t writeIndex = 0;
    float lowCut[2] {};
    bool ringSilent = true;

    // Sizes and clears the rings; allocates, so call it while preparing, never
    // from the audio thread.
    void prepare (int ringLength)
    {
        length = ringLength > 0 ? ringLength : 0;
        for (auto& channel : ring)
            channel.assign (static_cast<std::size_t> (length), 0.0f);
        clear();
    }

    // Zeroes the rings, the write position and the low-cut states.
    void clear() noexcept
    {
        for (auto& channel : ring)
            for (auto& sample : channel)
                sample = 0.0f;
        writeIndex = 0;
        lowCut[0] = lowCut[1] = 0.0f;
        ringSilent = true;
    }
};
} // namespace fxrack
} // namespace brevalon
