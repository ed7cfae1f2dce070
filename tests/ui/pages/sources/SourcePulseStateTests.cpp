// When a destination widget pulses with the source looked at, and how often
// the pulse may repaint.

#include "OscillatorWidgetSupport.h"

#include "ui/pages/sources/SourcePulseState.h"

namespace brevalon
{
namespace
{
    // The time is a static value moved by hand, so a test decides every millisecond. It carries
    // over from one test to the next and is only moved forward.
    struct PulseClock
    {
        static inline std::uint32_t nowMs = 100000;
        static std::uint32_t read() { return nowMs; }
    };

    class SourcePulseStateTest : public test::OscillatorWidgetTest
    {
    protected:
        // The members below are initialised before this body runs, so pulse is built while the
        // real clock is still in place and reads the test clock from here on.
        SourcePulseStateTest() { SourcePulseState::clockMs = &PulseClock::read; }
        ~SourcePulseStateTest() override
        {
            // clockMs is static and outlives the fixture. Left alone, it would hand later tests a
            // clock that stands still.
            SourcePulseState::clockMs = &juce::Time::getMillisecondCounter;
            frameRateChoice = 1;
        }

        const juce::String morph1 = modDestinationForParameter ("osc1-morph-amount");
        const juce::String morph2 = modDestinationForParameter ("osc2-morph-amount");
        SourcePulseState pulse;
    };
} // namespace

TEST_F (SourcePulseStateTest, PickedSourcePulsesOnlyOnTheModSourcesPage)
{
    // An empty destination id gives false, as shown below, so an empty morph1 would let the false
    // expectations pass for the wrong reason.
    ASSERT_TRUE (morph1.isNotEmpty());
    processor.selectedModSource = modSourceIndex ("lfo2");
    processor.matrix.setRouteAmount ("lfo2", morph1, 0.4f);

    EXPECT_FALSE (pulse.update (&processor, morph1)) << "another drawer page";
    modSourcesPageShown = true;
    EXPECT_TRUE (pulse.update (&processor, morph1));
    EXPECT_FALSE (pulse.update (&processor, morph2)) << "no route into that one";
    EXPECT_FALSE (pulse.update (nullptr, morph1));
    EXPECT_FALSE (pulse.update (&processor, {}));

    // The drawer's hovered source stands in for the selected one.
    hoveredModSource = "macro1";
    // lfo2 is still selected and routed here, so a false shows that the hover replaces the
    // selection and does not add to it.
    EXPECT_FALSE (pulse.update (&processor, morph1));
    processor.matrix.setRouteAmount ("macro1", morph1, -0.2f);
    EXPECT_TRUE (pulse.update (&processor, morph1)) << "a new route is seen through the revision";
}

TEST_F (SourcePulseStateTest, RoutesBelowTheThresholdNeverPulse)
{
    modSourcesPageShown = true;
    processor.selectedModSource = modSourceIndex ("lfo1");
    // The size of the amount counts, not its sign: 9.0e-7 is too small and 2.0e-6 is enough.
    // Hovering the route does not lift the limit.
    for (const float amount : { 0.0f, 5.0e-7f, -9.0e-7f })
    {
        processor.matrix.setRouteAmount ("lfo1", morph1, amount);
        EXPECT_FALSE (pulse.update (&processor, morph1)) << amount;
        hoveredRoute = { "lfo1", morph1 };
        EXPECT_FALSE (pulse.update (&processor, morph1)) << amount << " hovered";
        hoveredRoute = {};
    }
    processor.matrix.setRouteAmount ("lfo1", morph1, 2.0e-6f);
    EXPECT_TRUE (pulse.update (&processor, morph1));
}

TEST_F (SourcePulseStateTest, AHoveredRouteWinsOnAnyPageAndOthersFallBack)
{
    processor.matrix.setRouteAmount ("lfo3", morph1, 0.5f);
    processor.matrix.setRouteAmount ("lfo4", morph2, 0.5f);
    processor.selectedModSource = modSourceIndex ("lfo4");

    hoveredRoute = { "lfo3", morph1 };
    EXPECT_TRUE (pulse.update (&processor, morph1)) << "the drawer shows another page";

    // A hover on another destination: the picked-source rule decides here.
    hoveredRoute = { "lfo3", morph2 };
    EXPECT_FALSE (pulse.update (&processor, morph1)) << "lfo4 does not route here, and the page is not shown";
    processor.selectedModSource = modSourceIndex ("lfo3");
    EXPECT_FALSE (pulse.update (&processor, morph1)) << "page not shown";
    modSourcesPageShown = true;
    EXPECT_TRUE (pulse.update (&processor, morph1));

    // Hovering a route this destination does not have never pulses.
    hoveredRoute = { "lfo4", morph1 };
    // lfo3 is still picked, routed here and on the shown page, so a hover naming this destination
    // overrules the picked source even without a route of its own.
    EXPECT_FALSE (pulse.update (&processor, morph1));
}

TEST_F (SourcePulseStateTest, FrameDueAtMostOncePerFramePeriod)
{
    for (const auto& [choice, period] : { std::pair { 0, 33u }, { 1, 16u }, { 2, 8u } })
    {
        frameRateChoice = choice;
        SourcePulseState state;
        PulseClock::nowMs += 1000;
        EXPECT_TRUE (state.frameDue()) << choice;
        EXPECT_FALSE (state.frameDue()) << choice;
        // The period is inclusive: with choice 1, 15 ms after the last due frame is too early and
        // 16 ms is due.
        PulseClock::nowMs += period - 1;
        EXPECT_FALSE (state.frameDue()) << choice;
        PulseClock::nowMs += 1;
        EXPECT_TRUE (state.frameDue()) << choice;
        int due = 0;
        // With choice 1 the loop asks at 0 to 159 ms after the last due frame and gets true at 16,
        // 32 and so on up to 144. The tenth period, at 160, is not reached.
        for (std::uint32_t ms = 0; ms < 10 * period; ++ms, ++PulseClock::nowMs)
            due += state.frameDue() ? 1 : 0;
        EXPECT_EQ (due, 9) << choice; // at +1 .. +9 periods of the last one
    }
}
} // namespace brevalon
