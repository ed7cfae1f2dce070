/*
 * Checks which way of showing and parsing values attributesForId picks for a parameter ID, with
 * and without the effect-slot flag. Attributes objects hold functions and have no equality, so
 * each is reduced to a fingerprint of shown texts and parsed numbers, and the fingerprints are
 * compared. The expected groups are written out by hand; checkAssignment walks IDs taken from the
 * parameter tables against them and expects a percentage for an ID in no group. The totals it
 * returns are then pinned, so a change in the tables is noticed. The last test takes single IDs on
 * which several rules could compete.
 */
#include "engine/params/AttributeChoice.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "engine/params/ValueText.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using Attributes = juce::AudioParameterFloatAttributes;

// What an attributes object shows and reads at a handful of probes; two objects
// with the same fingerprint display and parse alike.
std::vector<std::string> fingerprint (const Attributes& a)
{
    // The result is eight shown texts followed by nine parsed values, 17 strings in a fixed order,
    // so two fingerprints can be compared element by element.
    std::vector<std::string> result;
    for (float v : { 0.0f, 0.013f, 0.25f, 0.5f, 0.61f, 0.75f, 0.9f, 1.0f })
        result.push_back (valueToText (a, v).toStdString());
    // The typed probes mix plain numbers, units, a multiplier and words, because attributes that
    // show alike may still parse differently. Six decimals turn each parsed value into text, which
    // also hides differences too small to matter.
    for (const char* typed : { "5", "-3", "250 ms", "1k", "off", "lim", "exp", "C", "40" })
        result.push_back (juce::String (textToValue (a, typed), 6).toStdString());
    return result;
}

struct Expectation
{
    std::string kind;
    std::function<Attributes()> make;
};

// The published assignment of one group of IDs.
struct Group
{
    // Serves both as the label in failure messages and as the key of the counts, so groups with
    // the same kind would be added up under one total.
    const char* kind;
    std::vector<std::string> ids;
    // Takes the ID because the choice group needs it to find that ID's own list; the other groups
    // ignore the argument.
    std::function<Attributes (const std::string&)> make;
};

// Both ends are included: ("fx-slot", 1, 6, "-lane") gives the six IDs fx-slot1-lane to
// fx-slot6-lane. When from is greater than to, the result is empty.
std::vector<std::string> numbered (const std::string& before, int from, int to, const std::string& after)
{
    std::vector<std::string> ids;
    for (int n = from; n <= to; ++n)
        ids.push_back (before + std::to_string (n) + after);
    return ids;
}

// Appends the parts in the order given and does not remove repeats.
std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

Attributes choiceFor (const std::string& id)
{
    const auto* names = choiceNamesFor (juce::String (id));
    // An ASSERT would need a function returning void, so this only records the failure and the
    // code runs on. That is why the next line falls back to an empty list instead of dereferencing
    // null.
    EXPECT_NE (names, nullptr) << id;
    return choiceListAttributes (names != nullptr ? *names : juce::StringArray());
}

std::vector<Group> genericGroups()
{
    // Six LFOs with five controls each give 30 of the 66 choice IDs.
    std::vector<std::string> lfoChoices;
    for (int n = 1; n <= 6; ++n)
        for (const char* control : { "-direction", "-grid", "-grid-down", "-levels", "-trigger" })
            lfoChoices.push_back ("lfo" + std::to_string (n) + control);

    return {
        { "choice",
          joined ({ { "chord-inversion", "chord-type", "filter-slope", "filter-type", "filter2-slope", "filter2-type",
                      "filter3-slope", "filter3-type", "filter4-slope", "filter4-type" },
                    numbered ("fx-slot", 1, 6, ""), numbered ("fx-slot", 1, 6, "-lane"), { "groove-template" }, lfoChoices,
                    { "noise-type", "noise2-type", "noise3-type", "oversampling", "porta-curve", "scale-type",
                      "sub-octave", "sub-wave" },
                    numbered ("track", 1, 4, "-source"), { "voice-priority" } }),
          choiceFor },
        { "envelope time",
          { "filter-attack", "filter-decay", "filter-release", "filter2-attack", "filter2-decay", "filter2-release",
            "filter3-attack", "filter3-decay", "filter3-release" },
          [] (const std::string&) { return Attributes (envelopeTimeAttributes); } },
        { "pan",
          { "osc1-route-pan", "noise-route-pan", "osc2-route-pan", "noise2-route-pan", "osc3-route-pan", "noise3-route-pan",
            "sub-route-pan", "filter1-out-pan", "filter2-out-pan", "filter3-out-pan", "fx-lane-a-pan", "fx-lane-b-pan" },
          [] (const std::string&) { return Attributes (panAttributes); } },
        { "bipolar decibel 12", { "eq-low", "eq-mid", "eq-high" },
          [] (const std::string&) { return bipolarDecibelAttributes (12); } },
        { "bipolar off", { "filter-key", "filter2-key", "filter3-key" },
          [] (const std::string&) { return Attributes (bipolarOffAttributes); } },
        { "cutoff", { "filter2-cutoff", "filter3-cutoff", "filter4-cutoff" },
          [] (const std::string&) { return Attributes (cutoffAttributes); } },
        { "exp frequency 200..8000", { "eq-mid-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (200, 8000); } },
        { "limiter ceiling", { "limiter-ceiling" }, [] (const std::string&) { return Attributes (limiterCeilingAttributes); } },
        { "cents", { "sub-tune" }, [] (const std::string&) { return bipolarUnitAttributes (50, " ct"); } },
        { "octaves", { "vel-filter" }, [] (const std::string&) { return bipolarUnitAttributes (3, " oct"); } },
        { "boost decibel", { "voice-gain" }, [] (const std::string&) { return boostDecibelAttributes(); } },
    };
}

// Kept apart from the generic groups because an ID can mean something else inside an effect slot:
// eq-mid-freq ends at 6000 here but at 8000 in the generic list.
std::vector<Group> effectGroups()
{
    return {
        { "choice",
          { "drive-type", "flanger-polarity", "phaser-stages", "delay-mode", "reverb-type", "ruin-mode", "fx-filter-type",
            "fx-filter-slope", "shift-range" },
          choiceFor },
        { "drive-lo-cut", { "drive-lo-cut" }, [] (const std::string&) { return exponentialFrequencyAttributes (20, 600); } },
        { "delay-lo-cut", { "delay-lo-cut" }, [] (const std::string&) { return exponentialFrequencyAttributes (20, 2000); } },
        { "delay-hi-cut", { "delay-hi-cut" }, [] (const std::string&) { return exponentialFrequencyAttributes (400, 18000); } },
        { "delay-clock", { "delay-clock" }, [] (const std::string&) { return exponentialFrequencyAttributes (25000, 200000); } },
        { "reverb-lo-cut", { "reverb-lo-cut" }, [] (const std::string&) { return exponentialFrequencyAttributes (20, 1200); } },
        { "eq-low-freq", { "eq-low-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (40, 500); } },
        { "eq-mid-freq", { "eq-mid-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (200, 6000); } },
        { "eq-high-freq", { "eq-high-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (1500, 16000); } },
        { "ring-freq", { "ring-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (0.5f, 4000); } },
        { "reson-freq", { "reson-freq" }, [] (const std::string&) { return exponentialFrequencyAttributes (40, 6000); } },
        { "delay-time", { "delay-time" }, [] (const std::string&) { return exponentialTimeAttributes (0.001f, 10); } },
        { "convolution-size", { "convolution-size" }, [] (const std::string&) { return exponentialTimeAttributes (0.15f, 6); } },
        { "squash-release", { "squash-release" }, [] (const std::string&) { return exponentialTimeAttributes (0.005f, 0.8f); } },
        { "envelope time", { "string-decay", "punch-attack" }, [] (const std::string&) { return Attributes (envelopeTimeAttributes); } },
        { "bit depth", { "crush-bits", "delay-bits" }, [] (const std::string&) { return Attributes (bitDepthAttributes); } },
        { "linear ms", { "reverb-pre", "convolution-pre" }, [] (const std::string&) { return linearMillisecondsAttributes (0.25f); } },
        { "plus-minus cents", { "pitch-spread" }, [] (const std::string&) { return plusMinusCentsAttributes (25); } },
        { "bipolar hertz", { "shift-freq" }, [] (const std::string&) { return bipolarHertzAttributes (1000); } },
        { "exp plain", { "eq-mid-q" }, [] (const std::string&) { return exponentialPlainAttributes (0.3f, 8); } },
        { "bipolar decibel 18", { "eq-low-gain", "eq-mid-gain", "eq-high-gain" },
          [] (const std::string&) { return bipolarDecibelAttributes (18); } },
        { "bipolar decibel 24", { "squash-output" }, [] (const std::string&) { return bipolarDecibelAttributes (24); } },
        { "squash ceiling", { "squash-ceiling" }, [] (const std::string&) { return Attributes (squashCeilingAttributes); } },
        { "ratio", { "squash-ratio" }, [] (const std::string&) { return Attributes (ratioAttributes); } },
        { "squash attack", { "squash-attack" }, [] (const std::string&) { return Attributes (squashAttackAttributes); } },
    };
}

// Checks every ID against its group (or percent when it is in none) and
// returns how many IDs each group and percent received.
std::map<std::string, int> checkAssignment (const std::vector<std::string>& ids, const std::vector<Group>& groups, bool inFxSlot)
{
    // Turns the groups round into a lookup by ID. The pointers refer into the caller's vector,
    // which outlives this call; an ID listed in two groups would keep the later one.
    std::map<std::string, const Group*> groupOf;
    for (const auto& g : groups)
        for (const auto& id : g.ids)
            groupOf[id] = &g;

    const std::set<std::string> present (ids.begin(), ids.end());
    // The loop further down visits only the IDs passed in, so an expected ID that is missing or
    // misspelt would go unnoticed without this pass.
    for (const auto& [id, g] : groupOf)
        EXPECT_EQ (present.count (id), 1u) << id << " (" << g->kind << ") is not among the IDs checked";

    std::map<std::string, int> counts;
    // Worked out once, since it is the same for each ID that belongs to no group.
    const auto percent = fingerprint (percentAttributes);

    for (const auto& id : ids)
    {
        // The flag is passed through unchanged, so one run checks either the generic or the
        // in-slot assignment, not both.
        const auto actual = fingerprint (attributesForId (juce::String (id), inFxSlot));
        const auto found = groupOf.find (id);

        if (found == groupOf.end())
        {
            EXPECT_EQ (actual, percent) << id << " should show a percentage";
            ++counts["percent"];
        }
        else
        {
            EXPECT_EQ (actual, fingerprint (found->second->make (id))) << id << " should be " << found->second->kind;
            ++counts[found->second->kind];
        }
    }
    return counts;
}

TEST (AttributeChoice, GenericParametersGetThePublishedAssignment)
{
    std::vector<std::string> ids;
    // The IDs come from the defaults table rather than a list in this test, so a new generic row
    // is checked automatically.
    for (const auto& row : parameterDefaults)
        if (row.generic == 1)
            ids.emplace_back (row.id);
    // Pinned before the check: a new row stops the test here until its expected assignment has
    // been considered and the totals below updated.
    ASSERT_EQ (ids.size(), 306u);

    const auto counts = checkAssignment (ids, genericGroups(), false);
    // at() throws when a kind received no IDs, which fails the test, whereas operator[] would need
    // a non-const map and quietly add a zero.
    EXPECT_EQ (counts.at ("choice"), 66);
    EXPECT_EQ (counts.at ("envelope time"), 9);
    EXPECT_EQ (counts.at ("pan"), 12);
    EXPECT_EQ (counts.at ("bipolar decibel 12"), 3);
    EXPECT_EQ (counts.at ("bipolar off"), 3);
    EXPECT_EQ (counts.at ("cutoff"), 3);
    // The remainder: the six group totals above make 96, and five kinds with one ID each bring
    // that to 101, so 306 - 101 = 205 are left as percentages.
    EXPECT_EQ (counts.at ("percent"), 205);
}

TEST (AttributeChoice, EffectParametersGetThePublishedAssignment)
{
    std::vector<std::string> ids;
    // Starts at type 1, so row 0 adds no IDs. An ID used by several effects is added, and counted,
    // once for each of them.
    for (int t = 1; t < fxrack::effectTypeCount; ++t)
        for (int i = 0; i < fxrack::parameterCount (t); ++i)
        {
            const std::string id = fxrack::effectParameters[t].parameter[i];
            // These two IDs are in no effect group and are not expected to show a percentage
            // either, so they are kept out of the 157.
            if (id != "delay-sync" && id != "ping-pong")
                ids.push_back (id);
        }
    ASSERT_EQ (ids.size(), 157u);

    const auto counts = checkAssignment (ids, effectGroups(), true);
    EXPECT_EQ (counts.at ("choice"), 9);
    // effectGroups names 38 IDs, nine of them choices, which leaves 157 - 38 = 119.
    EXPECT_EQ (counts.at ("percent"), 119);
}

TEST (AttributeChoice, RuleOrderEdgeCases)
{
    // Returns a bool instead of asserting, so that the same helper can prove a match as well as a
    // mismatch.
    const auto is = [] (const char* id, bool inFxSlot, const Attributes& expected)
    { return fingerprint (attributesForId (id, inFxSlot)) == fingerprint (expected); };

    EXPECT_TRUE (is ("eq-mid-freq", false, exponentialFrequencyAttributes (200, 8000)));
    EXPECT_TRUE (is ("eq-mid-freq", true, exponentialFrequencyAttributes (200, 6000)));
    // Shows that the probes can tell an upper end of 6000 from one of 8000; without it, the two
    // checks above could pass on fingerprints too coarse to differ.
    EXPECT_FALSE (is ("eq-mid-freq", true, exponentialFrequencyAttributes (200, 8000)));

    // Time rule: suffixes, exceptions and the "lfo" prefix.
    EXPECT_TRUE (is ("lfo2-delay", false, percentAttributes));
    // The generic groups stop at lfo6, so this ID must be caught by its prefix and not by a table
    // entry.
    EXPECT_TRUE (is ("lfo9-release", false, percentAttributes));
    // From here to filter-curve-attack, each ID ends like an envelope time but is an exception
    // that stays a percentage.
    EXPECT_TRUE (is ("compressor-release", false, percentAttributes));
    EXPECT_TRUE (is ("limiter-release", false, percentAttributes));
    EXPECT_TRUE (is ("arp-vel-decay", false, percentAttributes));
    EXPECT_TRUE (is ("transient-attack", false, percentAttributes));
    EXPECT_TRUE (is ("filter-curve-attack", false, percentAttributes));
    // The suffix rule holds inside an effect slot too.
    EXPECT_TRUE (is ("string-decay", true, envelopeTimeAttributes));
    // A made-up ID shows that the suffix alone is enough to select the envelope time.
    EXPECT_TRUE (is ("anything-hold", false, envelopeTimeAttributes));
    EXPECT_TRUE (is ("x-delay", true, envelopeTimeAttributes));
    EXPECT_TRUE (is ("Compressor-release", false, envelopeTimeAttributes)); // the exceptions match exactly

    // Exact table IDs come before the choice lists and the sets.
    EXPECT_TRUE (is ("delay-time", false, exponentialTimeAttributes (0.001f, 10)));
    EXPECT_TRUE (is ("voice-gain", false, boostDecibelAttributes()));

    // Choice keys are matched exactly, with no slot-prefix fallback here.
    EXPECT_TRUE (is ("fx-slot2-delay-mode", false, percentAttributes));
    // The capital S misses the entry for sub-tune, so the ID falls through to a percentage instead
    // of cents.
    EXPECT_TRUE (is ("Sub-tune", false, percentAttributes));
    EXPECT_TRUE (is ("macro4", false, percentAttributes));

    // Normalised 0 and 1 are the two ends of the span, so a span of 3 octaves reads -3.00 to
    // +3.00. The text carries an explicit plus sign, two decimals and the unit.
    EXPECT_EQ (valueToText (attributesForId ("vel-filter", false), 1.0f), "+3.00 oct");
    EXPECT_EQ (valueToText (attributesForId ("vel-filter", false), 0.0f), "-3.00 oct");
    EXPECT_EQ (valueToText (attributesForId ("sub-tune", false), 0.0f), "-50.00 ct");
    EXPECT_EQ (valueToText (attributesForId ("sub-tune", false), 1.0f), "+50.00 ct");
}
} // namespace
