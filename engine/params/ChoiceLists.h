#pragma once

#include "engine/params/ParameterIds.h"

#include <map>

namespace brevalon
{
// Parameter ID -> the names of its choices, in the order of their values.
using ChoiceMap = std::map<juce::String, juce::StringArray>;

namespace detail
{
const ChoiceMap& buildParameterChoices();
} // namespace detail

// Every choice parameter's list of names (146 keys). The per-slot effect
// parameters are keyed by their effect parameter ID ("delay-mode"); use
// choiceNamesFor to look up a full parameter ID.
inline constexpr ConstantTable<ChoiceMap, &detail::buildParameterChoices> parameterChoices {};

// The choice names of a parameter, or null when it has none: the exact ID if
// it is a key, otherwise for "fx-slot<digit>-<name>" the list of <name>.
const juce::StringArray* choiceNamesFor (const juce::String& parameterId);

// Name tables of the effect types and morph modes, in their own order. The
// noise type, filter model, wave and LFO shape lists are made from the
// engine's own tables of them (noiseTypeNames, filterModels, waveDisplayNames
// and the shape library).
inline constexpr int effectTypeNameCount = 26;
inline constexpr int morphModeNameCount = 19;

extern const char* const effectTypeChoiceNames[effectTypeNameCount];  // "Empty", "DRIVE" .. "DRIFT"
extern const char* const morphModeChoiceNames[morphModeNameCount];
} // namespace brevalon
