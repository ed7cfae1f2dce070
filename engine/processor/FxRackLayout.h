#pragma once

// The per-block view of the six effect slots, and the rule that hands some
// effect types to the voices (one line per note) instead of the rack.

#include <array>
#include <cstdint>

namespace brevalon
{
// Effect type, lane (0 Series, 1 lane A, 2 lane B) and per-note switch of each
// slot (index = slot - 1), read once per block.
struct FxRackLayout
{
    std::array<std::int32_t, 6> effect {};
    std::array<std::int32_t, 6> lane {};
    std::array<bool, 6> perNote {};
};

namespace fxrack
{
    // STRING, VOWEL, SUB, PUNCH and DRIFT always run in the voices; DRIVE,
    // CRUSH, RUIN, RING, RESON and SHIFT when the slot's per-note switch is on.
    constexpr bool runsInVoices (int type, bool perNote) noexcept
    {
        if (type >= 21 && type <= 25)
            return true;
        if (type == 1 || type == 8 || type == 12 || type == 18 || type == 19 || type == 20)
            return perNote;
        return false;
    }

    // Bit s set when slot s runs in the voices (on or not).
    std::uint32_t voiceSlotMask (const FxRackLayout& layout) noexcept;
} // namespace fxrack
} // namespace brevalon
