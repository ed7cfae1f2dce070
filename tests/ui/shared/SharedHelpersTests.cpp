// The colours, names and filter captions that every page shares.

#include "../controls/ControlTestSupport.h"

#include "engine/voice/dsp/FilterModels.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/FilterCaptions.h"

#include <gtest/gtest.h>

namespace brevalon
{
using test::colourNear;

namespace
{
    // The palette as the dark theme leaves it, whatever a case changed.
    class SharedHelpers : public test::UiTest
    {
    protected:
        // gtest makes a new fixture for each case, so this runs after each one, even one with
        // failed expectations. It is needed because the palette is shared by the whole process,
        // and a case can write to it through palette::get().
        ~SharedHelpers() override { theme::switchTo ("dark"); }
    };

    // The normalised value that selects filter model m.
    float modelValue (int m)
    {
        // The half step aims at the middle of the model's share of 0 to 1, not at its edge, where
        // float rounding could tip the choice to a neighbour. With 43 models, for example, model 8
        // gives 8.5 / 43, about 0.198.
        return ((float) m + 0.5f) / (float) filterModelCount;
    }

    // A tree with the type and cutoff parameters of filters 1 and 2 only.
    std::unique_ptr<test::LayoutHolder> filterTree()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Filter 1 has no digit in its ids and its cutoff has no prefix at all. The defaults of 0
        // leave both filters on model 0 until a case writes a type, and with the range 0 to 1 the
        // normalised and plain values are equal.
        for (const char* id : { "filter-type", "cutoff", "filter2-type", "filter2-cutoff" })
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        return std::make_unique<test::LayoutHolder> (std::move (layout));
    }

    void setRaw (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
    {
        // The id must be one that the tree holds, since getParameter returns null for an unknown
        // one.
        tree.getParameter (id)->setValueNotifyingHost (value);
    }
} // namespace

TEST_F (SharedHelpers, SourceHuesAndTheirFallback)
{
    const auto& p = palette::get();
    const struct
    {
        int source;
        // Only the hue differs between sources; saturation 0.55 and brightness 0.98 are common to
        // these four.
        float hue;
    } hues[] = { { 0, 0.2955f }, { 1, 0.1098f }, { 4, 0.5250f }, { 51, 0.5481f } };
    for (const auto& h : hues)
        EXPECT_TRUE (colourNear (modSourceColour (h.source), juce::Colour::fromHSV (h.hue, 0.55f, 0.98f, 1.0f), 1))
            << "source " << h.source;
    // Both sides of the range fall back to the palette: 51 still has a hue of its own, 52 does
    // not.
    EXPECT_EQ (modSourceColour (-1), p.modulation);
    EXPECT_EQ (modSourceColour (52), p.modulation);
}

TEST_F (SharedHelpers, PercentTexts)
{
    // At most two decimals are kept and trailing zeros go, so 33.333 gives 33.33%. The sign
    // follows the rounded value: 0.004 and -0.001 both round to zero and show neither plus nor
    // minus.
    const struct
    {
        float value;
        bool plus;
        const char* text;
    } cases[] = {
        { 12.5f, true, "+12.5%" }, { -40.0f, false, "-40%" }, { 100.0f, false, "100%" }, { 0.004f, true, "0%" },
        { -0.001f, true, "0%" },   { 0.0f, true, "0%" },     { 33.333f, false, "33.33%" }, { -0.5f, false, "-0.5%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatPercent (c.value, c.plus), c.text) << c.value;
}

TEST_F (SharedHelpers, ReadableNamesAndWords)
{
    // A hyphen becomes a space and digits split off from the letters before them. The empty word
    // between two hyphens is kept, hence the double space in "ENV  AMOUNT".
    const struct
    {
        const char* id;
        const char* text;
    } names[] = {
        { "osc1-level", "OSC 1 LEVEL" }, { "filter2-cutoff", "FILTER 2 CUTOFF" }, { "lfo3", "LFO 3" },
        { "vel-floor", "VEL FLOOR" },    { "", "" },                              { "env--amount", "ENV  AMOUNT" },
        { "fx-slot3-lane", "FX SLOT 3 LANE" },
    };
    for (const auto& n : names)
        EXPECT_EQ (readableParameterName (n.id), n.text) << "\"" << n.id << "\"";

    EXPECT_EQ (readableWord ("macro12"), "MACRO 12");
    EXPECT_EQ (readableWord ("12"), "12") << "digits alone stay one word";
    EXPECT_EQ (readableWord ("Level"), "LEVEL");
    EXPECT_EQ (readableWord (""), "");
}

TEST_F (SharedHelpers, FilterFamiliesIndicesVowelsAndAmountLabels)
{
    EXPECT_EQ (filterModelFamily (-1), 0);
    EXPECT_EQ (filterModelFamily (0), 0);
    // Models 7 and 8 straddle the border between the two families; an index below 0 counts as
    // model 0.
    EXPECT_EQ (filterModelFamily (7), 0);
    EXPECT_EQ (filterModelFamily (8), 1);
    EXPECT_EQ (filterModelFamily (99), 1) << "clamped to the last row";

    auto holder = filterTree();
    auto& tree = holder->tree;
    // A full value is the edge case: 1.0 times the model count is one past the last index, so the
    // result has to be held at 42.
    setRaw (tree, "filter-type", 1.0f);
    EXPECT_EQ (filterModelIndex (1, tree), 42) << "the top of the range is the last model";
    EXPECT_EQ (filterModelIndex (3, tree), -1) << "this tree has no filter 3";
    EXPECT_EQ (filterModelIndex (7, tree), 42) << "numbers other than 2 to 4 read filter 1";

    const struct
    {
        // From low to high cutoff the names run U, O, A, E, I, and a middle dot joins two
        // neighbours in between. The space after the escape matters: in "\xb7E" the E would be
        // read as another hex digit.
        float cutoff;
        const char* text;
    } vowels[] = { { 0.5f, "A" }, { 0.6f, "A \xc2\xb7 E" }, { 0.0f, "U" }, { 1.0f, "I" }, { 0.4f, "O \xc2\xb7 A" }, { 0.71f, "E" }, { 0.54f, "A \xc2\xb7 E" } };
    setRaw (tree, "filter-type", modelValue (42));
    for (const auto& v : vowels)
    {
        setRaw (tree, "cutoff", v.cutoff);
        // The text goes through fromUTF8 because a juce::String made from a plain char pointer
        // expects ASCII.
        EXPECT_EQ (filterCutoffVowelText (1, tree), juce::String::fromUTF8 (v.text)) << "cutoff " << v.cutoff;
    }
    // This has to come before the label cases, which write filter2-type and leave it at model 42,
    // the one with vowel names.
    EXPECT_EQ (filterCutoffVowelText (2, tree), "") << "filter 2 runs LP";
    EXPECT_EQ (filterCutoffVowelText (4, tree), "") << "no filter 4 here";

    const struct
    {
        // 7 and 8 are the family border again, and 41 and 42 show that neighbours at the top of
        // the list have labels of their own.
        int model;
        const char* label;
    } labels[] = { { 0, "Amount" }, { 7, "Amount" }, { 8, "Warmth" }, { 23, "Bits" }, { 41, "Width" }, { 42, "Ring" } };
    for (const auto& l : labels)
    {
        setRaw (tree, "filter2-type", modelValue (l.model));
        EXPECT_EQ (filterAmountLabel (2, tree), l.label) << "model " << l.model;
    }
    EXPECT_EQ (filterAmountLabel (3, tree), "") << "a missing type parameter";
    // Filter 1 is irregular: its amount takes the "filter-" prefix, its res takes none. Filter 4
    // puts its number in the prefix.
    EXPECT_EQ (filterParameterId (1, "amount"), "filter-amount");
    EXPECT_EQ (filterParameterId (1, "res"), "res");
    EXPECT_EQ (filterParameterId (4, "cutoff"), "filter4-cutoff");
}

TEST_F (SharedHelpers, ThemeToneAndInkOverrides)
{
    // A reference that can be written to, not a copy: the overrides set below reach the helpers
    // through the shared palette.
    auto& p = palette::get();
    const auto c = juce::Colour::fromHSV (0.5f, 0.6f, 0.9f, 0.8f);
    EXPECT_EQ (lookAdjustedColour (c), c) << "no tone override in the dark theme";
    EXPECT_EQ (palette::brightInk(), p.textPrimary);
    EXPECT_EQ (palette::mutedInk(), p.textSecondary);

    p.toneOverride = juce::Colour (0xFF203040);
    // Hue and alpha stay, saturation is multiplied by 1.15 (0.6 to 0.69) and brightness by 0.7
    // (0.9 to 0.63). In the next check 0.95 would become 1.0925, so it is capped.
    EXPECT_TRUE (colourNear (lookAdjustedColour (c), juce::Colour::fromHSV (0.5f, 0.69f, 0.63f, 0.8f), 2));
    EXPECT_TRUE (colourNear (lookAdjustedColour (juce::Colour::fromHSV (0.1f, 0.95f, 1.0f, 1.0f)),
                             juce::Colour::fromHSV (0.1f, 1.0f, 0.7f, 1.0f), 2))
        << "saturation stops at 1";

    // Set before the first ink on purpose, to check the state where only the second override is
    // present.
    p.secondInkOverride = juce::Colour (0xFF445566);
    EXPECT_EQ (palette::mutedInk(), p.textSecondary) << "the second ink waits for the first";
    p.inkOverride = juce::Colour (0xFF112233);
    EXPECT_EQ (palette::brightInk(), p.inkOverride);
    EXPECT_EQ (palette::mutedInk(), p.secondInkOverride);

    // Clears all three overrides at once, after which the colour passes through unchanged again.
    palette::resetOverrides();
    EXPECT_FALSE (palette::isPresent (p.toneOverride) || palette::isPresent (p.inkOverride)
                  || palette::isPresent (p.secondInkOverride));
    EXPECT_EQ (lookAdjustedColour (c), c);
}
} // namespace brevalon
