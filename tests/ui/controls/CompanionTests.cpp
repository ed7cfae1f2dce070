/*
 * Tests the smaller controls: switch stacks, grid steppers, the value entry box, the route amount
 * text, the drag bubble and the routable slider. The parameter tests set a value on the fixture's
 * tree, send the control mouse events and read back the parameter, the shown text and the number
 * of gestures. The value entry box arms and closes on later turns of the message loop, so its
 * tests run the loop between steps. The thumb test swaps the shared easing clock for a manual one
 * and has to put it back.
 */
#include "ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/RoutableSlider.h"
#include "ui/controls/SwitchStack.h"
#include "ui/controls/ValueEntry.h"
#include "ui/lookandfeel/Ease.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Every parameter starts at zero, so each switch is off and each grid is on its first step
    // until a test moves it.
    juce::AudioProcessorValueTreeState::ParameterLayout companionLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (const char* id : { "a", "b", "c" })
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, false));
        for (const char* id : { "env-grid", "env-grid-down", "lfo2-grid", "lfo2-grid-down", "env-grid2" })
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        return layout;
    }
} // namespace

class CompanionTest : public test::UiTest
{
protected:
    test::LayoutHolder holder { companionLayout() };
    // The ID must be one from companionLayout, because an unknown one gives a null pointer that is
    // dereferenced here. Tests of missing parameters hand the ID straight to the control instead.
    juce::RangedAudioParameter& parameter (const char* id) { return *holder.tree.getParameter (id); }
};

//==============================================================================
TEST_F (CompanionTest, SwitchStackRowsAndClicks)
{
    SwitchStack one (holder.tree, { { "a", "Sec", "Bar" } });
    one.setSize (72, 28);
    EXPECT_EQ (one.preferredHeight(), 30);
    // The 22 px row is centred in the height, (28 - 22) / 2 = 3, with 1 px left free on either
    // side.
    EXPECT_EQ (one.rowBounds (0), juce::Rectangle<int> (1, 3, 70, 22));

    SwitchStack three (holder.tree, { { "a", "Sec", "Bar" }, { "b", "All", "Per" }, { "missing", "Off", "On" } });
    three.setSize (72, 80);
    // Three rows of 22 px with gaps of 3 px take 72 px, so the first starts at (80 - 72) / 2 = 4
    // and the others follow 25 px apart.
    EXPECT_EQ (three.rowBounds (0).getY(), 4);
    EXPECT_EQ (three.rowBounds (1).getY(), 29);
    EXPECT_EQ (three.rowBounds (2).getY(), 54);
    EXPECT_EQ (three.rowBounds (0).getHeight(), 22);

    std::vector<std::pair<juce::String, bool>> switched;
    three.onSwitch = [&] (const juce::String& id, bool on)
    {
        // Called before the parameter changes.
        switched.push_back ({ id, on });
        // This also holds for the later click on the first row: on is true then, and "b" has
        // already been switched off.
        EXPECT_EQ (parameter ("b").getValue() > 0.5f, ! on);
    };
    parameter ("b").setValueNotifyingHost (1.0f);
    test::GestureCounter gestures (parameter ("b"));
    // The second row covers y 29 to 50, so this press lands on "b".
    three.mouseDown (test::mouseAt (three, { 30, 40 }));
    EXPECT_LT (parameter ("b").getValue(), 0.5f);
    EXPECT_EQ (switched, (std::vector<std::pair<juce::String, bool>> { { "b", false } }));
    // One click is one gesture with its end, so a host records it as a single edit.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());
    switched.clear();
    three.mouseDown (test::mouseAt (three, { 30, 4 - 2 })); // 2 px above the first row still hits it
    EXPECT_EQ (switched, (std::vector<std::pair<juce::String, bool>> { { "a", true } }));
    switched.clear();

    three.mouseDown (test::mouseAt (three, { 0, 35 })); // the leftmost column misses
    three.mouseDown (test::mouseAt (three, { 30, 60 })); // a missing parameter ignores clicks
    EXPECT_TRUE (switched.empty());
    // A row whose parameter is missing reads as off.
    EXPECT_FALSE (three.isOn (2));
    EXPECT_EQ (three.rowAt ({ 30, 3 }), 0);
}

// The thumb slides over about 0.2 s when the parameter moves from outside.
TEST_F (CompanionTest, SwitchStackThumbFollowsAutomation)
{
    // The clock is a global function pointer. It is set back on the last line, or later tests
    // would ease on a clock that stands still.
    ease::clockMs = &test::ManualClock::read;
    auto levels = ease::Levels::shared();
    SwitchStack stack (holder.tree, { { "c", "Sec", "Bar" } });
    stack.setSize (72, 28);
    styled (stack);
    // The first paint puts the level straight at the parameter's value, with no slide from
    // elsewhere.
    test::paintComponent (stack);
    EXPECT_FLOAT_EQ (levels->current (&stack, 10, -1.0f), 0.0f);
    parameter ("c").setValueNotifyingHost (1.0f);
    // This paint comes before the clock moves, so the slide starts at the old time and the 100 ms
    // below count in full.
    test::paintComponent (stack);
    test::ManualClock::nowMs += 100.0;
    levels->step (test::ManualClock::nowMs);
    const float half = levels->current (&stack, 10, -1.0f);
    // The limits are wide because the test asks only that the thumb is under way, not which curve
    // it follows.
    EXPECT_GT (half, 0.2f);
    EXPECT_LT (half, 0.9f);
    // Ten steps of 50 ms are far more than the slide needs, so the level must have landed exactly
    // on 1.
    for (int i = 0; i < 10; ++i)
    {
        test::ManualClock::nowMs += 50.0;
        levels->step (test::ManualClock::nowMs);
    }
    EXPECT_FLOAT_EQ (levels->current (&stack, 10, -1.0f), 1.0f);
    ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
}

//==============================================================================
TEST_F (CompanionTest, GridStepperEnvelopeStepsWrap)
{
    GridStepper grid (holder.tree, "env-grid", "env-grid-down", "Grid");
    grid.setSize (80, 60);
    EXPECT_TRUE (grid.envelopeMode);
    EXPECT_EQ (grid.stepCount (0), 10);
    EXPECT_EQ (grid.stepCount (1), 7);
    int steps = 0;
    grid.onStep = [&] { ++steps; };
    test::GestureCounter gestures (parameter ("env-grid"));

    // A step is stored as the middle of its share of the range. The last of ten is (9 + 0.5) / 10
    // = 0.95 and the first is 0.05.
    parameter ("env-grid").setValueNotifyingHost (0.95f);
    // Drops whatever the setup above may have counted, leaving only the two clicks below.
    gestures.reset();
    EXPECT_EQ (grid.fieldText (0), "5 S");
    const auto arrows = grid.arrowColumn (0);
    // The arrow column holds both arrows, so a point 2 px from its top hits the up arrow and one 2
    // px from its bottom the down arrow. Up from the last step wraps to the first, and down wraps
    // back.
    grid.mouseDown (test::mouseAt (grid, { (float) arrows.getCentreX(), (float) arrows.getY() + 2 }));
    EXPECT_EQ (grid.fieldText (0), "5 MS");
    EXPECT_NEAR (parameter ("env-grid").getValue(), 0.05f, 1.0e-6f);
    grid.mouseDown (test::mouseAt (grid, { (float) arrows.getCentreX(), (float) arrows.getBottom() - 2 }));
    EXPECT_EQ (grid.fieldText (0), "5 S");
    EXPECT_NEAR (parameter ("env-grid").getValue(), 0.95f, 1.0e-6f);
    EXPECT_EQ (steps, 2);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());

    EXPECT_EQ (grid.fieldText (1), "1%") << "levels without the space";
    grid.isSynced = [] { return true; };
    // 0.35 is the middle of the fourth of ten steps. With isSynced returning true the same step is
    // shown as a note length instead of a time.
    parameter ("env-grid").setValueNotifyingHost (0.35f);
    EXPECT_EQ (grid.fieldText (0), "1/4");

    // This ID starts with the envelope's ID but is not equal to it, so the stepper must fall back
    // to the other set of steps, with nine instead of ten.
    GridStepper notEnvelope (holder.tree, "env-grid2", "env-grid-down", "Grid");
    EXPECT_FALSE (notEnvelope.envelopeMode) << "the envelope grid ID is compared exactly";
    EXPECT_EQ (notEnvelope.stepCount (0), 9);
}

TEST_F (CompanionTest, GridStepperLfoClicksDragsAndRightClicks)
{
    GridStepper grid (holder.tree, "lfo2-grid", "lfo2-grid-down", "Grid");
    grid.setSize (80, 60);
    EXPECT_EQ (grid.stepCount (0), 32);
    // 0.11 * 32 = 3.52, which falls in the step with index 3, shown as 4. The value need not be
    // the middle of a step to be read.
    parameter ("lfo2-grid").setValueNotifyingHost (0.11f);
    EXPECT_EQ (grid.fieldText (0), "4");
    // Trimming the right side keeps the point clear of the arrows, where a press follows other
    // rules than on the body.
    const auto body = grid.fieldBounds (0).withTrimmedRight (16).getCentre().toFloat();
    grid.mouseDown (test::mouseAt (grid, body));
    EXPECT_EQ (grid.fieldText (0), "5");
    // One step on is index 4, stored as its middle: 4.5 / 32 = 0.140625.
    EXPECT_NEAR (parameter ("lfo2-grid").getValue(), 0.140625f, 1.0e-6f);

    grid.mouseDrag (test::dragEvent (grid, body.translated (0.0f, 25.0f), body));
    EXPECT_EQ (grid.fieldText (0), "7") << "two more steps for 25 px";
    // A drag is measured from the press point and not from the last event, so going back undoes
    // the two dragged steps but not the one made by the press.
    grid.mouseDrag (test::dragEvent (grid, body, body));
    EXPECT_EQ (grid.fieldText (0), "5") << "back at the press point, the press step stays";
    grid.mouseUp (test::mouseAt (grid, body));

    grid.mouseDown (test::mouseAt (grid, body, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (grid.fieldText (0), "4") << "a right click on the body steps back";
    const auto arrows = grid.arrowColumn (0);
    grid.mouseDown (test::mouseAt (grid, { (float) arrows.getCentreX(), (float) arrows.getY() + 2 },
                                   juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (grid.fieldText (0), "5") << "the up arrow steps forward with either button";

    // The second field has its own parameter, still at zero, and none of the clicks above moved
    // it.
    EXPECT_EQ (grid.fieldText (1), "2");
    // Without a parameter the grid counts as 8 divisions, which is also the text shown by the
    // stepper below, and a press on that one must do nothing.
    EXPECT_EQ (GridStepper::gridDivisions (nullptr), 8);
    GridStepper missing (holder.tree, "nothing", "nothing-down", {});
    missing.setSize (80, 60);
    missing.mouseDown (test::mouseAt (missing, missing.fieldBounds (0).getCentre().toFloat()));
    EXPECT_EQ (missing.fieldText (0), "8");
}

//==============================================================================
TEST_F (CompanionTest, ValueEntryCommitsOnceAndClosesLater)
{
    juce::Component parent;
    parent.setSize (200, 100);
    // The caller owns the box through this pointer. openValueEntry fills it, and the box clears it
    // again when it closes, so null means that no entry is open.
    std::unique_ptr<ValueEntryBox> holderBox;
    juce::StringArray commits;
    openValueEntry (holderBox, parent, { 10, 10, 80, 18 }, "0.25", [&] (const juce::String& t) { commits.add (t); });
    ASSERT_NE (holderBox, nullptr);
    EXPECT_EQ (holderBox->getParentComponent(), &parent);
    EXPECT_EQ (holderBox->getText(), "0.25");
    EXPECT_FALSE (holderBox->armed) << "armed one message-loop turn later";

    // A second opening replaces the first without committing it.
    juce::Component::SafePointer<ValueEntryBox> first (holderBox.get());
    openValueEntry (holderBox, parent, { 10, 10, 80, 18 }, "x", [&] (const juce::String& t) { commits.add ("second " + t); });
    EXPECT_EQ (first, nullptr);
    EXPECT_TRUE (commits.isEmpty());

    // Gives the loop the turn in which the box arms itself.
    test::pumpMessages (20);
    EXPECT_TRUE (holderBox->armed);
    holderBox->setText ("0.5", false);
    // Shift+Tab is sent while the box is armed and its text has changed, so nothing but the key
    // itself can be what keeps it from committing.
    holderBox->keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (commits.isEmpty()) << "Shift+Tab does not commit";
    // The commit runs inside the box's own callback. The box is deleted on a later turn, since
    // deleting it here would destroy the function being run.
    holderBox->onReturnKey();
    // Only the second callback has run, so opening over an open box leaves nothing of the first
    // behind.
    EXPECT_EQ (commits, juce::StringArray { "second 0.5" });
    test::pumpMessages (20);
    EXPECT_EQ (holderBox, nullptr) << "the box goes after the commit";
}

TEST_F (CompanionTest, ValueEntryClosesOnAClickElsewhere)
{
    juce::Component parent, other;
    parent.setSize (200, 100);
    parent.addAndMakeVisible (other);
    other.setBounds (120, 10, 60, 40);
    std::unique_ptr<ValueEntryBox> box;
    int commits = 0;
    // The clicks below go to a component that is on screen, so the parent needs a window.
    test::OnScreen screen (parent);
    openValueEntry (box, parent, { 10, 10, 80, 18 }, "1", [&] (const juce::String&) { ++commits; });
    // Only the clicks may close it here: it also closes when it loses the
    // keyboard focus, which another program's window on the same display may
    // take at any moment.
    box->onFocusLost = nullptr;
    // Waits in short turns and leaves as soon as the box is armed. The limit of 2 seconds is for a
    // slow machine.
    for (int waited = 0; waited < 2000 && ! box->armed; waited += 10)
        test::pumpMessages (10);
    ASSERT_TRUE (box->armed);
    test::click (*box, { 5.0f, 5.0f });
    // The box closes through a posted message, so all posted messages must be delivered before the
    // pointer says whether the click closed it.
    ASSERT_TRUE (test::runPostedMessages());
    EXPECT_NE (box, nullptr) << "a click inside keeps it";
    test::click (other, { 10.0f, 10.0f });
    ASSERT_TRUE (test::runPostedMessages());
    EXPECT_EQ (box, nullptr) << "a click elsewhere closes it";
    // A click elsewhere throws the typed text away; it does not commit it.
    EXPECT_EQ (commits, 0);
}

//==============================================================================
TEST_F (CompanionTest, RouteAmountTexts)
{
    BrevalonProcessor processor;
    // Without a parameter the amount is shown as a rounded percentage with its sign: 0.254 gives
    // +25, -0.3 gives -30, and 0.004 rounds to 0, which has no sign. The source ID is put in
    // capitals.
    EXPECT_EQ (routeAmountText (&processor, "pitch", "lfo1", 0.254f), "LFO1: +25") << "pitch has no parameter";
    EXPECT_EQ (routeAmountText (&processor, "pitch", "lfo1", -0.3f), "LFO1: -30");
    EXPECT_EQ (routeAmountText (&processor, "pitch", "lfo1", 0.004f), "LFO1: 0");
    EXPECT_EQ (routeAmountText (&processor, "no-such-destination", "lfo1", 0.5f), "LFO1: +50");
    // This destination has a parameter, but without a processor it cannot be looked up, so the
    // percentage is used here too.
    EXPECT_EQ (routeAmountText (nullptr, "filter1-cutoff", "velocity", 0.5f), "VELOCITY: +50");

    // With a parameter: the two ends of the sweep in its own text.
    auto* cutoff = processor.parameters.getParameter ("cutoff");
    cutoff->setValueNotifyingHost (0.3f);
    const auto text = routeAmountText (&processor, "filter1-cutoff", "velocity", 0.5f);
    // The sweep starts at the parameter's present value and ends at that value plus the amount:
    // 0.3 and 0.3 + 0.5 = 0.8.
    EXPECT_EQ (text, "VELOCITY: " + cutoff->getText (0.3f, 32).trim() + "  ..  " + cutoff->getText (0.8f, 32).trim());
    cutoff->setValueNotifyingHost (1.0f);
    // The far end would be 1.5 and is held at 1.0, the same as the near end, so the text is given
    // once.
    EXPECT_EQ (routeAmountText (&processor, "filter1-cutoff", "velocity", 0.5f), "VELOCITY: " + cutoff->getText (1.0f, 32).trim())
        << "equal ends: one text";
}

TEST_F (CompanionTest, DragBubbleStaysOnTheDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // Positions are taken from the user area and not from zero, since a panel or a second display
    // can move its origin.
    const auto u = display->userArea;
    auto bubble = makeDragBubble();
    // The bubble goes 14 px to the right of the point and above it. Only 5 px are free above, so
    // its top is held at the edge of the area.
    bubble->show ("cutoff: 1 kHz", { u.getX() + 100, u.getY() + 5 });
    EXPECT_EQ (bubble->getY(), u.getY()) << "pushed down into the user area";
    EXPECT_EQ (bubble->getX(), u.getX() + 114);
    EXPECT_EQ (bubble->getHeight(), 18);
    EXPECT_TRUE (bubble->isOnDesktop());

    // This text is wider than the display, so the bubble is cut to the width of the area and
    // starts at its left edge.
    bubble->show (juce::String::repeatedString ("W", 400), { u.getCentreX(), u.getCentreY() });
    EXPECT_EQ (bubble->getX(), u.getX());
    EXPECT_EQ (bubble->getWidth(), u.getWidth());
}

//==============================================================================
TEST_F (CompanionTest, RoutableSliderStopsShareTheTravel)
{
    RoutableSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setAllowedStops ({ 0.0f, 0.25f, 1.0f });
    // Three stops split the travel into two equal halves, whatever their values. Position 0.5 is
    // the middle stop, 0.25, and 0.75 is halfway from 0.25 to 1.0, which is 0.625.
    EXPECT_NEAR (slider.proportionOfLengthToValue (0.5), 0.25, 1.0e-9);
    EXPECT_NEAR (slider.proportionOfLengthToValue (0.75), 0.625, 1.0e-9);
    EXPECT_NEAR (slider.valueToProportionOfLength (0.625), 0.75, 1.0e-9);
    // Values beyond the first and last stop are held at the ends of the travel.
    EXPECT_NEAR (slider.valueToProportionOfLength (-1.0), 0.0, 1.0e-9);
    EXPECT_NEAR (slider.valueToProportionOfLength (2.0), 1.0, 1.0e-9);
    // 0.6 is 0.35 from the stop below and 0.4 from the one above, so it goes down. 0.7 is 0.45 and
    // 0.3 away, so it goes up.
    EXPECT_EQ (slider.snapValue (0.6, juce::Slider::absoluteDrag), 0.25);
    EXPECT_EQ (slider.snapValue (0.7, juce::Slider::absoluteDrag), 1.0);
    slider.setAllowedStops ({ 0.0f, 0.5f, 1.0f });
    EXPECT_EQ (slider.snapValue (0.25, juce::Slider::absoluteDrag), 0.0) << "the nearer the front of two";
    // Without stops a value passes through unchanged.
    slider.setAllowedStops ({});
    EXPECT_EQ (slider.snapValue (0.3, juce::Slider::absoluteDrag), 0.3);
}

TEST_F (CompanionTest, RoutableSliderRightAltAndCtrlPresses)
{
    RoutableSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setSize (40, 40);
    juce::StringArray calls;
    bool accept = true;
    // The return value decides whether the route drag goes ahead. When it is false onRouteDrag is
    // not called, but onRouteDragEnd still is.
    slider.onRouteDragStart = [&] (const juce::MouseEvent&) { calls.add ("start"); return accept; };
    slider.onRouteDrag = [&] (const juce::MouseEvent&) { calls.add ("drag"); };
    slider.onRouteDragEnd = [&] { calls.add ("end"); };
    slider.onRightClick = [&] { calls.add ("right"); };
    const juce::Point<float> c (20, 20);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    const auto dragTo = [&] (juce::Point<float> to) { slider.mouseDrag (test::dragEvent (slider, to, c, right)); };
    // A move of 3 px still counts as a click, so the drag is reported and ended first and the
    // right click follows.
    slider.mouseDown (test::mouseAt (slider, c, right));
    dragTo (c.translated (3, 0));
    slider.mouseUp (test::mouseAt (slider, c.translated (3, 0)));
    EXPECT_EQ (calls, (juce::StringArray { "start", "drag", "end", "right" }));

    calls.clear();
    slider.mouseDown (test::mouseAt (slider, c, right));
    dragTo (c.translated (4, 0));
    slider.mouseUp (test::mouseAt (slider, c.translated (4, 0)));
    EXPECT_EQ (calls, (juce::StringArray { "start", "drag", "end" })) << "4 px is a drag";

    calls.clear();
    accept = false;
    slider.mouseDown (test::mouseAt (slider, c, right));
    dragTo (c.translated (1, 0));
    slider.mouseUp (test::mouseAt (slider, c.translated (1, 0)));
    EXPECT_EQ (calls, (juce::StringArray { "start", "end", "right" })) << "no route drag, still the click";
    EXPECT_EQ (slider.getValue(), 0.5) << "the slider never sees a right press";

    int alt = 0;
    slider.onAltClick = [&] { ++alt; };
    // The Alt press goes to its own callback and must leave the value alone, just as a right press
    // does.
    slider.mouseDown (test::mouseAt (slider, c, juce::ModifierKeys::altModifier));
    slider.mouseUp (test::mouseAt (slider, c));
    EXPECT_EQ (alt, 1);
    EXPECT_EQ (slider.getValue(), 0.5);
}
} // namespace brevalon
