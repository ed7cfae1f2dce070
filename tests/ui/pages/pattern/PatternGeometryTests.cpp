/*
 * Checks the arithmetic that ties musical time, pitch and level to pixels on the pattern page, and
 * the limits that scrolling and zooming keep. The tests set normalised parameter values with set()
 * or write the page's public fields, call resized() where areas matter, then compare the mapping
 * methods with numbers worked out by hand. View state sits in viewBarsIndex, viewStartTick,
 * rowSizeIndex and topPitch, which the scroll, wheel, overview and pitch bar methods share.
 * Writing those fields directly bypasses the clamping, so the order of writes and calls matters.
 */
#include "PatternTestSupport.h"

#include "engine/modulation/Curves.h"

namespace brevalon
{
class PatternGeometry : public test::PatternPageTest
{
};

TEST_F (PatternGeometry, MeterLengthsAndSnapping)
{
    struct Case
    {
        float signature;
        int index, barTicks;
    };
    // The values fit five equal bands of 0.2: 0.19 * 5 = 0.95 stays at index 0, while 1.0 gives 5
    // and has to be capped at 4. Indices 0 and 4 share a bar of 15120 ticks, once as three beats
    // of 5040 and once as two of 7560, so the beat is checked too.
    for (const auto& c : { Case { 0.19f, 0, 15120 }, Case { 0.25f, 1, 20160 }, Case { 0.5f, 2, 25200 },
                           Case { 0.65f, 3, 35280 }, Case { 1.0f, 4, 15120 } })
    {
        set ("seq-signature", c.signature);
        EXPECT_EQ (page->signatureIndex(), c.index) << c.signature;
        EXPECT_EQ (page->maxPatternTicks(), 8 * c.barTicks) << c.signature;
        EXPECT_EQ (page->beatTicks(), c.index == 4 ? 7560 : 5040) << c.signature;
        for (float length : { 0.0f, 0.001f, 0.5f, 1.0f })
        {
            set ("seq-length", length);
            set ("lane3-length", length);
            // A length is a share of 8 bars, rounded to a whole tick and raised to at least 630.
            // With bars of 20160 ticks, 0.001 gives 161.28, then 161, then 630, so a length of 0
            // still leaves something to play.
            const double expected = std::max (630.0, std::round (8.0 * c.barTicks * length));
            EXPECT_DOUBLE_EQ (page->patternLengthTicks(), expected) << c.signature << " " << length;
            EXPECT_DOUBLE_EQ (page->laneLengthTicks (2), expected) << c.signature << " " << length;
        }
    }

    page->snapIndex = 1; // 1/8
    EXPECT_DOUBLE_EQ (page->snapFloor (2520.0 - 1.0e-7), 2520.0) << "a hair under a grid line counts as on it";
    // A tenth of a tick short is outside the tolerance, so this drops to the previous line.
    EXPECT_DOUBLE_EQ (page->snapFloor (2519.9), 0.0);
    EXPECT_DOUBLE_EQ (page->snapRound (1260.0), 2520.0) << "halves away from zero";
    EXPECT_DOUBLE_EQ (page->snapRound (1259.0), 0.0);
    page->snapIndex = 40;
    EXPECT_EQ (page->snapTicks(), 945) << "the row is clamped";
    // The second argument is the number of choices: with one, only index 0 is left, and of four
    // the top value 1.0 gives 3 rather than 4. An unknown id reads as 0.
    EXPECT_EQ (page->choiceIndex ("groove-template", 1), 0);
    set ("groove-template", 1.0f);
    EXPECT_EQ (page->choiceIndex ("groove-template", 4), 3);
    EXPECT_EQ (page->choiceIndex ("no-such-parameter", 4), 0);
    EXPECT_FLOAT_EQ (page->parameterValue ("no-such-parameter"), 0.0f);
}

TEST_F (PatternGeometry, MappingsBetweenTicksPitchesLevelsAndPixels)
{
    set ("seq-signature", 0.3f); // 4/4
    page->resized();            // section 0: grid {90, 47, 902, 499}, levels {90, 548, 902, 40}
    EXPECT_FLOAT_EQ (page->pixelsPerTick(), 902.0f / 161280.0f);
    EXPECT_FLOAT_EQ (page->xOfTick (0.0), 90.0f);
    // One pixel covers about 179 ticks, so a float rounding of 0.000015 px in x comes back as
    // roughly 0.003 ticks. The round trip can therefore only be near, not exact.
    EXPECT_NEAR (page->tickAtX (page->xOfTick (20160.0)), 20160.0, 1.0e-2);
    EXPECT_EQ (page->rowHeight(), 8);
    page->topPitch = 72;
    EXPECT_FLOAT_EQ (page->yOfPitch (72), 47.0f);
    EXPECT_FLOAT_EQ (page->yOfPitch (70), 63.0f);
    // Rows are 8 px: 54.9 is 7.9 px down and still row 0, 55 starts row 1. One pixel above the
    // grid must give row -1 and pitch 73, which needs a floor; truncation toward zero would give
    // 72.
    EXPECT_EQ (page->pitchAtY (47.0f), 72);
    EXPECT_EQ (page->pitchAtY (54.9f), 72);
    EXPECT_EQ (page->pitchAtY (55.0f), 71);
    EXPECT_EQ (page->pitchAtY (46.0f), 73);
    // The 40 px strip from 548 keeps 6 px free at the top and 4 at the bottom, leaving 30 px for
    // the range: 569 is 15 px above the zero line, hence 0.5. Points outside the range clamp to 0
    // or 1.
    EXPECT_FLOAT_EQ (page->levelYOf (0.0f), 584.0f);
    EXPECT_FLOAT_EQ (page->levelYOf (1.0f), 554.0f);
    EXPECT_FLOAT_EQ (page->levelAtY (569.0f), 0.5f);
    EXPECT_FLOAT_EQ (page->levelAtY (500.0f), 1.0f);
    EXPECT_FLOAT_EQ (page->levelAtY (600.0f), 0.0f);

    page->selectSection (1); // lane {90, 47, 734, 541}: the time area is the lane
    EXPECT_EQ (page->timeArea(), page->laneArea);
    EXPECT_FLOAT_EQ (page->laneYOfValue (1.0f), 53.0f);
    EXPECT_FLOAT_EQ (page->laneYOfValue (0.0f), 47.0f + 541.0f - 6.0f);
    EXPECT_FLOAT_EQ (page->laneValueAtY (page->laneYOfValue (0.25f)), 0.25f);
    EXPECT_FLOAT_EQ (page->laneValueAtY (0.0f), 1.0f);

    // A degenerate area: no division by zero.
    page->setSize (0, 0);
    EXPECT_TRUE (std::isfinite (page->tickAtX (10.0f)));
    EXPECT_TRUE (std::isfinite (page->levelAtY (10.0f)));
    EXPECT_TRUE (std::isfinite (page->laneValueAtY (10.0f)));
}

TEST_F (PatternGeometry, TheViewStaysInsideItsLimits)
{
    set ("seq-signature", 0.7f); // 7/4, 35280 ticks a bar
    page->resized();
    // Indices 0 to 3 show 1, 2, 4 and 8 bars, and the view may start at most 8 minus that many
    // bars in.
    page->viewBarsIndex = 3;
    page->scrollTicks (50000.0);
    EXPECT_DOUBLE_EQ (page->viewStartTick, 0.0) << "8 bars visible pin the view";
    page->viewBarsIndex = 0;
    page->scrollTicks (1.0e9);
    EXPECT_DOUBLE_EQ (page->viewStartTick, 7.0 * 35280.0) << "one bar visible starts at most 7 bars in";
    page->scrollTicks (-1.0e12);
    EXPECT_DOUBLE_EQ (page->viewStartTick, 0.0);
    // Comparisons with NaN are false, so a plain minimum and maximum could let it through. The
    // field is written directly, which is why clampView() is called by hand.
    page->viewStartTick = std::numeric_limits<double>::quiet_NaN();
    page->clampView();
    EXPECT_DOUBLE_EQ (page->viewStartTick, 0.0);

    // Pitches: 499 px of 8 px rows show 62 rows, more than the 61 pitches.
    page->scrollPitch (-100);
    EXPECT_EQ (page->topPitch, 84) << "a grid taller than 24..84 keeps 84 on top";
    page->rowSizeIndex = 5; // 16 px: 31 rows
    page->scrollPitch (-100);
    // The lowest top pitch keeps 24 on the last visible row: 24 + 31 - 1 = 54.
    EXPECT_EQ (page->topPitch, 54);
    page->scrollPitch (100);
    EXPECT_EQ (page->topPitch, 84);
    page->setSize (1000, 40); // a grid shorter than one row
    EXPECT_EQ (page->noteGridArea.getHeight(), 0);
    page->scrollPitch (-100);
    // With no whole row visible the limit still counts one, otherwise the top pitch would fall to
    // 23, below the range.
    EXPECT_EQ (page->topPitch, 24);
}

TEST_F (PatternGeometry, WheelOverviewAndPitchBarRules)
{
    set ("seq-signature", 0.3f); // 4/4, 20160 ticks a bar
    page->resized();
    // The pointer position, modifiers and deltas go in; bars, rows, top and start are the view
    // expected afterwards. A positive delta moves time backwards by a beat of 5040 ticks, and a
    // delta of 2 still moves only one beat.
    struct Case
    {
        juce::Point<float> at;
        juce::ModifierKeys mods;
        float dx, dy;
        int bars, rows, top;
        double start;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier,
               shift = juce::ModifierKeys::shiftModifier;
    // Each row starts from 2 bars at tick 20160, 12 px rows (index 3) and top pitch 72.
    const Case cases[] {
        { { 541, 200 }, ctrl, 0, 1, 0, 3, 72, 30240 },  // zoom in around the middle: the middle stays
        { { 541, 200 }, ctrl, 0, -1, 2, 3, 72, 0 },     // zoom out to 4 bars, clamped at 0
        { { 541, 200 }, alt, 0, 1, 1, 4, 72, 20160 },   // row size
        { { 541, 200 }, {}, 0, 1, 1, 3, 74, 20160 },    // a plain wheel over the grid scrolls pitches
        { { 60, 200 }, {}, 0, -1, 1, 3, 70, 20160 },    // and over the keyboard
        { { 541, 200 }, shift, 0, 1, 1, 3, 72, 15120 }, // Shift: time, one beat
        { { 541, 200 }, {}, 2, 1, 1, 3, 72, 15120 },    // a dominant horizontal delta: time
        { { 541, 36 }, {}, 0, -1, 1, 3, 72, 25200 },    // over the ruler: time
        { { 541, 594 }, {}, 0, 1, 1, 3, 72, 15120 },    // over the overview: time
        { { 541, 10 }, {}, 0, 1, 1, 3, 72, 20160 },     // the header: nothing
        { { 20, 200 }, ctrl, 0, 1, 1, 3, 72, 20160 },   // the rail: nothing
        { { 541, 200 }, ctrl, 0, 0, 1, 3, 72, 20160 },  // a zero delta: nothing
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // Rewritten for every row, so a row does not depend on what the wheel did in the one
        // before.
        page->viewBarsIndex = 1;
        page->rowSizeIndex = 3;
        page->topPitch = 72;
        page->viewStartTick = 20160.0;
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = c.dx;
        wheel.deltaY = c.dy;
        page->mouseWheelMove (test::mouseAt (*page, c.at, c.mods), wheel);
        EXPECT_EQ (page->viewBarsIndex, c.bars) << i;
        EXPECT_EQ (page->rowSizeIndex, c.rows) << i;
        EXPECT_EQ (page->topPitch, c.top) << i;
        EXPECT_DOUBLE_EQ (page->viewStartTick, c.start) << i;
    }

    // The overview window: 2 of 8 bars, starting one bar in.
    page->viewBarsIndex = 1;
    page->viewStartTick = 20160.0;
    const auto window = page->overviewWindow();
    // Starting one bar in out of 8 puts the left edge at an eighth of the 902 px.
    EXPECT_FLOAT_EQ (window.getX(), 90.0f + 902.0f / 8.0f);
    EXPECT_FLOAT_EQ (window.getWidth(), 902.0f / 4.0f);
    page->centreOverviewOn (90.0f + 902.0f * 0.75f);
    // Three quarters of 161280 is tick 120960, and half of the visible 2 bars is taken off to
    // centre the window there.
    EXPECT_DOUBLE_EQ (page->viewStartTick, 120960.0 - 20160.0);
    // The drag is measured from the given press position and start tick, not from the current
    // view: an eighth of the width adds 20160 to 0.0, although the view stood at 100800.
    page->dragOverviewTo (90.0f + 902.0f / 8.0f, 90.0f, 0.0);
    EXPECT_DOUBLE_EQ (page->viewStartTick, 20160.0);

    // The pitch bar's height stands for 61 pitches (8 px each at this height);
    // halves round to even.
    page->setSize (1000, 589);
    ASSERT_EQ (page->pitchBarArea.getHeight(), 488);
    page->rowSizeIndex = 5;
    // The new top is 70 minus the rounded dy / 8: 20 px is 2.5, rounds to 2 and gives 68, while 28
    // px is 3.5, rounds to 4 and gives 66. -200 px would reach 95 and is held at 84.
    for (auto [dy, top] : { std::pair { 80.0f, 60 }, { 20.0f, 68 }, { 28.0f, 66 }, { -12.0f, 72 }, { -200.0f, 84 } })
    {
        page->dragPitchBarTo (47.0f + dy, 47.0f, 70);
        EXPECT_EQ (page->topPitch, top) << dy;
    }
}

TEST_F (PatternGeometry, StagedViewsForTheCaptureHook)
{
    struct Case
    {
        const char* spec;
        int bars;
    };
    // A number between sizes takes the next larger one, so 3 shows 4 bars and 5 shows 8; 16 stops
    // at the largest, and a missing number means one bar.
    for (const auto& c : { Case { "bars3", 2 }, Case { "bars16", 3 }, Case { "bars", 0 }, Case { "bars2", 1 },
                           Case { "bars1", 0 }, Case { "bars5", 3 } })
    {
        // A start other than 0 shows that the view is reset, since tick 5 would be a legal start
        // for the shorter views.
        page->viewStartTick = 5.0;
        page->showDevView (c.spec);
        EXPECT_EQ (page->viewBarsIndex, c.bars) << c.spec;
        EXPECT_DOUBLE_EQ (page->viewStartTick, 0.0) << c.spec;
    }

    page->showDevView ("lane3+bi");
    EXPECT_EQ (page->section, 3);
    EXPECT_FLOAT_EQ (value ("lane3-bipolar"), 1.0f);
    // Tokens are case sensitive: "Lane1" is as unknown as "nothing" and does not take the section
    // away from "arp".
    page->showDevView ("arp+Lane1+nothing");
    EXPECT_EQ (page->section, 5) << "unknown tokens change nothing";
    page->showDevView ("expand");
    EXPECT_TRUE (page->expanded);

    // The tool preview appears 1.5 s later on a page that still exists, and
    // never on one that has gone.
    auto other = std::make_unique<PatternPage> (*processor);
    other->setSize (1000, 600);
    other->showDevView ("sine");
    page->showDevView ("browse+bars2+line");
    EXPECT_TRUE (page->patternListOpen);
    EXPECT_EQ (page->viewBarsIndex, 1);
    EXPECT_EQ (page->laneTool, 1);
    EXPECT_EQ (other->laneTool, 6);
    EXPECT_EQ (page->hoverPoint, juce::Point<float> (-1.0f, -1.0f));
    // Destroyed while its delayed preview is still pending; the wait below runs past the moment
    // that preview falls due.
    other.reset();
    page->showSection ("lane2"); // closes the list: the lane area shows again
    ASSERT_FALSE (page->patternListOpen);
    test::pumpMessages (1700);
    const auto& a = page->laneArea;
    EXPECT_FLOAT_EQ (page->hoverPoint.x, (float) a.getX() + 0.42f * (float) a.getWidth());
    EXPECT_FLOAT_EQ (page->hoverPoint.y, (float) a.getY() + 0.25f * (float) a.getHeight());
}
} // namespace brevalon
