// The cross-modulation grid of an oscillator card: its geometry, the source,
// depth and destination fields driven by the mouse (each write one complete
// host gesture), its ids against the parameter layout, and the arcs it paints.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/CrossModMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace brevalon
{
namespace
{
    // The values sent to one parameter, with its gestures counted.
    class SentValues : private juce::AudioProcessorParameter::Listener
    {
    public:
        // Registers this object's address with the parameter, so it must stay in place while it
        // listens and be gone before the parameter is.
        explicit SentValues (juce::RangedAudioParameter& p) : parameter (p), gestures (p) { p.addListener (this); }
        ~SentValues() override { parameter.removeListener (this); }

        std::vector<float> values;

        // Exactly n complete gestures of one change each since the last check.
        void expectGestures (int n, const juce::String& what)
        {
            // Begins and changes must both equal n, so a gesture without a write fails as well as
            // a write without a gesture. The reset makes the next check count from zero; the
            // values list is not cleared and keeps growing over the test.
            EXPECT_EQ (gestures.begins, n) << what;
            EXPECT_EQ (gestures.changes, n) << what;
            EXPECT_TRUE (gestures.balanced()) << what;
            gestures.reset();
        }

    private:
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}

        juce::RangedAudioParameter& parameter;
        test::GestureCounter gestures;
    };

    class CrossModMatrixTest : public test::UiTest
    {
    protected:
        CrossModMatrixTest()
        {
            // The grid sits inside a parent so that a property set on the parent can reach it, as
            // the dimming test needs.
            parent.setSize (300, 100);
            parent.addAndMakeVisible (grid);
            grid.setBounds (0, 0, 200, 60);
            styled (parent);
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* p = processor.parameters.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        void set (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }

        void click (juce::Point<int> at)
        {
            // Calls the handlers directly with grid coordinates, so the press and release fall on
            // the same point and no drag comes between.
            grid.mouseDown (test::mouseAt (grid, at.toFloat()));
            grid.mouseUp (test::mouseAt (grid, at.toFloat()));
        }

        // Declared before the grid, which is built on its parameters; members are destroyed in
        // reverse, so the grid goes first, then the parent, then the processor.
        BrevalonProcessor processor;
        juce::Component parent;
        // The second argument is the card's own oscillator counted from 0, so this grid writes the
        // osc1 parameters.
        CrossModMatrix grid { processor.parameters, 0 };
    };
} // namespace

TEST_F (CrossModMatrixTest, GeometryFollowsTheSize)
{
    struct Case
    {
        int width, height;
        int nodeY, stripY, stripHeight;
        int zones[3][2]; // x, width
    };
    // The strip takes the bottom 20 px, or the whole height if that is less. The nodes share what
    // remains above a 4 px gap: at a height of 60 that is 36 px, so their centre is at 18. The
    // zones lie 3 px apart and the last one takes the rest of the width: 200 - 143 = 57.
    const Case cases[] = {
        { 200, 60, 18, 40, 20, { { 0, 64 }, { 67, 73 }, { 143, 57 } } },
        { 235, 108, 42, 88, 20, { { 0, 75 }, { 78, 87 }, { 168, 67 } } },
        // Under 24 px every node centre sits at y = 0 and the strip takes all.
        { 200, 23, 0, 3, 20, { { 0, 64 }, { 67, 73 }, { 143, 57 } } },
        { 200, 12, 0, 0, 12, { { 0, 64 }, { 67, 73 }, { 143, 57 } } },
        // Too narrow for the gaps: the zones shrink to nothing, never below.
        { 4, 40, 8, 20, 20, { { 0, 0 }, { 3, 0 }, { 4, 0 } } },
    };
    for (const auto& c : cases)
    {
        grid.setSize (c.width, c.height);
        const auto what = juce::String (c.width) + " x " + juce::String (c.height);
        EXPECT_EQ (grid.nodeCentreY(), c.nodeY) << what;
        // Node 1 is the middle one of the three, hence half the width at any size.
        EXPECT_FLOAT_EQ (grid.nodeCentreX (1), (float) c.width / 2.0f) << what;
        EXPECT_EQ (grid.stripBounds(), juce::Rectangle<int> (0, c.stripY, c.width, c.stripHeight)) << what;
        for (int zone = 1; zone <= 3; ++zone)
        {
            const auto b = grid.zoneBounds (zone);
            EXPECT_EQ (b.getX(), c.zones[zone - 1][0]) << what << " zone " << zone;
            EXPECT_EQ (b.getWidth(), c.zones[zone - 1][1]) << what << " zone " << zone;
            EXPECT_GE (b.getWidth(), 0) << what;
        }
    }

    grid.setSize (200, 60);
    // Zones are half open: the source zone covers x 0 to 63, so 64 already falls in the gap and 67
    // is the first pixel of the depth zone. The strip starts at y = 40, so y = 39 belongs to the
    // nodes.
    EXPECT_EQ (grid.zoneAt ({ 0, 40 }), CrossModMatrix::sourceZone);
    EXPECT_EQ (grid.zoneAt ({ 64, 50 }), CrossModMatrix::noZone); // the gap
    EXPECT_EQ (grid.zoneAt ({ 67, 40 }), CrossModMatrix::depthZone);
    EXPECT_EQ (grid.zoneAt ({ 199, 59 }), CrossModMatrix::destinationZone);
    EXPECT_EQ (grid.zoneAt ({ 100, 39 }), CrossModMatrix::noZone); // the node area
}

TEST_F (CrossModMatrixTest, SourceClicksCycleOffNextPrev)
{
    SentValues sent (parameter ("osc1-xmod-source"));
    const auto zone = grid.zoneBounds (CrossModMatrix::sourceZone).getCentre();

    // Indices of the modulating oscillator, with -1 for off. Neighbours wrap round: for osc 1 the
    // next is index 1 and the previous is (0 + 2) % 3 = 2.
    const int expectedSource[] = { 1, 2, -1 };
    for (int k = 0; k < 3; ++k)
    {
        click (zone);
        sent.expectGestures (1, "click " + juce::String (k + 1));
        EXPECT_EQ (grid.sourceOf (0), expectedSource[k]) << "click " << k + 1;
    }
    ASSERT_EQ (sent.values.size(), 3u);
    // The written values are the centres of three equal bands, (k + 0.5) / 3, in the order next,
    // previous, off. Reading accepts other values within a band, as the 0.9 below shows.
    EXPECT_NEAR (sent.values[0], 0.5f, 1.0e-3f);
    EXPECT_NEAR (sent.values[1], 0.833f, 1.0e-3f);
    EXPECT_NEAR (sent.values[2], 0.167f, 1.0e-3f);

    // The others read their own: osc 2's NEXT is osc 3, osc 3's PREV osc 2.
    set ("osc2-xmod-source", 0.5f);
    set ("osc3-xmod-source", 0.9f);
    EXPECT_EQ (grid.sourceOf (1), 2);
    EXPECT_EQ (grid.sourceOf (2), 1);
}

TEST_F (CrossModMatrixTest, DepthDragsClampAtBothEnds)
{
    SentValues sent (parameter ("osc1-xmod-depth"));
    const auto zone = grid.zoneBounds (CrossModMatrix::depthZone);
    const int y = zone.getCentreY();
    // The track is inset by 4 px at both ends of the zone. Here the zone starts at 67 and is 73
    // wide, which leaves 65 px of track; its integer half is 32, so the press is at x = 103 and
    // the value is 32 / 65 = 0.492.
    const int middle = zone.getX() + 4 + (zone.getWidth() - 8) / 2;

    grid.mouseDown (test::mouseAt (grid, juce::Point<int> (middle, y).toFloat()));
    sent.expectGestures (1, "press");
    EXPECT_NEAR (sent.values.back(), (float) ((zone.getWidth() - 8) / 2) / (float) (zone.getWidth() - 8), 1.0e-4f);

    // The pointer leaves the zone on both sides here, yet the drag still writes depth, since the
    // zone is decided by the press and not by the present position.
    grid.mouseDrag (test::mouseAt (grid, { -40.0f, (float) y }));
    EXPECT_EQ (sent.values.back(), 0.0f);
    grid.mouseDrag (test::mouseAt (grid, { 400.0f, (float) y }));
    EXPECT_EQ (sent.values.back(), 1.0f);
    // The exact end of the track: 140 - 4 = 136, which is 65 px from its start, or 65 / 65 = 1.
    // The value is already 1.0, and the step still counts as a full gesture with a change.
    grid.mouseDrag (test::mouseAt (grid, { (float) zone.getRight() - 4.0f, (float) y }));
    EXPECT_EQ (sent.values.back(), 1.0f);
    sent.expectGestures (3, "three drag steps");

    grid.mouseUp (test::mouseAt (grid, { 400.0f, (float) y }));
    // The release forgets the pressed zone, so this drag has nothing to write to.
    grid.mouseDrag (test::mouseAt (grid, { 0.0f, (float) y }));
    sent.expectGestures (0, "a drag after the release");
    EXPECT_EQ (grid.getPressedZone(), CrossModMatrix::noZone);
}

TEST_F (CrossModMatrixTest, DestinationClicksToggleAmAndPm)
{
    SentValues sent (parameter ("osc1-xmod-dest"));
    const auto zone = grid.zoneBounds (CrossModMatrix::destinationZone).getCentre();

    click (zone);
    sent.expectGestures (1, "to AM");
    EXPECT_TRUE (grid.routeOf (0).am);
    click (zone);
    sent.expectGestures (1, "to PM");
    EXPECT_FALSE (grid.routeOf (0).am);
    // Two choices at the centres of their halves: 0.75 for AM and 0.25 for PM.
    EXPECT_EQ (sent.values, (std::vector<float> { 0.75f, 0.25f }));

    // A click outside the strip writes nothing and presses nothing.
    click ({ 100, 10 });
    sent.expectGestures (0, "node area");
    EXPECT_EQ (grid.getPressedZone(), CrossModMatrix::noZone);
}

TEST_F (CrossModMatrixTest, OnlyTheOwnOscillatorIsWritten)
{
    CrossModMatrix third (processor.parameters, 2);
    third.setBounds (grid.getBounds());
    // Held by pointer because each one is registered as a listener under its own address, which a
    // growing vector would otherwise change.
    std::vector<std::unique_ptr<SentValues>> all;
    for (const auto& id : third.ownedParameterIds())
        all.push_back (std::make_unique<SentValues> (parameter (id)));

    for (int zone = 1; zone <= 3; ++zone)
    {
        const auto at = third.zoneBounds (zone).getCentre();
        third.mouseDown (test::mouseAt (third, at.toFloat()));
        third.mouseUp (test::mouseAt (third, at.toFloat()));
    }
    const auto ids = third.ownedParameterIds();
    // The listeners were made in the order of the same ID list, so index k pairs them. Three
    // clicks, one per zone, must give one value to each osc3 parameter and none to the other six.
    for (int k = 0; k < ids.size(); ++k)
        EXPECT_EQ (all[(size_t) k]->values.size(), ids[k].startsWith ("osc3-") ? 1u : 0u) << ids[k];
}

TEST_F (CrossModMatrixTest, OwnsTheNineIdsOfTheLayout)
{
    const auto ids = grid.ownedParameterIds();
    ASSERT_EQ (ids.size(), 9);
    EXPECT_EQ (ids[0], "osc1-xmod-source");
    // The list runs by oscillator and then source, depth, destination, so the last entry is 2 * 3
    // + 2 = 8.
    EXPECT_EQ (ids[1], "osc1-xmod-depth");
    EXPECT_EQ (ids[2], "osc1-xmod-dest");
    EXPECT_EQ (ids[8], "osc3-xmod-dest");
    for (const auto& id : ids)
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
    // A grid for another card gives the same list in the same order; its own oscillator does not
    // shift it.
    EXPECT_EQ (CrossModMatrix (processor.parameters, 1).ownedParameterIds(), ids);
}

TEST_F (CrossModMatrixTest, HoverFollowsTheZonesAndTheTimerRunsWhileShown)
{
    grid.mouseMove (test::mouseAt (grid, grid.zoneBounds (2).getCentre().toFloat()));
    EXPECT_EQ (grid.getHoverZone(), CrossModMatrix::depthZone);
    grid.mouseMove (test::mouseAt (grid, { 100.0f, 5.0f }));
    EXPECT_EQ (grid.getHoverZone(), CrossModMatrix::noZone);
    // The pointer is put on a zone first, so the exit has a hover to clear.
    grid.mouseMove (test::mouseAt (grid, grid.zoneBounds (3).getCentre().toFloat()));
    grid.mouseExit (test::mouseAt (grid, { -5.0f, -5.0f }));
    EXPECT_EQ (grid.getHoverZone(), CrossModMatrix::noZone);

    EXPECT_TRUE (grid.isTimerRunning());
    EXPECT_EQ (grid.getTimerInterval(), 50);
    // The timer has to follow visibility both ways, or a hidden grid would go on ticking every 50
    // ms and a grid shown again would stand still.
    grid.setVisible (false);
    EXPECT_FALSE (grid.isTimerRunning());
    grid.setVisible (true);
    EXPECT_TRUE (grid.isTimerRunning());
}

TEST_F (CrossModMatrixTest, ArcsOfTwoOscillatorsModulatingEachOther)
{
    // Pixels painted above the nodes, below them, and between nodes 2 and 3.
    struct Bands
    {
        int above = 0, below = 0, far = 0;
    };
    const auto bands = [this]
    {
        const auto image = test::paintComponent (grid);
        const int ny = grid.nodeCentreY();
        // Starts and stops 12 px from the node centres, so that the nodes themselves are not
        // counted as arcs.
        const int x0 = (int) grid.nodeCentreX (0) + 12, x1 = (int) grid.nodeCentreX (1) - 12;
        Bands b;
        for (int x = x0; x < x1; ++x)
        {
            // At 240 x 90 the node area is 66 px high with centres at y = 33, so the upper band
            // covers rows 0 to 23 and the lower one rows 43 to 65. The full arcs need an alpha
            // above 40, while the band between nodes 2 and 3 counts even the faintest pixel.
            for (int y = 0; y < ny - 9; ++y)
                b.above += image.getPixelAt (x, y).getAlpha() > 40 ? 1 : 0;
            for (int y = ny + 10; y < grid.nodeAreaHeight(); ++y)
                b.below += image.getPixelAt (x, y).getAlpha() > 40 ? 1 : 0;
        }
        for (int x = (int) grid.nodeCentreX (1) + 12; x < (int) grid.nodeCentreX (2) - 12; ++x)
            for (int y = 0; y < ny - 9; ++y)
                b.far += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return b;
    };

    grid.setSize (240, 90);
    set ("osc1-xmod-source", 0.5f); // osc 2 into osc 1
    set ("osc2-xmod-source", 0.9f); // osc 1 into osc 2
    set ("osc1-xmod-depth", 0.8f);
    set ("osc2-xmod-depth", 0.8f);
    const auto both = bands();
    EXPECT_GT (both.above, 20) << "incoming arc above the nodes";
    EXPECT_GT (both.below, 20) << "outgoing arc below the nodes";
    EXPECT_EQ (both.far, 0) << "no hint arcs once the own oscillator has a source";

    // A value of 0.1 lies in the off band. Osc 2 then no longer takes osc 1, so the outgoing arc
    // goes while the incoming one stays.
    set ("osc2-xmod-source", 0.1f);
    const auto incomingOnly = bands();
    EXPECT_EQ (incomingOnly.below, 0);
    EXPECT_GT (incomingOnly.above, 20);

    // With its own source off as well, the grid falls back to hint arcs, and the one from osc 3
    // crosses the band between nodes 2 and 3 that was empty before.
    set ("osc1-xmod-source", 0.1f);
    const auto off = bands();
    EXPECT_GT (off.far, 0) << "dashed hint arc from osc 3";
}

TEST_F (CrossModMatrixTest, ASwitchedOffParentDimsTheGrid)
{
    set ("osc1-xmod-dest", 0.75f);
    set ("osc1-xmod-depth", 1.0f);
    const auto at = grid.zoneBounds (CrossModMatrix::destinationZone).getCentre();
    const auto bright = test::paintComponent (grid);
    // The flag is set on the parent, but the grid alone is painted, so the grid has to look up the
    // property itself and dim its own colours.
    setFlag (parent, props::moduleOff, true);
    const auto dim = test::paintComponent (grid);

    const auto cool = palette::get().accentCool;
    // Leaves out 4 px at each edge of the zone, so the count is taken from its inside: 49 x 12 px
    // of a zone of 57 x 20.
    const auto area = grid.zoneBounds (CrossModMatrix::destinationZone).reduced (4);
    EXPECT_GT (test::countPixelsNear (bright, cool, 40, area), 3) << at.toString();
    EXPECT_EQ (test::countPixelsNear (dim, cool, 40, area), 0);
}
} // namespace brevalon
