/*
 * Drives a FaderStack and an EnvelopeDisplay with made-up mouse events and checks the parameters,
 * modulation routes and pixels that come out. Each fixture owns a BrevalonProcessor on whose
 * parameter tree the controls are built, so a drag on a control and a write by the test meet in
 * the same parameters. The stack tests call update() before they read routes or paint, while the
 * envelope's handle positions are read straight after a parameter write. Expected coordinates
 * follow from the component sizes, so a changed setSize or setBounds changes the numbers below it.
 */
#include "ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/EnvelopeDisplay.h"
#include "ui/controls/FaderStack.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"

#include <gtest/gtest.h>

namespace brevalon
{
// Starts with no modulation source picked, so a right drag has nothing to edit until a test picks
// one.
class FaderStackTest : public test::UiTest
{
protected:
    FaderStackTest() { processor.selectedModSource = -1; }

    // The sends' stack in a window (for what the mouse does to it).
    struct OnScreenStack
    {
        // The parameter has the name of the namespace, yet test::OnScreen still finds the
        // namespace, because lookup before :: passes over variables. With 90 px for three faders a
        // column is 30 px wide: x = 15 is the middle of fader 0 and x = 75 that of fader 2.
        explicit OnScreenStack (FaderStackTest& test) : stack (test.processor.parameters, test.sends)
        {
            root.setSize (120, 140);
            root.addAndMakeVisible (stack);
            stack.setBounds (0, 0, 90, 132);
            test.styled (root);
            screen = std::make_unique<test::OnScreen> (root);
        }
        // Closes the window while root and stack still exist. The reverse destruction of members
        // gives the same order as long as screen stays declared last.
        ~OnScreenStack() { screen.reset(); }

        juce::Component root;
        FaderStack stack;
        std::unique_ptr<test::OnScreen> screen;
    };

    BrevalonProcessor processor;
    // The second entry has no parameter, so fader indices and entries differ: F2 is fader 1 and F3
    // is fader 2. The flag of the last entry makes F3 the centred fader of the painting test.
    const std::vector<FaderSpec> sends { { "route-sub-f1", "F1", "Send to Filter 1", false },
                                         { "no-such-send", "X", "Nothing", false },
                                         { "route-sub-f2", "F2", "Send to Filter 2", false },
                                         { "route-sub-f3", "F3", "Send to Filter 3", true } };
};

TEST_F (FaderStackTest, ColumnsAndMissingParameters)
{
    FaderStack stack (processor.parameters, sends);
    stack.setSize (60, 100);
    ASSERT_EQ (stack.faderCount(), 3) << "a missing parameter gives no fader";
    EXPECT_EQ (stack.fader (1).label, "F2");
    // Three faders in 60 px make columns of 20 px, so x = 25 is in column 1; a point beyond the
    // right edge is held to the last column.
    EXPECT_EQ (stack.columnAt (25.0f), 1);
    EXPECT_EQ (stack.columnAt (500.0f), 2);
    // Column 0 is centred on x = 10, and half of the 7 px track to its left gives 6.5. The track
    // ends at 13.5, and the route bar starts 1.5 px further on.
    EXPECT_EQ (stack.trackBounds (0), juce::Rectangle<float> (6.5f, 4.0f, 7.0f, 80.0f));
    EXPECT_EQ (stack.routeBarBounds (0).getX(), 15.0f);
    EXPECT_FALSE (stack.fader (0).destination.isEmpty()) << "the sends are modulation destinations";

    FaderStack none (processor.parameters, { { "nothing", "N", "N", false } });
    none.setSize (40, 40);
    // With no fader at all the answer is -1 instead of a clamped column. The press and release
    // below have no expectation of their own: they have to get through without a fader to act on.
    EXPECT_EQ (none.columnAt (10.0f), -1);
    none.mouseDown (test::mouseAt (none, { 10, 10 }));
    none.mouseUp (test::mouseAt (none, { 10, 10 }));
}

TEST_F (FaderStackTest, DragsResetsAndTypedValuesAreGestures)
{
    OnScreenStack scene (*this);
    auto& stack = scene.stack;
    int pressed = 0;
    stack.onPressed = [&] { ++pressed; };

    auto& send = *processor.parameters.getParameter ("route-sub-f1");
    // From 0 the value after the drag is the distance alone: 60 of 120 px is 0.5. The counter is
    // attached after this write and does not count it.
    send.setValueNotifyingHost (0.0f);
    test::GestureCounter g (send);
    const juce::Point<float> at (15.0f, 80.0f);
    test::press (stack, at);
    EXPECT_NE (stack.getBubble(), nullptr);
    EXPECT_TRUE (stack.getBubble()->text.startsWith ("Send to Filter 1: "));
    test::drag (stack, at, at.translated (0.0f, -60.0f));
    EXPECT_NEAR (send.getValue(), 0.5f, 1.0e-3f) << "120 px for the whole range";
    test::release (stack, at, at.translated (0.0f, -60.0f));
    EXPECT_EQ (stack.getBubble(), nullptr);
    EXPECT_EQ (pressed, 1);
    EXPECT_EQ (g.begins, 1);
    EXPECT_TRUE (g.balanced());

    g.reset();
    test::click (stack, at, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (send.getValue(), send.getDefaultValue(), 1.0e-6f);
    EXPECT_EQ (pressed, 1) << "ctrl-click resets without a drag";
    // Moves the value off its default, so that the double-click has something to undo; the counter
    // is reset afterwards and sees the double-click alone.
    send.setValueNotifyingHost (0.7f);
    g.reset();
    test::doubleClick (stack, at);
    EXPECT_NEAR (send.getValue(), send.getDefaultValue(), 1.0e-6f);
    EXPECT_TRUE (g.balanced());

    test::click (stack, at, juce::ModifierKeys::altModifier);
    ASSERT_NE (stack.getValueEntry(), nullptr);
    // The entry takes the full width and is centred on the height: 132 / 2 - 9 = 57, at 18 px
    // high.
    EXPECT_EQ (stack.getValueEntry()->getBounds(), juce::Rectangle<int> (0, 132 / 2 - 9, 90, 18));
    stack.getValueEntry()->setText ("25", false);
    stack.getValueEntry()->onReturnKey();
    EXPECT_NEAR (send.getValue(), 0.25f, 1.0e-4f);
    // Counts the second entry alone. 1e999 is beyond the range of a double, and refusing it means
    // that no change is sent: it is not clamped to 1, nor is the old value written again.
    g.reset();
    test::pumpMessages (30);
    test::click (stack, at, juce::ModifierKeys::altModifier);
    stack.getValueEntry()->setText ("1e999", false);
    stack.getValueEntry()->onReturnKey();
    EXPECT_NEAR (send.getValue(), 0.25f, 1.0e-4f) << "refused";
    EXPECT_EQ (g.changes, 0);
    test::pumpMessages (30);
}

TEST_F (FaderStackTest, RightDragsSetTheRouteDepthAndDropsMakeRoutes)
{
    OnScreenStack scene (*this);
    auto& stack = scene.stack;
    auto& root = scene.root;
    const auto destination = stack.fader (0).destination;
    const juce::Point<float> at (15.0f, 80.0f);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // No source picked: a right drag does nothing.
    test::press (stack, at, right);
    test::drag (stack, at, at.translated (0.0f, -40.0f), right);
    test::release (stack, at, at.translated (0.0f, -40.0f), right);
    EXPECT_EQ (processor.matrix.getRouteAmount ("lfo1", destination), 0.0f);

    processor.selectedModSource = 4; // lfo1
    test::press (stack, at, right);
    test::drag (stack, at, at.translated (0.0f, -40.0f), right);
    // The drag without a source has left the amount at 0, so 40 of the 80 px that make a whole
    // unit give 0.5.
    EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo1", destination), 0.5f, 1.0e-4f) << "80 px up gives +1";
    test::release (stack, at, at.translated (0.0f, -40.0f), right);
    EXPECT_EQ (openModRouteMenuCount(), 0) << "a drag opens no menu";

    // Brings the fader's routes up to date with the matrix that the drag has just written.
    stack.update();
    EXPECT_EQ (stack.fader (0).routes.size(), 1u);
    EXPECT_EQ (stack.fader (0).shownSource, "lfo1");

    // A right click without moving opens the route menu.
    test::click (stack, at, right);
    EXPECT_EQ (openModRouteMenuCount(), 1);
    dismissModRouteMenus (root);
    test::pumpMessages (30);
    EXPECT_EQ (openModRouteMenuCount(), 0);

    // A drop on a modulatable fader makes a route at half depth and selects the source.
    juce::DragAndDropTarget::SourceDetails details (juce::var ("velocity"), nullptr, { 75, 50 });
    // The drop point x = 75 is in the third 30 px column, hence hover index 2; the drop clears the
    // hover to -1.
    EXPECT_TRUE (stack.isInterestedInDragSource (details));
    stack.itemDragEnter (details);
    EXPECT_EQ (stack.getDropHover(), 2);
    stack.itemDropped (details);
    EXPECT_EQ (stack.getDropHover(), -1);
    EXPECT_NEAR (processor.matrix.getRouteAmount ("velocity", stack.fader (2).destination), 0.5f, 1.0e-6f);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("velocity"));
}

TEST_F (FaderStackTest, FramesRepaintOnlyOnChange)
{
    FaderStack stack (processor.parameters, sends);
    stack.setSize (90, 132);
    stack.update();
    // The count after one update is the baseline, so it does not matter how often the stack has
    // repainted until now.
    const int first = stack.framesRepainted();
    stack.update();
    stack.update();
    EXPECT_EQ (stack.framesRepainted(), first) << "nothing changed";
    processor.parameters.getParameter ("route-sub-f2")->setValueNotifyingHost (0.42f);
    stack.update();
    EXPECT_EQ (stack.framesRepainted(), first + 1);
    processor.matrix.setRouteAmount ("lfo2", stack.fader (1).destination, 0.3f);
    stack.update();
    EXPECT_EQ (stack.framesRepainted(), first + 2) << "a route change";
    stack.update();
    EXPECT_EQ (stack.framesRepainted(), first + 2);
}

TEST_F (FaderStackTest, PaintsValueBarsRoutesAndTheCentreLine)
{
    FaderStack stack (processor.parameters, sends);
    stack.setSize (90, 132);
    styled (stack);
    auto* centred = processor.parameters.getParameter ("route-sub-f3");
    centred->setValueNotifyingHost (0.5f);
    processor.parameters.getParameter ("route-sub-f1")->setValueNotifyingHost (0.5f);
    processor.matrix.setRouteAmount ("lfo1", stack.fader (0).destination, 0.6f);
    processor.selectedModSource = 4;
    // The values, the route and the picked source are all set before this single update, so the
    // image shows one settled frame.
    stack.update();
    const auto image = test::paintComponent (stack);

    // The route bar of fader 0 carries the source's colour; fader 2's has none.
    const auto bar0 = stack.routeBarBounds (0).getSmallestIntegerContainer();
    const auto bar2 = stack.routeBarBounds (2).getSmallestIntegerContainer();
    // Scans one pixel column at the left edge of each bar, with the rows of bar 0 serving for
    // both. The distance of 90 leaves room for blending with the ground.
    int coloured0 = 0, coloured2 = 0;
    const auto colour = modSourceColourFor ("lfo1", false);
    for (int y = bar0.getY(); y < bar0.getBottom(); ++y)
    {
        coloured0 += test::colourDistance (image.getPixelAt (bar0.getX(), y), colour) < 90 ? 1 : 0;
        coloured2 += test::colourDistance (image.getPixelAt (bar2.getX(), y), colour) < 90 ? 1 : 0;
    }
    EXPECT_GT (coloured0, 20);
    EXPECT_EQ (coloured2, 0);

    // A centred fader at 0.5: only its line in the middle of the track.
    const auto track = stack.trackBounds (2);
    // The track starts 4 px down, so this is the row of value 0.5. The count leaves out 2 px on
    // either side of it; a fill from the bottom up to the middle would show in the rows that
    // remain.
    const int midY = juce::roundToInt (4.0f + stack.trackHeight() / 2.0f);
    const auto accent = accentFor (&stack);
    int accentPixels = 0;
    for (int y = (int) track.getY() + 1; y < (int) track.getBottom() - 1; ++y)
        if (std::abs (y - midY) > 2)
            accentPixels += test::colourDistance (image.getPixelAt ((int) track.getCentreX(), y), accent) < 60 ? 1 : 0;
    EXPECT_EQ (accentPixels, 0);
}

//==============================================================================
class EnvelopeDisplayTest : public test::UiTest
{
protected:
    BrevalonProcessor processor;
    // Handle 1 follows the attack, 2 the decay and 3 the release, while the sustain sets the
    // height at which 2 and 3 lie.
    const EnvelopeDisplaySpec spec { "filter-attack", "filter-decay", "filter-sustain", "filter-release" };
    // Dereferences the lookup at once, so the ID has to exist in the processor's tree.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
};

TEST_F (EnvelopeDisplayTest, HandlePositions)
{
    EnvelopeDisplay display (processor.parameters, spec);
    display.setSize (208, 88);
    // 208 x 88 less 7 px at each side, 10 at the top and 6 at the bottom.
    const float pw = 194.0f, ph = 72.0f, x0 = 7.0f, y0 = 10.0f;
    EXPECT_EQ (display.plotBounds(), juce::Rectangle<float> (x0, y0, pw, ph));

    parameter ("filter-attack").setValueNotifyingHost (0.0f);
    // The attack moves its handle between 0.08 and 0.42 of the width, here from 22.52 to 88.48, so
    // even a zero attack keeps it off the left edge.
    EXPECT_FLOAT_EQ (display.handlePoint (1).x, x0 + 0.08f * pw);
    parameter ("filter-attack").setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (display.handlePoint (1).x, x0 + 0.42f * pw);

    parameter ("filter-decay").setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (display.handlePoint (2).x, x0 + 0.7f * pw) << "a long decay stops at 70 %";
    parameter ("filter-release").setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (display.handlePoint (3).x, display.handlePoint (2).x + 0.12f * pw) << "a short release is pushed right";

    parameter ("filter-sustain").setValueNotifyingHost (0.0f);
    // The sustain uses 0.18 to 0.9 of the height, not all of it: y goes from 69.04 at 0 to 17.2 at
    // 1.
    EXPECT_FLOAT_EQ (display.handlePoint (2).y, y0 + ph - 0.18f * ph);
    parameter ("filter-sustain").setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (display.handlePoint (3).y, y0 + ph - 0.9f * ph);

    // 0 means no handle, which is why the handles count from 1. Handles 2 and 3 now lie at y =
    // 17.2, more than 60 px above this point.
    EXPECT_EQ (display.handleAt ({ 150.0f, 80.0f }), 0) << "more than 9 px from every handle";
    const auto a = display.handlePoint (1);
    EXPECT_EQ (display.handleAt (a.translated (3.0f, 0.0f)), 1);

    EnvelopeDisplay tiny (processor.parameters, spec);
    tiny.setSize (10, 6);
    styled (tiny);
    test::paintComponent (tiny); // a degenerate curve, without failing
}

TEST_F (EnvelopeDisplayTest, DraggingHandlesEditsTheStagesAsGestures)
{
    EnvelopeDisplay display (processor.parameters, spec);
    display.setSize (208, 88);
    parameter ("filter-attack").setValueNotifyingHost (0.5f);
    parameter ("filter-sustain").setValueNotifyingHost (0.5f);
    test::GestureCounter attack (parameter ("filter-attack")), sustain (parameter ("filter-sustain")),
        release (parameter ("filter-release"));

    const auto a = display.handlePoint (1);
    display.mouseDown (test::mouseAt (display, a));
    EXPECT_EQ (display.getDragged(), 1);
    display.mouseDrag (test::dragEvent (display, a.translated (20.0f, 0.0f), a));
    display.mouseUp (test::mouseAt (display, a.translated (20.0f, 0.0f)));
    // The handle's whole travel is 0.34 * 194 = 65.96 px, so 20 px add about 0.303 to the 0.5.
    EXPECT_NEAR (parameter ("filter-attack").getValue(), 0.5f + 20.0f / (0.34f * 194.0f), 2.0e-3f);
    EXPECT_EQ (attack.begins, 1);
    EXPECT_TRUE (attack.balanced());

    const auto r = display.handlePoint (3);
    display.mouseDown (test::mouseAt (display, r));
    EXPECT_EQ (display.getDragged(), 3);
    // Handle 3 edits two stages: even this purely vertical move opens a gesture on the release as
    // well as on the sustain. The button comes up at the starting point and the sustain stays
    // raised, so the mouse-up does not set the value from its position.
    display.mouseDrag (test::dragEvent (display, r.translated (0.0f, -10.0f), r));
    display.mouseUp (test::mouseAt (display, r));
    EXPECT_GT (parameter ("filter-sustain").getValue(), 0.5f);
    EXPECT_EQ (sustain.begins, 1);
    EXPECT_EQ (release.begins, 1);
    EXPECT_TRUE (sustain.balanced() && release.balanced());

    // The sustain and release counters are not reset and still hold one gesture each from the drag
    // above, which the sum below subtracts.
    attack.reset();
    display.mouseDown (test::mouseAt (display, { 150.0f, 80.0f }));
    display.mouseUp (test::mouseAt (display, { 150.0f, 80.0f }));
    EXPECT_EQ (attack.begins + sustain.begins - 1 + release.begins - 1, 0) << "a press away from the handles starts nothing";
}

// The display draws the envelope's own nodes from the curve store and follows
// their edits.
TEST_F (EnvelopeDisplayTest, DrawsTheNodesOfTheCurveStore)
{
    EnvelopeDisplay display (processor.parameters, spec);
    display.setSize (208, 88);
    ASSERT_EQ (display.getEnvelopeIndex(), 8);
    EXPECT_EQ (display.curvePoints().size(), 5u) << "origin, attack, decay, release, end";

    // A node half-way through the decay, at level 0.9.
    processor.curveStore.setEnvelopeNodes (8, { CurveNode { 0.7f, 0.9f, 0.0f, -1 } });
    const auto points = display.curvePoints();
    ASSERT_EQ (points.size(), 6u);
    const auto a = display.handlePoint (1), d = display.handlePoint (2);
    // The node comes between the attack and decay points. Its level uses the plot's whole height,
    // unlike the sustain: 82 - 64.8 = 17.2, the y that a handle has only at a sustain of 1.
    EXPECT_FLOAT_EQ (points[2].x, a.x + (d.x - a.x) * 0.5f);
    EXPECT_FLOAT_EQ (points[2].y, 10.0f + 72.0f - 72.0f * 0.9f);

    styled (display);
    const auto withNode = test::paintComponent (display);
    // An empty list takes the node away. Nothing is called on the display before it is painted
    // again, so the painting has to find the edit by itself.
    processor.curveStore.setEnvelopeNodes (8, {});
    const auto without = test::paintComponent (display);
    int differing = 0;
    for (int y = 0; y < withNode.getHeight(); ++y)
        for (int x = 0; x < withNode.getWidth(); ++x)
            differing += test::colourDistance (withNode.getPixelAt (x, y), without.getPixelAt (x, y)) > 20 ? 1 : 0;
    EXPECT_GT (differing, 30);
}
} // namespace brevalon
