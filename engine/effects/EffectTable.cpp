/*
 * Maps an effect type number to the text shown for it. A row's position is its type number and
 * displayName indexes by it directly, so rows must stay in type order and a new type needs its row
 * at the matching place. The names are pointers to constant text, so a lookup copies and allocates
 * nothing.
 */
#include "engine/effects/EffectTable.h"

#include "engine/params/ChoiceLists.h"

namespace brevalon::fxrack
{
// The choice names are the slot parameter's own choice texts (constant data,
// ready before this table is filled at load).
const EffectInfo effectInfo[effectTypeCount] = {
    { 0, effectTypeChoiceNames[0], 1, nullptr },   { 1, effectTypeChoiceNames[1], 0, nullptr },
    { 2, effectTypeChoiceNames[2], 0, nullptr },   { 3, effectTypeChoiceNames[3], 0, nullptr },
    { 4, effectTypeChoiceNames[4], 1, nullptr },   { 5, effectTypeChoiceNames[5], 1, nullptr },
    { 6, effectTypeChoiceNames[6], 1, nullptr },   { 7, effectTypeChoiceNames[7], 1, nullptr },
    { 8, effectTypeChoiceNames[8], 1, nullptr },   { 9, effectTypeChoiceNames[9], 1, nullptr },
    { 10, effectTypeChoiceNames[10], 1, nullptr }, { 11, effectTypeChoiceNames[11], 1, "CONVOLUTION" },
    { 12, effectTypeChoiceNames[12], 1, nullptr }, { 13, effectTypeChoiceNames[13], 0, nullptr },
    { 14, effectTypeChoiceNames[14], 0, nullptr }, { 15, effectTypeChoiceNames[15], 0, nullptr },
    { 16, effectTypeChoiceNames[16], 0, nullptr }, { 17, effectTypeChoiceNames[17], 1, nullptr },
    { 18, effectTypeChoiceNames[18], 1, nullptr }, { 19, effectTypeChoiceNames[19], 1, "RESONATOR" },
    { 20, effectTypeChoiceNames[20], 1, nullptr }, { 21, effectTypeChoiceNames[21], 1, nullptr },
    { 22, effectTypeChoiceNames[22], 1, nullptr }, { 23, effectTypeChoiceNames[23], 1, nullptr },
    { 24, effectTypeChoiceNames[24], 1, nullptr }, { 25, effectTypeChoiceNames[25], 1, nullptr },
};

const char* displayName (int type) noexcept
{
    // Both ends are checked before indexing; -1 or effectTypeCount yields an empty string, so
    // callers never get null from this branch.
    if (type < 0 || type >= effectTypeCount)
        return "";
    const auto& info = effectInfo[type];
    // Type 11 returns "CONVOLUTION", while type 12 has a null long name and falls back to its
    // choice name.
    return info.longName != nullptr ? info.longName : info.choiceName;
}
} // namespace brevalon::fxrack
