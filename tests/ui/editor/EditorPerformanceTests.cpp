/*
 * Checks the macro knobs and the overflow menu of an open editor by acting on its real components
 * and reading the result back from the processor. Each test opens the editor through the fixture,
 * which leaves the timer stopped, so undo steps appear only after hand-made ticks. The two drag
 * tests need a window on the desktop and are skipped where there is no window manager. They count
 * gestures on the parameter itself, which belongs to the processor and so outlives the editor.
 */
#include "EditorTestSupport.h"

#include "../controls/ControlTestSupport.h"

#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
class EditorPerformance : public test::EditorTest
{
};

TEST_F (EditorPerformance, EightMacroKnobsEachWithTheChipOfItsMacro)
{
    auto& e = open();
    // Both sizes are asserted before the loop because it indexes the lists without a check.
    ASSERT_EQ (e.getMacroKnobs().size(), 8u);
    ASSERT_EQ (e.getMacroHandles().size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto* knob = dynamic_cast<ParameterControl*> (e.getMacroKnobs()[(size_t) i].get());
        ASSERT_NE (knob, nullptr);
        // Indexes count from 0 and parameter ids from 1, so the knob at index 2 controls "macro3".
        EXPECT_EQ (knob->parameterId(), "macro" + juce::String (i + 1));
        EXPECT_EQ (knob->presentation(), ParameterControl::Presentation::knob);
        EXPECT_EQ (knob->getMacroIndex(), i);
        EXPECT_EQ (knob->captionInset, 17);
        EXPECT_EQ (knob->getCaptionLabel().getJustificationType(), juce::Justification::centredRight);
        EXPECT_EQ (knob->getValueLabel().getBorderSize(), juce::BorderSize<int> (1, 0, 1, 1));
        EXPECT_TRUE (getFlag (*knob, props::lowerPanel));
        // Knobs stand 56 apart with no gap, their own width: index 0 starts at x 786 and index 7
        // at 1178.
        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (786 + 56 * i, 674, 56, 64));

        auto* handle = dynamic_cast<DrawerTabs::SourceHandle*> (e.getMacroHandles()[(size_t) i].get());
        ASSERT_NE (handle, nullptr);
        EXPECT_EQ (juce::String (handle->getInfo().id), "macro" + juce::String (i + 1));
        EXPECT_EQ (handle->getBounds(), juce::Rectangle<int> (790 + 56 * i, 678, 16, 12));
    }
    EXPECT_TRUE (specs::unboundControlIds().isEmpty()) << specs::unboundControlIds().joinIntoString (", ");
}

TEST_F (EditorPerformance, DraggingAMacroKnobMovesItsMacroInOneGesture)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    auto& e = open();
    ASSERT_TRUE (test::showOnDesktop (e, juce::ComponentPeer::windowHasTitleBar)) << "the window did not show";

    tick(); // the baseline snapshot
    auto* knob = dynamic_cast<ParameterControl*> (e.getMacroKnobs()[2].get());
    ASSERT_NE (knob, nullptr);
    auto* macro3 = parameter ("macro3");
    test::GestureCounter gestures (*macro3);
    const float before = macro3->getValue();
    auto& slider = *knob->getKnob();
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    test::press (slider, centre);
    // Upward movement has a negative y. The two drags, to 40 and then 80 above the centre, belong
    // to one press, so they must share one gesture.
    test::drag (slider, centre, centre.translated (0.0f, -40.0f));
    test::drag (slider, centre, centre.translated (0.0f, -80.0f));
    test::release (slider, centre, centre.translated (0.0f, -80.0f));
    EXPECT_GT (macro3->getValue(), before);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());

    // One tick notices the change and eight quiet ones settle it, so ten are enough for the undo
    // step to be taken.
    tick (10);
    EXPECT_EQ (e.undoSteps(), 1) << "a knob edit is an undo step";
    e.removeFromDesktop();
}

// A host that closes the editor while a macro knob is dragged gets the end of
// the gesture it saw begin.
TEST_F (EditorPerformance, ClosingTheEditorMidDragEndsTheMacroKnobsGesture)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    auto& e = open();
    ASSERT_TRUE (test::showOnDesktop (e, juce::ComponentPeer::windowHasTitleBar)) << "the window did not show";

    auto* knob = dynamic_cast<ParameterControl*> (e.getMacroKnobs()[0].get());
    ASSERT_NE (knob, nullptr);
    test::GestureCounter gestures (*parameter ("macro1"));
    auto& slider = *knob->getKnob();
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    test::press (slider, centre);
    test::drag (slider, centre, centre.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_GT (gestures.changes, 0);
    EXPECT_EQ (gestures.ends, 0) << "the drag is under way";

    // Closing deletes the editor with the knob in it, so neither knob nor slider may be used from
    // here on. The counter still works because it watches the processor's parameter.
    close();
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_TRUE (gestures.balanced());
    // No release was sent, and JUCE keeps the modifier state globally, so it is cleared by hand to
    // keep a held button out of later tests.
    juce::ModifierKeys::currentModifiers = {};
}

TEST_F (EditorPerformance, TheOverflowMenuOffersSettingsAndTheInitValues)
{
    auto& e = open();
    auto* panel = e.getSelectionPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), e.getContent().getLocalBounds());
    EXPECT_EQ (SelectionPanel::forComponent (e.getMenuButton()), panel);

    // Moves cutoff off its default first, or the reset below could pass without doing anything.
    parameter ("cutoff")->setValueNotifyingHost (0.2f);
    e.getMenuButton().triggerClick();
    // JUCE delivers a triggered click through the message queue, so the panel opens only once
    // messages are pumped.
    test::pumpMessages (20);
    ASSERT_TRUE (panel->isOpen());
    // The product counts the cells whatever the layout, one row of two or two rows of one.
    EXPECT_EQ (panel->rowCount() * panel->columnCount(), 2);
    panel->step (juce::Time::getMillisecondCounterHiRes() + 5000.0);
    const auto target = panel->targetBounds();
    EXPECT_NEAR (target.getRight(), (float) e.getMenuButton().getRight(), 1.0f) << "under the menu button, at its right edge";

    // The second item goes back to the init values.
    const auto item = panel->itemBounds (1).getCentre();
    panel->mouseDown (test::mouseAt (*panel, item));
    EXPECT_NEAR (parameter ("cutoff")->getValue(), parameter ("cutoff")->getDefaultValue(), 1e-6);
    // Compares the whole patch, so a reset that restored cutoff alone would fail.
    EXPECT_EQ (processor->capturePatchXml(), processor->initPatch);
}
} // namespace brevalon
