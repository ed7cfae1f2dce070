// The morph field of an oscillator on a hosted processor.

#include "OscillatorWidgetSupport.h"

#include "engine/params/ModulationTables.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/pages/sources/MorphField.h"
#include "ui/pages/sources/OscillatorToolbar.h"

namespace brevalon
{
namespace
{
    // Counts its paints and the areas repainted.
    struct CountedMorph : MorphField
    {
        using MorphField::MorphField;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            MorphField::paint (g);
        }
        int paints = 0;
    };

    // The members below are initialised in their order: the index needs the destination, so it
    // comes after it. By the time the constructor places the field, all of them exist.
    class MorphFieldTest : public test::OscillatorWidgetTest
    {
    protected:
        // The field's own frame timer is stopped, so only the frames run here
        // follow the changes.
        MorphFieldTest()
        {
            place (field, { 10, 10, 110, 24 });
            field.stopTimer();
        }

        juce::Point<float> amountCentre() const { return field.amountBounds().getCentre(); }
        // The middle of mode k's share among 19 modes: mode 0 is 0.5 / 19, about 0.026, and mode 1
        // is 1.5 / 19, about 0.079.
        void setMode (int k) { type.setValueNotifyingHost (((float) k + 0.5f) / 19.0f); }
        juce::String modeText() const { return type.getCurrentValueAsText(); }
        // Stores an offset in the slot of this amount, which the field adds to the parameter: 0.25
        // on 0.4 shows as 0.65.
        void setModulation (float value) { processor.matrix.globalModulation[(size_t) destinationIndex].store (value); }

        // Imitates a drag of the source id at a point in the field's own coordinates; the field
        // also serves as the component dragged from.
        juce::DragAndDropTarget::SourceDetails source (const juce::String& id, juce::Point<float> at)
        {
            return { id, &field, at.toInt() };
        }

        // The paints one frame causes.
        int paintsAfterFrame (bool paintWanted = false)
        {
            return test::paintsAfter (field.paints, [this] { field.onFrame(); }, paintWanted, 40);
        }

        juce::RangedAudioParameter& type = parameter ("osc1-morph-type");
        juce::RangedAudioParameter& amount = parameter ("osc1-morph-amount");
        const juce::String destination = modDestinationForParameter ("osc1-morph-amount");
        const int destinationIndex = modulationIndex (destination, modulationDestinations);
        CountedMorph field { processor.parameters, "osc1-morph-type", "osc1-morph-amount" };
    };
} // namespace

TEST_F (MorphFieldTest, GeometryOfOneTable)
{
    struct Case
    {
        int width;
        juce::Rectangle<float> amount, selector, back, forward;
    };
    // The numbers fit a simple rule. The amount takes a third of the width beyond 29 px, rounded
    // down: (110 - 29) / 3 = 27, and 60 px gives 10. It ends 2 px before the right edge, with 5 px
    // between it and the selector. An arrow is 13 px wide, or a quarter of the selector if that is
    // less: 41 / 4 gives 10.
    const Case cases[] = {
        { 110, { 81, 2, 27, 22 }, { 2, 2, 74, 22 }, { 2, 2, 13, 22 }, { 63, 2, 13, 22 } },
        { 173, { 123, 2, 48, 22 }, { 2, 2, 116, 22 }, { 2, 2, 13, 22 }, { 105, 2, 13, 22 } },
        { 60, { 48, 2, 10, 22 }, { 2, 2, 41, 22 }, { 2, 2, 10, 22 }, { 33, 2, 10, 22 } },
        { 29, { 27, 2, 0, 22 }, { 2, 2, 20, 22 }, { 2, 2, 5, 22 }, { 17, 2, 5, 22 } },
    };
    for (const auto& c : cases)
    {
        field.setSize (c.width, 24);
        EXPECT_EQ (field.amountBounds(), c.amount) << c.width;
        EXPECT_EQ (field.selectorBounds(), c.selector) << c.width;
        EXPECT_EQ (field.arrowBounds (false), c.back) << c.width;
        EXPECT_EQ (field.arrowBounds (true), c.forward) << c.width;
    }

    // 110 px: the amount holds x 81..108, the selector 2..76.
    field.setSize (110, 24);
    using Z = MorphField::Zone;
    // Points on either side of the borders: the left edge belongs to a zone and the right edge
    // does not, so 15.0 is already the name and 76.0 is in the gap.
    const std::pair<float, Z> xs[] = { { 1.0f, Z::none },   { 2.0f, Z::previousArrow }, { 14.9f, Z::previousArrow },
                                       { 15.0f, Z::name },  { 62.9f, Z::name },         { 63.0f, Z::nextArrow },
                                       { 75.9f, Z::nextArrow }, { 76.0f, Z::none },      { 80.9f, Z::none },
                                       { 81.0f, Z::amount }, { 107.9f, Z::amount },      { 108.0f, Z::none } };
    for (const auto& [x, zone] : xs)
        EXPECT_EQ (field.zoneAt ({ x, 12.0f }), zone) << x;
    EXPECT_EQ (field.zoneAt ({ 90.0f, 1.9f }), Z::none);
    EXPECT_EQ (field.zoneAt ({ 90.0f, 24.0f }), Z::none);

    // Narrower than 30 px there is no amount to press.
    field.setSize (29, 24);
    for (float x = 0.0f; x < 29.0f; x += 0.5f)
        EXPECT_NE (field.zoneAt ({ x, 12.0f }), Z::amount) << x;
}

TEST_F (MorphFieldTest, ArrowsWrapAndTheBrowserPicksAMode)
{
    test::GestureCounter g (type);
    setMode (0);
    g.reset();
    const auto back = field.arrowBounds (false).getCentre();
    const auto forward = field.arrowBounds (true).getCentre();

    field.mouseDown (test::mouseAt (field, back));
    field.mouseUp (test::mouseAt (field, back));
    EXPECT_EQ (modeText(), "Harmonics");
    expectOneGesture (g, "back from Sync");
    field.mouseDown (test::mouseAt (field, forward));
    field.mouseUp (test::mouseAt (field, forward));
    EXPECT_EQ (modeText(), "Sync");
    expectOneGesture (g, "forward from Harmonics");
    // The mode is read before the button is released: an arrow steps on the press. Mode 1 lands on
    // the middle of its share, 1.5 / 19.
    field.mouseDown (test::mouseAt (field, forward));
    EXPECT_EQ (modeText(), "Bend +");
    EXPECT_NEAR (type.getValue(), 1.5f / 19.0f, 1.0e-4f);
    expectOneGesture (g, "forward");
    field.mouseUp (test::mouseAt (field, forward));

    // The browser: groups Phase, Distortion, Modulation, Harmonic; the flat
    // item index is the mode.
    field.mouseDown (test::mouseAt (field, field.selectorBounds().getCentre()));
    field.mouseUp (test::mouseAt (field, field.selectorBounds().getCentre()));
    ASSERT_TRUE (panel.isOpen());
    EXPECT_EQ (panel.getCurrentGroup(), 0);
    // Group 2 is Modulation, counted from 0, and its third item is Ring.
    pickInPanel (2, 2);
    EXPECT_EQ (modeText(), "Ring");
    expectOneGesture (g, "pick");

    // The browser opens on the press, before the release. Picking the mode already set must send
    // neither a gesture nor a change.
    field.mouseDown (test::mouseAt (field, field.selectorBounds().getCentre()));
    EXPECT_EQ (panel.getCurrentGroup(), 2) << "opens on the current mode's group";
    pickInPanel (2, 2);
    expectNothingSent (g, "current mode picked");
    field.mouseUp (test::mouseAt (field, field.selectorBounds().getCentre()));
}

TEST_F (MorphFieldTest, AmountDragDoubleClickAndGestures)
{
    test::OnScreen screen (root);
    test::GestureCounter g (amount);
    amount.setValueNotifyingHost (0.4f);
    g.reset();

    const auto at = amountCentre();
    test::press (field, at);
    EXPECT_EQ (field.getPressed(), MorphField::amount);
    test::drag (field, at, at.translated (0.0f, -30.0f));
    test::drag (field, at, at.translated (0.0f, -60.0f));
    // A full sweep is 120 px, measured from the press: 0.4 + 60 / 120 = 0.9. The earlier 30 px are
    // not added on top, or it would stop at 1.0. At 100 px the sum is 1.23, which is clamped.
    EXPECT_NEAR (amount.getValue(), 0.9f, 1.0e-4f);
    test::drag (field, at, at.translated (0.0f, -100.0f));
    EXPECT_EQ (amount.getValue(), 1.0f) << "stops at 100 %";
    test::release (field, at, at.translated (0.0f, -100.0f));
    expectOneGesture (g, "drag");
    EXPECT_EQ (field.getPressed(), MorphField::none);

    // Shift drags ten times finer.
    amount.setValueNotifyingHost (0.4f);
    g.reset();
    test::press (field, at, juce::ModifierKeys::shiftModifier);
    test::drag (field, at, at.translated (0.0f, -60.0f), juce::ModifierKeys::shiftModifier);
    // With Shift the full range takes 1200 px: 60 / 1200 = 0.05.
    EXPECT_NEAR (amount.getValue(), 0.45f, 1.0e-4f);
    test::release (field, at, at.translated (0.0f, -60.0f), juce::ModifierKeys::shiftModifier);
    expectOneGesture (g, "fine drag");

    test::doubleClick (field, at);
    EXPECT_EQ (amount.getValue(), 0.0f) << "0 whatever the default";
    EXPECT_EQ (g.changes, 1);
    EXPECT_TRUE (g.balanced());
    g.reset();

    // A right press opens the menu of the routes into the amount, and starts
    // no gesture; with Alt it is an ordinary press.
    processor.matrix.setRouteAmount ("lfo1", destination, 0.3f);
    test::press (field, at, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (field.getPressed(), MorphField::none);
    EXPECT_EQ (openModRouteMenuCount(), 1);
    test::release (field, at, at, juce::ModifierKeys::rightButtonModifier);
    // The menu is closed and the message loop run before the next press, since the count of open
    // menus must be back at 0 there.
    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpMessages (50);
    EXPECT_EQ (g.begins, 0);

    test::press (field, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (field.getPressed(), MorphField::amount);
    EXPECT_EQ (openModRouteMenuCount(), 0);
    test::drag (field, at, at.translated (0.0f, -12.0f),
                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier));
    test::release (field, at, at.translated (0.0f, -12.0f), juce::ModifierKeys::altModifier);
    // The double click left the amount at 0, so 12 / 120 gives 0.1.
    EXPECT_NEAR (amount.getValue(), 0.1f, 1.0e-4f);
    expectOneGesture (g, "alt right drag");
}

TEST_F (MorphFieldTest, TheReadoutShowsTheModulatedAmountExceptWhileDragged)
{
    amount.setValueNotifyingHost (0.4f);
    setModulation (0.25f);
    EXPECT_NEAR (field.shownAmount(), 0.65f, 1.0e-5f);
    EXPECT_NEAR (field.displayedAmount(), 0.65f, 1.0e-5f);
    // The sum 0.4 + 0.9 = 1.3 is past the top of the range and shows as 1.
    setModulation (0.9f);
    EXPECT_EQ (field.shownAmount(), 1.0f) << "clamped";

    test::OnScreen screen (root);
    test::press (field, amountCentre());
    EXPECT_NEAR (field.displayedAmount(), 0.4f, 1.0e-5f) << "the parameter alone while dragged";
    test::release (field, amountCentre(), amountCentre());
    EXPECT_EQ (field.displayedAmount(), 1.0f);

    // The frame timer repaints when the shown amount moves, only then.
    paintsAfterFrame();
    // The frame before this one takes up whatever the press and release left to repaint; its count
    // is ignored. From here a still amount must cost no paint.
    EXPECT_EQ (paintsAfterFrame(), 0);
    setModulation (0.1f);
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_EQ (paintsAfterFrame(), 0);
}

TEST_F (MorphFieldTest, DropsRouteTheSourceAndSelectIt)
{
    const auto at = amountCentre();
    EXPECT_TRUE (field.isInterestedInDragSource (source ("lfo3", at)));
    EXPECT_FALSE (field.isInterestedInDragSource (source ({}, at)));

    field.itemDragEnter (source ("lfo3", at));
    EXPECT_TRUE (field.isDropHover());
    field.itemDragMove (source ("lfo3", field.selectorBounds().getCentre()));
    EXPECT_FALSE (field.isDropHover()) << "only the amount takes drops";
    // Back over the amount before the drop, so that the hover is on and the drop has something to
    // clear.
    field.itemDragMove (source ("lfo3", at));
    field.itemDropped (source ("lfo3", at));
    EXPECT_FALSE (field.isDropHover());
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("lfo3", destination), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo3"));

    // A second drop sets 0.5 again; a drop on the selector does nothing.
    processor.matrix.setRouteAmount ("lfo3", destination, -0.2f);
    // The drop must replace the amount, not add to it: -0.2 becomes 0.5, not 0.3.
    field.itemDropped (source ("lfo3", at));
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("lfo3", destination), 0.5f);
    field.itemDropped (source ("macro2", field.selectorBounds().getCentre()));
    EXPECT_EQ (processor.matrix.getRouteAmount ("macro2", destination), 0.0f);

    // An unknown id is refused and leaves the selection alone.
    const auto revision = routeRevisionOf (&processor);
    field.itemDropped (source ("not-a-source", at));
    // The revision tells whether a route was written, which cannot be asked of an id that has no
    // route to read.
    EXPECT_EQ (routeRevisionOf (&processor), revision);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo3"));
}

TEST_F (MorphFieldTest, ThePulseDrawsOverTheAmountAndAnimatesAtTheFrameRate)
{
    processor.matrix.setRouteAmount ("lfo2", destination, 0.5f);
    const auto plain = test::paintComponent (field);
    // hoveredRoute is shared state that the painting reads; setting it is enough to show the
    // pulse, without a mouse. The test clears it again further down.
    hoveredRoute = { "lfo2", destination };
    const auto pulsing = test::paintComponent (field);

    // Pixels that differ by more than 6 are sorted by whether their centre, half a pixel in, lies
    // inside the amount; the tolerance absorbs slight differences.
    int differing = 0, outside = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            if (test::colourDistance (plain.getPixelAt (x, y), pulsing.getPixelAt (x, y)) > 6)
                (field.amountBounds().contains ((float) x + 0.5f, (float) y + 0.5f) ? differing : outside) += 1;
    EXPECT_GT (differing, 20);
    EXPECT_EQ (outside, 0) << "only the amount pulses";

    // While it pulses, a frame with nothing else moving repaints at most
    // once per frame period.
    test::OnScreen screen (root);
    // The next two frames see the same fixed time, so the pulse has not moved on. The clock then
    // jumps 1000 ms, more than a frame period. The real clock is put back afterwards, as the hook
    // is shared.
    SourcePulseState::clockMs = [] { return (std::uint32_t) 5000; };
    paintsAfterFrame();
    EXPECT_EQ (paintsAfterFrame(), 0) << "within the same frame period";
    SourcePulseState::clockMs = [] { return (std::uint32_t) 6000; };
    EXPECT_GT (paintsAfterFrame (true), 0);
    SourcePulseState::clockMs = &juce::Time::getMillisecondCounter;

    hoveredRoute = {};
    EXPECT_EQ (paintsAfterFrame(), 0) << "no pulse, nothing moved";
}

// Every widget of an oscillator names parameters the layout holds.
TEST_F (MorphFieldTest, TheWidgetsIdsAreInTheLayout)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto spec = waveformDisplaySpecFor (n);
        const auto prefix = "osc" + juce::String (n);
        for (const char* id : { spec.waveId, spec.positionId, spec.phaseId, spec.pitchId, spec.fixedId, spec.jitterId,
                                spec.morphTypeId, spec.morphAmountId })
        {
            // Checked before it is made into a string; a null id ends the test here.
            ASSERT_NE (id, nullptr) << n;
            EXPECT_TRUE (juce::String (id).startsWith (prefix + "-")) << id;
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        }

        const OscillatorToolbar toolbar { processor.parameters, spec };
        const MorphField morph { processor.parameters, spec.morphTypeId, spec.morphAmountId };
        EXPECT_EQ (toolbar.ownedParameterIds(), juce::StringArray { prefix + "-wave" });
        EXPECT_EQ (morph.ownedParameterIds(), juce::StringArray (prefix + "-morph-type", prefix + "-morph-amount"));
        EXPECT_TRUE (morph.getDestinationId().isNotEmpty()) << n;
        for (const auto& id : toolbar.ownedParameterIds())
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        for (const auto& id : morph.ownedParameterIds())
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
    }
    // A number past the third oscillator gives a spec whose wave id is null, which a caller can
    // test for.
    EXPECT_EQ (waveformDisplaySpecFor (4).waveId, nullptr);

    // Without parameters the field shows "Off" and its amount stays inert.
    MorphField lost { processor.parameters, nullptr, "osc9-morph-amount" };
    // The size gives the amount and the arrows their areas, so the events below do hit them.
    lost.setSize (110, 24);
    EXPECT_EQ (lost.ownedParameterIds(), juce::StringArray { "osc9-morph-amount" });
    EXPECT_TRUE (lost.getDestinationId().isEmpty());
    // With neither parameter found, the double click and the arrow press must pass without effect,
    // the shown amount stays 0, and without a destination a drag source is turned away.
    lost.mouseDoubleClick (test::mouseAt (lost, lost.amountBounds().getCentre()));
    lost.mouseDown (test::mouseAt (lost, lost.arrowBounds (true).getCentre()));
    EXPECT_EQ (lost.shownAmount(), 0.0f);
    EXPECT_FALSE (lost.isInterestedInDragSource ({ "lfo1", &lost, {} }));
}
} // namespace brevalon
