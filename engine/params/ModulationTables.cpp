/*
 * Turns modulation names and parameter IDs into row numbers of the fixed source and destination
 * tables. Both lookups search hash maps that are made on first use and that let the first row of a
 * repeated name win. One lookup goes from a name to its row; the other goes from a parameter ID to
 * a row and then to the destination name in that row.
 */
#include "engine/params/ModulationTables.h"

namespace brevalon
{
// Source names by index. The order never changes (indices address the matrix
// and the per-source arrays); note that envelopes 5 to 8 follow the trackers.
const char* const modulationSources[modulationSourceCount] = {
    "modenv1",     "modenv2",     "modenv3",     "modenv4",                                         // 0-3
    "lfo1",        "lfo2",        "lfo3",        "lfo4",       "lfo5",       "lfo6",                // 4-9
    "arp",         "velocity",    "aftertouch",  "modwheel",   "expression",                        // 10-14
    "macro1",      "macro2",      "macro3",      "macro4",     "macro5",     "macro6",              // 15-20
    "macro7",      "macro8",                                                                        // 21-22
    "sequencer",   "external",                                                                      // 23-24
    "cc1",         "cc2",         "cc3",         "cc4",                                             // 25-28
    "track1",      "track2",      "track3",      "track4",                                          // 29-32
    "modenv5",     "modenv6",     "modenv7",     "modenv8",                                         // 33-36
    "env-filter1", "env-filter2", "env-filter3",                                                    // 37-39
    "env-noise1",  "env-noise2",  "env-noise3",                                                     // 40-42
    "env-osc1",    "env-osc2",    "env-osc3",                                                       // 43-45
    "env-sub",     "voice-random",                                                                  // 46-47
    "lane1",       "lane2",       "lane3",       "lane4",                                           // 48-51
};

// The keys are juce::String copies of the names. A null table or a count of zero or less gives an
// empty map, in which no lookup succeeds.
IdIndex makeIdIndex (const char* const* table, int count)
{
    IdIndex index;
    if (table == nullptr || count <= 0)
        return index;

    // The load factor is set before reserve, because reserve uses it to work out the bucket count.
    // With room for every row, filling the map never rehashes.
    index.max_load_factor (1.0f);
    index.reserve (static_cast<std::size_t> (count));

    // A null row is skipped but still counted, so the names after it keep their table position as
    // index.
    for (int i = 0; i < count; ++i)
        if (table[i] != nullptr)
            index.emplace (juce::String (table[i]), static_cast<std::int32_t> (i)); // keeps the first row of a name

    return index;
}

std::int32_t modulationIndex (const juce::String& name, const char* const* table)
{
    // Only the address is compared, not the contents. Any pointer other than modulationSources
    // itself, even null, selects the destinations.
    const bool sources = table == modulationSources;

    // Each map is built on the first lookup of its kind; concurrent first
    // lookups wait for the one build (thread-safe local statics).
    const IdIndex& index = [sources]() -> const IdIndex& {
        if (sources)
        {
            static const IdIndex sourceIndex = makeIdIndex (modulationSources, modulationSourceCount);
            return sourceIndex;
        }
        static const IdIndex destinationIndex = makeIdIndex (modulationDestinations, modulationDestinationCount);
        return destinationIndex;
    }();

    const auto found = index.find (name);
    return found != index.end() ? found->second : -1;
}

juce::String modDestinationForParameter (const juce::String& parameterId)
{
    // Parameter ID -> destination row; the first row of an ID keeps it.
    static const IdIndex parameterIndex = []
    {
        IdIndex index;
        index.max_load_factor (1.0f);
        index.reserve ((std::size_t) modulationDestinationCount);
        // Null is ruled out before the first character is read. If rows 5 and 9 held the same ID,
        // emplace would leave 5 in place.
        for (int d = 0; d < modulationDestinationCount; ++d)
            if (const char* id = modulationDestinationParameters[(std::size_t) d]; id != nullptr && *id != 0)
                index.emplace (juce::String (id), static_cast<std::int32_t> (d));
        return index;
    }();

    if (parameterId.isEmpty())
        return {};
    const auto found = parameterIndex.find (parameterId);
    // The row found in the parameter table is used directly in the name table, so the two must
    // stay in the same order.
    return found != parameterIndex.end() ? juce::String (modulationDestinations[found->second]) : juce::String();
}
} // namespace brevalon
