/*
 * Drives the page's tool commands through runTool and checks what they leave behind in parameters,
 * view members and the stored pattern, then asks isToolLit which tools show as active. Parameter
 * commands must write inside one host gesture, while view commands change page members directly.
 * Lane commands act on the selected lane section, so the tests call selectSection before them.
 * Sections 1 to 4 match the lane number in the parameter IDs, whereas the lane arrays and lane
 * tabs count from 0.
 */
#include "PatternTestSupport.h"

#include "../../controls/ControlTestSupport.h"

namespace brevalon
{
class PatternTools : public test::PatternPageTest
{
};

TEST_F (PatternTools, ParameterCommandsSetTheirValueInOneGestureAndStepsStopAtTheirEnds)
{
    struct Case
    {
        // For steppers the value is a direction, 1 or -1. For the on/off commands -1 toggles,
        // while 0 and 1 set a state.
        int section, command, value;
        const char* id;
        float before, after;
    };
    // One bar of 4/4 as a share of the length parameter, whose full range is eight bars. A step
    // lands on a whole bar: 2.4 bars go up to 3, not to 3.4.
    const float bar = 1.0f / 8.0f;
    // Choice parameters are written at the centre of their band, (k + 0.5) / n. The five meters
    // sit at 0.1, 0.3, 0.5, 0.7 and 0.9, so a step up from 1.0 stays in the last band and writes
    // 0.9. The loop command runs against its parameter: value 1 writes 0.0 and value 0 writes 1.0.
    // Row order matters too, as the lane4-trigger row in section 0 relies on the row before it
    // having selected lane 4.
    const Case cases[] {
        { 0, PatternPage::cmdTrigger, 0, "seq-trigger", 1.0f, 0.25f },
        { 0, PatternPage::cmdTrigger, 1, "seq-trigger", 0.0f, 0.75f },
        { 0, PatternPage::cmdLength, 1, "seq-length", 4 * bar, 5 * bar },
        { 0, PatternPage::cmdLength, 1, "seq-length", 1.0f, 1.0f },
        { 0, PatternPage::cmdLength, -1, "seq-length", bar, bar },
        { 0, PatternPage::cmdLength, -1, "seq-length", 0.0f, bar }, // 630 ticks are 0 bars, raised to 1
        { 0, PatternPage::cmdLength, 1, "seq-length", 2.4f * bar, 3 * bar },
        { 0, PatternPage::cmdMeter, 1, "seq-signature", 0.3f, 0.5f },
        { 0, PatternPage::cmdMeter, 1, "seq-signature", 1.0f, 0.9f },
        { 0, PatternPage::cmdMeter, -1, "seq-signature", 0.0f, 0.1f },
        { 0, PatternPage::cmdArp, -1, "arp-on", 0.0f, 1.0f },
        { 0, PatternPage::cmdArp, -1, "arp-on", 1.0f, 0.0f },
        { 0, PatternPage::cmdArp, 0, "arp-on", 1.0f, 0.0f },
        { 0, PatternPage::cmdLegato, 1, "seq-legato", 0.0f, 1.0f },
        { 0, PatternPage::cmdFollow, 0, "seq-follow", 1.0f, 0.0f },
        { 0, PatternPage::cmdNotes, -1, "seq-notes", 0.7f, 0.0f },
        { 0, PatternPage::cmdNotes, -1, "seq-notes", 0.0f, 1.0f },
        { 0, PatternPage::cmdNotes, 1, "seq-notes", 0.0f, 1.0f },
        { 2, PatternPage::cmdPolarity, 1, "lane2-bipolar", 0.0f, 1.0f },
        { 4, PatternPage::cmdLaneTrigger, 2, "lane4-trigger", 0.0f, 2.5f / 3.0f },
        { 0, PatternPage::cmdLaneTrigger, 0, "lane4-trigger", 1.0f, 0.5f / 3.0f }, // the last lane outside a lane section
        { 1, PatternPage::cmdLoop, 1, "lane1-loop", 1.0f, 0.0f },
        { 1, PatternPage::cmdLoop, 0, "lane1-loop", 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        page->selectSection (c.section);
        // Comes before the row's own start value, so the meter rows can replace it and the length
        // rows count bars of 20160 ticks.
        set ("seq-signature", 0.3f); // 4/4
        set (c.id, c.before);
        // Made after the two writes above, so it counts what runTool does alone. Rows already at
        // their end, such as length 1.0 to 1.0, still expect one full gesture.
        test::GestureCounter counter (parameter (c.id));
        page->runTool (c.command, c.value);
        const auto what = juce::String (c.id) + " " + juce::String (c.command) + "/" + juce::String (c.value);
        EXPECT_NEAR (value (c.id), c.after, 1.0e-4f) << what; // stored in steps of 0.0001
        EXPECT_EQ (counter.begins, 1) << what;
        EXPECT_EQ (counter.ends, 1) << what;
        EXPECT_TRUE (counter.balanced()) << what;
    }
}

TEST_F (PatternTools, ViewCommandsStopAtTheirEndsAndFollowTheExpandedRowSize)
{
    struct Case
    {
        int command, value;
        // A pointer to member lets one table set and read different view indices of the page.
        int PatternPage::*member;
        int before, after;
    };
    // The rows fix the ranges: 0 to 12 for the snap, 0 to 3 for the bars in view and 0 to 5 for
    // the row size. The lane tool differs, as its value is the new index and not a step.
    const Case cases[] {
        { PatternPage::cmdGrid, -1, &PatternPage::snapIndex, 0, 0 },
        { PatternPage::cmdGrid, 1, &PatternPage::snapIndex, 12, 12 },
        { PatternPage::cmdGrid, 1, &PatternPage::snapIndex, 2, 3 },
        { PatternPage::cmdZoomTime, -1, &PatternPage::viewBarsIndex, 0, 0 },
        { PatternPage::cmdZoomTime, 1, &PatternPage::viewBarsIndex, 3, 3 },
        { PatternPage::cmdZoomTime, 1, &PatternPage::viewBarsIndex, 1, 2 },
        { PatternPage::cmdZoomRows, 1, &PatternPage::rowSizeIndex, 5, 5 },
        { PatternPage::cmdZoomRows, -1, &PatternPage::rowSizeIndex, 0, 0 },
        { PatternPage::cmdZoomRows, 1, &PatternPage::rowSizeIndex, 1, 2 },
        { PatternPage::cmdLaneTool, 4, &PatternPage::laneTool, 0, 4 },
    };
    for (const auto& c : cases)
    {
        (*page).*(c.member) = c.before;
        page->runTool (c.command, c.value);
        EXPECT_EQ ((*page).*(c.member), c.after) << c.command << "/" << c.value << " from " << c.before;
    }

    page->setExpanded (true);
    // The two row sizes start apart, so a step applied to the wrong one would show: the expanded
    // index goes from 3 to 4 and the normal one stays at 1.
    page->rowSizeIndex = 1;
    page->expandedRowSizeIndex = 3;
    page->runTool (PatternPage::cmdZoomRows, 1);
    EXPECT_EQ (page->expandedRowSizeIndex, 4);
    EXPECT_EQ (page->rowSizeIndex, 1);

    // Each entry starts from the state the last one left, so the order counts: on, toggled off,
    // toggled on, set off, set on.
    for (auto [v, after] : { std::pair { -1, false }, { -1, true }, { 0, false }, { 1, true } })
    {
        page->runTool (PatternPage::cmdSnap, v);
        EXPECT_EQ (page->snapOn, after) << v;
    }
    page->runTool (PatternPage::cmdOverlay, 0);
    EXPECT_FALSE (page->laneOverlay);
    page->runTool (PatternPage::cmdLaneTab, 2);
    EXPECT_EQ (page->section, 3);
    EXPECT_EQ (page->lastLane, 2);
}

TEST_F (PatternTools, InitClearsTheLaneResetsItsParametersAndPushes)
{
    auto pattern = test::notesAt ({ 60 });
    // Array index 1 is lane 2, the one selected below. Lane 3 and the note are filled as well, so
    // that clearing too much would be noticed.
    pattern.lanes[1] = { { 0, 0.2f, 0, 0.0f }, { 5040, 0.9f, 2, 0.0f } };
    pattern.lanes[2] = { { 0, 0.5f, 1, 0.0f } };
    processor->setSequencerPattern (pattern, false);
    page->pullPattern();
    page->selectSection (2);
    for (const char* suffix : { "-level", "-bipolar", "-rate", "-length", "-trigger", "-loop" })
        set (juce::String ("lane2") + suffix, 0.93f);
    page->runTool (PatternPage::cmdInit, 0);
    EXPECT_TRUE (page->pattern.lanes[1].empty());
    // Read back from the processor with no further call in between, which shows that the command
    // itself hands the cleared pattern over.
    EXPECT_EQ (processor->getSequencerPattern().lanes[1].size(), 0u) << "pushed at once";
    EXPECT_EQ (processor->getSequencerPattern().lanes[2], pattern.lanes[2]) << "the other lanes are kept";
    EXPECT_EQ (processor->getSequencerPattern().notes, pattern.notes);
    for (const char* suffix : { "-level", "-bipolar", "-rate", "-length", "-trigger", "-loop" })
    {
        auto& p = parameter (juce::String ("lane2") + suffix);
        EXPECT_FLOAT_EQ (p.getValue(), p.getDefaultValue()) << suffix;
    }
}

TEST_F (PatternTools, LitToolsFollowTheirParametersAndTheView)
{
    // Builds a tool from command and value alone, the two fields these checks vary.
    const auto lit = [this] (int command, int value)
    {
        PageTool tool;
        tool.command = command;
        tool.value = value;
        return page->isToolLit (tool);
    };
    // Values off the band centres test how a band is found: 0.6 lies in the upper of two halves,
    // and 0.95 in the last of five meter bands, which is index 4.
    set ("seq-trigger", 0.6f);
    EXPECT_FALSE (lit (PatternPage::cmdTrigger, 0));
    EXPECT_TRUE (lit (PatternPage::cmdTrigger, 1));
    set ("seq-signature", 0.95f);
    EXPECT_TRUE (lit (PatternPage::cmdMeter, 4));
    set ("arp-on", 1.0f);
    EXPECT_TRUE (lit (PatternPage::cmdArp, -1));
    EXPECT_TRUE (lit (PatternPage::cmdArp, 1));
    EXPECT_FALSE (lit (PatternPage::cmdArp, 0));
    // A value of 0.2 counts as off, so the toggle (-1) is dark and the explicit off tool (0) is
    // lit.
    set ("seq-notes", 0.2f);
    EXPECT_FALSE (lit (PatternPage::cmdNotes, -1));
    EXPECT_TRUE (lit (PatternPage::cmdNotes, 0));
    set ("seq-legato", 1.0f);
    set ("seq-follow", 0.0f);
    EXPECT_TRUE (lit (PatternPage::cmdLegato, 1));
    EXPECT_TRUE (lit (PatternPage::cmdFollow, 0));
    page->snapOn = false;
    EXPECT_FALSE (lit (PatternPage::cmdSnap, -1));
    EXPECT_TRUE (lit (PatternPage::cmdSnap, 0));

    page->selectSection (3);
    set ("lane3-bipolar", 0.7f);
    set ("lane3-trigger", 0.5f);
    set ("lane3-loop", 0.8f);
    EXPECT_TRUE (lit (PatternPage::cmdPolarity, 1));
    EXPECT_TRUE (lit (PatternPage::cmdLaneTrigger, 1));
    EXPECT_TRUE (lit (PatternPage::cmdLoop, 0)) << "LOOP lit while the loop parameter is above 0.5";
    EXPECT_FALSE (lit (PatternPage::cmdLoop, 1));
    // The top of the range has to stay in the last band: 1.0 * 3 would give 3, yet the highest
    // choice is 2.
    set ("lane3-trigger", 1.0f);
    EXPECT_TRUE (lit (PatternPage::cmdLaneTrigger, 2));
    EXPECT_TRUE (lit (PatternPage::cmdLaneTab, 2));
    EXPECT_FALSE (lit (PatternPage::cmdLaneTab, 0));
    page->laneTool = 5;
    EXPECT_TRUE (lit (PatternPage::cmdLaneTool, 5));
    EXPECT_TRUE (lit (PatternPage::cmdOverlay, 0));
    EXPECT_FALSE (lit (PatternPage::cmdBrowse, 0));
    page->runTool (PatternPage::cmdBrowse, 0);
    EXPECT_TRUE (lit (PatternPage::cmdBrowse, 0));
    EXPECT_FALSE (lit (PatternPage::cmdLength, 0)) << "steppers are never lit";
}
} // namespace brevalon
