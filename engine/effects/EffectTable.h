#pragma once

// The vocabulary of the effect rack: one row per effect type with its choice
// name, its flag and its long name. Flag 0 marks the block effects, which run a
// whole block at a time through the slot's block-effect runner (on the Series
// lane in the rack pass, on lanes A and B in the FX bus); flag 1 marks the
// types the FX bus runs sample by sample, REVERB and CONV, and Empty.

#include "engine/params/ParameterTables.h"

#include <cstdint>

namespace brevalon::fxrack
{
struct EffectInfo
{
    std::int32_t effect;    // equal to the row index
    const char* choiceName; // the choice text of the slot's effect parameter
    std::int32_t flag;      // 0 block effect, 1 otherwise
    const char* longName;   // null when the choice name is the display name
};

// Rows 0 (Empty) to 25 (DRIFT), in type order.
extern const EffectInfo effectInfo[effectTypeCount];

// DRIVE, ROTARY, SPECTRAL, PITCH, EQ, STEREO and SQUASH: the types whose flag is 0.
constexpr bool isBlockEffect (int type) noexcept
{
    return type == 1 || type == 2 || type == 3 || (type >= 13 && type <= 16);
}

// The name the editor shows: the long name where there is one, else the choice
// name; empty for a number outside 0..25.
const char* displayName (int type) noexcept;

// Effect type numbers the rack's code names.
namespace effect
{
    inline constexpr int empty = 0, drive = 1, rotary = 2, spectral = 3, pitch = 13, eq = 14, stereo = 15,
                         squash = 16;
} // namespace effect
} // namespace brevalon::fxrack
