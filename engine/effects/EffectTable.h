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

// Rows 0 (Empty) to 25 (DRIFT), in type order. Constant data, so that it can be
// read at any time, also while the program loads; the choice names are the
// choice texts of "fx-slot1" to "fx-slot6" (a test keeps the two equal).
inline constexpr EffectInfo effectInfo[effectTypeCount] = {
    { 0, "Empty", 1, nullptr },   { 1, "DRIVE", 0, nullptr },   { 2, "ROTARY", 0, nullptr },
    { 3, "SPECTRAL", 0, nullptr }, { 4, "CHORUS", 1, nullptr },  { 5, "FLANGER", 1, nullptr },
    { 6, "PHASER", 1, nullptr },  { 7, "EXCITER", 1, nullptr }, { 8, "CRUSH", 1, nullptr },
    { 9, "DELAY", 1, nullptr },   { 10, "REVERB", 1, nullptr }, { 11, "CONV", 1, "CONVOLUTION" },
    { 12, "RUIN", 1, nullptr },   { 13, "PITCH", 0, nullptr },  { 14, "EQ", 0, nullptr },
    { 15, "STEREO", 0, nullptr }, { 16, "SQUASH", 0, nullptr }, { 17, "FILTER", 1, nullptr },
    { 18, "RING", 1, nullptr },   { 19, "RESON", 1, "RESONATOR" }, { 20, "SHIFT", 1, nullptr },
    { 21, "STRING", 1, nullptr }, { 22, "VOWEL", 1, nullptr },  { 23, "SUB", 1, nullptr },
    { 24, "PUNCH", 1, nullptr },  { 25, "DRIFT", 1, nullptr },
};

// DRIVE, ROTARY, SPECTRAL, PITCH, EQ, STEREO and SQUASH: the types whose flag is 0.
constexpr bool isBlockEffect (int type) noexcept
{
    return type > 0 && type < effectTypeCount && effectInfo[type].flag == 0;
}

// The name the editor shows: the long name where there is one, else the choice
// name; empty for a number outside 0..25.
constexpr const char* displayName (int type) noexcept
{
    if (type < 0 || type >= effectTypeCount)
        return "";
    return effectInfo[type].longName != nullptr ? effectInfo[type].longName : effectInfo[type].choiceName;
}

// Effect type numbers the rack's code names.
namespace effect
{
    inline constexpr int empty = 0, drive = 1, rotary = 2, spectral = 3, pitch = 13, eq = 14, stereo = 15,
                         squash = 16;
} // namespace effect
} // namespace brevalon::fxrack
