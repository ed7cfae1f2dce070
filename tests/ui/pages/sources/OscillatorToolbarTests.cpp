// The wave selector of an oscillator on a hosted processor.

#include "OscillatorWidgetSupport.h"

#include "engine/wavetables/WaveCatalogue.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/pages/sources/OscillatorToolbar.h"

namespace brevalon
{
namespace
{
    // Drives a toolbar bound to osc1-wave by calling its mouse handlers directly, then reads the
    // result from the parameter, the gesture counter and the shared panel. Arrow clicks step the
    // wave at once, while a click on the name opens the panel that the base fixture owns, and
    // pickInPanel finishes the choice. Setting the parameter directly also reaches the counter, so
    // a test resets it between arranging a wave and acting on it.
    class OscillatorToolbarTest : public test::OscillatorWidgetTest
    {
    protected:
        OscillatorToolbarTest() { place (toolbar, { 10, 10, 177, 26 }); }

        // The 73 waves share 0..1 in equal slices, and the half step aims at the middle of one,
        // away from rounding at the borders. Wave 0 becomes 0.5 / 73, about 0.0068, in a slice
        // that ends at about 0.0137.
        void showWave (int wave) { wave1.setValueNotifyingHost (((float) wave + 0.5f) / 73.0f); }
        void clickAt (juce::Point<float> at) { toolbar.mouseDown (test::mouseAt (toolbar, at)); }
        void clickForward() { clickAt (toolbar.zones().forward.toFloat().getCentre()); }
        void clickBack() { clickAt (toolbar.zones().back.toFloat().getCentre()); }
        void clickName() { clickAt (toolbar.zones().text.toFloat().getCentre()); }

        // The catalogue lists labels by group and the parameter counts waves by index, so the
        // display name is the link between the two. An unknown name gives -1, which no shown wave
        // equals.
        static int waveNamed (const juce::String& name)
        {
            for (int i = 0; i < 73; ++i)
                if (name == juce::String::fromUTF8 (waveDisplayNames[(size_t) i]))
                    return i;
            return -1;
        }

        juce::RangedAudioParameter& wave1 = parameter ("osc1-wave");
        OscillatorToolbar toolbar { processor.parameters, waveformDisplaySpecFor (1) };
        const StopSet catalogue = wavetableCatalogue();
    };
} // namespace

TEST_F (OscillatorToolbarTest, ZonesOfOneTable)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> back, name, forward;
    };
    // The rows fit a margin of 4 px at the sides and 2 px above and below, with arrows a quarter
    // of the inner width but at most 13 px. Width 60 leaves 52, so 13, 26 and 13; width 20 leaves
    // 12, so 3, 6 and 3; width 8 leaves nothing.
    const Case cases[] = {
        { 60, { 4, 2, 13, 22 }, { 17, 2, 26, 22 }, { 43, 2, 13, 22 } },
        { 177, { 4, 2, 13, 22 }, { 17, 2, 143, 22 }, { 160, 2, 13, 22 } },
        { 20, { 4, 2, 3, 22 }, { 7, 2, 6, 22 }, { 13, 2, 3, 22 } },
        { 8, { 4, 2, 0, 22 }, { 4, 2, 0, 22 }, { 4, 2, 0, 22 } },
    };
    for (const auto& c : cases)
    {
        toolbar.setSize (c.width, 26);
        const auto z = toolbar.zones();
        EXPECT_EQ (z.back, c.back) << c.width;
        EXPECT_EQ (z.text, c.name) << c.width;
        EXPECT_EQ (z.forward, c.forward) << c.width;
    }

    // 60 px: the arrows hold x 4..16 and 43..55, the name 17..42.
    toolbar.setSize (60, 26);
    // The result is 0 for back, 1 for forward and -1 for neither. A zone holds its left edge but
    // not its right one, so 17.0 already belongs to the name.
    EXPECT_EQ (toolbar.arrowAt ({ 4.0f, 12.0f }), 0);
    EXPECT_EQ (toolbar.arrowAt ({ 16.9f, 12.0f }), 0);
    EXPECT_EQ (toolbar.arrowAt ({ 17.0f, 12.0f }), -1);
    EXPECT_EQ (toolbar.arrowAt ({ 42.9f, 12.0f }), -1);
    EXPECT_EQ (toolbar.arrowAt ({ 43.0f, 12.0f }), 1);
    EXPECT_EQ (toolbar.arrowAt ({ 55.9f, 12.0f }), 1);
    EXPECT_EQ (toolbar.arrowAt ({ 56.0f, 12.0f }), -1);
    EXPECT_EQ (toolbar.arrowAt ({ 10.0f, 1.0f }), -1) << "the top margin";

    // Narrower than 9 px nothing reacts.
    toolbar.setSize (8, 26);
    test::GestureCounter g (wave1);
    for (const float x : { 1.0f, 4.0f, 5.0f, 7.0f })
        clickAt ({ x, 12.0f });
    EXPECT_FALSE (panel.isOpen());
    expectNothingSent (g, "too narrow");
}

TEST_F (OscillatorToolbarTest, ArrowsFollowTheCatalogueOrder)
{
    const auto& order = toolbar.getCatalogueOrder();
    // The size together with the containment check below proves a permutation: 73 entries that
    // include all of 0..72 leave no room for a duplicate.
    ASSERT_EQ (order.size(), 73);
    for (int i = 0; i < 73; ++i)
        EXPECT_TRUE (order.contains (i)) << i;

    test::GestureCounter g (wave1);
    const auto& first = catalogue.groups.front();
    const auto& last = catalogue.groups.back();
    ASSERT_EQ (first.heading, "Basic Shapes");
    const int firstWave = waveNamed (first.labels[0]);
    const int lastWave = waveNamed (last.labels[last.labels.size() - 1]);

    showWave (lastWave);
    // Drops the change showWave made outside a gesture, which expectOneGesture would otherwise
    // report as unbalanced.
    g.reset();
    clickForward();
    EXPECT_EQ (toolbar.currentWave(), firstWave) << "the last item steps to the first";
    expectOneGesture (g, "forward from the last");
    clickBack();
    EXPECT_EQ (toolbar.currentWave(), lastWave) << "and back";
    expectOneGesture (g, "back from the first");

    // From the last "Basic Shapes" item to the first of the next group, not to
    // the next wave index.
    const int lastBasic = waveNamed (first.labels[first.labels.size() - 1]);
    const int nextGroupFirst = waveNamed (catalogue.groups[1].labels[0]);
    showWave (lastBasic);
    clickForward();
    EXPECT_EQ (toolbar.currentWave(), nextGroupFirst);
    // If the next group happened to start at the following index, stepping by index would pass the
    // checks above as well.
    EXPECT_NE (nextGroupFirst, lastBasic + 1) << "the case tells the orders apart";
    clickBack();
    EXPECT_EQ (toolbar.currentWave(), lastBasic);

    // What a wave index selects: its slice, 1 the last wave.
    wave1.setValueNotifyingHost (1.0f);
    EXPECT_EQ (toolbar.currentWave(), 72);
    wave1.setValueNotifyingHost (0.0f);
    EXPECT_EQ (toolbar.currentWave(), 0);
    g.reset();
    clickForward();
    // The tolerance is far below half a slice, about 0.0068, so a value stored at the slice's edge
    // would fail here.
    EXPECT_NEAR (wave1.getValue(), (float) toolbar.currentWave() / 73.0f + 0.5f / 73.0f, 1.0e-4f)
        << "a step stores the centre of the wave's slice";
}

TEST_F (OscillatorToolbarTest, TheBrowserPicksAWaveAndIgnoresTheCurrentOne)
{
    test::GestureCounter g (wave1);
    showWave (0);
    g.reset();

    clickName();
    ASSERT_TRUE (panel.isOpen());
    EXPECT_EQ (panel.getCurrentGroup(), 0) << "the group of the current wave";
    // Indices count from 0: the second item of the third group. The helper also lets the panel
    // finish closing, which the isOpen check below relies on.
    pickInPanel (2, 1);
    EXPECT_EQ (toolbar.currentWave(), waveNamed (catalogue.groups[2].labels[1]));
    expectOneGesture (g, "pick");
    EXPECT_FALSE (panel.isOpen());

    // The current wave picked again sends nothing.
    clickName();
    EXPECT_EQ (panel.getCurrentGroup(), 2);
    pickInPanel (2, 1);
    expectNothingSent (g, "current wave picked");

    // The same for an arrow that would land on the wave shown: the parameter
    // moved within its slice is still that wave.
    wave1.setValueNotifyingHost (0.5f / 73.0f + 0.004f);
    g.reset();
    toolbar.selectWave (0);
    expectNothingSent (g, "wave shown selected");
}

// The panel outlives the toolbar that opened it; a pick then does nothing.
TEST_F (OscillatorToolbarTest, APickAfterTheToolbarWentDoesNothing)
{
    // Held by pointer so that it can be destroyed in the middle of the test, and bound to
    // oscillator 2 to keep it apart from the fixture's own toolbar.
    auto doomed = std::make_unique<OscillatorToolbar> (processor.parameters, waveformDisplaySpecFor (2));
    place (*doomed, { 10, 50, 177, 26 });
    auto& wave2 = parameter ("osc2-wave");
    const float before = wave2.getValue();
    doomed->mouseDown (test::mouseAt (*doomed, doomed->zones().text.toFloat().getCentre()));
    ASSERT_TRUE (panel.isOpen());
    doomed.reset();

    test::GestureCounter g (wave2);
    // The panel belongs to the fixture and is still open, as the helper asserts, so the pick
    // really is delivered after its opener is gone.
    pickInPanel (3, 0);
    EXPECT_EQ (wave2.getValue(), before);
    expectNothingSent (g, "gone");
}

TEST_F (OscillatorToolbarTest, HoverLightsAnArrowAndTheRim)
{
    test::hover (toolbar, toolbar.zones().back.toFloat().getCentre());
    EXPECT_EQ (toolbar.getLitArrow(), 0);
    EXPECT_TRUE (toolbar.isPointerInside());
    test::hover (toolbar, toolbar.zones().text.toFloat().getCentre());
    EXPECT_EQ (toolbar.getLitArrow(), -1);
    EXPECT_TRUE (toolbar.isPointerInside());
    // The point lies inside the component but left of x 4 and above y 2, so being over the
    // component is not enough to count as inside.
    test::hover (toolbar, { 1.0f, 1.0f });
    EXPECT_FALSE (toolbar.isPointerInside()) << "the margins are outside";
    test::hover (toolbar, toolbar.zones().forward.toFloat().getCentre());
    EXPECT_EQ (toolbar.getLitArrow(), 1);
    toolbar.mouseExit (test::mouseAt (toolbar, { -5.0f, -5.0f }));
    EXPECT_EQ (toolbar.getLitArrow(), -1);
    EXPECT_FALSE (toolbar.isPointerInside());

    // The names are shown as written, not in capitals.
    EXPECT_TRUE (getFlag (toolbar, props::plainCase));
}

// A toolbar without its parameter is an empty selector that ignores clicks.
TEST_F (OscillatorToolbarTest, WithoutAParameter)
{
    WaveformDisplaySpec spec;
    // No parameter has this id, yet the toolbar still reports it as its own below.
    spec.waveId = "osc9-wave";
    OscillatorToolbar lost { processor.parameters, spec };
    place (lost, { 10, 50, 177, 26 });
    EXPECT_EQ (lost.ownedParameterIds(), juce::StringArray { "osc9-wave" });
    lost.mouseDown (test::mouseAt (lost, lost.zones().text.toFloat().getCentre()));
    lost.mouseDown (test::mouseAt (lost, lost.zones().forward.toFloat().getCentre()));
    EXPECT_FALSE (panel.isOpen());
    EXPECT_TRUE (lost.getCatalogueOrder().isEmpty());
    // Painting has to get through with an empty catalogue order; the width shows that an image of
    // the full component came back.
    const auto image = test::paintComponent (lost);
    EXPECT_EQ (image.getWidth(), 177);
}
} // namespace brevalon
