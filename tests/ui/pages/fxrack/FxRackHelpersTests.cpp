// The FX rack's names and lists, slot colours and values, and its painters.

#include "../../controls/ControlTestSupport.h"

#include "engine/effects/EffectTable.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxPictures.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Gives the display names in the order of the types passed in, so the list tests can compare
    // one comma-joined string that covers both content and order.
    juce::StringArray namesOf (const std::vector<int>& types)
    {
        juce::StringArray names;
        for (int t : types)
            names.add (fxrack::effectDisplayName (t));
        return names;
    }

    // Normalised value that selects a type, aimed at the middle of its share of 0..1. Type 25
    // gives 25.5 / 26 = 0.981, which comes back as 25 whether the range is cut into 26 equal steps
    // or scaled to 0..25 and rounded.
    float typeValue (int type)
    {
        return ((float) type + 0.5f) / 26.0f;
    }

    // Hue in whole degrees. Rounding absorbs the error of 8-bit colour channels, and the modulo
    // folds a hue of 359.6, which rounds to 360, back to 0.
    int hueDegrees (juce::Colour c)
    {
        return juce::roundToInt (c.getHue() * 360.0f) % 360;
    }

    class FxRackHelpersTest : public test::UiTest
    {
    protected:
        test::ProductParameterHolder holder;
        // Refers into holder, so it must stay declared after it: members are initialised in
        // declaration order.
        juce::AudioProcessorValueTreeState& tree = holder.tree;
    };
} // namespace

TEST_F (FxRackHelpersTest, DisplayNamesAndThePaletteLists)
{
    // The valid types are 0 to 25. The last two rows lie just outside on either side and must give
    // an empty name.
    const std::pair<int, const char*> names[] = { { 11, "Convolution" }, { 19, "Resonator" }, { 1, "Drive" },
                                                  { 14, "Eq" },          { 9, "Delay" },      { 0, "Empty" },
                                                  { -1, "" },            { 26, "" } };
    for (const auto& [type, name] : names)
        EXPECT_EQ (fxrack::effectDisplayName (type), name) << type;

    // Sorted by name, not by type number. All 25 real effects are here, and type 0, "Empty", is
    // left out.
    EXPECT_EQ (namesOf (fxrack::effectsByName()).joinIntoString (","),
               "Chorus,Convolution,Crush,Delay,Drift,Drive,Eq,Exciter,Filter,Flanger,Phaser,Pitch,Punch,Resonator,"
               "Reverb,Ring,Rotary,Ruin,Shift,Spectral,Squash,Stereo,String,Sub,Vowel");
    EXPECT_EQ (namesOf (fxrack::perNoteEffectList()).joinIntoString (","),
               "Crush,Drift,Drive,Punch,Resonator,Ring,Ruin,Shift,String,Sub,Vowel");
    // The two shorter lists overlap: Crush, Drive, Resonator, Ring, Ruin and Shift are in both.
    // With 11 per-note and 20 mix entries, that makes 11 + 20 - 6 = 25, so no effect is missing
    // from both.
    EXPECT_EQ (namesOf (fxrack::mixEffectList()).joinIntoString (","),
               "Chorus,Convolution,Crush,Delay,Drive,Eq,Exciter,Filter,Flanger,Phaser,Pitch,Resonator,Reverb,Ring,"
               "Rotary,Ruin,Shift,Spectral,Squash,Stereo");
    // Equal addresses show that both calls return a reference to the same list, not a fresh copy.
    EXPECT_EQ (&fxrack::effectsByName(), &fxrack::effectsByName()) << "built once";
}

TEST_F (FxRackHelpersTest, SlotAccentsFollowTheEffectFamily)
{
    // Type -> hue, one row per family and the fall-backs.
    const std::pair<int, int> hues[] = { { 1, 24 },   { 7, 24 },   { 12, 24 },  { 2, 150 }, { 25, 150 }, { 3, 44 },
                                         { 8, 44 },   { 10, 216 }, { 15, 216 }, { 13, 76 }, { 23, 76 },  { 14, 258 },
                                         { 22, 258 }, { 16, 4 },   { 24, 4 },   { 9, 188 }, { 0, 188 } };
    // Parameter ids count slots from 1 while the helpers count from 0, so "fx-slot3" is slot 2 in
    // the calls below.
    auto& slot3 = *tree.getParameter ("fx-slot3");
    for (const auto& [type, hue] : hues)
    {
        slot3.setValueNotifyingHost (typeValue (type));
        const auto accent = fxrack::slotAccentColour (tree, 2);
        EXPECT_EQ (hueDegrees (accent), hue) << type;
        EXPECT_NEAR (accent.getSaturation(), 0.58f, 0.01f);
        EXPECT_NEAR (accent.getBrightness(), 0.96f, 0.01f);
        // Compared exactly, unlike the checks above: the rack and the pictures must give the same
        // colour for a type, not just a similar one.
        EXPECT_EQ (accent, fxpictures::effectHue (type)) << "one table";
    }
    // Types past either end fall back to 188, the hue that DELAY and an empty slot also have.
    EXPECT_EQ (hueDegrees (fxpictures::effectHue (26)), 188);
    EXPECT_EQ (hueDegrees (fxpictures::effectHue (-3)), 188);

    // A tree built without parameters: the lookups find nothing, and the helpers must still return
    // the fall-back hue and 0.
    test::LayoutHolder bare ({});
    EXPECT_EQ (hueDegrees (fxrack::slotAccentColour (bare.tree, 0)), 188) << "no type parameter";
    EXPECT_EQ (fxrack::slotParameterValue (bare.tree, 0, 0), 0.0f);
    // Slots run from 0 to 5, so 6 and -1 are the nearest indices outside the rack. Both read as
    // empty.
    EXPECT_EQ (fxrack::slotEffect (tree, 6), 0);
    EXPECT_EQ (fxrack::slotEffect (tree, -1), 0);
}

TEST_F (FxRackHelpersTest, SlotParameterValuesReadTheSlotsEffect)
{
    tree.getParameter ("fx-slot2")->setValueNotifyingHost (typeValue (1));
    // The same parameter gets a different value in each slot, so reading the wrong slot would show
    // up as 0.75 instead of 0.25.
    tree.getParameter ("fx-slot2-drive-mix")->setValueNotifyingHost (0.25f);
    tree.getParameter ("fx-slot1-drive-mix")->setValueNotifyingHost (0.75f);
    EXPECT_NEAR (fxrack::slotParameterValue (tree, 1, 2), 0.25f, 1.0e-6f);
    // Valid indices for DRIVE are 0 to 8, which makes 9 the first one past the end.
    EXPECT_EQ (fxrack::slotParameterValue (tree, 1, 9), 0.0f) << "DRIVE has nine parameters";
    EXPECT_EQ (fxrack::slotParameterValue (tree, 1, -1), 0.0f);
    // Slot 1's drive mix does hold 0.75, but the index is looked up through the slot's current
    // effect, and type 0 has no parameters.
    EXPECT_EQ (fxrack::slotParameterValue (tree, 0, 2), 0.0f) << "slot 1 is empty";
    EXPECT_EQ (fxrack::slotParameterValue (tree, 7, 0), 0.0f);
}

TEST_F (FxRackHelpersTest, SegmentsShareTheirAreaToThePixel)
{
    // Each width is the space left divided by the segments left, so spare pixels go to the later
    // ones. For 250: 250 / 4 = 62, 188 / 3 = 62, 126 / 2 = 63, then 63. For 3: 3 / 4 = 0, then 1,
    // 1 and 1.
    const std::pair<int, std::vector<int>> cases[] = { { 250, { 62, 62, 63, 63 } }, { 248, { 62, 62, 62, 62 } },
                                                       { 3, { 0, 1, 1, 1 } },          { 0, { 0, 0, 0, 0 } } };
    for (const auto& [width, widths] : cases)
    {
        std::vector<draw::Segment> segments { { "BUS", {} }, { "PLACE", {} }, { "EQ", {} }, { "DYN", {} } };
        // Made anew for each case because layoutSegments takes the area by reference and uses it
        // up.
        juce::Rectangle<int> area (10, 5, width, 20);
        fxrack::layoutSegments (segments, area);
        int x = 10;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            EXPECT_EQ (segments[i].bounds, juce::Rectangle<int> (x, 5, widths[i], 20)) << width << " #" << i;
            x += widths[i];
        }
        EXPECT_EQ (area.getWidth(), 0) << "the area is used up";
    }
}

TEST_F (FxRackHelpersTest, PillSwitchRingTrackAndKnob)
{
    const auto red = juce::Colour (0xffff0000);
    auto pill = [&] (bool on, bool hovered, float glow)
    {
        return test::paintInto (60, 40, [&] (juce::Graphics& g)
                                { fxrack::drawPillSwitch (g, { 0, 0, 60, 40 }, red, on, hovered, glow); });
    };

    // The track is 12 px high (y 14..26) and 22.2 px wide (x 18.9..41.1); the
    // knob sits at its right end when on.
    const auto half = pill (true, false, 0.5f);
    EXPECT_NEAR (half.getPixelAt (30, 10).getAlpha(), 120, 3) << "ring 4 px out at 0.47";
    // The track's top edge is at y 14, so a ring 4 px out begins at row 10 and leaves row 9
    // untouched.
    EXPECT_EQ (half.getPixelAt (30, 9).getAlpha(), 0);
    EXPECT_EQ (half.getPixelAt (22, 20), red) << "the track in the accent";
    EXPECT_EQ (half.getPixelAt (36, 20), juce::Colours::white) << "the knob";

    // The ring is widest in the middle of the glow. Both ends of the range, and a negative level,
    // give the resting ring: 14 - 2 = 12 is its first row, with alpha 0.22 * 255 = 56.
    for (float glow : { 0.0f, 1.0f, -1.0f })
    {
        const auto calm = pill (true, false, glow);
        EXPECT_EQ (calm.getPixelAt (30, 11).getAlpha(), 0) << glow;
        EXPECT_NEAR (calm.getPixelAt (30, 12).getAlpha(), 56, 3) << "ring 2 px out at 0.22";
    }

    // Painted with the same glow that widened the ring above, to show that the off state ignores
    // it.
    const auto off = pill (false, false, 0.5f);
    EXPECT_EQ (off.getPixelAt (30, 12).getAlpha(), 0) << "no ring when off";
    EXPECT_NEAR (off.getPixelAt (36, 20).getAlpha(), 33, 2) << "a faint track";
    // Alpha is forced to full so that only the knob's colour is compared.
    EXPECT_EQ (off.getPixelAt (24, 20).withAlpha ((juce::uint8) 255), lighten (palette::get().textSecondary, 1.0f / 1.2f))
        << "the knob at the left";

    const auto hovered = pill (true, true, 0.0f);
    EXPECT_TRUE (test::colourNear (hovered.getPixelAt (22, 20), lighten (red, 1.0f / 1.15f), 1));

    // The area is lower than the usual 12 px track, so the track has to shrink to fit instead of
    // spilling over.
    const auto small = test::paintInto (40, 10, [&] (juce::Graphics& g)
                                        { fxrack::drawPillSwitch (g, { 0, 0, 40, 8 }, red, true, false, 0.0f); });
    EXPECT_EQ (small.getPixelAt (14, 4), red) << "an 8 px area gives an 8 px track";
}

TEST_F (FxRackHelpersTest, ArrowHeadAndDashedOutline)
{
    const auto arrow = test::paintInto (20, 20, [] (juce::Graphics& g) { fxrack::paintArrowHead (g, 15.0f, 10.0f, juce::Colours::white); });
    EXPECT_EQ (arrow.getPixelAt (11, 9).getAlpha(), 255);
    EXPECT_EQ (arrow.getPixelAt (16, 10).getAlpha(), 0) << "the tip is at x 15";
    EXPECT_EQ (arrow.getPixelAt (9, 10).getAlpha(), 0) << "the head is 5 px long";
    // Tip at x 15 minus 5 px of length gives columns 10 to 14, and rows 7 to 12 lie evenly about
    // the tip's y of 10.
    EXPECT_TRUE (test::nothingOutside (arrow, { 10, 7, 5, 6 }));

    const auto dashed = test::paintInto (40, 20, [] (juce::Graphics& g)
                                         {
                                             g.setColour (juce::Colours::white);
                                             // The half-pixel origin centres a 1 px line on row 2,
                                             // so the top edge can be sampled in that single row.
                                             fxrack::drawDashedRoundedRectangle (g, { 2.5f, 2.5f, 35.0f, 15.0f }, 3.0f, 3.0f, 3.0f);
                                         });
    // Columns 6 to 33 stay clear of the rounded corners. With 3 px dashes and 3 px gaps, about 14
    // of the 28 pixels fall on each side, so asking for more than 10 leaves room for soft dash
    // ends.
    int lit = 0, gaps = 0;
    for (int x = 6; x < 34; ++x)
        (dashed.getPixelAt (x, 2).getAlpha() > 100 ? lit : gaps) += 1;
    EXPECT_GT (lit, 10);
    EXPECT_GT (gaps, 10) << "dashes and gaps along the top edge";
    EXPECT_EQ (dashed.getPixelAt (20, 10).getAlpha(), 0) << "an outline only";
}
} // namespace brevalon
