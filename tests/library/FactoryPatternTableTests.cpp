/*
 * Pins down the table that factoryPatterns() returns, both by comparing it with literal
 * expectations and by sweeping its rows for rules they must share. The helpers at the top find a
 * row or setting and turn a setting's 0 to 1 value into a choice index or a length in ticks, the
 * units the checks need. Note and lane texts count time in steps, which the parsers turn into
 * ticks at 1260 per step, while length settings are fractions of eight bars. The tests only read
 * the shared table, so they can run in any order. Adding, renaming or retuning a row usually means
 * updating several expectations, because names, counts and id sets are listed separately.
 */
#include "engine/modulation/Curves.h"
#include "engine/params/ChoiceLists.h"
#include "library/FactoryPatterns.h"
#include "library/PatternStorage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace brevalon::patternstorage
{
namespace
{
// Returns a reference into the shared table, so the result can be kept for a whole test. An
// unknown name records a failure without stopping the test.
const FactoryPattern& row (const juce::String& name)
{
    for (const auto& r : factoryPatterns())
        if (r.name == name)
            return r;
    ADD_FAILURE() << "no built-in pattern " << name;
    // Being static, this empty row outlives the call, so the returned reference stays valid after
    // a failed lookup and the caller's remaining checks can still run.
    static const FactoryPattern none;
    return none;
}

// The result points into the row and is null when the row does not state the setting. Callers must
// tell that apart from a stored 0: "Quarter Speed Swell" sets seq-rate to 0 explicitly, while most
// rows leave it out. The first match wins, which is why another test forbids an id appearing twice
// in one row.
const PatternSetting* findSetting (const FactoryPattern& r, const juce::String& id)
{
    for (const auto& s : r.settings)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool isArpRow (const FactoryPattern& r) { return r.category == "Arp" || r.category == "Arp Plus"; }

// The predicate is a plain function pointer, so only lambdas without captures can be passed. The
// set drops table order, so callers compare membership alone.
std::set<juce::String> namesWhere (bool (*predicate) (const FactoryPattern&))
{
    std::set<juce::String> names;
    for (const auto& r : factoryPatterns())
        if (predicate (r))
            names.insert (r.name);
    return names;
}

// Splits the range 0 to 1 into count equal parts and returns the part holding the value. With 12
// choices, 0.5 / 12 scales to 0.5 and truncates to 0. A value of 1.0 would scale to count itself,
// one past the last choice, so the minimum pulls it back to count - 1. The fallback is returned
// unclamped, which lets callers pass -1 to mean "not set".
int choiceIndex (const FactoryPattern& r, const juce::String& id, int count, int fallback)
{
    const auto* s = findSetting (r, id);
    return s == nullptr ? fallback : std::min (count - 1, (int) (s->value * (float) count));
}

// Index 1 is 4/4, the meter of a row that does not set a signature.
int signatureOf (const FactoryPattern& r) { return choiceIndex (r, "seq-signature", 5, 1); }

// A length setting (bars times 0.125) in ticks, as the players read it.
double lengthTicks (const FactoryPattern& r, const juce::String& id, float fallback)
{
    const auto* s = findSetting (r, id);
    const float x = s == nullptr ? fallback : s->value;
    // The factor 8 undoes the 0.125 per bar, and the bar length depends on the row's own
    // signature, so the same setting gives different ticks in different meters. For a 4/4 bar of
    // 16 steps, 20160 ticks, a setting of 3 / 128 gives 3780 ticks, exactly three steps. Rounding
    // comes before the floor of 630 ticks, half a step.
    return std::max (630.0, (double) std::lround (x * (float) timing::ticksPerBar (signatureOf (r)) * 8.0f));
}

// Compares ids and values by position, so reordering a row's settings fails even when the values
// are unchanged.
void expectSettings (const FactoryPattern& r, const std::vector<std::pair<const char*, float>>& expected)
{
    // The loop indexes both lists, so a size mismatch has to stop here. A fatal assertion leaves
    // only this helper; the calling test carries on with its next row.
    ASSERT_EQ (r.settings.size(), expected.size()) << r.name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (r.settings[i].id, expected[i].first) << r.name << " " << i;
        EXPECT_FLOAT_EQ (r.settings[i].value, expected[i].second) << r.name << " " << expected[i].first;
    }
}
} // namespace

TEST (BuiltInPatternTable, HoldsTheFiftyOneRowsInTheirOrderAndCategories)
{
    const std::vector<std::pair<const char*, const char*>> expected = {
        { "Octave Stagger", "Bass" }, { "Offbeat Sub", "Bass" }, { "Rolling Line", "Bass" }, { "Acid Walk", "Bass" },
        { "Dotted Drive", "Bass" }, { "Riff And Stabs", "Chords" }, { "Offbeat Stabs", "Chords" },
        { "Pad Holds", "Chords" }, { "Arp Up", "Arp" }, { "Arp Up Down Wide", "Arp" }, { "Arp Triplets", "Arp" },
        { "Quintuplet Gate", "Rhythm" }, { "Euclid Five Of Seven", "Rhythm" }, { "Euclid Seven Of Eleven", "Rhythm" },
        { "Half Time Limp", "Rhythm" }, { "Double Time Stumble", "Rhythm" }, { "Five Four Line", "Odd Meters" },
        { "Seven Up", "Odd Meters" }, { "Six Eight Roll", "Odd Meters" }, { "Short Bar Drift", "Odd Meters" },
        { "Drifting Lanes", "Lanes" }, { "Key Envelopes", "Lanes" }, { "Polymeter Steps", "Lanes" },
        { "Quintuplet Crawl", "Tuplets" }, { "Seven Against Four", "Tuplets" }, { "Nine Rain", "Tuplets" },
        { "Dotted Ladder", "Tuplets" }, { "Broken Clave 5/4", "Polymeter" }, { "Thirteen Loop", "Polymeter" },
        { "Three Lanes Walk Out", "Polymeter" }, { "Seven Four Skip", "Polymeter" }, { "Six Eight Lurch", "Polymeter" },
        { "Ratchet Stairs", "Arp Plus" }, { "Converge Decay", "Arp Plus" }, { "Random Fifths", "Arp Plus" },
        { "Latched Chord Grain", "Arp Plus" }, { "Pinky Drift Down", "Arp Plus" }, { "As Played Scatter", "Arp Plus" },
        { "Mirror Ladder", "Arp Plus" }, { "Diverge Pair", "Arp Plus" }, { "Thumb Pulse", "Arp Plus" },
        { "Falling Random", "Arp Plus" }, { "Stutter Flams", "Rhythm" }, { "Euclid Five In Thirteen", "Rhythm" },
        { "Quarter Speed Swell", "Rhythm" }, { "Four Times Buzz", "Rhythm" }, { "Gate Ribbons", "Lanes" },
        { "Phrase Envelopes", "Lanes" }, { "Pitch Lane Wander", "Lanes" }, { "Legato Glide Knots", "Melodic" },
        { "Off Grid Call", "Melodic" },
    };

    const auto& table = factoryPatterns();
    // Must be fatal, since the loop below indexes expected by the table's size and would read past
    // its end if a row were added.
    ASSERT_EQ (table.size(), expected.size());
    std::set<juce::String> names;
    std::map<juce::String, int> perCategory;
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].name, expected[i].first) << i;
        EXPECT_EQ (table[i].category, expected[i].second) << i;
        names.insert (table[i].name);
        ++perCategory[table[i].category];
    }
    EXPECT_EQ (names.size(), table.size()) << "names are unique";
    // Comparing whole maps also catches a misspelt or new category, which would appear as an extra
    // key. The counts add up to the 51 rows.
    const std::map<juce::String, int> counts { { "Arp Plus", 10 }, { "Rhythm", 9 }, { "Lanes", 6 }, { "Bass", 5 },
                                               { "Polymeter", 5 }, { "Odd Meters", 4 }, { "Tuplets", 4 },
                                               { "Arp", 3 }, { "Chords", 3 }, { "Melodic", 2 } };
    EXPECT_EQ (perCategory, counts);

    // Built once: every call returns the same table.
    EXPECT_EQ (&factoryPatterns(), &table);
}

TEST (BuiltInPatternTable, TheRowsGivenInFullHoldExactlyTheirTexts)
{
    const auto& octave = row ("Octave Stagger");
    EXPECT_EQ (octave.noteText, "0:C2:1:1 1.5:C3:0.5:0.5 2:C2:1:0.8 3.5:C3:0.5:0.45 4.75:C2:0.75:0.9 6:C3:0.5:0.55 "
                                "7:C2:1:0.85 8.667:C3:0.333:0.4 9:C2:1:0.95 10.5:D#3:0.5:0.5 11.25:C2:0.75:0.8 "
                                "13:G2:1:0.9 14.333:A#2:0.667:0.6 15.5:C3:0.5:0.7");
    // Lanes left out of the initializer become empty strings, so this also requires lanes 2 to 4
    // to be empty. The shorter lane expectations below work the same way.
    EXPECT_EQ (octave.laneTexts, (std::array<juce::String, 4> { "0:0.3:c:-0.6 1.5:0.9:c:0.5 4.75:0.2:c:-0.5 9:1:c:-0.6 "
                                                                "13:0.4:c:0.4 16:0.3" }));
    expectSettings (octave, { { "seq-length", 0.125f }, { "seq-gate", 0.6f }, { "groove-template", 0.625f },
                              { "groove-amount", 0.55f }, { "groove-jitter", 0.1f } });

    const auto& rolling = row ("Rolling Line");
    EXPECT_EQ (rolling.noteText,
               "0.000000:C2:0.640000:1 0.800000:C3:0.640000:0.5 1.600000:G2:0.640000:0.7 2.400000:C2:0.640000:0.85 "
               "3.200000:D#2:0.640000:0.6 4:C2:1.5:0.9 5.5:G2:1:0.6 7:A#2:1:0.7 8.000000:D#2:0.457143:1 "
               "8.571429:D#3:0.457143:0.45 9.142857:A#2:0.457143:0.6 9.714286:G2:0.457143:0.75 "
               "10.285714:D#2:0.457143:0.5 10.857143:F2:0.457143:0.65 11.428571:G2:0.457143:0.8 12:F2:3:0.9 15:G1:1:0.7");
    EXPECT_EQ (rolling.laneTexts, (std::array<juce::String, 4> { "0:0.4:c:0.5 8:1:c:-0.5 16:0.4" }));
    expectSettings (rolling, { { "seq-length", 0.125f }, { "seq-gate", 0.85f }, { "lane1-length", 0.125f } });

    const auto& acid = row ("Acid Walk");
    EXPECT_EQ (acid.noteText, "0:C2:1:1 1:C2:0.5:0.5 1.5:C3:1:0.8 3:C2:1:0.5 4:D#2:1.5:0.9 5.667:C2:0.667:0.6 "
                              "6.333:C2:0.667:0.5 7:G2:1:0.7 9:C2:1:1 10:A#1:0.5:0.5 10.5:C2:1.5:0.8 12.75:D#2:1:0.9 "
                              "14:F2:0.5:0.6 14.5:G2:1.5:0.8");
    EXPECT_EQ (acid.laneTexts,
               (std::array<juce::String, 4> { "0:0.9:c:-0.7 3:0.1:l 4:0.6:c:-0.6 7:0.05:l 9:1:c:-0.8 12:0.1:l "
                                              "12.75:0.7:c:-0.5 16:0.1:l",
                                              "", "", "0:0.2:h 1.5:1:h 3:0.2:h 7:0.9:h 9:0.2:h 12.75:1:h 14:0.2:h" }));
    expectSettings (acid, { { "seq-length", 0.125f }, { "seq-gate", 0.9f }, { "seq-legato", 1.0f },
                            { "groove-template", 0.375f }, { "groove-amount", 0.45f }, { "groove-jitter", 0.0f } });

    const auto& euclid = row ("Euclid Five Of Seven");
    // The starts 0, 2, 3, 5 and 6 form a seven-step cycle that begins again at 7 and 14, with
    // level 1 on each cycle's first note and 0.7 on the others. The one-bar length of 16 steps
    // cuts the third cycle after its first note, since its second would start at 16.
    EXPECT_EQ (euclid.noteText, "0:C3:1:1 2:C3:1:0.7 3:C3:1:0.7 5:C3:1:0.7 6:C3:1:0.7 7:C3:1:1 9:C3:1:0.7 10:C3:1:0.7 "
                                "12:C3:1:0.7 13:C3:1:0.7 14:C3:1:1");
    EXPECT_EQ (euclid.laneTexts, (std::array<juce::String, 4> { "0:1:h 1:0.4:h 2:0.8:h 3:0.2:h 4:0.6:h" }));
    expectSettings (euclid, { { "seq-length", 0.125f }, { "seq-gate", 0.5f }, { "lane1-length", 5.0f / 128.0f },
                              { "groove-template", 0.875f }, { "groove-amount", 0.3f }, { "groove-jitter", 0.3f } });

    const auto& steps = row ("Polymeter Steps");
    EXPECT_EQ (steps.noteText, "0:C3:1:1 2.5:C3:1:0.6 5.333:C3:1:0.8 8:C3:1:1 11.5:C3:1:0.7 13.333:C3:1:0.5");
    EXPECT_EQ (steps.laneTexts, (std::array<juce::String, 4> { "0:1:h 1:0.3:h 2:0.6:h",
                                                               "0:0.2:h 1:0.9:h 2:0.5:h 3:0.7:h 4:0.1:h",
                                                               "0:1:h 1:0.4:h 2:0.8:h 3:0.2:h 4:0.6:h 5:0.3:h 6:0.9:h",
                                                               "" }));
    expectSettings (steps, { { "seq-length", 0.125f }, { "lane1-length", 3.0f / 128.0f }, { "lane2-length", 5.0f / 128.0f },
                             { "lane3-length", 7.0f / 128.0f }, { "seq-follow", 0.0f } });

    const auto& thirteen = row ("Thirteen Loop");
    EXPECT_EQ (thirteen.noteText, "0:C2:2:1 2:C3:1:0.6 4:D#2:2:0.8 7:G2:1:0.7 8:A#2:2:0.9 11:G2:1:0.6 12:F2:1:0.8");
    EXPECT_EQ (thirteen.laneTexts, (std::array<juce::String, 4> { "0:0.1:c:0.5 5:1:c:-0.5 11:0.1" }));
    // 13 / 128 of eight 4/4 bars is 13 steps, which the last note, starting at 12 with length 1,
    // fills exactly. Lane 1 runs 11 steps, so it shifts against the notes on each pass.
    expectSettings (thirteen, { { "seq-length", 13.0f / 128.0f }, { "seq-trigger", 0.75f }, { "seq-gate", 0.7f },
                                { "lane1-length", 11.0f / 128.0f }, { "lane1-trigger", 2.5f / 3.0f } });

    const auto& arpUp = row ("Arp Up");
    EXPECT_EQ (arpUp.noteText, "");
    EXPECT_EQ (arpUp.laneTexts, (std::array<juce::String, 4> {}));
    // Choices are written as the middle of their part of the range, (index + 0.5) / count. A value
    // on a boundary could truncate to the neighbouring index after float rounding; the middle
    // cannot.
    expectSettings (arpUp, { { "arp-on", 1.0f }, { "arp-mode", 0.5f / 12.0f }, { "arp-octaves", 0.375f },
                             { "note-rate", 4.5f / 6.0f }, { "arp-repeats", 0.375f }, { "arp-gate", 0.6f },
                             { "arp-shift", 0.78f }, { "arp-shift-cycles", 0.1875f }, { "arp-shift-dir", 0.125f },
                             { "groove-template", 0.875f }, { "groove-amount", 0.3f }, { "groove-jitter", 0.2f } });

    const auto& ribbons = row ("Gate Ribbons");
    EXPECT_EQ (ribbons.noteText, "");
    EXPECT_EQ (ribbons.laneTexts, (std::array<juce::String, 4> { "0:1:h 1:0:h 2:0.8:h", "0:1:h 1:0.5:h 2:0:h 3:0.7:h 4:0:h",
                                                                 "0:0:c:0.6 3:1:c:-0.6 7:0",
                                                                 "0:0.9:h 1:0.1:h 2:0.6:h 3:0.1:h 4:1:h 5:0.3:h 6:0.1:h "
                                                                 "7:0.7:h 8:0.2:h" }));
    expectSettings (ribbons, { { "seq-notes", 0.0f }, { "lane1-length", 3.0f / 128.0f }, { "lane2-length", 5.0f / 128.0f },
                               { "lane3-length", 7.0f / 128.0f }, { "lane4-length", 9.0f / 128.0f },
                               { "lane1-trigger", 2.5f / 3.0f }, { "lane2-trigger", 2.5f / 3.0f },
                               { "lane3-trigger", 2.5f / 3.0f }, { "lane4-trigger", 2.5f / 3.0f }, { "lane1-level", 1.0f },
                               { "lane2-level", 0.8f }, { "lane3-level", 0.6f }, { "lane4-level", 0.45f },
                               { "lane4-bipolar", 1.0f } });
}

// The two sets differ by one row: "Converge Decay" has no notes but still sets a sequence length.
// Each row without a length therefore also has no notes.
TEST (BuiltInPatternTable, TwelveRowsHaveNoNotesAndElevenNoSequenceLength)
{
    const std::set<juce::String> withoutNotes { "Arp Up", "Arp Up Down Wide", "Arp Triplets", "Converge Decay",
                                                "Random Fifths", "Latched Chord Grain", "Pinky Drift Down",
                                                "As Played Scatter", "Mirror Ladder", "Thumb Pulse", "Falling Random",
                                                "Gate Ribbons" };
    EXPECT_EQ (namesWhere ([] (const FactoryPattern& r) { return r.noteText.isEmpty(); }), withoutNotes);
    // A row with a note text yields notes.
    for (const auto& r : factoryPatterns())
        EXPECT_EQ (parseNoteText (r.noteText).empty(), r.noteText.isEmpty()) << r.name;

    const std::set<juce::String> withoutLength { "Arp Up", "Arp Up Down Wide", "Arp Triplets", "Random Fifths",
                                                 "Latched Chord Grain", "Pinky Drift Down", "As Played Scatter",
                                                 "Mirror Ladder", "Thumb Pulse", "Falling Random", "Gate Ribbons" };
    EXPECT_EQ (namesWhere ([] (const FactoryPattern& r) { return findSetting (r, "seq-length") == nullptr; }), withoutLength);
}

TEST (BuiltInPatternTable, SequenceLengthsFollowTheirCountedDistribution)
{
    // The float keys must match exactly. Lengths such as 13 / 128 have a power of two as divisor
    // and are exact in binary, but 0.1175 is not, so the table has to hold the same nearest float.
    // Rows without the setting are skipped, so the counts add up to 40, which is 51 less the 11
    // rows listed in the previous test.
    std::map<float, int> counts;
    for (const auto& r : factoryPatterns())
        if (const auto* s = findSetting (r, "seq-length"))
            ++counts[s->value];

    const std::map<float, int> expected { { 0.125f, 26 }, { 0.25f, 5 },        { 0.5f, 2 },         { 0.375f, 1 },
                                          { 1.0f, 1 },    { 0.0625f, 2 },      { 13.0f / 128.0f, 2 }, { 0.1175f, 1 } };
    EXPECT_EQ (counts, expected);

    // Ties the unusual lengths to their rows, because the counts alone would still match if two
    // rows swapped lengths.
    const std::pair<const char*, float> named[] = { { "Pitch Lane Wander", 1.0f },        { "Double Time Stumble", 0.0625f },
                                                    { "Four Times Buzz", 0.0625f },       { "Thirteen Loop", 13.0f / 128.0f },
                                                    { "Euclid Five In Thirteen", 13.0f / 128.0f }, { "Short Bar Drift", 0.1175f } };
    for (const auto& [name, value] : named)
    {
        const auto* s = findSetting (row (name), "seq-length");
        ASSERT_NE (s, nullptr) << name;
        EXPECT_EQ (s->value, value) << name;
    }
}

TEST (BuiltInPatternTable, NamesAgreeWithTheSignatureRateAndModeTheyUse)
{
    const std::map<juce::String, int> signatures { { "Five Four Line", 2 }, { "Broken Clave 5/4", 2 }, { "Seven Up", 3 },
                                                   { "Seven Four Skip", 3 }, { "Six Eight Roll", 4 },
                                                   { "Six Eight Lurch", 4 } };
    const std::map<juce::String, float> rates { { "Half Time Limp", 0.25f }, { "Double Time Stumble", 0.75f },
                                                { "Quarter Speed Swell", 0.0f }, { "Four Times Buzz", 1.0f } };
    const std::map<juce::String, int> modes { { "Arp Up", 0 },         { "Arp Up Down Wide", 2 }, { "Converge Decay", 4 },
                                              { "Diverge Pair", 5 },   { "Thumb Pulse", 6 },      { "Pinky Drift Down", 7 },
                                              { "Falling Random", 8 }, { "As Played Scatter", 10 },
                                              { "Latched Chord Grain", 11 } };
    const auto& modeNames = *choiceNamesFor ("arp-mode");
    const auto& signatureNames = *choiceNamesFor ("seq-signature");

    for (const auto& r : factoryPatterns())
    {
        // Only the rows named after a meter leave 4/4, and each uses its own.
        const auto* signature = findSetting (r, "seq-signature");
        // Checked in both directions: a listed row must state its signature, and an unlisted row
        // must not state one at all, not even the default 4/4.
        if (const auto it = signatures.find (r.name); it != signatures.end())
        {
            ASSERT_NE (signature, nullptr) << r.name;
            EXPECT_EQ (signatureOf (r), it->second) << r.name << " plays " << signatureNames[signatureOf (r)];
        }
        else
        {
            EXPECT_EQ (signature, nullptr) << r.name;
        }

        // Only the rows named after a speed change it.
        const auto* rate = findSetting (r, "seq-rate");
        if (const auto it = rates.find (r.name); it != rates.end())
        {
            ASSERT_NE (rate, nullptr) << r.name;
            EXPECT_EQ (rate->value, it->second) << r.name;
        }
        else
        {
            EXPECT_EQ (rate, nullptr) << r.name;
        }

        if (const auto it = modes.find (r.name); it != modes.end())
        {
            // A fallback of -1 makes a missing arp-mode fail for each listed row; with 0, "Arp Up"
            // would pass without setting it. The message uses 0 instead, because its result
            // indexes modeNames and must not be negative.
            EXPECT_EQ (choiceIndex (r, "arp-mode", 12, -1), it->second)
                << r.name << " plays " << modeNames[choiceIndex (r, "arp-mode", 12, 0)];
        }
    }

    // "Random Fifths" plays one of the two random modes ("Random", "Rand x2").
    const int randomFifths = choiceIndex (row ("Random Fifths"), "arp-mode", 12, -1);
    EXPECT_TRUE (randomFifths == 8 || randomFifths == 9) << randomFifths;
    const auto* latch = findSetting (row ("Latched Chord Grain"), "arp-latch");
    ASSERT_NE (latch, nullptr);
    EXPECT_EQ (latch->value, 1.0f);
}

// Membership goes by category, not by name. note-rate is counted with the arpeggiator settings
// although it lacks their prefix, so a row in another category may not set it either.
TEST (BuiltInPatternTable, ArpeggiatorRowsSetTheArpeggiatorAndNoOtherRowDoes)
{
    for (const auto& r : factoryPatterns())
    {
        bool anyArp = false;
        for (const auto& s : r.settings)
            anyArp = anyArp || s.id.startsWith ("arp-") || s.id == "note-rate";

        if (isArpRow (r))
        {
            const auto* on = findSetting (r, "arp-on");
            ASSERT_NE (on, nullptr) << r.name;
            EXPECT_EQ (on->value, 1.0f) << r.name;
            for (const char* id : { "arp-mode", "arp-octaves", "note-rate", "arp-gate" })
                EXPECT_NE (findSetting (r, id), nullptr) << r.name << " " << id;
        }
        else
        {
            EXPECT_FALSE (anyArp) << r.name;
        }
    }
}

TEST (BuiltInPatternTable, SettingsUseTheTablesIdsOnceEachWithValuesInRange)
{
    std::set<juce::String> expected { "seq-notes", "seq-length", "seq-signature", "seq-trigger", "seq-follow", "seq-rate",
                                      "seq-gate", "seq-legato", "arp-on", "arp-mode", "arp-octaves", "note-rate",
                                      "arp-rate-mult", "arp-gate", "arp-repeats", "arp-latch", "arp-shift",
                                      "arp-shift-cycles", "arp-shift-dir", "arp-velocity", "arp-vel-target",
                                      "arp-vel-decay", "groove-template", "groove-amount", "groove-jitter", "lane1-loop" };
    // The lanes are not symmetrical: lane 1 alone has a loop entry in the list above, and only
    // lanes 2 to 4 get a bipolar one.
    for (int lane = 1; lane <= 4; ++lane)
        for (const char* control : { "-length", "-trigger", "-rate", "-level" })
            expected.insert ("lane" + juce::String (lane) + control);
    for (int lane = 2; lane <= 4; ++lane)
        expected.insert ("lane" + juce::String (lane) + "-bipolar");

    std::set<juce::String> used;
    for (const auto& r : factoryPatterns())
    {
        EXPECT_GE (r.settings.size(), 2u) << r.name;
        std::set<juce::String> inRow;
        for (const auto& s : r.settings)
        {
            // insert reports false for an id already seen in this row. A repeat would be hidden
            // from the other tests, because findSetting stops at the first entry.
            EXPECT_TRUE (inRow.insert (s.id).second) << r.name << " sets " << s.id << " twice";
            EXPECT_TRUE (settingIds().contains (s.id)) << r.name << " " << s.id;
            EXPECT_GE (s.value, 0.0f) << r.name << " " << s.id;
            EXPECT_LE (s.value, 1.0f) << r.name << " " << s.id;
            used.insert (s.id);
        }
    }
    // Equality works both ways: a row using an id outside the list fails, and so does a listed id
    // that no row uses any more. Removing the last use of a setting therefore means shortening the
    // list.
    EXPECT_EQ (used, expected);
}

TEST (BuiltInPatternTable, NotesLieBetweenF1AndC5AndPlayInsideTheSequence)
{
    for (const auto& r : factoryPatterns())
    {
        // The default of 0.5, four bars, never decides a note check, because the rows without
        // seq-length have no notes.
        const double length = lengthTicks (r, "seq-length", 0.5f);
        for (const auto& note : parseNoteText (r.noteText))
        {
            EXPECT_GE (note.pitch, 29) << r.name;
            EXPECT_LE (note.pitch, 72) << r.name;
            EXPECT_GE (note.start, 0) << r.name;
            EXPECT_LT (note.start, length) << r.name << ": a note past the end never plays";
            EXPECT_GE (note.len, 1) << r.name;
            EXPECT_GT (note.level, 0.0f) << r.name << ": a silent note never plays";
            EXPECT_LE (note.level, 1.0f) << r.name;
        }
    }
}

TEST (BuiltInPatternTable, LaneTextsFollowTheirMarksAndFitTheirLaneLengths)
{
    for (const auto& r : factoryPatterns())
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto& text = r.laneTexts[(size_t) lane];
            const auto id = "lane" + juce::String (lane + 1) + "-length";
            const auto label = r.name + " lane " + juce::String (lane + 1);

            // Curve points bend between -0.8 and 0.7; line and hold points carry no tension.
            juce::StringArray tokens;
            tokens.addTokens (text, " ", {});
            for (const auto& token : tokens)
            {
                juce::StringArray fields;
                fields.addTokens (token, ":", {});
                ASSERT_GE (fields.size(), 2) << label;
                // A point with only a time and a value, such as "16:0.3", counts as a curve point
                // with tension 0.
                const auto mark = fields.size() > 2 ? fields[2] : juce::String ("c");
                EXPECT_TRUE (mark == "c" || mark == "h" || mark == "l") << label << " " << token;
                if (mark == "c")
                {
                    const float tension = fields.size() > 3 ? fields[3].getFloatValue() : 0.0f;
                    EXPECT_GE (tension, -0.8f) << label << " " << token;
                    EXPECT_LE (tension, 0.7f) << label << " " << token;
                }
                else
                {
                    EXPECT_LE (fields.size(), 3) << label << " " << token;
                }
            }

            const auto points = parseLaneText (text);
            if (points.empty())
                continue;

            // No point lies beyond the lane's length.
            const double length = lengthTicks (r, id, 0.5f);
            // The end itself is allowed here, unlike for notes, because a lane may close with a
            // point on its last tick. "Rolling Line" ends at step 16, 20160 ticks, in a lane of
            // exactly one bar.
            for (const auto& p : points)
                EXPECT_LE (p.tick, length) << label;

            // A stepped lane (holds on the steps from 0) is as long as its steps.
            bool stepped = true;
            // Each point must be a hold, shape 1, at its own index times 1260 ticks. The fourth
            // lane of "Acid Walk" consists of holds, but its second one is at step 1.5, so it is
            // not stepped and its length is not tied to its point count.
            for (size_t i = 0; i < points.size(); ++i)
                stepped = stepped && points[i].shape == 1 && points[i].tick == (std::int32_t) (i * 1260);
            if (stepped)
            {
                EXPECT_EQ (length, (double) points.size() * 1260.0) << label;
            }
        }
    }
}

TEST (BuiltInPatternTable, RunsAreWrittenWithTheirBuilders)
{
    // Notes of a run have the run's length: span / count times the length factor.
    const auto countWithLength = [] (const char* name, double span, int count, double factor)
    {
        // The length goes through six-decimal text before it becomes ticks, repeating the rounding
        // of lengths stored in the note text. For seven notes over 4 steps at 0.6 this gives
        // "0.342857", then 431.99982, which rounds to 432 ticks. The comparison is an exact
        // integer match, so skipping the text step could miss by a tick when a product lies near a
        // half.
        const auto len = (std::int32_t) std::lround (std::stod (juce::String (factor * span / count, 6).toStdString()) * 1260.0);
        int n = 0;
        for (const auto& note : parseNoteText (row (name).noteText))
            n += note.len == len ? 1 : 0;
        return n;
    };
    // The totals are whole multiples of the run size: 15 is three times five, 14 twice seven, 18
    // twice nine, and the last is a single run of five. A factor above 1, as in the last row,
    // makes notes longer than their spacing, so they overlap: 1.92 steps long at 1.6 steps apart.
    EXPECT_EQ (countWithLength ("Quintuplet Crawl", 8, 5, 0.7), 15);
    EXPECT_EQ (countWithLength ("Seven Against Four", 4, 7, 0.6), 14);
    EXPECT_EQ (countWithLength ("Nine Rain", 4, 9, 0.5), 18);
    EXPECT_EQ (countWithLength ("Legato Glide Knots", 8, 5, 1.2), 5);

    // The expected text comes from euclidNotes itself, so a change to that builder moves this
    // expectation too, unlike the literal text checked for "Euclid Five Of Seven".
    EXPECT_EQ (row ("Euclid Seven Of Eleven").noteText, euclidNotes (7, 11, 16, 1.0f));
    EXPECT_EQ (row ("Euclid Five In Thirteen").noteText, euclidNotes (5, 13, 13, 1.0f));
}
} // namespace brevalon::patternstorage
