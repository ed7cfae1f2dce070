/*
 * Checks note editing on the pattern page by sending mouse and key input and comparing the page's
 * pattern, its selection and the processor's pattern afterwards. Positions are given as ticks and
 * pitches and turned into pixels through the page's own geometry, so the layout has to be settled
 * before a gesture starts. Edits made during a drag are handed to the processor on a frame or at
 * release, and long presses depend on a test clock together with onFrame. The selection is a list
 * of flags running parallel to the notes, so both must keep the same length.
 */
#include "PatternTestSupport.h"

#include "../../controls/ControlTestSupport.h"

namespace brevalon
{
namespace
{
    const auto shiftKey = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto altKey = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto ctrlKey = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // Gives the brace lists in the table a definite type. The values of a note are start and
    // length in ticks, pitch, and level from 0 to 1.
    std::vector<PatternNote> noteList (std::initializer_list<PatternNote> list)
    {
        return list;
    }
} // namespace

// One bar of 4/4 over the 902 px grid of section 0; 8 px rows with pitch 84 on top.
class PatternNoteEditing : public test::PatternPageTest
{
protected:
    // The signature and the view are set before resized, which lays the page out again with them.
    // One bar is 20160 ticks, so a beat is 5040 ticks and the 1260 tick grid step is a sixteenth.
    PatternNoteEditing()
    {
        set ("seq-signature", 0.3f);
        page->viewBarsIndex = 0;
        page->resized();
    }

    // Four pixels down is the middle of an 8 px row, so rounding cannot land on the neighbouring
    // pitch. Ticks beyond the visible bar give points outside the grid, which some gestures use on
    // purpose.
    juce::Point<float> at (double tick, int pitch) const
    {
        return { page->xOfTick (tick), page->yOfPitch (pitch) + 4.0f };
    }

    // A point in the level area, where the height stands for a note's level instead of its pitch.
    juce::Point<float> level (double tick, float value) const
    {
        return { page->xOfTick (tick), page->levelYOf (value) };
    }

    // The audition request not yet taken, -1 for none.
    int takeAudition() { return processor->notePlayers.audition.auditionRequest.exchange (-1); }
};

TEST_F (PatternNoteEditing, GesturesLeaveTheProcessorWithTheirPattern)
{
    // One gesture with the notes and selection before and after it. The gesture is a stored
    // function, so it runs in the loop below, once its starting pattern is in place. Selections
    // may be shorter than the note list; the missing flags count as 0.
    struct Row
    {
        const char* what;
        std::vector<PatternNote> before;
        std::vector<char> selected;
        std::function<void()> gesture;
        std::vector<PatternNote> after;
        std::vector<char> selectionAfter;
    };
    // About 22.35 ticks per pixel. The check below stops the test if the page uses another scale,
    // since the pixel distances in the table depend on it.
    const float px = 20160.0f / 902.0f; // ticks per pixel
    ASSERT_FLOAT_EQ (page->pixelsPerTick(), 1.0f / px);
    // Snapping takes the cell under the press: tick 2000 lies in the cell from 1260 to 2520, so
    // the note starts at 1260. Drawing from 100 to 3000 starts at 0 and ends on the next line,
    // 3780. Moves snap the distance: 600 to 1900 is 1300 ticks and becomes 1260. Limits hold per
    // note, so pitches 26, 28 and 30 moved down by 20 all end on 24, and a start stops at 161279,
    // the last tick of eight bars.
    const std::vector<Row> rows {
        { "a click that moves 3 px adds a note on the grid cell", {}, {},
          [&] { press (at (2000, 60)); dragTo (at (2000, 60).translated (3.0f, 0.0f)); releaseAt (at (2000, 60).translated (3.0f, 0.0f)); },
          noteList ({ { 1260, 1260, 60, 0.8f } }), { 1 } },
        { "3.1 px draws a note", {}, {},
          [&] { press (at (2000, 60)); dragTo (at (2000, 60).translated (3.1f, 0.0f)); releaseAt (at (2000, 60).translated (3.1f, 0.0f)); },
          noteList ({ { 1260, 1260, 60, 0.8f } }), { 1 } },
        { "Shift with snap on places at the exact tick", {}, {}, [&] { clickAt (at (2000, 60), shiftKey); },
          noteList ({ { 2000, 1260, 60, 0.8f } }), { 1 } },
        { "Shift with snap off snaps", {}, {},
          [&] { page->snapOn = false; clickAt (at (2000, 60), shiftKey); page->snapOn = true; },
          noteList ({ { 1260, 1260, 60, 0.8f } }), { 1 } },
        { "drawn backwards: one snap step", {}, {},
          [&] { press (at (5000, 60)); dragTo (at (1000, 60)); releaseAt (at (1000, 60)); },
          noteList ({ { 3780, 1260, 60, 0.8f } }), { 1 } },
        { "drawn backwards freely: 157 ticks", {}, {},
          [&] { press (at (5000, 60), shiftKey); dragTo (at (1000, 60), shiftKey); releaseAt (at (1000, 60), shiftKey); },
          noteList ({ { 5000, 157, 60, 0.8f } }), { 1 } },
        { "drawn forwards ends on the next grid line", {}, {},
          [&] { press (at (100, 60)); dragTo (at (3000, 60)); releaseAt (at (3000, 60)); },
          noteList ({ { 0, 3780, 60, 0.8f } }), { 1 } },
        { "a chord moved under pitch 24 collapses onto 24",
          noteList ({ { 0, 1260, 26, 0.8f }, { 0, 1260, 28, 0.8f }, { 0, 1260, 30, 0.8f } }), { 1, 1, 1 },
          [&] { press (at (600, 30)); dragTo (at (600, 10)); releaseAt (at (600, 10)); },
          noteList ({ { 0, 1260, 24, 0.8f }, { 0, 1260, 24, 0.8f }, { 0, 1260, 24, 0.8f } }), { 1, 1, 1 } },
        { "Alt-drag moves selected copies", noteList ({ { 0, 1260, 60, 0.5f } }), {},
          [&] { press (at (600, 60), altKey); dragTo (at (1900, 62), altKey); releaseAt (at (1900, 62), altKey); },
          noteList ({ { 0, 1260, 60, 0.5f }, { 1260, 1260, 62, 0.5f } }), { 0, 1 } },
        { "a move past the right edge stops inside the span", noteList ({ { 18900, 1260, 60, 0.5f } }), {},
          [&] { press (at (19000, 60)); dragTo (at (169000, 60)); releaseAt (at (169000, 60)); },
          noteList ({ { 161279, 1260, 60, 0.5f } }), { 1 } },
        { "a 10 px box has a resize handle", noteList ({ { 0, 246, 60, 0.5f } }), {},
          [&] { press (at (246 - 5 * px, 60)); dragTo (at (246 + 1000, 60)); releaseAt (at (246 + 1000, 60)); },
          noteList ({ { 0, 1506, 60, 0.5f } }), { 1 } },
        { "a 9 px box has none: the press moves it", noteList ({ { 0, 223, 60, 0.5f } }), {},
          [&] { press (at (150, 60)); dragTo (at (150 + 1260, 60)); releaseAt (at (150 + 1260, 60)); },
          noteList ({ { 1260, 223, 60, 0.5f } }), { 1 } },
        { "right click on an unselected note removes it alone",
          noteList ({ { 0, 1260, 60, 0.8f }, { 1260, 1260, 60, 0.8f }, { 2520, 1260, 60, 0.8f } }), { 1, 1, 0 },
          [&] { clickAt (at (2600, 60), rightButton); },
          noteList ({ { 0, 1260, 60, 0.8f }, { 1260, 1260, 60, 0.8f } }), { 1, 1 } },
        { "right click on a selected note removes the selection",
          noteList ({ { 0, 1260, 60, 0.8f }, { 1260, 1260, 60, 0.8f }, { 2520, 1260, 60, 0.8f } }), { 1, 1, 0 },
          [&] { clickAt (at (100, 60), rightButton); }, noteList ({ { 2520, 1260, 60, 0.8f } }), { 0 } },
        { "right click on empty space clears the selection", noteList ({ { 0, 1260, 60, 0.8f } }), { 1 },
          [&] { clickAt (at (9000, 70), rightButton); }, noteList ({ { 0, 1260, 60, 0.8f } }), { 0 } },
        { "a band selects what it touches",
          noteList ({ { 0, 1260, 60, 0.8f }, { 2520, 1260, 62, 0.8f }, { 10000, 1260, 70, 0.8f } }), { 0, 0, 1 },
          [&] { press (at (300, 63), rightButton); dragTo (at (3000, 59), rightButton); releaseAt (at (3000, 59), rightButton); },
          noteList ({ { 0, 1260, 60, 0.8f }, { 2520, 1260, 62, 0.8f }, { 10000, 1260, 70, 0.8f } }), { 1, 1, 0 } },
        { "with Shift the band adds to the selection",
          noteList ({ { 0, 1260, 60, 0.8f }, { 2520, 1260, 62, 0.8f }, { 10000, 1260, 70, 0.8f } }), { 0, 0, 1 },
          [&]
          {
              // Shift is held just for the press. The drag and release come without it, so adding
              // to the selection has to be decided when the band starts.
              press (at (300, 63), rightButton.withFlags (juce::ModifierKeys::shiftModifier));
              dragTo (at (3000, 59), rightButton);
              releaseAt (at (3000, 59), rightButton);
          },
          noteList ({ { 0, 1260, 60, 0.8f }, { 2520, 1260, 62, 0.8f }, { 10000, 1260, 70, 0.8f } }), { 1, 1, 1 } },
        { "a still press of 380 ms drags the level and its release is no click", noteList ({ { 0, 1260, 60, 0.5f } }), {},
          [&]
          {
              press (at (600, 60));
              // Just past the 380 ms limit. Advancing the clock does nothing by itself; the next
              // onFrame notices the long press and changes the gesture.
              test::PressClock::nowMs += 381.0;
              page->onFrame();
              EXPECT_EQ (page->gesture.mode, GestureMode::DragLevels);
              // The readout uses the 0 to 127 scale: 0.5 * 127 is 63.5, shown as 64.
              EXPECT_EQ (page->dragReadout, "64");
              // Moving up 75 px raises the level by 0.5, from half to full.
              dragTo (at (600, 60) - juce::Point<float> (0.0f, 75.0f));
              EXPECT_EQ (page->dragReadout, "127");
              // The release ends the level drag. Treated as a click it could act on the note a
              // second time.
              releaseAt (at (600, 60) - juce::Point<float> (0.0f, 75.0f));
          },
          noteList ({ { 0, 1260, 60, 1.0f } }), { 1 } },
        { "levels painted along the path",
          noteList ({ { 0, 1260, 60, 0.8f }, { 5040, 1260, 62, 0.8f }, { 10080, 1260, 64, 0.8f }, { 15120, 1260, 64, 0.8f } }), {},
          [&] { press (level (0, 0.25f)); dragTo (level (10080, 0.25f)); releaseAt (level (10080, 0.25f)); },
          noteList ({ { 0, 1260, 60, 0.25f }, { 5040, 1260, 62, 0.25f }, { 10080, 1260, 64, 0.25f }, { 15120, 1260, 64, 0.8f } }), {} },
        { "a level line from the press to the pointer",
          noteList ({ { 0, 1260, 60, 0.8f }, { 5040, 1260, 62, 0.8f }, { 10080, 1260, 64, 0.8f }, { 15120, 1260, 64, 0.8f } }), {},
          [&] { press (level (0, 0.0f), rightButton); dragTo (level (10080, 1.0f), rightButton); releaseAt (level (10080, 1.0f), rightButton); },
          noteList ({ { 0, 1260, 60, 2.0f / 451.0f }, { 5040, 1260, 62, 227.5f / 451.0f }, { 10080, 1260, 64, 1.0f }, { 15120, 1260, 64, 0.8f } }),
          {} },
    };

    for (const auto& row : rows)
    {
        SequencerPattern before;
        before.notes = row.before;
        // The rows share one page, so pattern, selection and note length are set anew to keep one
        // row from affecting the next. The selection follows the pattern because it is sized to
        // the notes.
        usePattern (before);
        page->selection = row.selected;
        page->selection.resize (page->pattern.notes.size(), 0);
        // New notes made by a click take this length, and an earlier row may have changed it.
        page->lastNoteLength = 1260;
        row.gesture();
        // A gesture left open would swallow the input of the next row.
        EXPECT_EQ (page->gesture.mode, GestureMode::None) << row.what;
        const auto played = processor->getSequencerPattern().notes;
        // Equal sizes are required before the loop reads both lists by index.
        ASSERT_EQ (played.size(), row.after.size()) << row.what;
        for (size_t i = 0; i < played.size(); ++i)
        {
            EXPECT_EQ (played[i].start, row.after[i].start) << row.what << " note " << i;
            EXPECT_EQ (played[i].len, row.after[i].len) << row.what << " note " << i;
            EXPECT_EQ (played[i].pitch, row.after[i].pitch) << row.what << " note " << i;
            EXPECT_NEAR (played[i].level, row.after[i].level, 1.0e-4f) << row.what << " note " << i;
        }
        // Release must leave no edit on the page that the processor has not received.
        EXPECT_EQ (page->pattern, processor->getSequencerPattern()) << row.what;
        auto expectedSelection = row.selectionAfter;
        expectedSelection.resize (played.size(), 0);
        EXPECT_EQ (page->selection, expectedSelection) << row.what;
    }
}

TEST_F (PatternNoteEditing, ADragPushesAtMostOncePerFrameAndMovingCancelsTheLongPress)
{
    usePattern (test::notesAt ({ 60 }));
    const auto revision = stateRevision();
    press (at (600, 60));
    // Six moves, from tick 1100 to 3600, with no frame between them: the page changes its own copy
    // and marks it dirty.
    for (int step = 1; step <= 6; ++step)
        dragTo (at (600 + step * 500, 60));
    EXPECT_EQ (stateRevision(), revision) << "the drag's moves wait for the frame";
    EXPECT_TRUE (page->patternDirty);
    page->onFrame();
    EXPECT_EQ (stateRevision(), revision + 1);
    // Without another move there is nothing left to push, so a second frame must not raise the
    // revision.
    page->onFrame();
    EXPECT_EQ (stateRevision(), revision + 1);
    // Longer than the 380 ms of a long press, but the pointer has moved, so the gesture stays a
    // note move.
    test::PressClock::nowMs += 400.0;
    page->onFrame();
    EXPECT_EQ (page->gesture.mode, GestureMode::MoveNotes) << "a press that moved has no long press";
    releaseAt (at (3600, 60));
    // The pointer travelled 3000 ticks, which is nearest to two grid steps, so the note starts at
    // 2520.
    EXPECT_EQ (processor->getSequencerPattern().notes[0].start, 2520);
}

TEST_F (PatternNoteEditing, ThePatternEndIsDraggedInOneGesturePerChange)
{
    page->viewBarsIndex = 3;
    page->resized();
    set ("seq-length", 0.5f); // 4 bars
    // Taken after both the view and the length are set, because either one moves the end on
    // screen.
    const auto endX = page->xOfTick (page->patternLengthTicks());
    // Created after the length was set, so that change is not in its counts.
    test::GestureCounter counter (parameter ("seq-length"));
    // One pixel beside the end still grabs it.
    press ({ endX + 1.0f, 38.0f });
    EXPECT_EQ (page->gesture.mode, GestureMode::DragPatternLength);
    EXPECT_EQ (page->dragReadout, "4.00 BARS");
    EXPECT_EQ (counter.changes, 0) << "the press at the end changes nothing";
    // Far to the right of the grid, so the length is held at its maximum of eight bars.
    dragTo ({ 2000.0f, 38.0f });
    EXPECT_FLOAT_EQ (value ("seq-length"), 1.0f);
    EXPECT_EQ (page->dragReadout, "8.00 BARS");
    // The length is already at the maximum, so this move changes nothing and opens no parameter
    // gesture. That leaves two begins for three drags.
    dragTo ({ 2100.0f, 38.0f });
    dragTo ({ 0.0f, 38.0f });
    // The far left gives the shortest length, 630 ticks: half a grid step, 630 / 161280 of the
    // range and 0.03125 bars, shown as 0.03.
    EXPECT_NEAR (value ("seq-length"), 630.0f / 161280.0f, 1.0e-4f);
    EXPECT_EQ (page->dragReadout, "0.03 BARS");
    releaseAt ({ 0.0f, 38.0f });
    EXPECT_EQ (counter.begins, 2);
    EXPECT_EQ (counter.ends, 2);
    EXPECT_TRUE (counter.balanced());
    EXPECT_DOUBLE_EQ (page->patternLengthTicks(), 630.0);

    // endX is still the old position at four bars, while the end now lies at 630 ticks, so this
    // press is nowhere near it.
    press ({ endX + 40.0f, 38.0f });
    EXPECT_EQ (page->gesture.mode, GestureMode::None) << "away from the end the ruler does nothing";
}

TEST_F (PatternNoteEditing, APitchKeySelectsItsNotesAndSoundsIt)
{
    usePattern ([]
    {
        SequencerPattern p;
        p.notes = { { 0, 1260, 60, 0.8f }, { 2520, 1260, 62, 0.8f }, { 5040, 1260, 60, 0.8f } };
        return p;
    }());
    // Discards a request left over from the setup, so the next one read comes from the key press.
    takeAudition();
    // An x of 60 lies on the pitch keys and not in the grid.
    press ({ 60.0f, page->yOfPitch (60) + 4.0f });
    releaseAt ({ 60.0f, page->yOfPitch (60) + 4.0f });
    EXPECT_EQ (page->selection, (std::vector<char> { 1, 0, 1 }));
    // The request packs milliseconds, velocity and pitch into one int, with 7 bits each for the
    // last two. Here these are 250 ms, 102 from 0.8 * 127 rounded, and pitch 60, which gives
    // 4109116. The sounded length is an eighth although the notes are sixteenths.
    EXPECT_EQ (takeAudition(), ((250 << 7 | 102) << 7) | 60) << "an eighth at 120 BPM";
    press ({ 60.0f, page->yOfPitch (62) + 4.0f }, shiftKey);
    EXPECT_EQ (page->selection, (std::vector<char> { 1, 1, 1 })) << "Shift adds";
    // The low 7 bits are the pitch.
    EXPECT_EQ (takeAudition() & 127, 62);
    press ({ 60.0f, page->yOfPitch (62) + 4.0f }, rightButton);
    // Without Shift the right button replaces the selection, so just the note at pitch 62 stays
    // marked.
    EXPECT_EQ (page->selection, (std::vector<char> { 0, 1, 0 }));
    EXPECT_EQ (takeAudition(), -1) << "the right button does not sound it";
    // Pressing keys changes the selection and may sound a note, but leaves the pattern as it was.
    EXPECT_EQ (processor->getSequencerPattern(), page->pattern);
}

TEST_F (PatternNoteEditing, AuditionLengthTempoAndLevel)
{
    struct Case
    {
        int len;
        double bpm;
        float level;
        int pitch, ms, velocity;
    };
    // Length is len / 5040 beats at the tempo, held between 80 and 1200 ms: 630 ticks at 120 BPM
    // would be 62.5 and gives 80, while 40320 at 60 would be 8000 and gives 1200. A tempo of 0
    // counts as 20 BPM, so a quarter beat lasts 750 ms. Velocity is level * 127 rounded, but at
    // least 19.
    for (const auto& c : { Case { 5040, 120.0, 0.8f, 60, 500, 102 }, Case { 630, 120.0, 1.0f, 24, 80, 127 },
                           Case { 40320, 60.0, 0.5f, 84, 1200, 64 }, Case { 1260, 0.0, 0.0f, 61, 750, 19 },
                           Case { 2520, 90.0, 0.1f, 200, 333, 19 } })
    {
        processor->transport.displayTempo.store (c.bpm);
        page->auditionNote ({ 0, c.len, c.pitch, c.level });
        // The pitch is capped at 127 to fit its 7 bits; a larger one would spill into the
        // velocity. Reading the request also clears it, so a case cannot pass on the previous
        // one's value.
        EXPECT_EQ (takeAudition(), ((c.ms << 7 | c.velocity) << 7) | std::min (c.pitch, 127)) << c.len << " at " << c.bpm;
        // The page remembers the pitch as given, 200 in the last case, and not the capped one.
        EXPECT_EQ (page->lastAuditionPitch, c.pitch);
    }
}

TEST_F (PatternNoteEditing, Keys)
{
    usePattern (test::notesAt ({ 60, 62, 64 }));
    // A false result means the page did not use the key, so it stays available to whatever handles
    // keys next.
    EXPECT_FALSE (key (juce::KeyPress::deleteKey)) << "nothing selected: the key goes on";
    EXPECT_TRUE (key ('a', ctrlKey, 'a'));
    EXPECT_EQ (page->selection, (std::vector<char> { 1, 1, 1 }));
    page->selection = { 0, 1, 0 };
    EXPECT_FALSE (key (juce::KeyPress::deleteKey, shiftKey)) << "not with Shift";
    // Backspace deletes just as Delete does.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey));
    const auto played = processor->getSequencerPattern().notes;
    ASSERT_EQ (played.size(), 2u) << "the selected note is gone";
    EXPECT_EQ (played[0].pitch, 60);
    EXPECT_EQ (played[1].pitch, 64);

    // Sets up three things Escape can undo, an expanded page, an open list and a selection, to
    // check that one press undoes one of them, in a fixed order.
    page->setExpanded (true);
    page->runTool (PatternPage::cmdBrowse, 0);
    // Two notes remain after the deletion, so the selection has two flags.
    page->selection = { 1, 0 };
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page->patternListOpen) << "first the list closes";
    EXPECT_EQ (page->selection, (std::vector<char> { 1, 0 }));
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (page->selection, (std::vector<char> { 0, 0 })) << "then the selection clears";
    EXPECT_TRUE (page->expanded);
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page->expanded) << "then the page collapses";
    EXPECT_FALSE (key (juce::KeyPress::escapeKey)) << "and then Escape goes on";
    EXPECT_FALSE (key ('q'));
}
} // namespace brevalon
