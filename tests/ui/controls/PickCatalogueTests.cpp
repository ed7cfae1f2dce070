// The grouped catalogues of morph modes, waves, noise types and LFO shapes.

#include "engine/params/ChoiceLists.h"
#include "ui/controls/PickCatalogues.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>

namespace brevalon
{
namespace
{
    // Flattens the groups in order, so an index into the result counts across group boundaries:
    // with group sizes 10, 4, 4 and 1, index 10 is the first label of the second group. The index
    // checks further down rely on this.
    juce::StringArray itemsOf (const StopSet& catalogue)
    {
        juce::StringArray items;
        for (const auto& g : catalogue.groups)
            items.addArray (g.labels);
        return items;
    }

    juce::StringArray headingsOf (const StopSet& catalogue)
    {
        juce::StringArray headings;
        for (const auto& g : catalogue.groups)
            headings.add (g.heading);
        return headings;
    }

    // Gives one count per heading, in the same order as headingsOf, so the two lists can be
    // checked side by side against a row of the table.
    std::vector<int> groupSizes (const StopSet& catalogue)
    {
        std::vector<int> sizes;
        for (const auto& g : catalogue.groups)
            sizes.push_back (g.labels.size());
        return sizes;
    }
} // namespace

TEST (PickCatalogues, TitlesHeadingsAndCounts)
{
    // The sizes add up to 19 morph modes, 73 waves, 35 noise types and 72 shapes. A label moved
    // between groups leaves such a total alone but still changes two of the sizes, and one added
    // or removed changes one.
    const struct
    {
        const char* what;
        StopSet catalogue;
        const char* title;
        juce::StringArray headings;
        std::vector<int> sizes;
    } cases[] = {
        { "morph", morphCatalogue(), "MORPH", { "Phase", "Distortion", "Modulation", "Harmonic" }, { 10, 4, 4, 1 } },
        { "wavetable", wavetableCatalogue(), "WAVETABLE",
          { "Basic Shapes", "Bells & Mallets", "Keys", "Phase & FM", "Shaped Waves", "Strings & Winds", "Textures", "Vocal" },
          { 9, 7, 7, 16, 14, 3, 11, 6 } },
        { "noise", noiseCatalogue(), "NOISE", { "Coloured", "Percussive", "Environment", "Granular", "Deep" }, { 6, 10, 7, 6, 6 } },
        { "shape", shapeCatalogue(), "SHAPE",
          { "BASIC", "RAMPS", "PULSES", "RHYTHMS", "STAIRS", "RANDOM", "ACCENTS", "DECAYS", "CLIMBS", "MELODIC", "SWELLS",
            "WOBBLES", "KICKS", "ENVELOPES" },
          { 5, 7, 6, 7, 3, 4, 7, 6, 4, 6, 5, 4, 4, 4 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.catalogue.title, c.title) << c.what;
        EXPECT_EQ (headingsOf (c.catalogue), c.headings) << c.what;
        EXPECT_EQ (groupSizes (c.catalogue), c.sizes) << c.what;
    }
}

// Every item is the text of a choice of its parameter: in choice order where
// the catalogue keeps it, and each choice once.
TEST (PickCatalogues, ItemsAreTheChoicesOfTheirParameters)
{
    // A catalogue may serve several parameters, as noise does here. Waves are regrouped under
    // headings, so their positions do not follow the choices and that row leaves the position
    // check out.
    const struct
    {
        const char* parameterId;
        StopSet catalogue;
        bool inChoiceOrder;
    } cases[] = {
        { "osc1-morph-type", morphCatalogue(), true },
        { "osc2-wave", wavetableCatalogue(), false },
        { "noise-type", noiseCatalogue(), true },
        { "noise3-type", noiseCatalogue(), true },
        { "lfo1-wave", shapeCatalogue(), true },
    };
    for (const auto& c : cases)
    {
        const auto* choices = choiceNamesFor (c.parameterId);
        // Stops before the pointer is used below. An unknown id therefore ends the whole test,
        // leaving later rows unchecked.
        ASSERT_NE (choices, nullptr) << c.parameterId;
        const auto items = itemsOf (c.catalogue);
        // Equal sizes keep the lookup by position in range. Together with the distinct and
        // contained checks they also prove that no choice is left out.
        ASSERT_EQ (items.size(), choices->size()) << c.parameterId;
        std::set<juce::String> distinct (items.begin(), items.end());
        EXPECT_EQ ((int) distinct.size(), items.size()) << c.parameterId << ": each choice once";
        for (int i = 0; i < items.size(); ++i)
        {
            EXPECT_TRUE (choices->contains (items[i])) << c.parameterId << ": \"" << items[i] << "\" is no choice";
            if (c.inChoiceOrder)
            {
                EXPECT_EQ (items[i], (*choices)[i]) << c.parameterId << " position " << i;
            }
        }
    }
}

TEST (PickCatalogues, OrdersWithinGroups)
{
    // The ten Phase modes fill indices 0 to 9, so index 10 opens the Distortion group.
    const auto morph = itemsOf (morphCatalogue());
    EXPECT_EQ (morph[10], "Clip");

    // Waves sort naturally within their group, groups by heading.
    const auto waves = wavetableCatalogue();
    EXPECT_EQ (waves.groups.front().labels,
               juce::StringArray ({ "Saw Opening", "Saw Rolloff", "Saw Stack", "Saw To Square", "Sine Warp", "Square Width",
                                    "Super Saw", "Triangle Bright", "Triangle To Square" }));
    EXPECT_EQ (waves.groups.back().labels,
               juce::StringArray ({ "FM Formant", "Formant Buzz", "Formant Pair", "Formant Voice", "Formant Width", "Vowel Path" }));
    // Group 3 holds 16 labels, so 0 and 15 are its first and last, the two ends of the sorted
    // order.
    EXPECT_EQ (waves.groups[3].labels[0], "FM Bell");
    EXPECT_EQ (waves.groups[3].labels[15], "Ring Modulated");

    const auto shapes = shapeCatalogue();
    EXPECT_EQ (shapes.groups[4].labels[2], "Stairs Up/Dn");
    EXPECT_EQ (shapes.groups[2].labels[1], "Pulse 1/4");
    // With 72 shapes, index 71 is the very last one, the end of the fourteenth group.
    EXPECT_EQ (itemsOf (shapes)[71], "Swell And Cut");

    const auto noise = noiseCatalogue();
    EXPECT_EQ (noise.groups[1].labels[0], "Hi-Hat Closed");
    // Likewise the last of 35 noise types.
    EXPECT_EQ (itemsOf (noise)[34], "Bass Drone");
}

// The noise and shape catalogues are what a control's spec asks for its stops.
static_assert (std::is_same_v<decltype (&noiseCatalogue), decltype (ControlSpec::stopsProvider)>);
// Both asserts compare types while compiling, so a changed return type or an added parameter, even
// one with a default, stops the build instead of failing a test.
static_assert (std::is_same_v<decltype (&shapeCatalogue), decltype (ControlSpec::stopsProvider)>);
} // namespace brevalon
