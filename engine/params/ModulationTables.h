#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace brevalon
{
inline constexpr int modulationSourceCount = 52;
inline constexpr int modulationDestinationCount = 1367;

// Modulation source names by source index. The order is fixed: indices are
// array positions throughout the engine.
extern const char* const modulationSources[modulationSourceCount];

// Modulation destination names by destination index (fixed order).
extern const char* const modulationDestinations[modulationDestinationCount];

// For each destination, the ID of the parameter whose value it modulates; it
// equals the destination name except for a few filter 1, pitch bend and morph
// rows. Destination 0 ("pitch") has an empty entry; the node link rows carry
// their own names although no parameter has those IDs.
using DestinationParameterTable = std::array<const char*, modulationDestinationCount>;
extern const DestinationParameterTable modulationDestinationParameters;

// Name -> row index of one name table.
using IdIndex = std::unordered_map<juce::String, std::int32_t>;

// A map holding table[i] -> i for i = 0 .. count - 1; when a name repeats the
// first row keeps it.
IdIndex makeIdIndex (const char* const* table, int count);

// Row of `name` in modulationSources when `table` is the source table,
// otherwise in modulationDestinations; -1 when the name is not there. Each
// table's map is built once, on its first lookup, and only read afterwards;
// never call this on the audio thread.
std::int32_t modulationIndex (const juce::String& name, const char* const* table);

// The destination that modulates a parameter, as a parameter control shows it:
// the name of the first row of modulationDestinationParameters whose entry is
// the parameter ID (empty entries never match); empty when there is none
// ("cutoff" gives "filter1-cutoff", "pitch-bend-range" gives "bend-range").
// The map is built on the first call; never call this on the audio thread.
juce::String modDestinationForParameter (const juce::String& parameterId);
} // namespace brevalon
