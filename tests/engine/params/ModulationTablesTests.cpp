/*
 * Pins the tables that connect modulation sources, destinations and parameters, together with the
 * lookups built on them. A destination's row number is its identity: the name table and the
 * parameter table describe the same destination at the same row. Going from a control to its
 * modulation takes two steps, from parameter ID to destination name and from that name to row. The
 * tests fix the row numbers, check the lookups in both directions against plain walks over the
 * tables, and finally run them from several threads at once.
 */
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "TablesTestsLayoutIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brevalon
{
namespace
{
// The table pointer passed to modulationIndex() selects which names are searched. These two
// helpers keep that choice in one place, and both give -1 for a name that is not found.
int destinationOf (const juce::String& name)
{
    return modulationIndex (name, modulationDestinations);
}

int sourceOf (const juce::String& name)
{
    return modulationIndex (name, modulationSources);
}

// The destination row a parameter control shows, found by walking the table:
// the first row whose parameter entry is the ID; -1 when there is none.
int firstRowForParameter (const char* parameterId)
{
    // Row 0 holds an empty parameter entry, so without this check an empty ID would match "pitch"
    // and not count as missing.
    if (*parameterId == 0)
        return -1;
    for (int d = 0; d < modulationDestinationCount; ++d)
        if (std::strcmp (modulationDestinationParameters[d], parameterId) == 0)
            return d;
    return -1;
}
} // namespace

TEST (ModulationTables, NamesAreUniqueAndLowerCase)
{
    const std::pair<const char* const*, int> tables[] = { { modulationSources, modulationSourceCount },
                                                          { modulationDestinations, modulationDestinationCount },
                                                          { modulationDestinationParameters.data(),
                                                            modulationDestinationCount } };
    // Each table is checked with a fresh set, so names must be unique within a table but may recur
    // across tables: "macro1" is source 15 and also destination 164.
    for (const auto& [table, count] : tables)
    {
        std::set<std::string> seen;
        for (int i = 0; i < count; ++i)
        {
            // Must come before the string is built, because constructing a std::string from a null
            // pointer is undefined. The assertion leaves the test at the first null entry.
            ASSERT_NE (table[i], nullptr) << i;
            const std::string name (table[i]);
            if (table == modulationDestinationParameters.data() && name.empty())
                continue; // "pitch" has no parameter
            EXPECT_TRUE (seen.insert (name).second) << "twice: " << name;
            for (char c : name)
                EXPECT_TRUE ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << name;
        }
    }
    EXPECT_EQ (std::size (modulationSources), 52u);
    EXPECT_EQ (std::size (modulationDestinations), 1367u);
    EXPECT_EQ (std::size (modulationDestinationParameters), 1367u);
}

TEST (ModulationTables, SourceOrder)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "modenv1" },   { 3, "modenv4" },      { 4, "lfo1" },       { 9, "lfo6" },         { 10, "arp" },
        { 11, "velocity" }, { 12, "aftertouch" },  { 13, "modwheel" },  { 14, "expression" },  { 15, "macro1" },
        { 22, "macro8" },   { 23, "sequencer" },   { 24, "external" },  { 25, "cc1" },         { 28, "cc4" },
        { 29, "track1" },   { 32, "track4" },      { 33, "modenv5" },   { 36, "modenv8" },     { 37, "env-filter1" },
        { 40, "env-noise1" }, { 43, "env-osc1" },  { 46, "env-sub" },   { 47, "voice-random" }, { 48, "lane1" },
        { 51, "lane4" },
    };
    // Both directions are checked: the row must hold the name, and looking up the name must lead
    // back to the row. Inserting a source in the middle would shift the later numbers and fail
    // here.
    for (const auto& [index, name] : cases)
    {
        EXPECT_STREQ (modulationSources[index], name);
        EXPECT_EQ (sourceOf (name), index) << name;
    }
}

TEST (ModulationTables, DestinationOrder)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "pitch" },                 { 1, "osc1-level" },           { 9, "osc3-position" },
        { 10, "filter1-cutoff" },       { 20, "modenv2-release" },     { 24, "filter1-release" },
        { 26, "level" },                { 33, "eq-high" },             { 42, "filter4-mix" },
        { 56, "bend-range" },           { 58, "noise-fx-send-a" },     { 68, "noise3-fx-send-b" },
        { 83, "velocity-curve" },       { 101, "voice-stereo-decorrelation" },
        { 102, "osc1-unison" },         { 104, "osc3-unison" },        { 105, "osc1-unison-random" },
        { 123, "osc1-pan" },            { 128, "osc3-xmod-depth" },    { 135, "filter4-character" },
        { 141, "osc3-filter-mix" },     { 150, "noise3-rate" },        { 162, "noise3-amp-release" },
        { 163, "noise-gate" },          { 164, "macro1" },             { 172, "lfo1-rate" },
        { 207, "lfo6-amount" },         { 215, "modenv4-release" },    { 219, "track4-level" },
        { 226, "sub-width" },           { 227, "osc1-morph" },         { 235, "osc3-morph-width" },
        { 246, "filter3-mix" },         { 247, "modenv5-attack" },     { 262, "modenv8-release" },
        { 263, "filter2-sustain" },     { 268, "sub-amp-sustain" },    { 274, "filter3-release" },
        { 286, "sub-amp-release" },     { 287, "route-osc1-f1" },      { 290, "route-noise-f1" },
        { 307, "route-sub-f3" },        { 310, "filter3-feedback" },   { 311, "osc1-route-pan" },
        { 317, "sub-route-pan" },       { 322, "fx-lane-b-pan" },      { 326, "filter4-amount" },
        { 327, "fx-slot1-drive" },      { 485, "fx-slot1-drift-width" }, { 486, "fx-slot2-drive" },
        { 1122, "fx-slot6-drive" },     { 1280, "fx-slot6-drift-width" }, { 1281, "modenv1-curve-attack" },
        { 1304, "modenv8-curve-release" }, { 1305, "filter-curve-attack" }, { 1313, "filter3-curve-release" },
        { 1314, "noise-amp-curve-attack" }, { 1323, "osc1-amp-curve-attack" }, { 1334, "sub-amp-curve-release" },
        { 1335, "node1-level" },        { 1350, "node16-level" },      { 1351, "node1-curve" },
        { 1366, "node16-curve" },
    };
    for (const auto& [index, name] : cases)
    {
        EXPECT_STREQ (modulationDestinations[index], name);
        EXPECT_EQ (destinationOf (name), index) << name;
    }

    // Spread formulas of the grouped blocks.
    const char* const oscControls[] = { "unison", "unison-random", "spread", "width", "curve",
                                        "jitter", "phase",         "pan",    "xmod-depth" };
    // The block is grouped by control first and oscillator second. For "osc3-pan", k is 7 and the
    // row is 102 + 21 + 2 = 125, just after "osc1-pan" at 123 and "osc2-pan" at 124.
    for (int k = 0; k < 9; ++k)
        for (int osc = 1; osc <= 3; ++osc)
            EXPECT_EQ (destinationOf ("osc" + juce::String (osc) + "-" + oscControls[k]), 102 + 3 * k + osc - 1);
    // These four envelopes take four rows each, so "modenv8-attack" is 247 + 12 = 259 and its
    // release, three rows later, is 262.
    for (int e = 5; e <= 8; ++e)
        EXPECT_EQ (destinationOf ("modenv" + juce::String (e) + "-attack"), 247 + 4 * (e - 5));
    // The curve block takes three rows per envelope, not four, so the attack curve of envelope 8
    // is at 1281 + 21 = 1302 and its release curve at 1304.
    for (int e = 1; e <= 8; ++e)
        EXPECT_EQ (destinationOf ("modenv" + juce::String (e) + "-curve-attack"), 1281 + 3 * (e - 1));
    for (int n = 1; n <= 16; ++n)
    {
        // Nodes count from 1, so the bases are one below the first row: levels fill 1335 to 1350
        // and curves 1351 to 1366, the last destination.
        EXPECT_EQ (destinationOf ("node" + juce::String (n) + "-level"), 1334 + n);
        EXPECT_EQ (destinationOf ("node" + juce::String (n) + "-curve"), 1350 + n);
    }
}

// Destination 327 + 159 s + k is slot parameter k of slot s, by name and by
// the parameter it modulates.
TEST (ModulationTables, EffectSlotBlocksMatchTheSlotParameterTable)
{
    for (int s = 0; s < fxrack::slotCount; ++s)
        for (int k = 0; k < fxrack::slotParameterCount; ++k)
        {
            // The slots lie back to back, 159 rows apart. The last parameter of the last slot is
            // 327 + 159 * 5 + 158 = 1280, directly before the envelope curves at 1281.
            const int d = 327 + 159 * s + k;
            EXPECT_STREQ (modulationDestinations[d], fxrack::slotParameterIdTable[s][k]) << d;
            EXPECT_STREQ (modulationDestinationParameters[d], fxrack::slotParameterIdTable[s][k]) << d;
        }
    EXPECT_EQ (destinationOf ("fx-slot3-delay-time"), 327 + 159 * 2 + 51);
}

TEST (ModulationTables, DestinationParameters)
{
    // These are the rows whose destination name differs from the parameter ID it modulates. A new
    // difference must be added here, because the loop below requires both names to be equal on the
    // remaining rows.
    const std::pair<int, const char*> exceptions[] = {
        { 0, "" },
        { 10, "cutoff" },
        { 11, "res" },
        { 12, "filter-env" },
        { 21, "filter-attack" },
        { 22, "filter-decay" },
        { 23, "filter-sustain" },
        { 24, "filter-release" },
        { 56, "pitch-bend-range" },
        { 129, "filter-drive" },
        { 132, "filter-character" },
        { 227, "osc1-morph-amount" },
        { 228, "osc2-morph-amount" },
        { 229, "osc3-morph-amount" },
        { 323, "filter-amount" },
    };
    std::set<int> exceptionRows;
    for (const auto& [index, parameter] : exceptions)
    {
        EXPECT_STREQ (modulationDestinationParameters[index], parameter) << index;
        exceptionRows.insert (index);
    }
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        if (exceptionRows.count (d) == 0)
        {
            EXPECT_STREQ (modulationDestinationParameters[d], modulationDestinations[d]) << d;
        }
    }

    // Every destination's parameter is a parameter of the layout, except the
    // node links, which move curve nodes instead.
    std::set<juce::String> layout;
    for (const auto& p : test::layoutParameterIds())
        layout.insert (p.id);
    int nodeLinks = 0;
    // Starts at 1 because row 0 has no parameter to look for.
    for (int d = 1; d < modulationDestinationCount; ++d)
    {
        const juce::String parameter (modulationDestinationParameters[d]);
        if (parameter.startsWith ("node"))
        {
            ++nodeLinks;
            // Node links may occur only in the closing block, from row 1335 on. The count of 32
            // after the loop is 16 levels plus 16 curves.
            EXPECT_GE (d, 1335);
            EXPECT_EQ (layout.count (parameter), 0u) << parameter;
            continue;
        }
        EXPECT_EQ (layout.count (parameter), 1u) << "destination " << d << " modulates no parameter: " << parameter;
    }
    EXPECT_EQ (nodeLinks, 32);

}

TEST (ModulationTables, EachParameterLeadsToTheDestinationThatModulatesIt)
{
    // Input must be a parameter ID, spelled exactly. A destination name such as "filter1-cutoff"
    // gives an empty result because its parameter is called "cutoff", and an empty ID must not
    // find the empty entry of "pitch".
    const std::pair<const char*, const char*> cases[] = {
        { "cutoff", "filter1-cutoff" },
        { "res", "filter1-res" },
        { "pitch-bend-range", "bend-range" },
        { "osc2-morph-amount", "osc2-morph" },
        { "filter-curve-decay", "filter-curve-decay" },
        { "osc1-level", "osc1-level" },
        { "fx-slot6-drift-width", "fx-slot6-drift-width" },
        { "osc1-wave", "" },        // no destination modulates it
        { "pitch", "" },            // a destination with no parameter
        { "filter1-cutoff", "" },   // a destination name, not a parameter ID
        { "", "" },
        { "Cutoff", "" },
    };
    for (const auto& [parameter, destination] : cases)
        EXPECT_EQ (modDestinationForParameter (parameter), juce::String (destination)) << parameter;

    // Every parameter of the layout gets the first row that names it.
    int modulated = 0;
    for (const auto& p : test::layoutParameterIds())
    {
        // Walks the table as an independent reference, so an error in the lookup's own index
        // cannot hide itself. A row of -1 must correspond to an empty result.
        const int row = firstRowForParameter (p.id.toRawUTF8());
        const auto found = modDestinationForParameter (p.id);
        ASSERT_EQ (found, row < 0 ? juce::String() : juce::String (modulationDestinations[row])) << p.id;
        if (row >= 0)
        {
            ++modulated;
            EXPECT_EQ (modulationIndex (found, modulationDestinations), row) << p.id;
        }
    }
    // Gives 1367 - 1 - 32 = 1334. As parameter entries do not repeat, this also shows that each of
    // those rows is reached from a layout parameter.
    EXPECT_EQ (modulated, modulationDestinationCount - 1 - 32); // all but "pitch" and the node links
}

TEST (ModulationTables, ModulationIndexLookups)
{
    // "macro1" exists in both tables, so 15 against 164 reveals which one was searched. Matching
    // is exact: a capital letter or a trailing space gives -1.
    EXPECT_EQ (sourceOf ("macro1"), 15);
    EXPECT_EQ (destinationOf ("macro1"), 164);
    EXPECT_EQ (destinationOf ("lfo1"), -1);
    EXPECT_EQ (sourceOf ("lfo1-rate"), -1);
    EXPECT_EQ (sourceOf (""), -1);
    EXPECT_EQ (destinationOf (""), -1);
    EXPECT_EQ (sourceOf ("LFO1"), -1);
    EXPECT_EQ (sourceOf ("lfo1 "), -1);
    // A parameter ID that differs from its destination name is not accepted here. Such an ID first
    // has to go through modDestinationForParameter(), which turns "cutoff" into "filter1-cutoff".
    EXPECT_EQ (destinationOf ("cutoff"), -1);
    EXPECT_EQ (destinationOf ("res"), -1);
    EXPECT_EQ (destinationOf ("pitch-bend-range"), -1);
    EXPECT_EQ (destinationOf ("fx-slot6-drift-width"), 1280);
    EXPECT_EQ (destinationOf ("node16-curve"), 1366);
    EXPECT_EQ (sourceOf ("lane4"), 51);

    // Any table other than the source table selects the destinations.
    EXPECT_EQ (modulationIndex ("macro1", modulationDestinationParameters.data()), 164);
    EXPECT_EQ (modulationIndex ("macro1", nullptr), 164);

    // Looks up every name in both tables. If a name were repeated, the later row would come back
    // as the earlier one and fail.
    for (int i = 0; i < modulationSourceCount; ++i)
        EXPECT_EQ (sourceOf (modulationSources[i]), i);
    for (int i = 0; i < modulationDestinationCount; ++i)
        EXPECT_EQ (destinationOf (modulationDestinations[i]), i);
}

TEST (ModulationTables, MakeIdIndexKeepsTheFirstRow)
{
    // "a" stands at 0 and 2 and must keep 0. "c" must keep its table position 3, although it is
    // only the third distinct name, because the values are row numbers and not a running count. A
    // count of 0 or a null table gives an empty map.
    const char* const names[] = { "a", "b", "a", "c" };
    const auto index = makeIdIndex (names, 4);
    EXPECT_EQ (index.size(), 3u);
    EXPECT_EQ (index.at ("a"), 0);
    EXPECT_EQ (index.at ("b"), 1);
    EXPECT_EQ (index.at ("c"), 3);
    EXPECT_TRUE (makeIdIndex (names, 0).empty());
    EXPECT_TRUE (makeIdIndex (nullptr, 5).empty());
}

// Many threads looking names up at once all get the right answers (and the
// maps are built once whoever comes first).
TEST (ModulationTables, ConcurrentLookups)
{
    // The workers only count mismatches, and the counter is atomic because several threads may
    // raise it together. It is checked once, after the joins.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&wrong, t] {
            for (int i = 0; i < modulationDestinationCount; ++i)
            {
                // Every thread visits all the destinations but starts 131 rows after the one
                // before, so different names are looked up at the same moment. Thread 7 at step
                // 500 is at (500 + 917) % 1367 = 50.
                const int d = (i + t * 131) % modulationDestinationCount;
                if (destinationOf (modulationDestinations[d]) != d)
                    ++wrong;
                // Folds the destination number into the 52 sources, so both lookups are exercised
                // in turn: d = 1366 gives source 14.
                const int s = d % modulationSourceCount;
                if (sourceOf (modulationSources[s]) != s)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}
} // namespace brevalon
