/*
 * Plays mouse, wheel, key and typed input into parameter controls on a real BrevalonProcessor and
 * checks that the resulting changes reach the host inside matched gesture begins and ends. A case
 * places controls in the fixture's root, shows the root with OnScreen, listens with a
 * GestureCounter, sends events, then compares the parameter and the counts. The window has to
 * exist before the first event, because the mouse and wheel events travel through its peer. A
 * setValueNotifyingHost made by a case is itself a change outside a gesture, so it comes before
 * the counter is built or is followed by a reset.
 */
#include "ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/EnvelopeDisplay.h"
#include "ui/controls/FaderStack.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/Ease.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // What stands in for the editor: a root with the selection panel over it.
    struct EditorRoot : juce::Component
    {
        EditorRoot()
        {
            // The size comes first because the panel copies the local bounds once; nothing here
            // lays it out again if the root is resized later.
            setSize (640, 420);
            addAndMakeVisible (panel);
            panel.setBounds (getLocalBounds());
        }
        SelectionPanel panel;
    };
} // namespace

// Every change a control makes from the mouse, the wheel or typed text is a
// complete host gesture of its parameter, on a hosted processor.
class ControlGestureTest : public test::UiTest
{
protected:
    // Animations read their time through the ease::clockMs pointer. Pointing it at ManualClock
    // makes their progress depend on the time a case sets, not on how fast the machine runs.
    ControlGestureTest()
    {
        ease::clockMs = &test::ManualClock::read;
        styled (root);
    }
    // The pointer outlives the fixture, so the real clock goes back for whatever runs next in the
    // process.
    ~ControlGestureTest() override { ease::clockMs = &juce::Time::getMillisecondCounterHiRes; }

    // The fixture owns the control until the test ends. The returned reference stays good when
    // more are added, since the vector moves only the unique_ptrs and not the controls.
    ParameterControl& add (const ControlSpec& spec, juce::Rectangle<int> bounds)
    {
        controls.push_back (std::make_unique<ParameterControl> (processor.parameters, spec));
        auto& c = *controls.back();
        root.addAndMakeVisible (c);
        c.setBounds (bounds);
        // A newly added child lies above its siblings, so the panel is raised again after each
        // control; otherwise an open panel would lose clicks to the controls under it. The false
        // leaves keyboard focus alone.
        root.panel.toFront (false);
        return c;
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Fills only what every case needs. The switch texts keep their defaults, and the toggle test
    // sets them itself.
    static ControlSpec spec (const char* id, std::int32_t kind, const char* label = "Label")
    {
        ControlSpec s;
        s.parameterId = id;
        s.label = label;
        s.kind = kind;
        return s;
    }

    // Checks one user action and then clears the counts, so one counter can serve several actions
    // in a row. The reset leaves the counter's open depth alone: a gesture that never closed still
    // fails the later balance checks. atLeast is the number of actions made since the last reset,
    // as a single action may open more than one gesture.
    void expectGestures (test::GestureCounter& g, const char* what, int atLeast = 1)
    {
        EXPECT_GE (g.begins, atLeast) << what;
        EXPECT_GT (g.changes, 0) << what;
        EXPECT_TRUE (g.balanced()) << what << ": " << g.begins << " begins, " << g.ends << " ends, "
                                   << g.changesOutsideGesture << " changes outside";
        g.reset();
    }

    // Members are destroyed from the bottom up: the controls go first, while their parent and the
    // parameter tree still exist, and the processor goes last.
    BrevalonProcessor processor;
    EditorRoot root;
    std::vector<std::unique_ptr<ParameterControl>> controls;
};

// One counter follows the cutoff through six kinds of input. Each step starts from the value the
// step before left, so reordering them can leave a step with nothing to change.
TEST_F (ControlGestureTest, KnobDragWheelDoubleClickAndTypedValue)
{
    auto& knob = add (spec ("cutoff", 0, "Cutoff"), { 10, 10, 64, 66 });
    ASSERT_EQ (knob.presentation(), ParameterControl::Presentation::knob);
    test::OnScreen screen (root);
    auto& cutoff = parameter ("cutoff");
    test::GestureCounter g (cutoff);
    // The events go to the knob inside the control, so the points are in the knob's own
    // coordinates.
    auto& k = *knob.getKnob();
    const auto centre = k.getLocalBounds().getCentre().toFloat();

    // The middle of the range leaves the upward drag room to raise the value.
    cutoff.setValueNotifyingHost (0.5f);
    g.reset();
    const float before = cutoff.getValue();
    test::press (k, centre);
    // Both drag points are offsets from the press, so the pointer ends 60 px above it, not 90.
    test::drag (k, centre, centre.translated (0.0f, -30.0f));
    test::drag (k, centre, centre.translated (0.0f, -60.0f));
    test::release (k, centre, centre.translated (0.0f, -60.0f));
    EXPECT_GT (cutoff.getValue(), before);
    expectGestures (g, "drag");

    test::wheel (k, centre, 0.5f);
    expectGestures (g, "wheel");

    test::doubleClick (k, centre);
    EXPECT_NEAR (cutoff.getValue(), cutoff.getDefaultValue(), 1.0e-6f);
    expectGestures (g, "double click");

    // The double click left the parameter at its default. Moving it to 0.9 gives the ctrl click a
    // real change to make, which expectGestures demands.
    cutoff.setValueNotifyingHost (0.9f);
    g.reset();
    test::click (k, centre, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (cutoff.getValue(), cutoff.getDefaultValue(), 1.0e-6f);
    expectGestures (g, "ctrl click");

    k.grabKeyboardFocus();
    // The key must go down: the ctrl click has just put the value at the top, and an up key would
    // produce no change to count.
    k.keyPressed (juce::KeyPress (juce::KeyPress::downKey)); // the default is the top
    expectGestures (g, "arrow key");

    test::click (k, centre, juce::ModifierKeys::altModifier);
    ASSERT_NE (knob.getValueEntry(), nullptr);
    // The parameter writes the text for 0.25 itself, so the case depends on no number format. The
    // result is compared as text too, because the displayed text may be rounded and need not give
    // back exactly 0.25.
    knob.getValueEntry()->setText (cutoff.getText (0.25f, 64), false);
    knob.getValueEntry()->onReturnKey();
    EXPECT_EQ (cutoff.getCurrentValueAsText(), cutoff.getText (0.25f, 64));
    expectGestures (g, "typed");
    // The value must be there straight after the return key, but the entry may close later, so the
    // message loop runs before the null check.
    test::pumpMessages (30);
    EXPECT_EQ (knob.getValueEntry(), nullptr) << "the entry closes after the commit";
}

TEST_F (ControlGestureTest, StepperRowStepperAndSelectionPanel)
{
    // Kind 0 gave a knob for the cutoff but gives a stepper for this parameter, so the kind alone
    // does not settle the presentation. The asserts below pin it before the clicks rely on it.
    auto& stepper = add (spec ("filter-slope", 0), { 10, 10, 110, 44 });
    auto& row = add (spec ("filter2-slope", 2), { 10, 70, 110, 44 });
    ASSERT_EQ (stepper.presentation(), ParameterControl::Presentation::stepper);
    ASSERT_EQ (row.presentation(), ParameterControl::Presentation::rowStepper);
    test::OnScreen screen (root);

    auto& slope = parameter ("filter-slope");
    test::GestureCounter g (slope);
    test::click (stepper, stepper.valueFieldBounds().getCentre().toFloat());
    ASSERT_TRUE (root.panel.isOpen());
    // The manual clock stands still by itself, so the opening animation is moved on and stepped by
    // hand. The items are clicked only once the progress is exactly 1.
    test::ManualClock::nowMs += 400.0;
    root.panel.step (test::ManualClock::nowMs);
    ASSERT_EQ (root.panel.getProgress(), 1.0f);
    // Items count from zero, so 3 is the fourth one.
    test::click (root.panel, root.panel.itemBounds (3).getCentre());
    EXPECT_EQ (slope.getCurrentValueAsText(), "48 dB");
    expectGestures (g, "selection");
    EXPECT_EQ (stepper.getStepper()->getText(), "48 dB");
    // Closing is animated as well: the panel is checked as closed only after another 400 ms and a
    // step.
    test::ManualClock::nowMs += 400.0;
    root.panel.step (test::ManualClock::nowMs);
    EXPECT_FALSE (root.panel.isOpen());

    auto& slope2 = parameter ("filter2-slope");
    test::GestureCounter g2 (slope2);
    // The row has no panel; its value field is split into a back and a forward zone. From the
    // first of four stops, back goes from index 0 to 3, and forward then goes from 3 to 0.
    const auto zones = selectorZones (row.valueFieldBounds());
    test::click (row, zones.back.getCentre().toFloat());
    EXPECT_EQ (slope2.getCurrentValueAsText(), "48 dB") << "back from the first wraps to the last";
    expectGestures (g2, "back arrow");
    test::click (row, zones.forward.getCentre().toFloat());
    EXPECT_EQ (slope2.getCurrentValueAsText(), "12 dB") << "forward from the last wraps to the first";
    expectGestures (g2, "forward arrow");
}

// All three specs have kind 0; the texts set here are what tell the plain toggle, the named switch
// and the switch stack apart.
TEST_F (ControlGestureTest, TogglesNamedSwitchesAndSwitchStacks)
{
    auto toggleSpec = spec ("lfo1-sync", 0);
    auto namedSpec = spec ("lfo2-sync", 0);
    namedSpec.switchText = "SYNC";
    auto stackSpec = spec ("lfo3-sync", 0);
    stackSpec.offText = "Sec";
    stackSpec.onText = "Bar";
    auto& toggle = add (toggleSpec, { 10, 10, 64, 44 });
    auto& named = add (namedSpec, { 90, 10, 64, 44 });
    auto& stack = add (stackSpec, { 170, 10, 80, 44 });
    test::OnScreen screen (root);

    const std::pair<ParameterControl*, const char*> cases[] = { { &toggle, "lfo1-sync" }, { &named, "lfo2-sync" }, { &stack, "lfo3-sync" } };
    for (const auto& [control, id] : cases)
    {
        auto& p = parameter (id);
        test::GestureCounter g (p);
        // A control without a button is expected to have a switch stack instead. The cast gives
        // both branches one pointer type.
        juce::Component* target = control->getButton() != nullptr ? static_cast<juce::Component*> (control->getButton())
                                                                   : control->getSwitchStack();
        ASSERT_NE (target, nullptr) << id;
        // Both clicks land on the same point, so the Sec/Bar stack too has to flip on a repeated
        // click in one place. The parameter has to start off; two clicks bring it back there,
        // which is why two gestures are expected.
        const auto at = target->getLocalBounds().getCentre().toFloat();
        test::click (*target, at);
        EXPECT_GT (p.getValue(), 0.5f) << id;
        test::click (*target, at);
        EXPECT_LT (p.getValue(), 0.5f) << id;
        expectGestures (g, id, 2);
    }
}

// Kinds 5 to 7 take the mouse in the ParameterControl itself, so the events go to the control at
// the centre of its value field. Each block has its own counter, which stops listening at the end
// of the block.
TEST_F (ControlGestureTest, SelfDrawnFieldsDragClickAndReset)
{
    // Kind 5 is tried on two parameters: with stops the drag moves in jumps, while on res it runs
    // through the range continuously.
    auto& stops = add (spec ("filter-slope", 5), { 10, 10, 80, 44 });
    auto& range = add (spec ("res", 5), { 100, 10, 80, 44 });
    auto& steps = add (spec ("filter2-slope", 6), { 190, 10, 80, 44 });
    auto& depth = add (spec ("level", 7), { 280, 10, 80, 44 });
    test::OnScreen screen (root);

    {
        auto& p = parameter ("filter-slope");
        test::GestureCounter g (p);
        const auto at = stops.valueFieldBounds().getCentre().toFloat();
        test::press (stops, at);
        test::drag (stops, at, at.translated (0.0f, -31.0f));
        EXPECT_EQ (g.changes, 0) << "31 px is not yet a stop";
        // The 64 px count from the press, not from the 31 px point before.
        test::drag (stops, at, at.translated (0.0f, -64.0f));
        test::release (stops, at, at.translated (0.0f, -64.0f));
        EXPECT_EQ (p.getCurrentValueAsText(), "36 dB");
        expectGestures (g, "kind 5 stops");
        test::doubleClick (stops, at);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-6f);
        expectGestures (g, "kind 5 double click");
    }
    {
        auto& p = parameter ("res");
        // Starting from zero makes the value equal to the distance dragged: 90 px of 360 is 0.25.
        p.setValueNotifyingHost (0.0f);
        test::GestureCounter g (p);
        const auto at = range.valueFieldBounds().getCentre().toFloat();
        test::press (range, at);
        test::drag (range, at, at.translated (0.0f, -90.0f));
        test::release (range, at, at.translated (0.0f, -90.0f));
        EXPECT_NEAR (p.getValue(), 0.25f, 1.0e-3f) << "360 px for the whole range";
        expectGestures (g, "kind 5 range");
    }
    {
        auto& p = parameter ("filter2-slope");
        test::GestureCounter g (p);
        const auto at = steps.valueFieldBounds().getCentre().toFloat();
        const int before = steps.currentStopIndex();
        test::click (steps, at);
        // The four stops wrap, so this holds from any start: index 3 goes to 0.
        EXPECT_EQ (steps.currentStopIndex(), (before + 1) % 4);
        expectGestures (g, "kind 6 click");
    }
    {
        auto& p = parameter ("level");
        p.setValueNotifyingHost (0.0f);
        test::GestureCounter g (p);
        const auto at = depth.valueFieldBounds().getCentre().toFloat();
        test::press (depth, at);
        test::drag (depth, at, at.translated (0.0f, -90.0f));
        test::release (depth, at, at.translated (0.0f, -90.0f));
        EXPECT_NEAR (p.getValue(), 0.5f, 1.0e-3f) << "180 px for the whole range";
        expectGestures (g, "kind 7 drag");
        // Shift stretches the range to 5 x 180 = 900 px, so 90 px adds 0.1 to the 0.5 already
        // there. Every event of the drag carries the modifier, since each one sets the keyboard
        // state anew.
        test::press (depth, at, juce::ModifierKeys::shiftModifier);
        test::drag (depth, at, at.translated (0.0f, -90.0f), juce::ModifierKeys::shiftModifier);
        test::release (depth, at, at.translated (0.0f, -90.0f), juce::ModifierKeys::shiftModifier);
        EXPECT_NEAR (p.getValue(), 0.6f, 1.0e-3f) << "five times finer with Shift";
        expectGestures (g, "kind 7 shift drag");
        test::doubleClick (depth, at);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-6f);
        expectGestures (g, "kind 7 double click");
        test::click (depth, at, juce::ModifierKeys::altModifier);
        ASSERT_NE (depth.getValueEntry(), nullptr);
        // Typed text is on the displayed scale, where 80 means 0.8 of the range.
        depth.getValueEntry()->setText ("80", false);
        depth.getValueEntry()->onReturnKey();
        EXPECT_NEAR (p.getValue(), 0.8f, 1.0e-4f);
        expectGestures (g, "kind 7 typed");
    }
    // Lets anything the typed commit has posted run while the controls and the window still exist.
    test::pumpMessages (30);
}
// A host gesture opened by a press ends when the control goes before the
// release (the editor closed mid-drag): touch automation never stays latched.
TEST_F (ControlGestureTest, AGestureUnderWayEndsWhenTheControlGoes)
{
    // Each row builds one component, names the parameter it should move and finds the point to
    // press, so one loop can run the same interrupted drag on all of them.
    const struct
    {
        const char* what;
        const char* parameterId;
        std::function<std::unique_ptr<juce::Component> (juce::AudioProcessorValueTreeState&)> make;
        // Where the press lands, in the component that takes it, and that component.
        std::function<std::pair<juce::Component*, juce::Point<float>> (juce::Component&)> target;
    } cases[] {
        { "knob", "cutoff",
          [] (auto& tree) { return std::make_unique<ParameterControl> (tree, spec ("cutoff", 0, "Cutoff")); },
          [] (juce::Component& c)
          {
              // The knob is a child that takes the mouse itself, so it is the target, while the
              // loop destroys the control around it.
              auto* k = static_cast<ParameterControl&> (c).getKnob();
              return std::pair<juce::Component*, juce::Point<float>> (k, k->getLocalBounds().getCentre().toFloat());
          } },
        { "self-drawn field", "level",
          [] (auto& tree) { return std::make_unique<ParameterControl> (tree, spec ("level", 7, "Level")); },
          [] (juce::Component& c)
          {
              return std::pair<juce::Component*, juce::Point<float>> (
                  &c, static_cast<ParameterControl&> (c).valueFieldBounds().getCentre().toFloat());
          } },
        { "fader", "route-sub-f2",
          [] (auto& tree)
          {
              // The second fader is the one under test. In a 90 px wide stack, 0.75 of the width
              // is 67.5, the middle of the right half.
              return std::make_unique<FaderStack> (tree, std::vector<FaderSpec> { { "route-sub-f1", "F1", "F1", false },
                                                                                  { "route-sub-f2", "F2", "F2", false } });
          },
          [] (juce::Component& c)
          { return std::pair<juce::Component*, juce::Point<float>> (&c, { (float) c.getWidth() * 0.75f, 40.0f }); } },
        { "envelope handle", "filter-attack",
          [] (auto& tree)
          {
              return std::make_unique<EnvelopeDisplay> (
                  tree, EnvelopeDisplaySpec { "filter-attack", "filter-decay", "filter-sustain", "filter-release" });
          },
          [] (juce::Component& c)
          { return std::pair<juce::Component*, juce::Point<float>> (&c, static_cast<EnvelopeDisplay&> (c).handlePoint (1)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& p = parameter (c.parameterId);
        p.setValueNotifyingHost (0.5f);
        // The case owns this control instead of using add(), which would keep it until the fixture
        // goes; here it has to die in the middle of a drag.
        auto control = c.make (processor.parameters);
        root.addAndMakeVisible (*control);
        control->setBounds (10, 10, 90, 80);
        test::GestureCounter g (p);
        {
            test::OnScreen screen (root);
            const auto [target, at] = c.target (*control);
            test::press (*target, at);
            test::drag (*target, at, at.translated (0.0f, -30.0f));
            // One path serves every row: up for controls dragged vertically, and 12 px to the
            // right so that a handle can move sideways too.
            test::drag (*target, at, at.translated (12.0f, -60.0f));
            // Counted after two drag steps, so one gesture must span the whole drag rather than
            // one per step.
            EXPECT_EQ (g.begins, 1) << "the press began the gesture";
            EXPECT_GT (g.changes, 0);
            EXPECT_EQ (g.ends, 0) << "and it is still open";
            // No release is sent, so only the control's destruction can end the gesture. The
            // counter lives outside this block to hear it.
            control.reset();
        }
        // Exactly one end: neither the destruction nor the closing of the window may add a second.
        EXPECT_EQ (g.ends, 1);
        EXPECT_TRUE (g.balanced()) << g.begins << " begins, " << g.ends << " ends";
        // Without a release the left button still counts as held in the process-wide modifiers;
        // clearing them keeps that from the next row.
        juce::ModifierKeys::currentModifiers = {};
    }
}
} // namespace brevalon
