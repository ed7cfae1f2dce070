/*
 * Drives the lane editor and the section rail with simulated mouse gestures and checks what
 * reaches the processor. A gesture runs as press(), dragTo() and releaseAt(), or clickAt() for
 * both ends at once, with positions that at() derives from the page's current view. useLane() puts
 * a starting lane in place and played() reads the result back from the processor, so the edit is
 * seen where it is used and not only in the page's own copy. The rail test replaces the page's
 * drag callback to record which lanes are handed over.
 */
#include "PatternTestSupport.h"

#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"

#include <random>

namespace brevalon
{
namespace
{
    // A full ModifierKeys object and not the bare flag, because the tests mix it with an empty
    // ModifierKeys in lists and conditional expressions that need one common type.
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

// Lane 1 of the normal page, one bar of 4/4 over its 734 px, the 1/16 grid.
class PatternLanes : public test::PatternPageTest
{
protected:
    // The lane is 8 bars long, 161280 ticks, while the view shows one, so its end lies outside the
    // view until a test shortens the lane or zooms out. At one bar a pixel is about 27 ticks.
    PatternLanes()
    {
        set ("seq-signature", 0.3f);
        set ("lane1-length", 1.0f);
        page->viewBarsIndex = 0;
        page->selectSection (1);
    }

    // Uses the page's own mapping at the moment of the call, so a change of zoom or layout has to
    // come first.
    juce::Point<float> at (double tick, float value) const { return { page->xOfTick (tick), page->laneYOfValue (value) }; }

    // Replaces the whole pattern, not just this lane; the rest of it takes its default state.
    void useLane (std::vector<LanePoint> points)
    {
        SequencerPattern p;
        p.lanes[0] = std::move (points);
        usePattern (p);
    }

    // The points are copied into a member so that the returned reference outlives the call. The
    // next call overwrites them, so an earlier reference then shows the newer lane.
    const std::vector<LanePoint>& played() { return lanePlayed = processor->getSequencerPattern().lanes[0]; }
    std::vector<LanePoint> lanePlayed;
};

TEST_F (PatternLanes, GesturesOnATableOfLanes)
{
    using Points = std::vector<LanePoint>;
    // A point holds tick, value, shape and tension, and its shape and tension apply to the segment
    // that follows it. Shape 0 is the curve, painted steps get 1 and a drawn line gets 2.
    const Points rising { { 0, 0.2f, 1, 0.0f }, { 10080, 0.8f, 2, 0.0f } };
    const Points three { { 0, 0.2f, 0, 0.0f }, { 5040, 0.5f, 0, 0.0f }, { 10080, 0.8f, 0, 0.0f } };
    struct Row
    {
        const char* what;
        Points before;
        // In the rows below 0 selects, 1 draws lines, 2 paints steps, and 3, 5 and 6 stamp a ramp
        // down, a triangle and a sine.
        int tool;
        // Kept as a closure because at() must be evaluated after the loop has restored the view,
        // and one row zooms out within its own gesture.
        std::function<void()> gesture;
        // For the bending rows, 45 px down gives a tension of 0.5 on a rising segment and -0.5 on
        // a falling one, and the rising segment's shape 1 turns into the curve, 0.
        Points after;
    };
    // A stamp fills grid cells of 1260 ticks and ends one tick early, at 1259 or 2519, with a
    // point of shape 1. A further point on the cell boundary brings back the value the lane had
    // there: 0.7 in the ramp row, 0.0 on an empty lane. The sine swings around 0.4 on a unipolar
    // lane and 0.5 on a bipolar one, so a peak of 0.8 gives a trough of 0.0 or 0.2.
    const std::vector<Row> rows {
        { "a Select click takes its segment's shape", rising, 0, [&] { clickAt (at (5040, 0.5f)); },
          { { 0, 0.2f, 1, 0.0f }, { 5040, 0.5f, 1, 0.0f }, { 10080, 0.8f, 2, 0.0f } } },
        { "a click before the first point: curve, no tension", { { 5040, 0.5f, 2, 0.3f } }, 0, [&] { clickAt (at (1260, 0.25f)); },
          { { 1260, 0.25f, 0, 0.0f }, { 5040, 0.5f, 2, 0.3f } } },
        { "a right click removes a point", three, 0, [&] { clickAt (at (5040, 0.5f), rightButton); },
          { { 0, 0.2f, 0, 0.0f }, { 10080, 0.8f, 0, 0.0f } } },
        { "a move stops at the next point", three, 0, [&] { press (at (5040, 0.5f)); dragTo (at (15000, 0.6f)); releaseAt (at (15000, 0.6f)); },
          { { 0, 0.2f, 0, 0.0f }, { 10080, 0.6f, 0, 0.0f }, { 10080, 0.8f, 0, 0.0f } } },
        { "and at the previous one", three, 0, [&] { press (at (5040, 0.5f)); dragTo (at (-3000, 0.5f)); releaseAt (at (-3000, 0.5f)); },
          { { 0, 0.2f, 0, 0.0f }, { 0, 0.5f, 0, 0.0f }, { 10080, 0.8f, 0, 0.0f } } },
        { "dragging down bends a rising segment toward lower values", rising, 0,
          [&] { press (at (5040, 0.3f)); dragTo (at (5040, 0.3f).translated (0, 45)); releaseAt (at (5040, 0.3f).translated (0, 45)); },
          { { 0, 0.2f, 0, 0.5f }, { 10080, 0.8f, 2, 0.0f } } },
        { "and a falling one the other way", { { 0, 0.8f, 0, 0.0f }, { 10080, 0.2f, 0, 0.0f } }, 0,
          [&] { press (at (5040, 0.3f)); dragTo (at (5040, 0.3f).translated (0, 45)); releaseAt (at (5040, 0.3f).translated (0, 45)); },
          { { 0, 0.8f, 0, -0.5f }, { 10080, 0.2f, 0, 0.0f } } },
        { "a line", {}, 1, [&] { press (at (2520, 0.2f)); dragTo (at (7560, 0.8f)); releaseAt (at (7560, 0.8f)); },
          { { 2520, 0.2f, 2, 0.0f }, { 7560, 0.8f, 0, 0.0f } } },
        { "painted steps, one painted twice", {}, 2,
          [&]
          {
              // Positions snap down to the grid, so 1300 and 1400 both fall in the cell at 1260
              // and 2600 in the one at 2520. The second visit replaces 0.3 with 0.9, and a closing
              // point at 3780, where the last cell ends, returns the lane to 0.
              press (at (1300, 0.3f));
              dragTo (at (2600, 0.6f));
              dragTo (at (1400, 0.9f));
              releaseAt (at (1400, 0.9f));
          },
          { { 1260, 0.9f, 1, 0.0f }, { 2520, 0.6f, 1, 0.0f }, { 3780, 0.0f, 0, 0.0f } } },
        { "a ramp down stamped after the last point keeps its value", { { 0, 0.7f, 2, 0.0f } }, 3, [&] { clickAt (at (1300, 0.8f)); },
          { { 0, 0.7f, 2, 0.0f }, { 1260, 0.8f, 2, 0.0f }, { 2519, 0.0f, 1, 0.0f }, { 2520, 0.7f, 0, 0.0f } } },
        { "a sine on a unipolar lane runs from 0 to 0.8", {}, 6, [&] { clickAt (at (100, 0.8f)); },
          { { 0, 0.4f, 0, -0.45f }, { 315, 0.8f, 0, 0.45f }, { 630, 0.4f, 0, -0.45f }, { 945, 0.0f, 0, 0.45f },
            { 1259, 0.4f, 1, 0.0f }, { 1260, 0.0f, 0, 0.0f } } },
        { "a sine on a bipolar lane from 0.2 to 0.8", {}, 6,
          [&] { set ("lane1-bipolar", 1.0f); clickAt (at (100, 0.8f)); set ("lane1-bipolar", 0.0f); },
          { { 0, 0.5f, 0, -0.45f }, { 315, 0.8f, 0, 0.45f }, { 630, 0.5f, 0, -0.45f }, { 945, 0.2f, 0, 0.45f },
            { 1259, 0.5f, 1, 0.0f }, { 1260, 0.0f, 0, 0.0f } } },
        { "a triangle over two steps", {}, 5, [&] { press (at (100, 0.8f)); dragTo (at (1300, 0.8f)); releaseAt (at (1300, 0.8f)); },
          { { 0, 0.0f, 2, 0.0f }, { 630, 0.8f, 2, 0.0f }, { 1260, 0.0f, 2, 0.0f }, { 1890, 0.8f, 2, 0.0f }, { 2519, 0.0f, 1, 0.0f },
            { 2520, 0.0f, 0, 0.0f } } },
        { "the erase band takes both ends", { { 0, 0.1f, 0, 0.0f }, { 2520, 0.2f, 0, 0.0f }, { 5040, 0.3f, 0, 0.0f }, { 7560, 0.4f, 0, 0.0f } }, 0,
          [&]
          {
              // Half a pixel beyond both points puts them just inside the band. The pointer stays
              // at 0.9 while the points lie at 0.2 and 0.3, so the band erases by time alone and
              // the press does not land on a point.
              press (at (2520, 0.9f).translated (-0.5f, 0), rightButton);
              dragTo (at (5040, 0.9f).translated (0.5f, 0), rightButton);
              releaseAt (at (5040, 0.9f).translated (0.5f, 0), rightButton);
          },
          { { 0, 0.1f, 0, 0.0f }, { 7560, 0.4f, 0, 0.0f } } },
        { "a draw past the right edge stays inside the span", {}, 1,
          [&] { page->viewBarsIndex = 3; page->resized(); press (at (150000, 0.5f)); dragTo (at (300000, 0.5f)); releaseAt (at (300000, 0.5f)); },
          { { 149940, 0.5f, 2, 0.0f }, { 161280, 0.5f, 0, 0.0f } } },
    };
    for (const auto& row : rows)
    {
        // The last row leaves the view at 8 bars, so one bar is restored before any position is
        // computed.
        page->viewBarsIndex = 0;
        page->resized();
        useLane (row.before);
        page->laneTool = row.tool;
        row.gesture();
        EXPECT_EQ (page->gesture.mode, GestureMode::None) << row.what;
        const auto& lane = played();
        ASSERT_EQ (lane.size(), row.after.size()) << row.what;
        for (size_t i = 0; i < lane.size(); ++i)
        {
            EXPECT_EQ (lane[i].tick, row.after[i].tick) << row.what << " point " << i;
            // Values pass through pixel positions, with 529 px from 0 to 1, so 0.01 leaves room
            // for about 5 px; ticks must match exactly.
            EXPECT_NEAR (lane[i].value, row.after[i].value, 0.01f) << row.what << " point " << i;
            EXPECT_EQ (lane[i].shape, row.after[i].shape) << row.what << " point " << i;
            EXPECT_NEAR (lane[i].tension, row.after[i].tension, 0.01f) << row.what << " point " << i;
        }
        // After the release the page's working copy and the processor's pattern have to agree
        // again.
        EXPECT_EQ (page->pattern, processor->getSequencerPattern()) << row.what;
    }
}

TEST_F (PatternLanes, TheEndHandleWorksWithEitherButton)
{
    for (auto mods : { juce::ModifierKeys(), rightButton })
    {
        // The point lies at the lane's end and at full value, one pixel from where the handle is
        // pressed. The handle must win, or the left button would move the point and the right one
        // delete it.
        useLane ({ { 10080, 1.0f, 0, 0.0f } });
        set ("lane1-length", 10080.0f / 161280.0f); // half a bar
        const auto end = juce::Point<float> (page->xOfTick (10080.0), (float) page->laneArea.getY() + 5.0f);
        press (end, mods);
        EXPECT_EQ (page->gesture.mode, GestureMode::DragLaneLength);
        dragTo (at (5040, 0.5f).withY (end.y), mods);
        EXPECT_EQ (page->dragReadout, "0.25 BARS");
        releaseAt (at (5040, 0.5f).withY (end.y), mods);
        EXPECT_NEAR (value ("lane1-length"), 5040.0f / 161280.0f, 1.0e-4f);
        // The point at 10080 is now beyond the lane's end at 5040, yet shortening the lane does
        // not delete it.
        EXPECT_EQ (played().size(), 1u) << "the point under the handle stays";
    }
}

TEST_F (PatternLanes, RandomDragsNeverGrowALanePast256Points)
{
    // A fixed seed repeats the same run with a given standard library, so a failing drag number
    // can be reproduced.
    std::mt19937 random (7);
    // 20 px beyond either side makes some drags leave the lane. The vertical range starts 20 px
    // down, away from the spot where the length handle is grabbed.
    std::uniform_real_distribution<float> x ((float) page->laneArea.getX() - 20.0f, (float) page->laneArea.getRight() + 20.0f);
    std::uniform_real_distribution<float> y ((float) page->laneArea.getY() + 20.0f, (float) page->laneArea.getBottom());
    // A 1/32 triplet is 420 ticks, so 161280 ticks hold 384 steps, more than the 256 points
    // allowed; one wide drag could pass the limit.
    page->snapIndex = 6; // 1/32T: many steps a bar
    page->viewBarsIndex = 3;
    page->resized();
    for (int drag = 0; drag < 120; ++drag)
    {
        page->laneTool = (int) (random() % 7);
        const auto mods = random() % 4 == 0 ? rightButton : juce::ModifierKeys();
        // Braces evaluate from left to right, so x is drawn before y; as ordinary function
        // arguments the order would be open.
        press ({ x (random), y (random) }, mods);
        for (int step = 0; step < 4; ++step)
        {
            dragTo ({ x (random), y (random) }, mods);
            // The limit has to hold during the drag as well, in the page's copy, and not only
            // after the release.
            ASSERT_LE (page->pattern.lanes[0].size(), 256u) << drag;
        }
        releaseAt ({ x (random), y (random) }, mods);
        ASSERT_LE (played().size(), 256u) << drag;
        for (const auto& q : played())
            ASSERT_LE (q.tick, page->maxPatternTicks());
    }
}

TEST_F (PatternLanes, TheRailSelectsBypassesAndDragsLanes)
{
    std::vector<std::pair<juce::String, int>> drags;
    // Recording the name and image height here takes the place of starting a real drag.
    page->onStartDrag = [&] (const juce::String& name, juce::Component&, const juce::Image& image) { drags.emplace_back (name, image.getHeight()); };
    const auto row = [this] (int r) { return page->railRowArea (r).getCentre(); };
    const auto grip = [this] (int r) { return page->railGripArea (r).getCentre(); };

    clickAt (row (3));
    EXPECT_EQ (page->section, 3);
    clickAt (row (0).withY ((float) page->sectionRailArea.getY() + 2.0f));
    EXPECT_EQ (page->section, 3) << "the margin above the first row is no row";
    clickAt (row (5).translated (0.0f, 26.0f));
    EXPECT_EQ (page->section, 3) << "nor the rail below the last";

    // The bypass switch toggles the source and tells the host; the section stays.
    const auto revision = stateRevision();
    clickAt (page->railBypassArea (2).getCentre());
    EXPECT_TRUE (processor->matrix.isSourceBypassed ("lane2"));
    EXPECT_GT (stateRevision(), revision);
    EXPECT_EQ (page->section, 3);
    clickAt (page->railBypassArea (2).getCentre());
    EXPECT_FALSE (processor->matrix.isSourceBypassed ("lane2"));

    // A right click opens the route menu and changes nothing else.
    clickAt (row (4), rightButton);
    EXPECT_EQ (page->section, 3);
    // Closes the route menu so that it cannot interfere with the gestures that follow.
    juce::PopupMenu::dismissAllActiveMenus();

    // A grip drag of 4 px hands the lane over; less only selects.
    press (grip (1));
    dragTo (grip (1).translated (3.0f, 0.0f));
    releaseAt (grip (1).translated (3.0f, 0.0f));
    EXPECT_TRUE (drags.empty());
    EXPECT_EQ (page->section, 1);
    press (grip (4));
    dragTo (grip (4).translated (4.0f, 0.0f));
    // The first drag already crossed the threshold; this one checks that the same gesture does not
    // hand the lane over twice.
    dragTo (grip (4).translated (9.0f, 0.0f));
    releaseAt (grip (4).translated (9.0f, 0.0f));
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (drags[0], std::make_pair (juce::String ("lane4"), 26));

    // ROUTE: a drag hands the current lane over.
    page->selectSection (2);
    const PageTool* route = nullptr;
    for (const auto& t : page->tools)
        if (t.command == PatternPage::cmdRoute)
            route = &t;
    // The header may leave this tool out at the present width, so the search is repeated in the
    // expanded page, whose tools are laid out anew.
    if (route == nullptr)
    {
        page->setExpanded (true);
        for (const auto& t : page->tools)
            if (t.command == PatternPage::cmdRoute)
                route = &t;
    }
    ASSERT_NE (route, nullptr);
    // The centre is copied out, so the gesture does not rely on the pointer into the tool list.
    const auto routeAt = route->bounds.getCentre().toFloat();
    press (routeAt);
    dragTo (routeAt.translated (0.0f, 30.0f));
    releaseAt (routeAt.translated (0.0f, 30.0f));
    ASSERT_EQ (drags.size(), 2u);
    EXPECT_EQ (drags[1].first, "lane2");

    // Over a lane row the picked source is that lane.
    page->mouseMove (test::mouseAt (*page, row (3)));
    EXPECT_EQ (pickedModSourceName (processor.get()), "lane3");
    page->mouseMove (test::mouseAt (*page, row (0)));
    EXPECT_NE (pickedModSourceName (processor.get()), "lane3");
    page->mouseExit (test::mouseAt (*page, { -5.0f, -5.0f }));
}
} // namespace brevalon
