/*
 * Calls onFrame() by hand and checks what a pattern page pushes, takes over, stores and repaints.
 * A frame first pushes a pending edit and then, outside a gesture, takes the processor's pattern
 * if it differs from the page's copy. Play positions, settings, bypasses and lane route counts are
 * also brought up to date there. View settings go the other way: a page that has changed its own
 * writes them to the settings file and to a copy shared by the process. Selection flags run
 * parallel to the notes and must follow them when notes are sorted or dropped.
 */
#include "PatternTestSupport.h"

#include "../../editor/EditorTestSupport.h"
#include "engine/processor/SettingsFile.h"

namespace brevalon
{
class PatternFrames : public test::PatternPageTest
{
};

TEST_F (PatternFrames, SectionsAndTheExpandedState)
{
    EXPECT_EQ (page->section, 0);
    EXPECT_FALSE (page->expanded);
    std::vector<bool> reported;
    // Collects the reports; the second setExpanded (true) changes nothing and must not add one.
    page->onExpandedChanged = [&] (bool e) { reported.push_back (e); };
    page->setExpanded (true);
    EXPECT_EQ (page->section, 1) << "expanding the sequencer shows the last lane";
    page->setExpanded (true);
    page->selectSection (0);
    EXPECT_EQ (page->section, 1) << "no sequencer section while expanded";
    page->runTool (PatternPage::cmdBrowse, 0);
    EXPECT_TRUE (page->showSection ("sequencer"));
    EXPECT_FALSE (page->patternListOpen) << "the list closes";
    EXPECT_EQ (page->section, 1);
    page->setExpanded (false);
    EXPECT_EQ (page->section, 1) << "collapsing keeps the lane";
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    struct Case
    {
        const char* name;
        bool shown;
        // section counts lanes from 1 and lastLane from 0; arp is section 5 and leaves lastLane
        // alone.
        int section, lastLane;
    };
    page->selectSection (2);
    // The rows build on each other: a refused name keeps the section of the row before. Lane
    // numbers run from 1 to 4, "lane01" is read as 1, and case matters.
    for (const auto& c : { Case { "lane4", true, 4, 3 }, Case { "lane5", false, 4, 3 }, Case { "Lane1", false, 4, 3 },
                           Case { "bass", false, 4, 3 }, Case { "lane-1", false, 4, 3 }, Case { "lane01", true, 1, 0 },
                           Case { "sequencer", true, 0, 0 }, Case { "arp", true, 5, 0 }, Case { "lane", false, 5, 0 } })
    {
        EXPECT_EQ (page->showSection (c.name), c.shown) << c.name;
        EXPECT_EQ (page->section, c.section) << c.name;
        EXPECT_EQ (page->lastLane, c.lastLane) << c.name;
    }
    page->runTool (PatternPage::cmdBrowse, 0);
    EXPECT_TRUE (page->showSection ("arp"));
    EXPECT_FALSE (page->patternListOpen) << "arp closes an open list first";
}

TEST_F (PatternFrames, TheFirstFrameRepaintsAndAnIdleOneDoesNot)
{
    page->onFrame();
    EXPECT_EQ (page->frameRepaints(), 1);
    page->onFrame();
    page->onFrame();
    EXPECT_EQ (page->frameRepaints(), 1) << "nothing moved";

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    // The sequencer section is shown throughout, yet changes to lanes 3 and 4 cause a repaint too.
    const Change changes[] {
        { "play position", [this] { processor->notePlayers.sequencer.sequencerPlayhead.store (1260.0); } },
        { "a lane position", [this] { processor->notePlayers.lanes.lanePlayheads[2].store (17.0); } },
        { "a pattern setting", [this] { set ("seq-swing", 0.4f); } },
        { "a lane setting", [this] { set ("lane4-loop", 0.0f); } },
        { "a lane bypass", [this] { processor->matrix.setSourceBypassed ("lane3", true); } },
    };
    int expected = 1;
    for (const auto& c : changes)
    {
        c.make();
        page->onFrame();
        EXPECT_EQ (page->frameRepaints(), ++expected) << c.what;
        // The frame before must also have remembered the new value, or this one would repaint
        // again.
        page->onFrame();
        EXPECT_EQ (page->frameRepaints(), expected) << c.what << " once";
    }
    EXPECT_DOUBLE_EQ (page->playTick, 1260.0);
    EXPECT_DOUBLE_EQ (page->lanePlayTicks[2], 17.0);

    // The difference is below the page's tolerance, so positions are not compared for exact
    // equality.
    processor->notePlayers.sequencer.sequencerPlayhead.store (1260.0 + 1.0e-7);
    page->onFrame();
    EXPECT_EQ (page->frameRepaints(), expected) << "a move of a millionth of a tick is not shown";
}

TEST_F (PatternFrames, LaneRouteCountsFollowTheRouteRevision)
{
    page->onFrame();
    EXPECT_EQ (page->laneRouteCounts, (std::array<int, 4> {}));
    ASSERT_TRUE (processor->matrix.setRouteAmount ("lane2", "filter1-cutoff", 0.5f));
    ASSERT_TRUE (processor->matrix.setRouteAmount ("lane2", "osc1-level", -0.25f));
    ASSERT_TRUE (processor->matrix.setRouteAmount ("lane4", "filter1-cutoff", 0.3f));
    page->onFrame();
    // Index 0 is lane 1. A route with a negative amount counts like a positive one.
    EXPECT_EQ (page->laneRouteCounts, (std::array<int, 4> { 0, 2, 0, 1 }));
}

TEST_F (PatternFrames, ViewSettingsReadFromTheSettingsFile)
{
    test::StandaloneProgram program;
    struct Case
    {
        const char* text;
        std::array<int, 5> values; // snap, tool, bars, rows, expanded rows
        bool snapOn;
    };
    // Numbers out of range are clamped: 99 becomes snap 12, -3 tool 0 and 7 bars 3. Three numbers
    // are too few, so the defaults 2, 0, 3, 1, 3 stand, while five are enough and leave snap on. A
    // sixth number of 0 turns snap off. "x" reads as 0.
    for (const auto& c : { Case { "12,6,0,5,5", { 12, 6, 0, 5, 5 }, true }, Case { "99,-3,7,1,1,0", { 12, 0, 3, 1, 1 }, false },
                           Case { "1,2,3", { 2, 0, 3, 1, 3 }, true }, Case { "", { 2, 0, 3, 1, 3 }, true },
                           Case { "x,1,2,3,4,5", { 0, 1, 2, 3, 4 }, true } })
    {
        program.settings().setValue ("patternView", c.text);
        // The process keeps its own copy of the settings, so that copy must be dropped before the
        // new page is made, or the text just written would not be read.
        PatternPage::forgetSharedViewSettings();
        rebuild();
        EXPECT_EQ ((std::array<int, 5> { page->snapIndex, page->laneTool, page->viewBarsIndex, page->rowSizeIndex,
                                         page->expandedRowSizeIndex }),
                   c.values)
            << c.text;
        EXPECT_EQ (page->snapOn, c.snapOn) << c.text;
        page->onFrame();
        EXPECT_EQ (program.settings().getValue ("patternView"), c.text) << "a page that changed nothing stores nothing";
    }

    // The other values are still those of the last row: 1, 2, 3 and 4.
    page->snapIndex = 4;
    page->snapOn = false;
    page->onFrame();
    EXPECT_EQ (program.settings().getValue ("patternView"), "4,1,2,3,4,0");
    auto second = std::make_unique<PatternPage> (*processor);
    EXPECT_EQ (second->snapIndex, 4) << "a new page takes the process's settings";
}

TEST_F (PatternFrames, TwoPagesWithDifferentViewsDoNotRewriteEachOther)
{
    test::StandaloneProgram program;
    program.settings().setValue ("patternView", "2,0,3,1,3,1");
    PatternPage::forgetSharedViewSettings();
    rebuild();
    // Made before the change below, so it keeps snap 2 while the first page moves to 7.
    PatternPage other (*processor);
    page->snapIndex = 7;
    page->onFrame();
    EXPECT_EQ (program.settings().getValue ("patternView"), "7,0,3,1,3,1");
    for (int frame = 0; frame < 3; ++frame)
    {
        other.onFrame();
        page->onFrame();
    }
    EXPECT_EQ (program.settings().getValue ("patternView"), "7,0,3,1,3,1") << "the other page did not change its view";
    // A page writes its whole view, so the stored snap goes from 7 back to this page's own 2.
    other.laneTool = 3;
    other.onFrame();
    EXPECT_EQ (program.settings().getValue ("patternView"), "2,3,3,1,3,1") << "its own change is stored";
    page->onFrame();
    EXPECT_EQ (program.settings().getValue ("patternView"), "2,3,3,1,3,1");
}

TEST_F (PatternFrames, ChangesElsewhereShowAtTheNextFrameOutsideAGesture)
{
    const auto loaded = test::notesAt ({ 60, 62, 64 });
    processor->setSequencerPattern (loaded, false);
    EXPECT_TRUE (page->pattern.notes.empty()) << "not before the frame";
    page->onFrame();
    EXPECT_EQ (page->pattern, loaded);
    EXPECT_EQ (page->selection, (std::vector<char> (3, 0)));

    // An unchanged pattern keeps the selection: only a real change clears it.
    page->selection = { 0, 1, 0 };
    // The moved revision alone must not count as a new pattern, since taking one over clears the
    // flags.
    processor->matrix.setSourceBypassed ("lane1", true); // the state revision moves
    page->onFrame();
    EXPECT_EQ (page->selection, (std::vector<char> { 0, 1, 0 }));

    // A host restore during a gesture shows once the gesture ends.
    BrevalonProcessor other;
    const auto restored = test::notesAt ({ 40, 41 });
    other.setSequencerPattern (restored, false);
    juce::MemoryBlock state;
    other.getStateInformation (state);
    // Set by hand in place of a mouse press; while the mode is not None, the page leaves its notes
    // alone.
    page->gesture.mode = GestureMode::Pending;
    processor->setStateInformation (state.getData(), (int) state.getSize());
    page->onFrame();
    EXPECT_EQ (page->pattern, loaded) << "not during a gesture";
    page->gesture.mode = GestureMode::None;
    page->onFrame();
    EXPECT_EQ (page->pattern, restored);

    // A patch load.
    BrevalonProcessor patch;
    patch.setSequencerPattern (loaded, false);
    ASSERT_TRUE (processor->applyPatchXml (patch.capturePatchXml()));
    page->onFrame();
    EXPECT_EQ (page->pattern, loaded);
}

TEST_F (PatternFrames, APendingEditIsPushedBeforeAPullAndOnDestruction)
{
    // The drag's own edits reach the processor first.
    page->gesture.mode = GestureMode::MoveNotes;
    page->pattern = test::notesAt ({ 50 });
    page->patternDirty = true;
    processor->setSequencerPattern (test::notesAt ({ 70, 71 }), false); // a load meanwhile
    // The page's note 50 is pushed before the processor's 70 and 71 are looked at, so the edit
    // wins over the load. The next frame then finds both sides equal.
    page->onFrame();
    EXPECT_FALSE (page->patternDirty);
    EXPECT_EQ (processor->getSequencerPattern(), test::notesAt ({ 50 }));
    page->gesture.mode = GestureMode::None;
    page->onFrame();
    EXPECT_EQ (page->pattern, test::notesAt ({ 50 }));

    page->pattern = test::notesAt ({ 55, 56 });
    page->patternDirty = true;
    page.reset();
    EXPECT_EQ (processor->getSequencerPattern(), test::notesAt ({ 55, 56 })) << "the destructor pushes";
}

TEST_F (PatternFrames, AfterAPushThePageShowsWhatTheProcessorKeptWithTheSelectionFollowing)
{
    // Pitch 20 and a start at 282240 are dropped, the rest sorted: the flags go with their notes.
    page->pattern.notes = { { 5040, 100, 61, 0.5f }, { 0, 100, 20, 0.5f }, { 0, 100, 60, 0.5f },
                            { 282240, 100, 62, 0.5f }, { 2520, 100, 63, 1.5f } };
    page->selection = { 1, 1, 0, 1, 1 };
    // Sorted by start, the notes left are 60 at 0, 63 at 2520 and 61 at 5040, with their flags 0,
    // 1 and 1. The level 1.5 is clamped to 1.
    page->pushPattern();
    EXPECT_EQ (page->pattern, processor->getSequencerPattern());
    ASSERT_EQ (page->pattern.notes.size(), 3u);
    EXPECT_EQ (page->pattern.notes[2].pitch, 61);
    EXPECT_FLOAT_EQ (page->pattern.notes[1].level, 1.0f);
    EXPECT_EQ (page->selection, (std::vector<char> { 0, 1, 1 }));

    // Past 2048 notes the processor keeps the first by start.
    SequencerPattern many;
    // The starts run backwards from 205300 to 100. The limit keeps those up to 204800, so indices
    // 0 to 4 go and index 10, at 204300, stays.
    for (int i = 0; i < SequencerPattern::maxNotes + 5; ++i)
        many.notes.push_back ({ (SequencerPattern::maxNotes + 5 - i) * 100, 50, 60, 0.5f });
    page->pattern = many;
    page->selection.assign (many.notes.size(), 0);
    page->selection[0] = 1;  // the latest note: dropped
    page->selection[10] = 1; // kept
    page->pushPattern();
    EXPECT_EQ (page->pattern.notes.size(), (size_t) SequencerPattern::maxNotes);
    EXPECT_EQ (page->pattern, processor->getSequencerPattern());
    EXPECT_EQ (std::count (page->selection.begin(), page->selection.end(), 1), 1);

    // During a gesture the page keeps its own copy.
    page->gesture.mode = GestureMode::MoveNotes;
    // The processor drops pitch 20, as above, so the one note left on the page shows that the
    // result was not taken over.
    page->pattern.notes = { { 0, 100, 20, 0.5f } };
    page->pushPattern();
    EXPECT_EQ (page->pattern.notes.size(), 1u);
}
} // namespace brevalon
