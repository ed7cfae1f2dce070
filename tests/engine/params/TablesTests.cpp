/*
 * Checks the default tables, the effect slot tables, the envelope and lane ID tables and the small
 * helpers beside them as data, without creating any parameters. Rows are tested first on their
 * own, for counts, spelling, uniqueness and value range, and then through the lookup functions.
 * After that they are compared with a list of the IDs the layout creates, in both directions, so
 * that a row without a parameter fails as surely as a parameter without a row. Row order matters
 * too, because generic rows become host parameter positions.
 */
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "TablesTestsLayoutIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace brevalon
{
namespace
{
bool isWellFormedId (const std::string& id)
{
    // The empty test has to come first, since front() and back() are undefined on an empty string.
    // Hyphens may only separate non-empty parts, so "-a", "a-" and "a--b" are refused.
    if (id.empty() || id.front() == '-' || id.back() == '-' || id.find ("--") != std::string::npos)
        return false;
    for (char c : id)
        if (! ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// Gathers the names of all effects into one set, reading only the used entries of each row. Had
// two effects shared a name, the set would be smaller than the sum of the counts, and the offsets
// test compares exactly that.
std::set<std::string> effectParameterNames()
{
    std::set<std::string> names;
    for (const auto& row : fxrack::effectParameters)
        for (int i = 0; i < fxrack::parameterCount (row.effect); ++i)
            names.insert (row.parameter[i]);
    return names;
}
} // namespace

TEST (ParameterTables, RowCountsAndFlags)
{
    int generic = 0;
    // The flag of a float row is a number, so it is checked to be 0 or 1 before being summed. The
    // sum is then the number of rows the generic builder takes.
    for (const auto& row : parameterDefaults)
    {
        ASSERT_NE (row.id, nullptr);
        EXPECT_TRUE (row.generic == 0 || row.generic == 1) << row.id;
        generic += row.generic;
    }
    EXPECT_EQ (std::size (parameterDefaults), 813u);
    EXPECT_EQ (generic, 306);

    int genericSwitches = 0;
    for (const auto& row : switchDefaults)
    {
        ASSERT_NE (row.id, nullptr);
        genericSwitches += row.generic ? 1 : 0;
    }
    EXPECT_EQ (std::size (switchDefaults), 157u);
    EXPECT_EQ (genericSwitches, 97);
}

TEST (ParameterTables, IdsAreWellFormedUniqueAndDefaultsInRange)
{
    // One set serves both tables, so an ID cannot have a float row and a switch row at the same
    // time.
    std::set<std::string> seen;
    for (const auto& row : parameterDefaults)
    {
        EXPECT_TRUE (isWellFormedId (row.id)) << row.id;
        EXPECT_TRUE (seen.insert (row.id).second) << "twice: " << row.id;
        // Defaults are normalised, so they must lie in 0 to 1. The finite test also refuses NaN
        // and infinity.
        EXPECT_TRUE (std::isfinite (row.defaultValue) && row.defaultValue >= 0.0f && row.defaultValue <= 1.0f) << row.id;
    }
    for (const auto& row : switchDefaults)
    {
        EXPECT_TRUE (isWellFormedId (row.id)) << row.id;
        EXPECT_TRUE (seen.insert (row.id).second) << "twice or also a float row: " << row.id;
    }
}

TEST (ParameterTables, DefaultLookups)
{
    struct Case
    {
        const char* id;
        float expected;
    };
    // Fixes chosen rows and the fallback: an ID without a row gives 0.5. That includes
    // "fx-slot1-delay-feedback", since the row is "delay-feedback" and callers have to remove the
    // slot prefix themselves.
    const Case cases[] = {
        { "modenv1-release", 0.3205f },
        { "modenv2-release", 0.2253f },
        { "modenv8-release", 0.2253f },
        { "cutoff", 1.0f },
        { "res", 0.0f },
        { "fx-slot1-delay-time", 0.5f }, // no row: the fallback
        { "delay-time", 0.5f },
        { "delay-feedback", 0.3f },
        { "fx-slot1-delay-feedback", 0.5f }, // per-slot IDs have no rows of their own
        { "filter-type", 8.5f / 43.0f },
        { "fx-filter-type", 0.5f / 43.0f },
        { "fx-slot3", 0.5f / 26.0f },
        { "fx-slot1-lane", 0.1667f },
        { "fx-slot2-lane", 0.5f },
        { "limiter-ceiling", 0.975f },
        { "osc2-pitch-env-decay", 0.2704f },
        { "noise3-amp-attack", 0.0451f },
        { "noise-type", 0.0517f },
        { "synth-tempo", 0.357f },
        { "reson-freq", 0.4595f },
        { "eq-mid-freq", 0.5f },
        { "Cutoff", 0.5f }, // exact, case-sensitive match
        { "", 0.5f },
    };
    // Exact comparison is intended, because the lookup returns the table's value without rounding
    // it to a parameter's step grid.
    for (const auto& c : cases)
        EXPECT_EQ (defaultValueFor (c.id), c.expected) << c.id;

    EXPECT_EQ (defaultValueFor (nullptr), 0.5f);
    for (const auto& row : parameterDefaults) // every row is found by its ID
        EXPECT_EQ (defaultValueFor (row.id), row.defaultValue) << row.id;

    // The fractions select the middle of their choice.
    EXPECT_NEAR (defaultValueFor ("filter-type"), 0.1976744f, 1e-7f);
    // 0.5 / 26 is the middle of the first of 26 equal parts and 8.5 / 43 the middle of part 8.
    // Half a part of distance on either side means that rounding to 0.0001 steps cannot tip the
    // value into a neighbouring choice.
    EXPECT_NEAR (defaultValueFor ("fx-slot1"), 0.01923077f, 1e-8f);
}

TEST (ParameterTables, SwitchDefaultLookups)
{
    EXPECT_TRUE (switchDefaultFor ("osc1-on"));
    EXPECT_TRUE (switchDefaultFor ("sub-on"));
    EXPECT_FALSE (switchDefaultFor ("osc2-on"));
    EXPECT_FALSE (switchDefaultFor ("osc3-on"));
    EXPECT_TRUE (switchDefaultFor ("voice-retrigger"));
    EXPECT_TRUE (switchDefaultFor ("lane3-loop"));
    EXPECT_TRUE (switchDefaultFor ("filter-on"));
    EXPECT_FALSE (switchDefaultFor ("filter2-on"));
    EXPECT_FALSE (switchDefaultFor ("delay-sync"));
    // An unknown ID and a null pointer both read as off, so a false result alone does not show
    // that a switch exists.
    EXPECT_FALSE (switchDefaultFor ("no-such-switch"));
    EXPECT_FALSE (switchDefaultFor (nullptr));
    for (const auto& row : switchDefaults)
        EXPECT_EQ (switchDefaultFor (row.id), row.defaultOn) << row.id;

    int on = 0;
    for (const auto& row : switchDefaults)
        on += row.defaultOn ? 1 : 0;
    EXPECT_EQ (on, 13); // 11 generic ones, "osc1-on" and "sub-on"
}

TEST (ParameterTables, EffectParameterCountsAndOffsets)
{
    // Indexed by effect number. Number 0 has no parameters, so effect 1 also starts at offset 0.
    const int expectedCounts[fxrack::effectTypeCount] = { 0, 9, 7, 6, 6, 6, 7, 6, 4, 20, 7, 5, 5,
                                                          7, 9, 4, 6, 6, 5, 5, 5, 5, 5, 5, 4, 5 };
    int offset = 0;
    for (int t = 0; t < fxrack::effectTypeCount; ++t)
    {
        EXPECT_EQ (fxrack::effectParameters[t].effect, t);
        EXPECT_EQ (fxrack::parameterCount (t), expectedCounts[t]) << "effect " << t;
        // The offset of an effect is the sum of the counts before it. For effect 9 that is 9 + 7 +
        // 6 + 6 + 6 + 7 + 6 + 4 = 51, so its first parameter is number 51 within every slot.
        EXPECT_EQ (fxrack::parameterOffset (t), offset) << "effect " << t;
        // Used entries first, the rest empty.
        for (int i = fxrack::parameterCount (t); i < fxrack::maxEffectParameters; ++i)
            EXPECT_EQ (fxrack::effectParameters[t].parameter[i], nullptr) << "effect " << t << " entry " << i;
        offset += expectedCounts[t];
    }
    EXPECT_EQ (offset, 159);
    EXPECT_EQ (fxrack::parameterOffset (1), 0);
    EXPECT_EQ (fxrack::parameterOffset (9), 51);
    EXPECT_EQ (fxrack::parameterOffset (25), 154);

    // Numbers outside the table contribute nothing.
    EXPECT_EQ (fxrack::parameterCount (-1), 0);
    EXPECT_EQ (fxrack::parameterCount (26), 0);
    EXPECT_EQ (fxrack::parameterOffset (-3), 0);
    // A number past the end gives the full total of 159, one beyond the last valid parameter
    // index, while a negative number gives 0.
    EXPECT_EQ (fxrack::parameterOffset (40), 159);

    EXPECT_EQ (effectParameterNames().size(), 159u);
}

TEST (ParameterTables, SlotParameterIdTableIsSlotPrefixPlusName)
{
    for (int s = 0; s < fxrack::slotCount; ++s)
        for (int t = 1; t < fxrack::effectTypeCount; ++t)
            for (int i = 0; i < fxrack::parameterCount (t); ++i)
            {
                // Rebuilds the ID from its parts. Slots count from 0 in the table but from 1 in
                // the ID, and the column is the effect's offset plus the parameter's place within
                // that effect.
                const auto expected = "fx-slot" + std::to_string (s + 1) + "-" + fxrack::effectParameters[t].parameter[i];
                EXPECT_EQ (std::string (fxrack::slotParameterIdTable[s][fxrack::parameterOffset (t) + i]), expected);
            }

    EXPECT_STREQ (fxrack::slotParameterIdTable[0][0], "fx-slot1-drive");
    EXPECT_STREQ (fxrack::slotParameterIdTable[3][51], "fx-slot4-delay-time");
    EXPECT_STREQ (fxrack::slotParameterIdTable[0][158], "fx-slot1-drift-width");
    EXPECT_STREQ (fxrack::slotParameterIdTable[5][158], "fx-slot6-drift-width");
}

// Every effect parameter has a default row, except the two delay switches,
// which have switch rows; the two effect names that are also master-chain
// parameters use the generic rows.
TEST (ParameterTables, EffectParametersHaveTheirDefaults)
{
    // The map keeps pointers into the table itself, so the generic flag can be read later without
    // a second search.
    std::map<std::string, const ParameterDefault*> rows;
    for (const auto& row : parameterDefaults)
        rows[row.id] = &row;
    std::set<std::string> switches;
    for (const auto& row : switchDefaults)
        switches.insert (row.id);

    int effectRows = 0;
    for (const auto& name : effectParameterNames())
    {
        if (name == "delay-sync" || name == "ping-pong")
        {
            EXPECT_EQ (rows.count (name), 0u) << name;
            EXPECT_EQ (switches.count (name), 1u) << name;
            continue;
        }
        // Must stop the test before rows[name] is used below: for a missing name, operator[] would
        // insert a null pointer, which would then be dereferenced.
        ASSERT_EQ (rows.count (name), 1u) << name;
        if (name == "eq-mid-freq" || name == "stereo-width")
            EXPECT_EQ (rows[name]->generic, 1) << name;
        else
        {
            EXPECT_EQ (rows[name]->generic, 0) << name;
            ++effectRows;
        }
    }
    // Of the 159 names, two are switches and two use generic rows, which leaves 155 with a row of
    // their own.
    EXPECT_EQ (effectRows, 155);
}

TEST (ParameterTables, EnvelopeAndLaneTables)
{
    const char* const prefixes[] = { "modenv1",    "modenv2",    "modenv3",  "modenv4",  "modenv5",  "modenv6",
                                     "modenv7",    "modenv8",    "filter",   "filter2",  "filter3",  "noise-amp",
                                     "noise2-amp", "noise3-amp", "osc1-amp", "osc2-amp", "osc3-amp", "sub-amp" };
    const char* const stages[] = { "-attack", "-decay", "-sustain", "-release" };
    for (int e = 0; e < envelopeCount; ++e)
    {
        EXPECT_STREQ (envelopeIdTable[e][0], prefixes[e]);
        // Column 0 of the table is the bare prefix, so stage k is found in column k + 1:
        // "modenv1-attack" is in column 1 and "modenv1-release" in column 4.
        for (int k = 0; k < 4; ++k)
        {
            const auto id = std::string (prefixes[e]) + stages[k];
            EXPECT_EQ (std::string (envelopeIdTable[e][k + 1]), id);
            EXPECT_TRUE (std::strcmp (envelopeIdTable[e][k + 1], id.c_str()) == 0);
        }
        // Each envelope's sync switch exists.
        EXPECT_FALSE (switchDefaultFor ((std::string (prefixes[e]) + "-sync").c_str()));
    }

    // The order of this list is the column order of the lane table, which has no prefix column, so
    // "-level" is column 0.
    const char* const controls[] = { "-level", "-bipolar", "-rate", "-length", "-trigger", "-loop" };
    for (int n = 0; n < laneCount; ++n)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (std::string (laneIdTable[n][k]), "lane" + std::to_string (n + 1) + controls[k]);
}

// The rows against the IDs the layout creates: every created ID has its row
// under the key its builder looks up, and every row names created parameters.
TEST (ParameterTables, RowsMatchTheLayoutIds)
{
    const auto ids = test::layoutParameterIds();
    ASSERT_EQ (ids.size(), 1767u);
    EXPECT_EQ (ids.front().id, "cutoff");
    EXPECT_EQ (ids[5].id, "osc1-wave");
    EXPECT_EQ (ids.back().id, "voice-retrigger");

    std::set<juce::String> unique;
    // Count how many created parameters ask for each default key, with floats and switches kept
    // apart. A key used with the wrong kind therefore fails twice, once as an unused row and once
    // as a key left over.
    std::map<std::string, int> floatRowUse, switchRowUse;
    int switches = 0;
    for (const auto& p : ids)
    {
        EXPECT_TRUE (unique.insert (p.id).second) << "created twice: " << p.id;
        EXPECT_TRUE (isWellFormedId (p.id.toStdString())) << p.id;
        if (p.kind == test::LayoutKind::switchParameter)
        {
            ++switches;
            ++switchRowUse[p.defaultKey.toStdString()];
        }
        else
            ++floatRowUse[p.defaultKey.toStdString()];
    }
    EXPECT_EQ (switches, 167);

    const auto effectNames = effectParameterNames();
    for (const auto& row : parameterDefaults)
    {
        // A plain parameter uses its row once, and an effect parameter six times, once per slot.
        // "eq-mid-freq" and "stereo-width" are both at once and come to 6 + 1 = 7.
        const bool effectName = effectNames.count (row.id) > 0;
        // The generic rows name their own parameter once; "eq-mid-freq" and
        // "stereo-width" are also the defaults of six slot parameters each.
        const int expectedUses = (effectName ? 6 : 0) + (effectName && row.generic == 0 ? 0 : 1);
        EXPECT_EQ (floatRowUse[row.id], expectedUses) << row.id;
        // Checked keys are removed, so whatever is left in the map is a key that some parameter
        // looks up but no row provides. The loop after this one reports each of them.
        floatRowUse.erase (row.id);
    }
    for (const auto& [key, uses] : floatRowUse)
        ADD_FAILURE() << "float parameter without a default row: " << key << " (" << uses << ")";

    for (const auto& row : switchDefaults)
    {
        const bool slotSwitch = std::strcmp (row.id, "delay-sync") == 0 || std::strcmp (row.id, "ping-pong") == 0;
        // The 157 rows account for all 167 switches: 155 are used once, and the two delay switches
        // six times each.
        EXPECT_EQ (switchRowUse[row.id], slotSwitch ? 6 : 1) << row.id;
        switchRowUse.erase (row.id);
    }
    for (const auto& [key, uses] : switchRowUse)
        ADD_FAILURE() << "switch without a default row: " << key << " (" << uses << ")";
}

// The generic builder walks the rows in table order, so the row order is the
// host's parameter order for that stretch of the layout.
TEST (ParameterTables, GenericRowOrder)
{
    std::vector<std::string> generic;
    for (const auto& row : parameterDefaults)
        if (row.generic == 1)
            generic.push_back (row.id);
    // Guards the indexing below, which reaches up to row 305. Generic row n becomes parameter 338
    // + n in the finished layout, so "fx-slot1" at row 84 is parameter 422.
    ASSERT_EQ (generic.size(), 306u);

    const std::pair<int, const char*> expected[] = {
        { 0, "arp-vel-decay" },      { 8, "eq-mid-freq" },          { 9, "filter-amount" },
        { 13, "eq-high" },           { 26, "filter1-feedback" },    { 32, "filter2-attack" },
        { 50, "filter3-attack" },    { 68, "filter4-character" },   { 84, "fx-slot1" },
        { 85, "fx-slot1-lane" },     { 99, "key-split-note" },      { 100, "lfo1-amount" },
        { 159, "lfo6-trigger" },     { 160, "limiter-ceiling" },    { 164, "macro1" },
        { 176, "noise-fx-send-a" },  { 178, "noise-gate" },         { 234, "output-trim" },
        { 238, "route-noise-f1" },   { 259, "scale-root" },         { 305, "voice-stereo-width" },
    };
    for (const auto& [index, id] : expected)
        EXPECT_EQ (generic[static_cast<std::size_t> (index)], id) << "generic row " << index;

    std::vector<std::string> genericSwitches;
    for (const auto& row : switchDefaults)
        if (row.generic)
            genericSwitches.push_back (row.id);
    // The switches continue the same idea at the end of the layout: generic switch n is parameter
    // 1670 + n, which makes "voice-retrigger", the last one, parameter 1766.
    ASSERT_EQ (genericSwitches.size(), 97u);
    EXPECT_EQ (genericSwitches.front(), "filter1-out-invert");
    EXPECT_EQ (genericSwitches[6], "noise-route-invert");
    EXPECT_EQ (genericSwitches[27], "seq-follow");
    EXPECT_EQ (genericSwitches.back(), "voice-retrigger");
}

TEST (ParameterIds, ChoiceIndexFromNormalised)
{
    struct Case
    {
        float v;
        int count;
        int expected;
    };
    // The range is cut into equal parts and the index is the part the value falls in: 0.3333 * 3 =
    // 0.9999 gives 0, while 0.3334 * 3 = 1.0002 gives 1. Exactly 1.0 would give 3 and is held at
    // the last index, 2. Values outside the range, infinities included, end at the nearer index.
    // NaN and counts below 1 give 0, so a caller never receives a negative index.
    const Case cases[] = {
        { 0.5f, 3, 1 },     { 1.0f, 3, 2 },     { 0.999f, 3, 2 },  { 0.3333f, 3, 0 }, { 0.3334f, 3, 1 },
        { -0.2f, 3, 0 },    { 1.7f, 3, 2 },     { 0.0f, 3, 0 },    { 0.7f, 1, 0 },    { 0.7f, 0, 0 },
        { 0.7f, -4, 0 },    { 0.99999f, 73, 72 },
        { std::numeric_limits<float>::quiet_NaN(), 5, 0 },
        { std::numeric_limits<float>::infinity(), 5, 4 },
        { -std::numeric_limits<float>::infinity(), 5, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (choiceIndexFromNormalised (c.v, c.count), c.expected) << c.v << " of " << c.count;

    // The middle of every part decodes to its own index.
    for (int n : { 2, 3, 7, 26, 43, 72, 73 })
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (choiceIndexFromNormalised ((static_cast<float> (i) + 0.5f) / static_cast<float> (n), n), i);
}

TEST (ParameterIds, ConstantsAndIdSets)
{
    EXPECT_EQ (stateids::sequencer.toString(), "SEQUENCER");
    EXPECT_EQ (stateids::modMatrix.toString(), "MOD_MATRIX");
    EXPECT_EQ (stateids::waveforms.toString(), "WAVEFORMS");
    EXPECT_EQ (stateids::macros.toString(), "MACROS");
    EXPECT_EQ (stateids::loaded.toString(), "LOADED");
    EXPECT_EQ (productName, "Brevalon");

    EXPECT_EQ (steppedUnitRange.start, 0.0f);
    EXPECT_EQ (steppedUnitRange.end, 1.0f);
    EXPECT_EQ (steppedUnitRange.interval, 0.0001f);
    EXPECT_EQ (steppedUnitRange.skew, 1.0f);
    EXPECT_FALSE (steppedUnitRange.symmetricSkew);
    // The same input shows the difference between the two ranges: the stepped one moves 0.123456
    // to the nearest multiple of 0.0001, and the continuous one returns it unchanged.
    EXPECT_EQ (steppedUnitRange.snapToLegalValue (0.123456f), 0.1235f);
    EXPECT_EQ (continuousUnitRange.interval, 0.0f);
    EXPECT_EQ (continuousUnitRange.snapToLegalValue (0.123456f), 0.123456f);

    ASSERT_TRUE (centRangeById.contains ("sub-tune"));
    EXPECT_EQ (centRangeById.at ("sub-tune"), 50.0f);
    EXPECT_FALSE (centRangeById.contains ("Sub-tune"));
    EXPECT_EQ (centRangeById.size(), 1u);
    ASSERT_TRUE (octaveRangeById.contains ("vel-filter"));
    EXPECT_EQ (octaveRangeById.find ("vel-filter")->second, 3.0f);
    EXPECT_EQ (octaveRangeById.size(), 1u);

    EXPECT_EQ (continuousRangeIds.size(), 3u);
    EXPECT_TRUE (continuousRangeIds.contains ("filter4-cutoff"));
    // This set does not list every parameter without steps: "cutoff" has a continuous range in the
    // layout as well but is not a member here.
    EXPECT_FALSE (continuousRangeIds.contains ("cutoff"));
    EXPECT_EQ (routePanIds.size(), 12u);
    EXPECT_EQ (filterKeyIds.size(), 3u);
    EXPECT_TRUE (filterKeyIds.contains ("filter-key"));

    // Every ID of the sets and maps is a parameter that has a default row.
    std::set<std::string> rows;
    // Collects the float rows only, so a switch ID placed in one of the sets below would fail,
    // just as a misspelt one would.
    for (const auto& row : parameterDefaults)
        rows.insert (row.id);
    for (const auto& id : routePanIds)
        EXPECT_EQ (rows.count (id.toStdString()), 1u) << id;
    for (const auto& id : continuousRangeIds)
        EXPECT_EQ (rows.count (id.toStdString()), 1u) << id;
    for (const auto& id : filterKeyIds)
        EXPECT_EQ (rows.count (id.toStdString()), 1u) << id;
}
} // namespace brevalon
