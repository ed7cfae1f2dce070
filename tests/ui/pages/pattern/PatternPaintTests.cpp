/*
 * Paints a prepared pattern page into an image and checks pixels at places taken mostly from the
 * page's own layout functions. The fixture fixes one bar, one note and a play position; the tests
 * then change view, parameter or routing state and paint again. A new size or row height has to
 * pass through setSize or resized before the areas are read, as they belong to the last layout.
 */
#include "PatternTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
namespace
{
    float brightness (juce::Colour c)
    {
        return c.getPerceivedBrightness();
    }
} // namespace

// One bar of 4/4 over the 902 px grid: a full-level note on the first two
// beats, the pattern ending half way, the sequencer playing at beat 2.5.
class PatternPaint : public test::PatternPageTest
{
protected:
    PatternPaint()
    {
        set ("seq-signature", 0.3f);
        // The normalised length spans 161280 ticks, eight bars of 20160, so 10080 gives 0.0625:
        // half of the one bar shown.
        set ("seq-length", 10080.0f / 161280.0f);
        SequencerPattern pattern;
        pattern.notes = { { 0, 5040, 60, 1.0f } };
        usePattern (pattern);
        page->viewBarsIndex = 0;
        page->resized();
        page->playTick = 7560.0;
    }

    juce::Colour pixel (const juce::Image& image, float x, float y) { return image.getPixelAt ((int) x, (int) y); }
};

TEST_F (PatternPaint, KnownPixelsOfTheNoteGrid)
{
    // Pins the scale behind the fixed x values below: half of 902 px is 451, so the grid starts at
    // x = 90. The note then covers 90 to 315, which holds 150, and the pattern end at 541 lies
    // between 520 and 720.
    ASSERT_FLOAT_EQ (page->xOfTick (10080.0), 541.0f);
    const auto image = test::paintComponent (*page);
    const auto& p = palette::get();
    const float rowMiddle = page->yOfPitch (60) + 4.0f;

    EXPECT_TRUE (test::colourNear (pixel (image, 150, rowMiddle), p.accentWarm, 12)) << "a note box of full level";
    const auto line = pixel (image, page->xOfTick (7560.0) + 0.75f, page->yOfPitch (70) + 4.0f);
    EXPECT_GT (line.getBlue(), 150) << "the play line";
    EXPECT_LT (line.getRed(), 150);
    EXPECT_LT (brightness (pixel (image, 720, page->yOfPitch (62) + 4.0f)), brightness (pixel (image, 520, page->yOfPitch (62) + 4.0f)))
        << "the grid past the pattern end is shaded";
    EXPECT_GT (pixel (image, page->xOfTick (0.0) + 2.0f, page->levelYOf (1.0f)).getRed(), 200) << "the level stem's head";

    // Selected: a cyan outline on the box's edge; muted notes lose their colour.
    page->selection = { 1 };
    const auto selected = test::paintComponent (*page);
    EXPECT_GT (pixel (selected, 150, page->yOfPitch (60) + 1.5f).getBlue(), 180);
    set ("seq-notes", 0.0f);
    const auto muted = test::paintComponent (*page);
    EXPECT_LT (brightness (pixel (muted, 150, rowMiddle)), brightness (pixel (image, 150, rowMiddle)));
}

TEST_F (PatternPaint, ThePitchBarThumbShowsForGridsOfFewerThan61Rows)
{
    page->rowSizeIndex = 5; // 499 px of 16 px rows: 31 rows, half the pitches
    page->resized();
    ASSERT_LT (page->noteGridArea.getHeight() / page->rowHeight(), 61);
    const auto image = test::paintComponent (*page);
    const auto bar = page->pitchBarArea;
    // The bar stands for 61 pitches from 84 downwards, so the thumb starts (84 - topPitch)
    // sixty-firsts down. The probe 20 px above it needs a topPitch below 84, since at 84 the thumb
    // begins at the bar's own top.
    const float top = (float) bar.getY() + (float) (84 - page->topPitch) * (float) bar.getHeight() / 61.0f;
    const auto thumb = pixel (image, (float) bar.getCentreX(), top + 100.0f);
    const auto well = pixel (image, (float) bar.getCentreX(), top - 20.0f);
    EXPECT_GT (test::colourDistance (thumb, well), 60) << "the thumb stands out of its well";
    EXPECT_GT (thumb.getRed(), well.getRed() + 40);
}

TEST_F (PatternPaint, TheRailShowsCountsBypassesAndTheSectionAndSkipsEmptyAreas)
{
    ASSERT_TRUE (processor->matrix.setRouteAmount ("lane2", "filter1-cutoff", 0.5f));
    page->onFrame();
    // Index 1 is lane2 here, while the rail areas below take 2 for the same lane.
    ASSERT_EQ (page->laneRouteCounts[1], 1);
    const auto before = test::paintComponent (*page);
    processor->matrix.setSourceBypassed ("lane2", true);
    const auto bypassed = test::paintComponent (*page);
    const auto slot = page->railBypassArea (2);
    ASSERT_FALSE (slot.isEmpty());
    int differing = 0;
    for (int y = (int) slot.getY(); y < (int) slot.getBottom(); ++y)
        for (int x = (int) slot.getX(); x < (int) slot.getRight(); ++x)
            differing += test::colourDistance (before.getPixelAt (x, y), bypassed.getPixelAt (x, y)) > 30 ? 1 : 0;
    EXPECT_GT (differing, 20) << "the count gives way to the bypass slash";

    // A rail narrower than 12 px has no slot boxes.
    page->setSize (10, 200);
    EXPECT_TRUE (page->railBypassArea (2).isEmpty());
    EXPECT_TRUE (page->railGripArea (2).isEmpty());
    EXPECT_NO_FATAL_FAILURE (test::paintComponent (*page));

    // The arpeggiator section of the normal page paints no pitch bar without an overview.
    page->setSize (1000, 600);
    page->selectSection (5);
    EXPECT_TRUE (page->overviewArea.isEmpty());
    EXPECT_FALSE (page->pitchBarArea.isEmpty());
    const auto arp = test::paintComponent (*page);
    const auto bar = page->pitchBarArea;
    // Two probes 200 px apart must nearly match; a thumb over just one of them would part them by
    // far more than 8.
    EXPECT_LT (test::colourDistance (arp.getPixelAt (bar.getCentreX(), bar.getY() + 50), arp.getPixelAt (bar.getCentreX(), bar.getY() + 250)), 8);
}

TEST_F (PatternPaint, NoteLengthTexts)
{
    struct Case
    {
        int ticks;
        const char* text;
    };
    // A whole note is 20160 ticks, so 6300 is five times 1260, and 5040 reduces from 4/16 to 1/4.
    // The lengths 100 and 157 come out in quarter-note beats with two decimals: 157 / 5040 =
    // 0.031, shown as 0.03.
    for (const auto& c : { Case { 1260, "1/16" }, Case { 6300, "5/16" }, Case { 100, "0.02 BT" }, Case { 5040, "1/4" },
                           Case { 20160, "1/1" }, Case { 40320, "2/1" }, Case { 0, "0/1" }, Case { 157, "0.03 BT" } })
        EXPECT_EQ (PatternPage::noteLengthText (c.ticks), c.text) << c.ticks;
}
} // namespace brevalon
