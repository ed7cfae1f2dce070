/*
 * Checks how modulation reaches the parameter controls: the lookups of sources and destinations,
 * value texts and colours, the ghost that follows live modulation, and the tickers that keep
 * controls up to date. The processor's route matrix is the common ground: a test writes an amount
 * into it, lets tick(), refresh() or a ticker pass bring the control up to date, and then reads
 * its state or pixels. Hover, page, clock and text cache are shared by the whole process, so a
 * test that changes them has to put them back or allow for what an earlier one left.
 */
#include "ControlTestSupport.h"

#include "engine/params/ValueText.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ControlTickers.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/HoveredRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brevalon
{
//==============================================================================
TEST (ModLookups, DragAmountsMacrosAndDestinations)
{
    // The range from -1 to 1 takes the given 160 px, and up is positive: 40 px up add 2 * 40 / 160
    // = 0.5. 500 px down would give -6.25 and is held at -1.
    EXPECT_FLOAT_EQ (modAmountFromDrag (0.5f, -40.0f, 160.0f), 1.0f);
    EXPECT_FLOAT_EQ (modAmountFromDrag (0.5f, 40.0f, 160.0f), 0.0f);
    EXPECT_FLOAT_EQ (modAmountFromDrag (0.0f, 500.0f, 160.0f), -1.0f);

    // Names count from 1 and indices from 0. Text after the digits is accepted, as in
    // macro3-bipolar, but a name without digits is no macro.
    EXPECT_EQ (macroIndexOf ("macro3"), 2);
    EXPECT_EQ (macroIndexOf ("macro3-bipolar"), 2);
    EXPECT_EQ (macroIndexOf ("macro9"), -1);
    EXPECT_EQ (macroIndexOf ("macro0"), -1);
    EXPECT_EQ (macroIndexOf ("lfo1"), -1);
    EXPECT_EQ (macroIndexOf ("macro"), -1);
    // Long digit runs are far beyond 8, never numbers that wrapped into range.
    EXPECT_EQ (macroIndexOf ("macro4294967299"), -1);
    EXPECT_EQ (macroIndexOf ("macro99999999999999999999"), -1);
    EXPECT_EQ (macroIndexOf ("macro0003"), 2);

    EXPECT_EQ (modDestinationForParameter ("cutoff"), "filter1-cutoff");
    // A parameter that is no modulation destination gives an empty string. The table is indexed by
    // destination, and its entry 0 is empty: no parameter ID is listed there.
    EXPECT_EQ (modDestinationForParameter ("pitch"), "");
    EXPECT_STREQ (destinationParameterIds[10], "cutoff");
    EXPECT_STREQ (destinationParameterIds[0], "");
}

TEST (ModLookups, SpansWithoutAProcessor)
{
    // A span is an offset pair with the low end first. A bipolar source swings by the amount to
    // both sides; a unipolar one runs from 0 to the amount, or from the amount to 0 if it is
    // negative. The range of 0.2 to 1 below does not clip the -0.5.
    const auto span = [] (float a, const char* s, float mn, float mx) { return modulationSpan (a, s, nullptr, mn, mx); };
    EXPECT_EQ (span (0.5f, "lfo1", 0.0f, 1.0f), juce::Point<float> (-0.5f, 0.5f));
    EXPECT_EQ (span (0.5f, "velocity", 0.0f, 1.0f), juce::Point<float> (0.0f, 0.5f));
    EXPECT_EQ (span (-0.5f, "velocity", 0.2f, 1.0f), juce::Point<float> (-0.5f, 0.0f));
    EXPECT_EQ (span (0.5f, "not-a-source", 0.0f, 1.0f), juce::Point<float> (0.0f, 0.5f)) << "unknown sources are unipolar";
    EXPECT_TRUE (collectIncomingModRoutes (nullptr, "filter1-cutoff").empty());
    EXPECT_TRUE (pickedModSourceName (nullptr).isEmpty());
}

TEST (ModLookups, IncomingRoutesAndTheShownSource)
{
    modSourcesPageShown = false; // an editor closed earlier may have left its page shown
    BrevalonProcessor processor;
    auto& m = processor.matrix;
    m.setRouteAmount ("lfo1", "filter1-cutoff", 0.3f);
    m.setRouteAmount ("lfo2", "filter1-cutoff", -0.6f);
    m.setRouteAmount ("macro1", "filter1-cutoff", 0.9f);
    processor.selectedModSource = modSourceIndex ("lfo1");

    const auto routes = collectIncomingModRoutes (&processor, "filter1-cutoff");
    ASSERT_EQ (routes.size(), 3u);
    // The routes come with the larger magnitude first, 0.9 before -0.6, and the shown source last.
    EXPECT_EQ (routes[0].source, "macro1");
    EXPECT_EQ (routes[1].source, "lfo2");
    EXPECT_EQ (routes[2].source, "lfo1");
    EXPECT_TRUE (routes[2].shown);
    EXPECT_FALSE (routes[0].shown || routes[1].shown);
    EXPECT_FALSE (anyRouteHighlighted (routes));
    modSourcesPageShown = true;
    // With nothing hovered, the picked source counts as highlighted just while the sources page is
    // shown. The flag is global and is cleared again for the tests that follow.
    EXPECT_TRUE (anyRouteHighlighted (routes));
    modSourcesPageShown = false;

    // The shown source sticks until another routed source is picked or hovered.
    EXPECT_EQ (nextShownModSource (&processor, "filter1-cutoff", {}), "lfo1");
    processor.selectedModSource = modSourceIndex ("velocity"); // routes nothing here
    // velocity has no route to this destination, so the previous answer, passed as the last
    // argument, is kept.
    EXPECT_EQ (nextShownModSource (&processor, "filter1-cutoff", "lfo1"), "lfo1");
    hoveredModSource = "lfo2";
    // A hovered source goes before the picked one, and as lfo2 is routed here it also becomes the
    // shown source.
    EXPECT_EQ (pickedModSourceName (&processor), "lfo2");
    EXPECT_EQ (nextShownModSource (&processor, "filter1-cutoff", "lfo1"), "lfo2");
    hoveredModSource = {};
    hoveredRoute = { "macro1", "filter1-cutoff" };
    EXPECT_EQ (shownModSourceFor (&processor, "filter1-cutoff"), "macro1");
    const auto hovered = collectIncomingModRoutes (&processor, "filter1-cutoff");
    // macro1 has the largest amount and came first above; as the hovered route it now moves to the
    // end, whatever its size.
    EXPECT_EQ (hovered.back().source, "macro1");
    EXPECT_TRUE (hovered.back().hovered);
    EXPECT_TRUE (anyRouteHighlighted (hovered));
    // Clears the shared hover, so that later tests start without one.
    hoveredRoute = {};
    processor.selectedModSource = 99;
    // An index beyond the list of sources counts as no source picked.
    EXPECT_TRUE (pickedModSourceName (&processor).isEmpty());
}

// The controls rebuild their routes on the route revision, which a pattern
// edit (no route changed) leaves alone.
TEST (ModLookups, RouteRevisionMovesWithRoutesNotWithPatternEdits)
{
    BrevalonProcessor processor;
    EXPECT_EQ (routeRevisionOf (nullptr), 0u);
    const auto start = routeRevisionOf (&processor);

    const auto patternEdits = processor.revisions.modulationRevision.load();
    auto pattern = processor.getSequencerPattern();
    pattern.notes.push_back ({});
    processor.setSequencerPattern (pattern, false);
    // Gives the next check its meaning: an edit that had been refused would leave the route
    // revision alone too.
    ASSERT_GT (processor.revisions.modulationRevision.load(), patternEdits) << "the pattern edit was taken";
    EXPECT_EQ (routeRevisionOf (&processor), start);

    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.4f);
    EXPECT_EQ (routeRevisionOf (&processor), start + 1);
    processor.matrix.setRouteBypassed ("lfo1", "filter1-cutoff", true);
    // A bypass counts as a route change like a new amount and moves the revision by one.
    EXPECT_EQ (routeRevisionOf (&processor), start + 2);
}

//==============================================================================
TEST (ControlPaintingHelpers, ValueTextsStopsAndColours)
{
    EXPECT_EQ (formatPercent (12.5f, false), "12.5%");
    EXPECT_EQ (formatPercent (-3.0f, true), "-3%");
    EXPECT_EQ (formatPercent (3.0f, true), "+3%");
    // A value that rounds to 0 gets no sign, even when signs are asked for.
    EXPECT_EQ (formatPercent (0.001f, true), "0%");
    // Dashes become spaces, and a space is also put between a letter and the digit after it.
    EXPECT_EQ (readableParameterName ("osc1-wave"), "OSC 1 WAVE");
    EXPECT_EQ (readableParameterName ("fx-slot3-lane"), "FX SLOT 3 LANE");

    // 0.25 is equally far from 0 and 0.5, and the lower index wins. An empty list also gives 0, so
    // the result is a valid index only if there are stops.
    EXPECT_EQ (nearestStopIndex ({ 0.0f, 0.5f, 1.0f }, 0.25f), 0);
    EXPECT_EQ (nearestStopIndex ({ 0.0f, 0.5f, 1.0f }, 0.8f), 2);
    EXPECT_EQ (nearestStopIndex ({}, 0.8f), 0);

    // The expected colours are those of the current theme, so the theme is set before the palette
    // is read.
    theme::switchTo ("dark");
    const auto& p = palette::get();
    EXPECT_EQ (modSourceColourFor ("lfo1", true), modSourceColour (4).interpolatedWith (p.textPrimary, 0.35f));
    EXPECT_EQ (modSourceColourFor ("nothing", false), p.modulation);
    EXPECT_EQ (modSourceColour (4).getAlpha(), 255);
    EXPECT_EQ (palette::contrastShade (juce::Colours::white, juce::Colours::white), juce::Colour (0xFFA4A4A4));
    EXPECT_EQ (palette::contrastShade (juce::Colours::white, juce::Colours::black), juce::Colours::white);
    const auto full = palette::levelShade (juce::Colour::fromHSV (0.3f, 0.5f, 0.8f, 1.0f), 1.0f);
    EXPECT_NEAR (full.getSaturation(), 0.5f, 0.01f);
    EXPECT_NEAR (full.getFloatAlpha(), 0.98f, 0.01f);
    // At level 0 the shade is more saturated, 0.67 instead of 0.5, darkened to 44 % of its
    // brightness (0.8 becomes 0.352) and more transparent, 0.82 against 0.98 at full level.
    const auto low = palette::levelShade (juce::Colour::fromHSV (0.3f, 0.5f, 0.8f, 1.0f), 0.0f);
    EXPECT_NEAR (low.getSaturation(), 0.67f, 0.01f);
    EXPECT_NEAR (low.getBrightness(), 0.8f * 0.44f, 0.01f);
    EXPECT_NEAR (low.getFloatAlpha(), 0.82f, 0.01f);

    juce::Component c;
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    const auto chrome = paintFieldChrome (g, &c, { 10.0f, 20.0f, 100.0f, 20.0f }, false);
    // The text area is 22 px in from the left and right (10 + 22 = 32, 100 - 44 = 56) and 5.2 px
    // in from the top and bottom (20 - 10.4 = 9.6).
    EXPECT_NEAR (chrome.textArea.getX(), 32.0f, 1.0e-4f);
    EXPECT_NEAR (chrome.textArea.getY(), 25.2f, 1.0e-4f);
    EXPECT_NEAR (chrome.textArea.getWidth(), 56.0f, 1.0e-4f);
    EXPECT_NEAR (chrome.textArea.getHeight(), 9.6f, 1.0e-4f);
    EXPECT_EQ (chrome.ink, p.textPrimary);
    EXPECT_EQ (paintFieldChrome (g, &c, { 0.0f, 0.0f, 10.0f, 10.0f }, true).ink, p.textSecondary.withAlpha ((juce::uint8) 153));
}

TEST (ControlPaintingHelpers, PlainPercentTextIsProbedOncePerId)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<FloatParameter> (juce::ParameterID { "plain", 1 }, "plain", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                  0.37f, percentAttributes));
    // Prints one decimal and a space before the sign, so the result tells whether this function or
    // the plain percent format was used.
    layout.add (test::textParameter ("own", [] (float v) { return juce::String (v * 100.0f, 1) + " %"; }, 0.37f));
    test::LayoutHolder holder (std::move (layout));
    EXPECT_EQ (parameterValueText (*holder.tree.getParameter ("plain")), "37%");
    EXPECT_EQ (parameterValueText (*holder.tree.getParameter ("own")), "37.0 %");

    // A second parameter with the same ID reuses the first answer.
    juce::AudioProcessorValueTreeState::ParameterLayout other;
    // This function would print x, but the answer found for the ID plain is kept across parameter
    // trees, so 50% comes out. Parameters that share an ID therefore have to format alike, and a
    // test that reuses these IDs depends on which one ran first.
    other.add (test::textParameter ("plain", [] (float) { return juce::String ("x"); }, 0.5f));
    test::LayoutHolder second (std::move (other));
    EXPECT_EQ (parameterValueText (*second.tree.getParameter ("plain")), "50%");
}

//==============================================================================
// The ghost: a larger swing at once, falling back to the live value over 200 ms;
// a swing to the other side of zero restarts the hold.
TEST (GhostTicker, PeakHoldFollowsTheNewestValues)
{
    test::ProductParameterHolder holder;
    ControlSpec spec;
    spec.parameterId = "level";
    spec.label = "Level";
    ParameterControl control (holder.tree, spec);

    // The time is passed in as milliseconds, so no clock has to be moved here.
    GhostTicker::follow (control, 0.2f, 1000);
    EXPECT_FLOAT_EQ (control.getGhostValue(), 0.2f);
    GhostTicker::follow (control, 0.8f, 1100);
    EXPECT_FLOAT_EQ (control.getGhostValue(), 0.8f);
    GhostTicker::follow (control, 0.1f, 1200);
    // 100 of the 200 ms have passed since the peak of 0.8: 0.8 - (0.8 - 0.1) * 0.5 = 0.45. At 1300
    // the fall is complete.
    EXPECT_NEAR (control.getGhostValue(), 0.45f, 1.0e-6f);
    GhostTicker::follow (control, 0.1f, 1300);
    EXPECT_NEAR (control.getGhostValue(), 0.1f, 1.0e-6f);
    GhostTicker::follow (control, 0.8f, 1400);
    GhostTicker::follow (control, -0.1f, 1450);
    // On the same side of zero the ghost would still be near its peak after 50 ms. The change of
    // sign shows the new value at once, although its swing is smaller.
    EXPECT_FLOAT_EQ (control.getGhostValue(), -0.1f);
}

class ModulatedControlTest : public test::UiTest
{
protected:
    // The controls read the time through a global function pointer, which is put on the manual
    // clock before a test makes a control. The destructor gives it back, as later tests would
    // otherwise run on a clock that stands still.
    ModulatedControlTest()
    {
        processor.selectedModSource = -1;
        spec.parameterId = "cutoff";
        spec.label = "Cutoff";
        controlMilliseconds = [] { return (juce::uint32) test::ManualClock::nowMs; };
    }
    ~ModulatedControlTest() override { controlMilliseconds = &juce::Time::getMillisecondCounter; }

    // Builds a knob from spec as it is at the time of the call, so a test changes spec first. The
    // caller owns the knob; as a local of the test it goes before the processor does.
    std::unique_ptr<ParameterControl> makeKnob()
    {
        auto c = std::make_unique<ParameterControl> (processor.parameters, spec);
        c->setSize (64, 66);
        styled (*c);
        return c;
    }

    BrevalonProcessor processor;
    ControlSpec spec;
};

TEST_F (ModulatedControlTest, TheGhostTakesTheNewestValueByExchangeAndStopsWithTheAudio)
{
    auto knob = makeKnob();
    // Declared after the knob, so the window closes before the knob is deleted.
    test::OnScreen screen (*knob);
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
    // Makes the knob read its routes from the matrix.
    knob->tick (juce::Desktop::getMousePosition());
    ASSERT_EQ (knob->getIncomingRoutes().size(), 1u);

    const int d = modulationIndex ("filter1-cutoff", modulationDestinations);
    processor.matrix.modulationPeak[(size_t) d] = 0.3f;
    test::ManualClock::nowMs += 1000.0;
    GhostTicker::instance().onFrame();
    EXPECT_NEAR (knob->getGhostValue(), 0.3f, 1.0e-6f);
    // NaN marks an empty slot, so that a published 0 can be told from nothing published.
    EXPECT_TRUE (std::isnan (processor.matrix.modulationPeak[(size_t) d].load())) << "taken by exchange";

    // Nothing published any more (the audio stopped): the current value holds
    // and the ghost stays where it is.
    processor.matrix.globalModulation[(size_t) d] = 0.3f;
    // 20 frames of 16 ms are 320 ms, longer than the ghost's fall of 200 ms: a ghost on its way to
    // 0 would have arrived by the end.
    for (int frame = 0; frame < 20; ++frame)
    {
        test::ManualClock::nowMs += 16.0;
        GhostTicker::instance().onFrame();
    }
    EXPECT_NEAR (knob->getGhostValue(), 0.3f, 1.0e-6f);

    // Without routes the ghost goes.
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.0f);
    // An amount of 0 takes the route away, and this tick lets the knob notice and clear its ghost.
    knob->tick (juce::Desktop::getMousePosition());
    EXPECT_EQ (knob->getGhostValue(), 0.0f);
}

// In one pass of the ghost ticker, controls under a hidden panel keep still
// while those under a shown panel of the same window follow. (All show one
// destination, whose value the first control visited takes: the hidden ones
// come first in the ticker's list.)
TEST_F (ModulatedControlTest, GhostsUnderAHiddenPanelKeepStill)
{
    juce::Component root, shownPanel, hiddenPanel;
    root.setSize (200, 80);
    for (auto* panel : { &shownPanel, &hiddenPanel })
    {
        root.addAndMakeVisible (*panel);
        panel->setSize (100, 80);
    }
    hiddenPanel.setTopLeftPosition (100, 0);
    std::vector<std::unique_ptr<ParameterControl>> knobs;
    for (auto* panel : { &hiddenPanel, &hiddenPanel, &shownPanel, &shownPanel })
    {
        knobs.push_back (makeKnob());
        panel->addAndMakeVisible (*knobs.back());
    }
    test::OnScreen screen (root);
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
    // All four knobs take up the route while both panels are visible. The one panel is hidden
    // afterwards, so its knobs keep still because they are hidden and not because they lack a
    // route.
    for (auto& k : knobs)
        k->tick (juce::Desktop::getMousePosition());
    hiddenPanel.setVisible (false);

    const int d = modulationIndex ("filter1-cutoff", modulationDestinations);
    processor.matrix.modulationPeak[(size_t) d] = 0.3f;
    test::ManualClock::nowMs += 1000.0;
    GhostTicker::instance().onFrame();
    EXPECT_EQ (knobs[0]->getGhostValue(), 0.0f) << "hidden";
    EXPECT_EQ (knobs[1]->getGhostValue(), 0.0f) << "hidden";
    EXPECT_NEAR (knobs[2]->getGhostValue(), 0.3f, 1.0e-6f) << "shown";
    knobs.clear();
}

// The ring shows each route's amount and polarity: a unipolar source's arc on
// the side of its sign, a bipolar source's on both sides.
TEST_F (ModulatedControlTest, RingArcsShowAmountAndPolarity)
{
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.5f);
    // Pixels that a route changes on the ring, left (below the value) and right
    // (above it) of the value at the top.
    const auto ringSides = [this] (const char* source, float amount)
    {
        const auto paint = [this]
        {
            auto knob = makeKnob();
            knob->resized();
            // Reads the value and the routes at once, without waiting for a ticker pass.
            knob->refresh ({});
            return std::pair { test::paintComponent (*knob), knob->getKnob()->getBounds() };
        };
        processor.selectedModSource = modSourceIndex (source);
        const auto [plain, k] = paint();
        processor.matrix.setRouteAmount (source, "filter1-cutoff", amount);
        const auto routed = paint().first;
        processor.matrix.setRouteAmount (source, "filter1-cutoff", 0.0f);
        const auto changed = [&] (juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += test::colourDistance (plain.getPixelAt (x, y), routed.getPixelAt (x, y)) > 24 ? 1 : 0;
            return n;
        };
        // Takes the upper half of the knob and leaves out 3 px on either side of the middle, so
        // that what is drawn at the value itself counts for neither side.
        const auto left = juce::Rectangle<int> (k.getX(), k.getY(), k.getWidth() / 2 - 3, k.getHeight() / 2);
        const auto right = juce::Rectangle<int> (k.getCentreX() + 3, k.getY(), k.getWidth() / 2 - 3, k.getHeight() / 2);
        return std::pair { changed (left), changed (right) };
    };

    // The value is at 0.5, so a unipolar 0.4 reaches up to 0.9 and changes the right side alone;
    // -0.4 reaches down to 0.1 on the left.
    const auto up = ringSides ("velocity", 0.4f);
    EXPECT_GT (up.second, 10);
    EXPECT_EQ (up.first, 0);
    const auto down = ringSides ("velocity", -0.4f);
    EXPECT_GT (down.first, 10);
    EXPECT_EQ (down.second, 0);
    const auto both = ringSides ("voice-random", 0.4f);
    EXPECT_GT (both.first, 10);
    EXPECT_GT (both.second, 10);

    // Deeper routes draw longer arcs.
    const auto shallow = ringSides ("velocity", 0.1f);
    EXPECT_LT (shallow.second, up.second);
}

TEST_F (ModulatedControlTest, DropsAndRouteDepthDrags)
{
    auto knob = makeKnob();
    juce::DragAndDropTarget::SourceDetails details (juce::var ("lfo3"), nullptr, { 10, 10 });
    EXPECT_TRUE (knob->isInterestedInDragSource (details));
    // An empty source name is refused.
    EXPECT_FALSE (knob->isInterestedInDragSource ({ juce::var (""), nullptr, { 0, 0 } }));
    knob->itemDragEnter (details);
    EXPECT_TRUE (knob->isDropHover());
    knob->itemDropped (details);
    EXPECT_FALSE (knob->isDropHover());
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("lfo3", "filter1-cutoff"), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo3"));
    // A different depth first, so that the check can tell setting from adding: adding 0.5 would
    // give 0.7.
    processor.matrix.setRouteAmount ("lfo3", "filter1-cutoff", 0.2f);
    knob->itemDropped (details);
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("lfo3", "filter1-cutoff"), 0.5f) << "an existing route is set to 0.5";

    // A right drag on the knob with a picked source sets the route's depth.
    test::OnScreen screen (*knob);
    auto& k = *knob->getKnob();
    const auto c = k.getLocalBounds().getCentre().toFloat();
    const auto right = juce::ModifierKeys::rightButtonModifier;
    test::press (k, c, right);
    test::drag (k, c, c.translated (0.0f, -40.0f), right);
    // The drop has picked lfo3 and left its route at 0.5; 40 px up add another 0.5.
    EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo3", "filter1-cutoff"), 1.0f, 1.0e-6f);
    EXPECT_NE (knob->getDragBubble(), nullptr);
    EXPECT_TRUE (knob->getDragBubble()->text.startsWith ("LFO3: "));
    test::release (k, c, c.translated (0.0f, -40.0f), right);
    EXPECT_EQ (knob->getDragBubble(), nullptr);

    // Without a source or a processor there is no interest in drops.
    test::ProductParameterHolder plain;
    ParameterControl noProcessor (plain.tree, spec);
    EXPECT_FALSE (noProcessor.isInterestedInDragSource (details));
}

// The value label shows a change from outside for 900 ms and cross-fades
// back; the value at construction shows nothing; hovering a knob swaps its
// caption for the value at once.
TEST_F (ModulatedControlTest, ValueReadoutAndCaptionSwap)
{
    // The fades have a clock of their own beside the one that the fixture replaces. Both now
    // follow the manual clock, and since the fixture restores only the other one, this test puts
    // this one back at its end.
    ease::clockMs = &test::ManualClock::read;
    auto knob = makeKnob();
    test::OnScreen screen (*knob, { 300, 300 });
    const juce::Point<int> away (10, 10);
    // The first tick sees the value the knob was built with, which must not count as a change.
    knob->tick (away);
    EXPECT_EQ (knob->getValueLabelAlpha(), 0.0f);

    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.25f);
    // Five steps of 50 ms are enough for the label to fade in and are well within its 900 ms. The
    // twenty steps further down bring the total to 1250 ms, past both the hold and the fade out.
    for (int i = 0; i < 5; ++i)
    {
        test::ManualClock::nowMs += 50.0;
        knob->tick (away);
    }
    EXPECT_FLOAT_EQ (knob->getValueLabelAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (knob->getCaptionLabel().getAlpha(), 0.0f);
    for (int i = 0; i < 20; ++i)
    {
        test::ManualClock::nowMs += 50.0;
        knob->tick (away);
    }
    EXPECT_FLOAT_EQ (knob->getValueLabelAlpha(), 0.0f) << "gone after 900 ms and the fade";

    const auto over = knob->getScreenBounds().getCentre();
    // The clock is not moved between this tick and the next, so the caption has to swap both ways
    // without a fade.
    knob->tick (over);
    EXPECT_EQ (knob->getCaptionLabel().getText(), processor.parameters.getParameter ("cutoff")->getCurrentValueAsText());
    EXPECT_EQ (knob->getCaptionLabel().findColour (juce::Label::textColourId), palette::get().textPrimary);
    knob->tick (away);
    EXPECT_EQ (knob->getCaptionLabel().getText(), "Cutoff");
    ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
}

TEST_F (ModulatedControlTest, MacroCaptionsNameTheMacro)
{
    spec.parameterId = "macro3";
    spec.label = "Macro 3";
    spec.macroCaption = true;
    processor.setMacroName (2, "Bright");
    auto macro = makeKnob();
    EXPECT_EQ (macro->getMacroIndex(), 2);
    EXPECT_FALSE (macro->captionBelow);
    EXPECT_EQ (macro->getCaptionLabel().getText(), "Bright");
    EXPECT_EQ (macro->getCaptionLabel().findColour (juce::Label::textColourId), palette::get().textPrimary);
    // The synchronous notification runs the label's listeners within this call, so the edited name
    // has reached the processor by the next line.
    macro->getCaptionLabel().setText ("Dark", juce::sendNotificationSync);
    EXPECT_EQ (processor.getMacroName (2), "Dark");

    // Without a name the caption falls back to the label of the spec, in the secondary ink;
    // refresh() fetches the change.
    processor.setMacroName (2, "");
    macro->refresh ({});
    EXPECT_EQ (macro->getCaptionLabel().getText(), "Macro 3");
    EXPECT_EQ (macro->getCaptionLabel().findColour (juce::Label::textColourId), palette::get().textSecondary);

    spec.parameterId = "macro3-bipolar";
    spec.label = "Bi";
    EXPECT_EQ (makeKnob()->getMacroIndex(), 2);
}

//==============================================================================
// A control may delete another (or be made) during a ticker pass: the pass
// neither shrinks the list it walks nor misses the newcomer, and cleans up after.
namespace
{
    // Kept outside the test because the provider functions below capture nothing and yet have to
    // delete one control and make another.
    std::unique_ptr<ParameterControl> victim, newcomer;
    juce::AudioProcessorValueTreeState* tickerTree = nullptr;
    int newcomerTicks = 0;
} // namespace

TEST_F (ModulatedControlTest, TickersSurviveControlsComingAndGoingDuringAPass)
{
    ControlSpec deleting = spec;
    deleting.valueTextProvider = [] (juce::AudioProcessorValueTreeState& tree) -> juce::String
    {
        // Acts once: afterwards victim is null and further calls just return an empty text. The
        // deletion happens while the ticker is still walking its list, which is the situation
        // under test.
        if (victim != nullptr)
        {
            victim.reset();
            ControlSpec fresh;
            fresh.parameterId = "res";
            fresh.label = "Res";
            fresh.valueTextProvider = [] (juce::AudioProcessorValueTreeState&) -> juce::String
            {
                ++newcomerTicks;
                return {};
            };
            // Built within the same pass, so it joins the ticker's list while that list is being
            // walked.
            newcomer = std::make_unique<ParameterControl> (tree, fresh);
            newcomer->setSize (40, 40);
        }
        return {};
    };
    tickerTree = &processor.parameters;

    juce::Component root;
    root.setSize (200, 80);
    // Built while victim is still null, so a text asked for during construction deletes nothing.
    auto first = std::make_unique<ParameterControl> (processor.parameters, deleting);
    victim = std::make_unique<ParameterControl> (processor.parameters, spec);
    root.addAndMakeVisible (*first);
    root.addAndMakeVisible (*victim);
    first->setBounds (0, 0, 60, 60);
    victim->setBounds (70, 0, 60, 60);
    test::OnScreen screen (root);

    auto& ticker = ControlTicker::instance();
    const auto before = ticker.controls.size();
    newcomerTicks = 0;
    // Called by hand, so that the pass lies between the two counts of the list.
    ticker.timerCallback();
    ASSERT_EQ (victim, nullptr);
    ASSERT_NE (newcomer, nullptr);
    EXPECT_EQ (std::count (ticker.controls.begin(), ticker.controls.end(), nullptr), 0) << "emptied entries are erased after the pass";
    EXPECT_EQ (ticker.controls.size(), before) << "one gone, one come";
    EXPECT_TRUE (ticker.isTimerRunning());
    EXPECT_EQ (ControlTicker::period(), 50);

    root.removeChildComponent (first.get());
    // The globals outlive the fixture, so the newcomer is deleted here, before the processor whose
    // parameter tree it was built on.
    newcomer.reset();
    first.reset();
    tickerTree = nullptr;
}
} // namespace brevalon
