/*
 * Asks runsInVoices about each slot in turn; type 21 in slot index 2 alone gives mask 4.
 */
#include "engine/processor/FxRackLayout.h"

#include <algorithm>

namespace brevalon::fxrack
{
std::uint32_t voiceSlotMask (const FxRackLayout& layout) noexcept
{
    std::uint32_t mask = 0;
    for (int s = 0; s < 6; ++s)
        if (runsInVoices (layout.effect[(size_t) s], layout.perNote[(size_t) s]))
            mask |= 1u << s;
    return mask;
}
} // namespace brevalon::fxrack
