/*
 * Checks the table that gives choice parameters their entry names, and choiceNamesFor, which finds
 * a list by parameter ID. Keys are held against the layout and effect tables, copied lists against
 * the engine tables they come from, and the rest by size or by selected texts. Sizes and order
 * matter because a normalised value is decoded by the length of its list, so an added or moved
 * entry changes what that value selects. The later tests cover the lookup rule, the entries that
 * defaults decode to, and the sharing of one table by all lookups.
 */
#include "engine/modulation/Shapes.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterTables.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/NoiseGenerator.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "TablesTestsLayoutIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>

namespace brevalon
{
namespace
{
// Reads each row only up to its own parameter count. The set merges IDs that several effects
// share.
std::set<juce::String> effectParameterNames()
{
    std::set<juce::String> names;
    for (const auto& row : fxrack::effectParameters)
        for (int i = 0; i < fxrack::parameterCount (row.effect); ++i)
            names.insert (row.parameter[i]);
    return names;
}

// Returns -1 for an ID without a list, which keeps it apart from an empty list (0) and lets the
// size test report it instead of dereferencing null.
int sizeOf (const char* id)
{
    const auto* list = choiceNamesFor (id);
    return list != nullptr ? list->size() : -1;
}
} // namespace

TEST (ChoiceLists, KeysAreLayoutOrEffectParameterIds)
{
    // Pins the number of keys, so adding or removing a list has to be a deliberate change here as
    // well.
    EXPECT_EQ (parameterChoices.size(), 146u);

    // Only float parameters are collected, so a key that names another kind of layout parameter
    // fails below unless it is also an effect parameter.
    std::set<juce::String> layoutFloats;
    for (const auto& p : test::layoutParameterIds())
        if (p.kind == test::LayoutKind::floatParameter)
            layoutFloats.insert (p.id);
    const auto effectNames = effectParameterNames();

    int effectKeys = 0;
    for (const auto& [key, names] : parameterChoices)
    {
        // Effect keys carry no slot prefix, whereas the layout has them once per slot. They are
        // therefore looked up among the effect names and counted separately.
        const bool isEffectName = effectNames.count (key) > 0;
        effectKeys += isEffectName ? 1 : 0;
        EXPECT_TRUE (layoutFloats.count (key) > 0 || isEffectName) << "not a parameter: " << key;
        EXPECT_FALSE (names.isEmpty()) << key;

        // Names within a list are distinct (a stored name reads back as one index).
        juce::StringArray distinct (names);
        // The argument is ignoreCase, so false means that names differing only in case count as
        // distinct.
        distinct.removeDuplicates (false);
        EXPECT_EQ (distinct.size(), names.size()) << key;

        // The check stops at the terminating null; 1000 is only an upper bound on the bytes read.
        // A character outside ASCII has UTF-8 bytes above 127 and fails.
        for (const auto& name : names)
            EXPECT_TRUE (juce::CharPointer_ASCII::isValidString (name.toRawUTF8(), 1000)) << key << ": " << name;
    }
    EXPECT_EQ (effectKeys, 9);
}

// 146 keys reach 191 float parameters of the layout: the nine effect keys
// serve all six slots.
TEST (ChoiceLists, LayoutChoiceParameterCount)
{
    int choices = 0;
    for (const auto& p : test::layoutParameterIds())
        if (p.kind == test::LayoutKind::floatParameter && choiceNamesFor (p.id) != nullptr)
            ++choices;
    // The 137 keys that are not effect keys count once each, and the nine effect keys count once
    // per slot: 137 + 9 * 6 = 191.
    EXPECT_EQ (choices, 191);
}

TEST (ChoiceLists, CopiedListsAreTheirSourceTablesInOrder)
{
    // Each list taken from another table is that table's names, whichever
    // parameter it serves; the noise, filter, wave and shape lists are the
    // engine's own tables, so a renamed entry renames its choice too.
    const auto table = [] (int count, const std::function<const char* (int)>& nameOf)
    {
        // Builds the expected list by calling nameOf for 0 to count - 1, so the order of the
        // source table is part of the comparison.
        juce::StringArray names;
        for (int i = 0; i < count; ++i)
            names.add (juce::String::fromUTF8 (nameOf (i)));
        return names;
    };
    struct Source
    {
        // Each of these IDs must show the same names, which catches one oscillator, filter or slot
        // drifting away from its siblings.
        std::initializer_list<const char*> ids;
        juce::StringArray names;
    };
    // The filter entry also includes fx-slot3-fx-filter-type, an ID with a slot prefix, so the
    // copied names are checked through the prefix fallback too.
    const Source sources[] = {
        { { "noise-type", "noise2-type", "noise3-type" },
          table (noiseTypeCount, [] (int i) { return noiseTypeNames[(size_t) i]; }) },
        { { "filter-type", "filter2-type", "filter3-type", "filter4-type", "fx-filter-type", "fx-slot3-fx-filter-type" },
          table (filterModelCount, [] (int i) { return filterModels[(size_t) i].name; }) },
        { { "fx-slot1", "fx-slot2", "fx-slot3", "fx-slot4", "fx-slot5", "fx-slot6" },
          juce::StringArray (effectTypeChoiceNames, effectTypeNameCount) },
        { { "osc1-wave", "osc2-wave", "osc3-wave" }, table (waveSlotCount, [] (int i) { return waveDisplayNames[(size_t) i]; }) },
        { { "osc1-morph-type", "osc2-morph-type", "osc3-morph-type" },
          juce::StringArray (morphModeChoiceNames, morphModeNameCount) },
        { { "lfo1-wave", "lfo2-wave", "lfo3-wave", "lfo4-wave", "lfo5-wave", "lfo6-wave" },
          table (shapes::count, [] (int i) { return shapes::name (i); }) },
    };
    for (const auto& source : sources)
        for (auto* id : source.ids)
        {
            const auto* list = choiceNamesFor (id);
            // ASSERT leaves the whole test on a missing list, which protects the dereference below
            // and those in the later loop.
            ASSERT_NE (list, nullptr) << id;
            EXPECT_EQ (*list, source.names) << id;
        }

    // The names and their order as the parameters show and store them.
    const std::tuple<const char*, int, const char*> named[] = {
        { "noise-type", 0, "White" },          { "noise-type", 6, "Hi-Hat Closed" },  { "noise-type", 34, "Bass Drone" },
        { "filter-type", 0, "LP" },            { "filter-type", 8, "Velvet" },        { "filter-type", 40, "Clear Ladder Loss" },
        { "filter-type", 42, "Vowel" },        { "fx-slot1", 9, "DELAY" },            { "fx-slot1", 25, "DRIFT" },
        { "osc1-wave", 0, "Sine Warp" },       { "osc1-wave", 72, "Bloom" },          { "osc1-morph-type", 18, "Harmonics" },
        { "lfo1-wave", 31, "S&H" },            { "lfo1-wave", 32, "Accent Sixteenths" }, { "lfo1-wave", 71, "Swell And Cut" },
    };
    // The lists need no null check, because each ID used here was already found in the loop above.
    // An index past the end gives an empty string in a juce::StringArray, so a list that is too
    // short fails the comparison.
    for (const auto& [id, index, name] : named)
        EXPECT_EQ ((*choiceNamesFor (id))[index], juce::String (name)) << id << " " << index;
    // With these counts, DRIFT at index 25 and Harmonics at index 18 are the last entries of their
    // lists.
    EXPECT_EQ (effectTypeNameCount, 26);
    EXPECT_EQ (morphModeNameCount, 19);
}

TEST (ChoiceLists, ListSizes)
{
    const std::pair<const char*, int> cases[] = {
        { "filter-slope", 4 },      { "fx-filter-slope", 4 },  { "sub-octave", 5 },      { "sub-wave", 6 },
        { "reverb-type", 3 },       { "voice-priority", 3 },   { "oversampling", 3 },    { "chord-type", 7 },
        { "chord-inversion", 5 },   { "scale-type", 10 },      { "groove-template", 4 }, { "drive-type", 5 },
        { "delay-mode", 3 },        { "ruin-mode", 3 },        { "flanger-polarity", 2 }, { "phaser-stages", 4 },
        { "shift-range", 2 },       { "porta-curve", 3 },      { "track4-source", 5 },   { "lfo6-trigger", 5 },
        { "lfo1-direction", 3 },    { "fx-slot6-lane", 3 },    { "osc3-xmod-source", 3 }, { "osc2-curve", 3 },
        { "osc1-start", 3 },        { "sub-start", 2 },        { "voice-count", 6 },     { "morph-quality", 4 },
        { "note-rate", 6 },         { "arp-mode", 12 },        { "arp-octaves", 4 },     { "arp-rate-mult", 7 },
        { "arp-repeats", 4 },       { "arp-shift-dir", 4 },    { "seq-signature", 5 },   { "seq-trigger", 2 },
        { "lane2-trigger", 3 },     { "sub-amp-mode", 4 },     { "modenv8-trigger", 3 }, { "env-grid", 10 },
        { "env-grid-down", 7 },     { "osc1-unison", 8 },      { "sub-unison", 8 },      { "unison-voices", 8 },
        { "lfo4-grid", 32 },        { "lfo4-grid-down", 9 },   { "lfo4-levels", 8 },     { "arp-shift", 25 },
        { "arp-shift-cycles", 8 },  { "noise2-type", 35 },     { "filter4-type", 43 },   { "fx-slot2", 26 },
        { "osc2-wave", 73 },        { "osc3-morph-type", 19 }, { "lfo5-wave", 72 },
    };
    // A missing list shows up here as a size of -1, and EXPECT lets the remaining cases run.
    for (const auto& [id, n] : cases)
        EXPECT_EQ (sizeOf (id), n) << id;
}

TEST (ChoiceLists, CountedListTexts)
{
    const auto& grid = *choiceNamesFor ("lfo4-grid");
    // The text is one more than the index, so "8" is found at index 7.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (grid[i], juce::String (i + 1));

    // The entries are not evenly spaced, so an index must not be taken for the value: index 1
    // means "2" and index 7 means "12".
    EXPECT_EQ (*choiceNamesFor ("lfo4-levels"), juce::StringArray ({ "0", "2", "3", "4", "5", "6", "8", "12" }));
    EXPECT_EQ (*choiceNamesFor ("lfo2-grid-down"),
               juce::StringArray ({ "2", "3", "4", "6", "8", "12", "16", "24", "32" }));
    EXPECT_EQ (*choiceNamesFor ("osc1-unison"), juce::StringArray ({ "1", "2", "3", "4", "5", "6", "7", "8" }));

    // The offset is the index minus 12, which puts no shift in the middle of the 25 entries: index
    // 0 is -12, index 24 is +12. Zero has no sign.
    const auto& shift = *choiceNamesFor ("arp-shift");
    EXPECT_EQ (shift[0], "-12 st");
    EXPECT_EQ (shift[11], "-1 st");
    EXPECT_EQ (shift[12], "0 st");
    EXPECT_EQ (shift[13], "+1 st");
    EXPECT_EQ (shift[24], "+12 st");

    // Only the first entry uses the singular.
    const auto& cycles = *choiceNamesFor ("arp-shift-cycles");
    EXPECT_EQ (cycles[0], "1 pass");
    EXPECT_EQ (cycles[1], "2 passes");
    EXPECT_EQ (cycles[7], "8 passes");

    EXPECT_EQ ((*choiceNamesFor ("voice-count"))[5], "MAX");
    EXPECT_EQ ((*choiceNamesFor ("env-grid"))[7], "1 S");
    EXPECT_EQ ((*choiceNamesFor ("env-grid-down"))[0], "1 %");
}

TEST (ChoiceLists, LookupRule)
{
    // Exact keys first, then "fx-slot<digit>-" + an effect key.
    EXPECT_EQ (choiceNamesFor ("fx-slot4-delay-mode"), choiceNamesFor ("delay-mode"));
    // Compares pointers, so the ID with a slot prefix must reach the very list of the effect key
    // and not merely an equal copy.
    EXPECT_EQ (choiceNamesFor ("fx-slot1-fx-filter-slope"), choiceNamesFor ("fx-filter-slope"));
    // The slot selector has no dash after its digit, so it can be found only as a key of its own.
    EXPECT_NE (choiceNamesFor ("fx-slot3"), nullptr);
    EXPECT_EQ ((*choiceNamesFor ("fx-slot3"))[0], "Empty");
    EXPECT_EQ ((*choiceNamesFor ("fx-slot2-lane"))[2], "B");

    EXPECT_EQ (choiceNamesFor ("fx-slot2-note"), nullptr);      // "note" is no key
    EXPECT_EQ (choiceNamesFor ("fx-slot12-delay-mode"), nullptr); // two digits: no fallback
    // The prefix alone leaves an empty remainder, which matches no key.
    EXPECT_EQ (choiceNamesFor ("fx-slot1-"), nullptr);
    EXPECT_EQ (choiceNamesFor ("fx-slot1-cutoff"), nullptr);
    EXPECT_EQ (choiceNamesFor ("cutoff"), nullptr);
    EXPECT_EQ (choiceNamesFor ("osc2-xmod-dest"), nullptr);
    EXPECT_EQ (choiceNamesFor (""), nullptr);
    // Keys are case-sensitive: filter-type has a list, but the capital F finds none.
    EXPECT_EQ (choiceNamesFor ("Filter-type"), nullptr);

    // Envelope lists: every envelope has a mode, only modulation envelopes a trigger.
    for (const auto& envelope : envelopeIdTable)
    {
        const juce::String prefix (envelope[0]);
        EXPECT_NE (choiceNamesFor (prefix + "-mode"), nullptr) << prefix;
        // Compares two booleans, so it fails both when a modulation envelope lacks a trigger list
        // and when another envelope has one.
        EXPECT_EQ (choiceNamesFor (prefix + "-trigger") != nullptr, prefix.startsWith ("modenv")) << prefix;
    }
    EXPECT_EQ ((*choiceNamesFor ("noise-amp-mode"))[3], "Through");
    EXPECT_EQ ((*choiceNamesFor ("lfo3-trigger"))[3], "One Shot");
}

// Each choice parameter's default selects the entry the instrument starts
// with; a default inside the range sits well inside its part, so that
// rounding of the stored value cannot move it to a neighbour.
TEST (ChoiceLists, DefaultsDecodeToTheIntendedEntry)
{
    const std::pair<const char*, const char*> cases[] = {
        { "filter-type", "Velvet" },        { "filter4-type", "Velvet" },      { "fx-filter-type", "LP" },
        { "filter2-slope", "12 dB" },        { "fx-filter-slope", "12 dB" },    { "fx-slot1", "Empty" },
        { "fx-slot1-lane", "Series" },       { "fx-slot2-lane", "A" },          { "sub-octave", "-1 Oct" },
        { "sub-wave", "Square" },            { "reverb-type", "Medium" },       { "voice-priority", "Last" },
        { "oversampling", "Off" },           { "chord-type", "Triad" },         { "chord-inversion", "Root" },
        { "scale-type", "Chromatic" },       { "groove-template", "Straight" }, { "drive-type", "Asym" },
        { "delay-mode", "Digital" },         { "ruin-mode", "Fold" },           { "flanger-polarity", "Add" },
        { "phaser-stages", "4" },            { "shift-range", "40 Hz" },        { "porta-curve", "Exp" },
        { "track1-source", "Note" },         { "lfo1-trigger", "Free" },        { "lfo1-direction", "Fwd" },
        { "lfo1-grid", "8" },                { "lfo1-grid-down", "8" },         { "lfo1-levels", "0" },
        { "lfo1-wave", "Sine" },             { "osc1-wave", "Square Width" },   { "osc1-morph-type", "Sync" },
        { "osc1-unison", "1" },              { "osc1-curve", "Focus" },         { "osc1-start", "Free" },
        { "osc1-xmod-source", "Off" },       { "sub-unison", "1" },             { "sub-start", "Reset" },
        { "unison-voices", "1" },            { "voice-count", "32" },           { "morph-quality", "4x" },
        { "note-rate", "1/16" },             { "arp-mode", "Up" },              { "arp-octaves", "1" },
        { "arp-rate-mult", "1x" },           { "arp-repeats", "1" },            { "arp-shift", "0 st" },
        { "arp-shift-cycles", "1 pass" },    { "arp-shift-dir", "Up" },         { "seq-signature", "4/4" },
        { "seq-trigger", "Key" },            { "lane1-trigger", "Pattern" },    { "modenv1-mode", "Sustain" },
        { "sub-amp-mode", "Sustain" },       { "modenv1-trigger", "Legato" },   { "env-grid", "100 MS" },
        { "env-grid-down", "10 %" },         { "noise-type", "Pink" },
    };
    for (const auto& [id, expected] : cases)
    {
        const auto* list = choiceNamesFor (id);
        ASSERT_NE (list, nullptr) << id;
        const auto v = defaultValueFor (id);
        // Decodes the stored default with the length of the list. A list that grows can therefore
        // move a default to another entry even though the default itself stayed the same.
        EXPECT_EQ ((*list)[choiceIndexFromNormalised (v, list->size())], expected) << id;
    }

    // Every choice parameter of the layout, per-slot ones through their effect key.
    for (const auto& p : test::layoutParameterIds())
    {
        // Looks up the full layout ID, so parameters inside a slot get their list through the
        // prefix fallback.
        const auto* list = choiceNamesFor (p.id);
        if (p.kind != test::LayoutKind::floatParameter || list == nullptr)
            continue;
        // The default is read by defaultKey rather than by ID, since parameters in different slots
        // can share one default entry.
        const auto v = defaultValueFor (p.defaultKey.toRawUTF8());
        if (v <= 0.0f || v >= 1.0f)
            continue; // the ends of the range cannot drift into a neighbour
        const auto scaled = v * static_cast<float> (list->size());
        // The fraction is the position inside the chosen entry's part. With four entries, 0.3
        // scales to 1.2 and passes with 0.2, while 0.25 scales to exactly 1.0 and fails, because a
        // slight rounding down would select entry 0.
        const auto withinPart = scaled - std::floor (scaled);
        EXPECT_TRUE (withinPart > 0.05f && withinPart < 0.95f) << p.id << " default sits at a choice boundary";
    }
}

TEST (ChoiceLists, TableIsSharedAndStable)
{
    // Lookups return the same list object every time, from any caller.
    EXPECT_EQ (choiceNamesFor ("osc1-wave"), choiceNamesFor ("osc1-wave"));
    // Compares addresses: the builder must hand back the same table that parameterChoices refers
    // to. Building a new one per call would break this, and with it callers that keep a list
    // pointer.
    EXPECT_EQ (&parameterChoices.get(), &detail::buildParameterChoices());
}
} // namespace brevalon
