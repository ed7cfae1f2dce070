/*
 * Checks how the editor turns patch changes into undo steps. Ticks look for changes, and a step is
 * stored once the patch has been quiet for eight ticks, or at once when undo or redo is called
 * earlier. Setup opens the editor and takes a baseline snapshot, the state the first undo returns
 * to. Tests then change the processor directly, tick by hand and compare parameter values or the
 * whole captured patch. A tick stands for 10 ms.
 */
#include "EditorTestSupport.h"

#include "ui/pages/browser/PatchBrowser.h"

#include <thread>

namespace brevalon
{
class EditorUndo : public test::EditorTest
{
protected:
    void SetUp() override
    {
        open();
        // Without this tick the first edit would have no earlier state to go back to.
        tick(); // the baseline snapshot
        ASSERT_FALSE (editor->getLastSnapshot().isEmpty());
    }

    // Takes a normalised value from 0 to 1. No gesture begins or ends here, so the steps in these
    // tests come from the changed values and the ticks alone.
    void turn (const char* id, float value) { parameter (id)->setValueNotifyingHost (value); }

    // One edit, settled: a knob moved, then the quiet ticks.
    void settledEdit (float value)
    {
        turn ("cutoff", value);
        // The first tick notices the change and the rest are the quiet ones, nine in all.
        tick (1 + BrevalonEditor::settleTicksAfterChange);
    }
};

TEST_F (EditorUndo, AKnobTurnedForTwoSecondsIsOneStepTakenEightyMillisecondsAfterItStops)
{
    // 200 ticks make two seconds, with cutoff rising from 0.2 to about 0.797. Each tick sees a new
    // value, so the quiet count starts over each time.
    for (int i = 0; i < 200; ++i)
    {
        turn ("cutoff", 0.2f + 0.003f * (float) i);
        tick();
    }
    EXPECT_EQ (editor->undoSteps(), 0) << "nothing while the knob moves";
    tick (7);
    EXPECT_EQ (editor->undoSteps(), 0);
    tick();
    EXPECT_EQ (editor->undoSteps(), 1) << "the eighth quiet tick takes the step";
    EXPECT_TRUE (editor->getUndoButton().isEnabled());
    // A patch that stays the same adds no further steps, however long it is left.
    tick (50);
    EXPECT_EQ (editor->undoSteps(), 1);
}

TEST_F (EditorUndo, ARouteEditIsAStepOfItsOwnAndSoIsTheKnobAfterIt)
{
    // A route amount lives in the matrix and is no knob, yet it must be noticed by the same ticks.
    ASSERT_TRUE (processor->matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f));
    tick (9);
    EXPECT_EQ (editor->undoSteps(), 1);
    turn ("res", 0.7f);
    tick (9);
    EXPECT_EQ (editor->undoSteps(), 2);

    // Steps come back in reverse order: this one resets res and leaves the route at 0.5, and the
    // next takes the route to 0.
    editor->undo();
    EXPECT_NEAR (parameter ("res")->getValue(), parameter ("res")->getDefaultValue(), 1e-6);
    EXPECT_FLOAT_EQ (processor->matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.5f);
    editor->undo();
    EXPECT_FLOAT_EQ (processor->matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.0f);
}

TEST_F (EditorUndo, UndoRightAfterAChangeStoresItFirstThenStepsBack)
{
    const float before = parameter ("cutoff")->getValue();
    turn ("cutoff", 0.9f);
    // Three ticks are too few to settle, so the change is still pending when undo is called. Undo
    // has to store 0.9 first, or redo would have nothing to return to.
    tick (3); // 30 ms later
    editor->undo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), before);
    EXPECT_EQ (editor->undoSteps(), 0);
    EXPECT_EQ (editor->redoSteps(), 1);
    EXPECT_TRUE (editor->getRedoButton().isEnabled());
    EXPECT_FALSE (editor->getUndoButton().isEnabled());

    editor->redo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.9f);
    // Twenty ticks are more than the nine a real edit needs, so a redo mistaken for an edit would
    // show up as a second step.
    tick (20);
    EXPECT_EQ (editor->undoSteps(), 1) << "applying a snapshot is no edit of its own";
    EXPECT_EQ (editor->redoSteps(), 0);
}

TEST_F (EditorUndo, UndoRestoresTheExactCapturedPatch)
{
    turn ("cutoff", 0.31f);
    processor->setMacroName (2, "Grit");
    tick (9);
    const auto first = processor->capturePatchXml();
    // Three changes of different kinds settle together into one step, so a single undo has to
    // revert them all.
    turn ("osc1-level", 0.12f);
    processor->matrix.setRouteAmount ("lfo2", "filter1-res", -0.4f);
    processor->matrix.setRouteBypassed ("lfo2", "filter1-res", true);
    tick (9);
    const auto second = processor->capturePatchXml();
    ASSERT_NE (first, second);

    editor->undo();
    EXPECT_EQ (processor->capturePatchXml(), first);
    editor->redo();
    EXPECT_EQ (processor->capturePatchXml(), second);
}

TEST_F (EditorUndo, KeepsAtMostSixtyFourSteps)
{
    // With the baseline, 70 edits make 71 states, and 64 steps link only 65 of them. The baseline
    // and edits 0 to 4 drop out, which leaves edit 5, at 0.15, as the oldest.
    for (int i = 0; i < 70; ++i)
        settledEdit (0.1f + 0.01f * (float) i);
    EXPECT_EQ (editor->undoSteps(), BrevalonEditor::maxUndoSteps);

    for (int i = 0; i < 64; ++i)
        editor->undo();
    EXPECT_EQ (editor->undoSteps(), 0);
    EXPECT_FALSE (editor->getUndoButton().isEnabled());
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.1f + 0.01f * 5.0f) << "the six oldest states are gone";
    const auto now = processor->capturePatchXml();
    editor->undo();
    EXPECT_EQ (processor->capturePatchXml(), now) << "a 65th undo does nothing";
    EXPECT_EQ (editor->redoSteps(), 64);
}

TEST_F (EditorUndo, ANewEditAfterAnUndoClearsRedo)
{
    settledEdit (0.4f);
    settledEdit (0.5f);
    editor->undo();
    ASSERT_EQ (editor->redoSteps(), 1);
    // Redo still led to 0.5 at this point. An edit made from 0.4 starts a new branch, so that
    // state is dropped.
    settledEdit (0.7f);
    EXPECT_EQ (editor->redoSteps(), 0);
    EXPECT_FALSE (editor->getRedoButton().isEnabled());
    editor->redo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.7f) << "redo without a step does nothing";
}

// Redo pressed while a change is still settling keeps the change: it is a new
// edit, so there is nothing left to redo, and undo goes back past it.
TEST_F (EditorUndo, RedoRightAfterAChangeKeepsTheChange)
{
    settledEdit (0.4f);
    settledEdit (0.5f);
    editor->undo();
    ASSERT_EQ (editor->redoSteps(), 1);
    turn ("cutoff", 0.8f);
    tick (3); // 30 ms later
    // Redo stores the pending 0.8 as a step after 0.4, which discards the old way forward to 0.5
    // and leaves nothing to redo.
    editor->redo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.8f) << "the change is not thrown away";
    EXPECT_EQ (editor->redoSteps(), 0);
    EXPECT_FALSE (editor->getRedoButton().isEnabled());
    editor->undo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.4f);

    // A change that ends where it started is no edit: redo still steps forward.
    ASSERT_EQ (editor->redoSteps(), 1);
    turn ("cutoff", 0.6f);
    // This tick lets the editor see 0.6, so the return to 0.4 is a second change. What counts is
    // the comparison with the last stored state, which is equal again, so the step to 0.8
    // survives.
    tick();
    turn ("cutoff", 0.4f);
    tick (2);
    editor->redo();
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.8f);
}

TEST_F (EditorUndo, HostAutomationFromAnotherThreadIsAnEditToo)
{
    std::thread host ([this] { turn ("res", 0.66f); });
    // Joining first means the value is set before the ticks run, so the outcome does not depend on
    // thread timing.
    host.join();
    tick (9);
    EXPECT_EQ (editor->undoSteps(), 1);
}

// Undo and redo neither mark the patch edited nor clean; loading a sound marks
// it clean and the next change marks it edited, in the editor, the browser and
// the processor's patch record.
TEST_F (EditorUndo, EditedFollowsChangesAndLoadsButNotUndo)
{
    auto& browser = writeSound (testShelf ("Factory"), "Glass Bell", processor->initPatch);

    settledEdit (0.4f);
    EXPECT_TRUE (editor->isPatchEdited());
    EXPECT_TRUE (browser.isEdited());
    EXPECT_TRUE (processor->getPatchIdentity().edited);

    // The shelf is listed alone and holds one sound, so row 0 is Glass Bell.
    browser.selectedRow = 0;
    browser.loadSelectedSound();
    EXPECT_FALSE (editor->isPatchEdited());
    EXPECT_FALSE (browser.isEdited());
    EXPECT_FALSE (processor->getPatchIdentity().edited);
    EXPECT_EQ (processor->getPatchIdentity().name, "Glass Bell");
    tick (20);
    EXPECT_FALSE (editor->isPatchEdited()) << "the load itself is no edit";
    EXPECT_EQ (editor->undoSteps(), 1) << "and no undo step";

    settledEdit (0.8f);
    EXPECT_TRUE (editor->isPatchEdited());
    EXPECT_EQ (editor->undoSteps(), 2);
    // The history holds the baseline, 0.4 and 0.8, while the load left no state of its own. Undo
    // therefore lands on 0.4 and not on the cutoff of the loaded sound.
    editor->undo();
    EXPECT_TRUE (editor->isPatchEdited()) << "undo does not mark the patch clean";
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.4f) << "undoing the first edit after the load goes back past it";
}

TEST_F (EditorUndo, AReopenedEditorTakesTheEditedFlagFromTheProcessor)
{
    auto& browser = *editor->getPatchBrowser();
    browser.setLoadedSound ("User", {}, PatchEntry { .name = "Night Pad" });
    settledEdit (0.4f);
    // Deletes the browser along with the editor, so the reference above is dead and the new
    // browser is fetched again below.
    close();

    open();
    // No tick has run since reopening, so the flag and the name must be there as soon as the
    // editor is built.
    EXPECT_TRUE (editor->isPatchEdited());
    EXPECT_TRUE (editor->getPatchBrowser()->isEdited());
    EXPECT_EQ (editor->getPatchBrowser()->currentSoundName(), "Night Pad");
    EXPECT_EQ (editor->undoSteps(), 0) << "undo history does not outlive the editor";
}
} // namespace brevalon
