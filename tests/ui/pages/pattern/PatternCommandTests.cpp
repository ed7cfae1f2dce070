/*
 * Runs the pattern page's editing commands, by menu result or direct call, and checks what the
 * processor holds afterwards. A test hands over a pattern, sets one selection flag per note where
 * it matters, runs the command and compares the processor's pattern, in places also the page's own
 * copy. Positions are in ticks: 1260 is a 1/16, 5040 a quarter and 20160 a 4/4 bar. The clipboard
 * lives outside the page, so the fixture empties it before and after each test.
 */
#include "PatternTestSupport.h"

#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
namespace
{
    SequencerPattern withNotes (std::vector<PatternNote> notes, std::vector<LanePoint> lane0 = {})
    {
        SequencerPattern p;
        p.notes = std::move (notes);
        p.lanes[0] = std::move (lane0);
        return p;
    }
} // namespace

// 4/4, one bar long, the 1/16 grid.
class PatternCommands : public test::PatternPageTest
{
protected:
    PatternCommands()
    {
        set ("seq-signature", 0.3f);
        set ("seq-length", 1.0f / 8.0f);
        patternClipboard() = {};
    }
    ~PatternCommands() override { patternClipboard() = {}; }
};

TEST_F (PatternCommands, CommandsOnATableOfPatterns)
{
    // Goes to the rows that replace or clear the notes, where a command that also dropped the
    // lanes would show.
    const std::vector<LanePoint> lane { { 0, 0.3f, 0, 0.0f }, { 5040, 0.9f, 2, 0.0f } };
    struct Row
    {
        const char* what;
        SequencerPattern before;
        // One flag per note. The loop fills missing flags with 0, so {} selects nothing, and
        // quantize and legato then act on the whole pattern.
        std::vector<char> selected;
        std::function<void()> command;
        std::vector<PatternNote> after;
        // How far the state revision must move: 1 for an edit, however many notes it touches, and
        // 0 when the pattern is left alone.
        int pushes;
    };
    // Euclid 3/8 hits steps 0, 3 and 6 of each 8: at 1260 ticks a step that is 0, 3780 and 7560,
    // then the same 10080 later. Quantize takes 629 down to 0 and 630, exactly half a step, up to
    // 1260. Legato runs a note to the next later start, so both notes at 0 reach 5040; the last
    // one in the bar reaches 20160, and the one beyond the bar gets a single step. The copied
    // block ends at 1890, so the paste begins at the next step, 2520.
    const std::vector<Row> rows {
        { "Euclid 3/8 on 16 steps", withNotes ({ { 0, 100, 40, 0.5f } }, lane), {}, [this] { page->runNoteMenuResult (101); },
          { { 0, 1260, 48, 1.0f }, { 3780, 1260, 48, 0.8f }, { 7560, 1260, 48, 0.8f }, { 10080, 1260, 48, 1.0f },
            { 13860, 1260, 48, 0.8f }, { 17640, 1260, 48, 0.8f } },
          1 },
        { "Fill 1/8 on 630 ticks", withNotes ({}), {}, [this] { set ("seq-length", 0.0f); page->runNoteMenuResult (106); },
          { { 0, 2520, 48, 0.8f } }, 1 }, // the C nearest the middle of rows 84 down to 23
        { "Clear", withNotes ({ { 0, 100, 40, 0.5f } }, lane), { 1 }, [this] { page->runTool (PatternPage::cmdClear, 0); }, {}, 1 },
        { "quantize 630 and 629", withNotes ({ { 629, 100, 60, 0.5f }, { 630, 100, 62, 0.5f } }), {}, [this] { page->quantize(); },
          { { 0, 100, 60, 0.5f }, { 1260, 100, 62, 0.5f } }, 1 },
        { "quantize only the selection", withNotes ({ { 629, 100, 60, 0.5f }, { 630, 100, 62, 0.5f } }), { 1, 0 },
          [this] { page->runNoteMenuResult (3); }, { { 0, 100, 60, 0.5f }, { 630, 100, 62, 0.5f } }, 1 },
        { "legato", withNotes ({ { 0, 100, 60, 0.5f }, { 0, 100, 64, 0.5f }, { 5040, 100, 62, 0.5f }, { 25000, 100, 62, 0.5f } }), {},
          [this] { page->runNoteMenuResult (4); },
          { { 0, 5040, 60, 0.5f }, { 0, 5040, 64, 0.5f }, { 5040, 15120, 62, 0.5f }, { 25000, 1260, 62, 0.5f } }, 1 },
        { "copy pushes nothing", withNotes ({ { 0, 100, 60, 0.5f } }), { 1 }, [this] { page->runNoteMenuResult (6); },
          { { 0, 100, 60, 0.5f } }, 0 },
        { "select all pushes nothing", withNotes ({ { 0, 100, 60, 0.5f } }), {}, [this] { page->runNoteMenuResult (1); },
          { { 0, 100, 60, 0.5f } }, 0 },
        { "paste after copy lands after the block", withNotes ({ { 0, 1260, 60, 0.5f }, { 1260, 630, 62, 0.5f } }), { 1, 1 },
          [this] { page->copy(); page->paste(); },
          { { 0, 1260, 60, 0.5f }, { 1260, 630, 62, 0.5f }, { 2520, 1260, 60, 0.5f }, { 3780, 630, 62, 0.5f } }, 1 },
        { "cut", withNotes ({ { 0, 1260, 60, 0.5f }, { 1260, 630, 62, 0.5f } }), { 0, 1 }, [this] { page->runNoteMenuResult (7); },
          { { 0, 1260, 60, 0.5f } }, 1 },
        { "duplicate", withNotes ({ { 0, 1000, 60, 0.5f }, { 5040, 100, 62, 0.5f } }), { 1, 0 }, [this] { page->duplicate(); },
          { { 0, 1000, 60, 0.5f }, { 1260, 1000, 60, 0.5f }, { 5040, 100, 62, 0.5f } }, 1 },
    };
    for (const auto& row : rows)
    {
        // The Fill row shortens the sequence inside its command, so the length is put back for the
        // rows after it.
        set ("seq-length", 1.0f / 8.0f);
        usePattern (row.before);
        page->selection = row.selected;
        page->selection.resize (page->pattern.notes.size(), 0);
        // Read once the pattern is in place, so only the command's own pushes are counted.
        const auto revision = stateRevision();
        row.command();
        EXPECT_EQ (stateRevision() - revision, (std::uint64_t) row.pushes) << row.what;
        const auto played = processor->getSequencerPattern();
        ASSERT_EQ (played.notes.size(), row.after.size()) << row.what;
        for (size_t i = 0; i < played.notes.size(); ++i)
            EXPECT_EQ (played.notes[i], row.after[i]) << row.what << " note " << i;
        EXPECT_EQ (played.lanes, row.before.lanes) << row.what << ": the lanes are kept";
        EXPECT_EQ (page->pattern, played) << row.what;
    }
}

TEST_F (PatternCommands, NothingTheProcessorWouldDropIsMade)
{
    set ("seq-signature", 0.7f); // 7/4: the view reaches 282240
    page->snapIndex = 0;         // 1/4
    usePattern (withNotes ({ { 281000, 100, 60, 0.5f } }));
    // 281000 is nearest to 56 * 5040 = 282240, the first start that is no longer kept, so quantize
    // takes the grid line before it.
    page->quantize();
    ASSERT_EQ (processor->getSequencerPattern().notes.size(), 1u) << "rounded onto 282240 it would be dropped";
    EXPECT_EQ (processor->getSequencerPattern().notes[0].start, 277200);

    page->snapIndex = 2;
    // The block ends at 282000 and the next 1/16 line is 282240, already too late for a start.
    usePattern (withNotes ({ { 278000, 2000, 60, 0.5f }, { 280000, 2000, 62, 0.5f } }));
    page->selection = { 1, 1 };
    page->duplicate();
    EXPECT_EQ (processor->getSequencerPattern().notes.size(), 2u) << "copies past the span are not made";

    // At the note limit: the copies would push originals out.
    SequencerPattern full;
    for (int i = 0; i < SequencerPattern::maxNotes; ++i)
        full.notes.push_back ({ i * 100, 50, 60, 0.5f });
    usePattern (full);
    page->selection.assign (full.notes.size(), 0);
    // A copy of the first note would come early in the pattern. Past the limit the processor keeps
    // the earliest starts, so the last original would be lost.
    page->selection[0] = 1;
    page->duplicate();
    EXPECT_EQ (processor->getSequencerPattern(), full);
    page->copy();
    page->paste();
    EXPECT_EQ (processor->getSequencerPattern(), full);
}

TEST_F (PatternCommands, TheRandomMelodyNeverOverlaps)
{
    set ("seq-length", 1.0f);
    for (int run = 0; run < 300; ++run)
    {
        page->generate (5);
        const auto& notes = page->pattern.notes;
        // Written as i + 1 < size() because size() - 1 would wrap for an empty melody. Notes may
        // touch: an end can equal the next start.
        for (size_t i = 0; i + 1 < notes.size(); ++i)
            ASSERT_LE (notes[i].start + notes[i].len, notes[i + 1].start) << run;
        for (const auto& n : notes)
        {
            ASSERT_EQ (n.start % 1260, 0);
            ASSERT_TRUE (n.len == 1260 || n.len == 2520);
            ASSERT_GE (n.level, 0.5f);
        }
    }
}

TEST_F (PatternCommands, MenusOfferTheirItemsAndIgnoreLateOrEmptyResults)
{
    const auto items = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, bool>> found;
        // The true makes the iterator enter submenus; entries with the id 0, such as separators,
        // are skipped.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                found.emplace_back (it.getItem().itemID, it.getItem().isEnabled);
        return found;
    };
    usePattern (withNotes ({ { 0, 100, 60, 0.5f } }));
    using Items = std::vector<std::pair<int, bool>>;
    // With nothing selected and an empty clipboard, five entries are off; one selected note and a
    // copy turn them on below.
    EXPECT_EQ (items (page->noteMenu()), (Items { { 1, true }, { 6, false }, { 7, false }, { 8, false }, { 2, false }, { 3, true },
                                                  { 4, true }, { 5, false }, { 101, true }, { 102, true }, { 103, true },
                                                  { 104, true }, { 105, true }, { 106, true }, { 107, true }, { 108, true } }));
    page->selection = { 1 };
    page->copy();
    for (auto [id, enabled] : items (page->noteMenu()))
        EXPECT_TRUE (enabled) << id;

    // The clipboard still holds the copied note, which does not enable the lane paste, 7. The -1
    // below stands for no segment.
    page->selectSection (1);
    EXPECT_EQ (items (page->laneMenu (-1)), (Items { { 1, false }, { 2, false }, { 3, false }, { 4, false }, { 6, false },
                                                     { 7, false }, { 5, true } }));

    // A result of 0, and any result once the page has gone, do nothing.
    auto handler = page->noteMenuHandler();
    handler (0);
    EXPECT_EQ (page->pattern.notes.size(), 1u);
    // The handler outlives the page, as a menu left open would, and has to notice that itself
    // before it touches the page.
    page.reset();
    handler (108);
    EXPECT_EQ (processor->getSequencerPattern().notes.size(), 1u);
}

TEST_F (PatternCommands, TheLaneMenuActsOnTheLaneItWasBuiltFor)
{
    SequencerPattern p;
    p.lanes[0] = { { 0, 0.2f, 0, 0.5f }, { 5040, 0.8f, 0, 0.0f } };
    p.lanes[2] = { { 0, 0.4f, 0, 0.3f }, { 5040, 0.6f, 0, 0.0f } };
    usePattern (p);
    page->selectSection (1);
    // A handler keeps the lane and segment it was made with, counted from 0. Sections count lanes
    // from 1, so section 3 shows lanes[2].
    auto hold = page->laneMenuHandler (0, 0);
    auto straighten = page->laneMenuHandler (0, 0);
    page->selectSection (3); // the shown lane changes while the menus are open
    // Result 2 sets shape 1 and result 4 takes the tension from 0.5 to 0, both on the first point
    // of lanes[0].
    hold (2);
    straighten (4);
    EXPECT_EQ (processor->getSequencerPattern().lanes[0][0].shape, 1);
    EXPECT_FLOAT_EQ (processor->getSequencerPattern().lanes[0][0].tension, 0.0f);
    EXPECT_EQ (processor->getSequencerPattern().lanes[2], p.lanes[2]);

    page->runLaneMenuResult (2, 0, 6); // copy lane 3
    page->runLaneMenuResult (1, 5, 3); // a segment no longer there: nothing
    EXPECT_TRUE (processor->getSequencerPattern().lanes[1].empty());
    page->runLaneMenuResult (1, 0, 7); // paste onto lane 2
    EXPECT_EQ (processor->getSequencerPattern().lanes[1], p.lanes[2]);
    page->runLaneMenuResult (1, 0, 5);
    EXPECT_TRUE (processor->getSequencerPattern().lanes[1].empty());

    // Copy, cut and paste follow the lane focus.
    page->editFocus = PatternPage::regionLane;
    // Section 3 is still shown, so this copies lanes[2]; the paste and the cut then act on section
    // 2, which is lanes[1].
    page->copy();
    page->selectSection (2);
    page->paste();
    EXPECT_EQ (processor->getSequencerPattern().lanes[1], p.lanes[2]);
    page->cut();
    EXPECT_TRUE (processor->getSequencerPattern().lanes[1].empty());
}
} // namespace brevalon
