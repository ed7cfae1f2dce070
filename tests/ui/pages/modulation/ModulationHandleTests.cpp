// The modulation handles of an envelope canvas and modulation sources dropped
// onto it, on a hosted processor with routes made through the route operations.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // A strip that starts a source drag as the editor's drawer does: the
    // source id as the description, from inside a mouse drag.
    class SourceStrip : public juce::Component
    {
    public:
        // Read when the drag starts, so it has to be set before the first mouse move.
        juce::String id = "lfo1";

        // Runs for each move of the mouse. The first one starts the drag, and later ones return
        // early because it is already active. The container is looked up through the parents, so
        // the strip must sit inside one.
        void mouseDrag (const juce::MouseEvent&) override
        {
            auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
            if (container == nullptr || container->isDragAndDropActive())
                return;
            // A valid image, even a transparent one, keeps JUCE from taking a snapshot of the
            // strip for the drag.
            juce::Image image (juce::Image::ARGB, 8, 8, true);
            container->startDragging (juce::var (id), this, juce::ScaledImage (image, 1.0), false, nullptr, nullptr);
        }
    };

    // The common parent of strip and panel. The strip finds it as its drag container, and JUCE
    // looks for the drop target among its children.
    class DragStage : public juce::Component, public juce::DragAndDropContainer
    {
    };

    class ModulationHandleTest : public test::ModulatorTest
    {
    protected:
        // Drags the source from the strip onto the panel and lets it go there.
        void dropOnto (ModulatorPanel& panel, const juce::String& id, juce::Point<float> at)
        {
            // Both live for this call only. The panel belongs to the caller and is just borrowed,
            // so it is taken out again before they go.
            DragStage stage;
            SourceStrip strip;
            strip.id = id;
            // The extra 40 px at the top hold the strip, which is 30 px high, so the panel below
            // it is not covered.
            stage.setSize (panel.getWidth(), panel.getHeight() + 40);
            strip.setBounds (0, 0, 80, 30);
            const auto oldBounds = panel.getBounds();
            panel.setTopLeftPosition (0, 40);
            stage.addAndMakeVisible (strip);
            stage.addAndMakeVisible (panel);
            {
                // The inner block ends the time on screen before the panel is taken off the stage.
                test::OnScreen screen (stage);
                // The strip receives the mouse events during the whole drag, so the target is
                // needed in its coordinates: panel point (100, 50) is (100, 90) for the strip, as
                // the panel starts 40 px lower.
                const auto target = strip.getLocalPoint (&panel, at);
                test::press (strip, { 10.0f, 10.0f });
                // A short move starts the drag, and the check after it separates a drag that did
                // not start from a drop that was refused.
                test::drag (strip, { 10.0f, 10.0f }, { 14.0f, 14.0f });
                ASSERT_TRUE (stage.isDragAndDropActive());
                // The pointer arrives 1 px to the side and then moves onto the target, so the last
                // move before the release is at the exact point.
                test::drag (strip, { 14.0f, 14.0f }, target + juce::Point<float> (1.0f, 0.0f));
                test::drag (strip, target + juce::Point<float> (1.0f, 0.0f), target);
                test::release (strip, target, target);
                // Work that the drop leaves to the message loop gets its turn while strip, stage
                // and panel are still together.
                test::pumpMessages (5);
            }
            stage.removeChildComponent (&panel);
            // Puts the panel back where it was, so a test can go on using it and drop again.
            panel.setBounds (oldBounds);
        }

        // Asks the matrix and not the panel, so the tests see the route that was really stored.
        float amount (const char* source, const juce::String& destination)
        {
            return processor.matrix.getRouteAmount (source, destination);
        }

        // Every node link but the given one used by ENV 2's curve.
        void takeLinksBut (int freeLink)
        {
            // With -1 no link is left out and all 16 are taken. The x position counts the nodes
            // already added, not k, so it rises evenly without a gap, from 0.05 to at most 0.8.
            std::vector<CurveNode> nodes;
            for (int k = 0; k < 16; ++k)
                if (k != freeLink)
                    nodes.push_back ({ 0.05f + 0.05f * (float) nodes.size(), 0.5f, 0.0f, k });
            // Index 1 is ENV 2, while the tests drop on ENV 1, so a link counts as used whichever
            // envelope holds it.
            processor.curveStore.setEnvelopeNodes (1, nodes);
        }
    };
} // namespace

TEST_F (ModulationHandleTest, HandlesFollowTheirRoutes)
{
    auto panel = envelopeOnePanel();
    // The base level for the numbers below: the handle stands at base plus amount, 0.5 + 0.25 =
    // 0.75.
    set ("modenv1-sustain", 0.5f);
    const int sustain = panel->sustainNodeIndex();
    const auto canvas = panel->canvasBounds();
    const auto plot = panel->plotArea();

    // No route: no handle anywhere, even over a node.
    EXPECT_FALSE (panel->hasTargetRoutes());
    for (int i = 0; i < (int) panel->currentNodes().size(); ++i)
        EXPECT_EQ (panel->handleAt (test::ModulatorTest::pointOf (*panel, i).toInt()), -1) << i;
    for (int y = canvas.getY(); y < canvas.getBottom(); y += 7)
        for (int x = canvas.getX(); x < canvas.getRight(); x += 7)
            ASSERT_EQ (panel->handleAt ({ x, y }), -1);

    // A sustain route at 0.25 puts the handle 18 px right of the node at 0.75.
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.25f));
    EXPECT_TRUE (panel->hasTargetRoutes());
    EXPECT_EQ (panel->handleSource (ModulatorPanel::sustainTarget), "lfo1");
    const auto handle = panel->handlePoint (ModulatorPanel::sustainTarget);
    EXPECT_NEAR (handle.x, test::ModulatorTest::pointOf (*panel, sustain).x + 18.0f, 1.0e-3);
    EXPECT_NEAR (handle.y, panel->yForLevel (0.75f), 1.0e-3);
    EXPECT_EQ (panel->handleAt (handle.toInt()), ModulatorPanel::sustainTarget);
    // 12 px below its centre the handle is no longer hit.
    EXPECT_EQ (panel->handleAt (handle.toInt() + juce::Point<int> (0, 12)), -1);
    // The pointer has whole pixels, so 0.9 is rounded to a row first. The strict check uses the
    // level of that row, and the looser one the round figure 0.9 - 0.5 = 0.4.
    const int at09 = (int) std::round (panel->yForLevel (0.9f));
    EXPECT_NEAR (panel->amountAtPointer (ModulatorPanel::sustainTarget, { handle.toInt().x, at09 }),
                 panel->levelAtY ((float) at09) - 0.5f, 1.0e-6);
    EXPECT_NEAR (panel->amountAtPointer (ModulatorPanel::sustainTarget, { handle.toInt().x, at09 }), 0.4f, 0.01f);
    // A pointer 30 px above the plot counts as level 1, which leaves 1 - 0.5 = 0.5 as the amount.
    EXPECT_FLOAT_EQ (panel->amountAtPointer (ModulatorPanel::sustainTarget, { handle.toInt().x, (int) plot.getY() - 30 }), 0.5f);
    // A bipolar source swings to both sides of the base: 0.5 - 0.25 and 0.5 + 0.25.
    const auto band = panel->targetRange (ModulatorPanel::sustainTarget);
    EXPECT_NEAR (band.low, 0.25f, 1.0e-5) << "lfo1 is bipolar";
    EXPECT_NEAR (band.high, 0.75f, 1.0e-5);
}

TEST_F (ModulationHandleTest, SegmentHandlesAndTheAmountAPointerMeans)
{
    auto panel = envelopeOnePanel();
    const auto marks = panel->currentEnvelopeModel()->displayNodes().marks;
    // A segment goes by the index of the node at its end, so the attack runs from node attack - 1
    // to node attack.
    const int attack = marks[2];
    const auto nodes = panel->currentNodes();
    const auto plot = panel->plotArea();

    // A dragged handle keeps its route, here one of amount 0 on a straight attack.
    panel->draggedTarget = attack;
    panel->draggedRouteSource = "lfo1";
    panel->dragStartAmount = 0.0f;
    const auto handle = panel->handlePoint (attack);
    const float x = nodes[(size_t) attack - 1].x + 0.72f * (nodes[(size_t) attack].x - nodes[(size_t) attack - 1].x);
    EXPECT_NEAR (handle.x, plot.getX() + plot.getWidth() * x, 1.0e-3);
    EXPECT_NEAR (handle.y, panel->yForLevel (0.72f), 1.0e-3) << "on the straight segment at 72 %";

    // The amount of a pointer height, exactly where the curve would pass.
    const auto levelAt = [&] (int y) { return panel->levelAtY ((float) y); };
    const int y72 = (int) std::round (handle.y);
    // The pointer height is first turned into the curve that passes there at 72 %, and then into
    // an amount: 0.5 times a positive curve, 0.49 times a negative one. At level 0.9 the curve is
    // -0.27, so the amount is 0.49 * -0.27 = -0.132.
    const float through = curveThroughPoint (0.72f, levelAt (y72));
    EXPECT_NEAR (panel->amountAtPointer (attack, { 0, y72 }), (through >= 0 ? 0.5f * through : 0.49f * through), 1.0e-5);
    EXPECT_NEAR (panel->amountAtPointer (attack, { 0, y72 }), 0.0f, 0.02f);
    EXPECT_NEAR (curveThroughPoint (0.72f, 0.9f), -0.27f, 0.005f);
    const int y90 = (int) std::round (panel->yForLevel (0.9f));
    EXPECT_NEAR (panel->amountAtPointer (attack, { 0, y90 }), -0.132f, 0.01f) << "higher: a curve that rises early";
    // Level 0.4 lies below the straight line's 0.72, so the curve has to rise late, which is the
    // positive side.
    EXPECT_GT (panel->amountAtPointer (attack, { 0, (int) std::round (panel->yForLevel (0.4f)) }), 0.0f);

    // A flat segment (the release from sustain 0) follows the mouse from the anchor.
    set ("modenv1-sustain", 0.0f);
    const int release = marks[5];
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo2", "modenv1-curve-release", 0.1f));
    // Ends the drag that was set up above, so that the handle now comes from the lfo2 route in the
    // matrix.
    panel->draggedTarget = -1;
    panel->draggedRouteSource.clear();
    panel->dragStartAmount = 0.1f;
    panel->dragAnchor = { 50, 100 };
    EXPECT_NEAR (panel->amountAtPointer (release, { 50, 90 }), 0.16f, 1.0e-5);
    EXPECT_NEAR (panel->amountAtPointer (release, { 50, 300 }), -1.0f, 1.0e-6);
    EXPECT_EQ (panel->amountAtPointer (ModulatorPanel::noTarget, { 50, 90 }), 0.1f) << "no target";
    EXPECT_EQ (panel->handleAt (panel->handlePoint (release).toInt()), release);
}

TEST_F (ModulationHandleTest, CurveThroughPointInvertsTheSegmentShape)
{
    // 0.125 is exact in binary, so the sum does not drift and the loop really reaches 1: 17
    // curves, the straight one included.
    for (float c = -1.0f; c <= 1.0f; c += 0.125f)
    {
        const float level = curves::shape (0.72f, c);
        EXPECT_NEAR (curveThroughPoint (0.72f, level), c, 2.0e-3) << c;
    }
    // Neither call has to give a particular curve. The result just has to stay finite, because
    // amounts are worked out from it.
    EXPECT_TRUE (std::isfinite (curveThroughPoint (0.0f, 1.0f)));
    EXPECT_TRUE (std::isfinite (curveThroughPoint (std::nanf (""), 0.5f)));
}

TEST_F (ModulationHandleTest, RouteRangesAndReset)
{
    auto panel = envelopeOnePanel();
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.3f));
    ASSERT_TRUE (processor.matrix.setRouteAmount ("modenv2", "modenv1-sustain", 0.3f));
    // The order is min, max, curve, via. The curve 0.7 and via 3 are marks that setRouteRange and
    // resetRoute must leave alone.
    ASSERT_TRUE (processor.matrix.setRouteTransfer ("lfo1", "modenv1-sustain", { 0.0f, 1.0f, 0.7f, 3 }));

    struct Case
    {
        const char* source;
        float width, min, max;
    };
    // A bipolar source gets its range centred on 0.5, so width 0.5 gives 0.25 to 0.75. The range
    // of modenv2 starts at 0 instead. Width 0.01 is raised to 0.02, and 3.0 is cut to 1.
    const Case cases[] {
        { "lfo1", 0.01f, 0.49f, 0.51f }, { "lfo1", 0.5f, 0.25f, 0.75f }, { "modenv2", 0.5f, 0.0f, 0.5f }, { "modenv2", 3.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        panel->setRouteRange (c.source, "modenv1-sustain", c.width);
        const auto t = processor.matrix.getRouteTransfer (c.source, "modenv1-sustain");
        EXPECT_NEAR (t.min, c.min, 1.0e-6) << c.source << " " << c.width;
        EXPECT_NEAR (t.max, c.max, 1.0e-6) << c.source << " " << c.width;
        EXPECT_NEAR (panel->routeRangeWidth (c.source, "modenv1-sustain"), c.max - c.min, 1.0e-6);
    }
    EXPECT_EQ (processor.matrix.getRouteTransfer ("lfo1", "modenv1-sustain").curve, 0.7f) << "curve and via kept";
    // The last lfo1 case left a width of 0.5, and a width that is not a number must not disturb
    // it.
    panel->setRouteRange ("lfo1", "modenv1-sustain", std::nanf (""));
    EXPECT_NEAR (panel->routeRangeWidth ("lfo1", "modenv1-sustain"), 0.5f, 1.0e-6);

    // A reset puts the amount to 0 and the range back to 0 to 1, but curve and via outlive it, and
    // so does the other source's route to the same destination.
    panel->resetRoute ("lfo1", "modenv1-sustain");
    EXPECT_EQ (amount ("lfo1", "modenv1-sustain"), 0.0f);
    const auto t = processor.matrix.getRouteTransfer ("lfo1", "modenv1-sustain");
    EXPECT_EQ (t.min, 0.0f);
    EXPECT_EQ (t.max, 1.0f);
    EXPECT_EQ (t.curve, 0.7f);
    EXPECT_EQ (t.via, 3);
    EXPECT_NEAR (amount ("modenv2", "modenv1-sustain"), 0.3f, 1.0e-6) << "the other route stays";
}

TEST_F (ModulationHandleTest, DroppedSourcesRouteToTheTargetUnderThePointer)
{
    auto panel = envelopeOnePanel();
    const int user = firstUserNode (*panel);
    const int sustain = panel->sustainNodeIndex();
    const int attack = panel->currentEnvelopeModel()->displayNodes().marks[2];

    juce::DragAndDropTarget::SourceDetails lfo1 (juce::var ("lfo1"), nullptr, {});
    EXPECT_TRUE (panel->isInterestedInDragSource (lfo1));
    EXPECT_FALSE (panel->isInterestedInDragSource ({ juce::var (""), nullptr, {} }));
    // The same source that the envelope page takes is turned down on every page of these two
    // panels.
    for (auto kind : { Kind::lfo, Kind::tracker })
    {
        auto other = makePanel (kind);
        for (int p = 0; p < other->pageCount(); ++p)
        {
            other->selectPage (p, false);
            EXPECT_FALSE (other->isInterestedInDragSource (lfo1)) << p;
        }
    }

    // The sustain node.
    processor.selectedModSource.store (-1);
    dropOnto (*panel, "lfo1", pointOf (*panel, sustain));
    // A dropped source starts with an amount of 0.5, here and on the other targets below.
    EXPECT_FLOAT_EQ (amount ("lfo1", "modenv1-sustain"), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), 4);
    EXPECT_EQ (panel->getDropTarget(), -1);
    EXPECT_TRUE (panel->getDropSource().isEmpty());

    // An unlinked user node gets the lowest free link; a second drop reuses it.
    dropOnto (*panel, "lfo2", pointOf (*panel, user));
    // Links count from 0 but destination names from 1, so link 0 belongs to node1.
    EXPECT_EQ (panel->nodeLinkOf (user), 0);
    EXPECT_FLOAT_EQ (amount ("lfo2", "node1-level"), 0.5f);
    dropOnto (*panel, "lfo3", pointOf (*panel, user));
    EXPECT_EQ (panel->nodeLinkOf (user), 0);
    EXPECT_FLOAT_EQ (amount ("lfo3", "node1-level"), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), 6);

    // The attack segment's curve.
    dropOnto (*panel, "lfo4", panel->segmentHandlePoint (attack));
    EXPECT_FLOAT_EQ (amount ("lfo4", "modenv1-curve-attack"), 0.5f);

    // Off the canvas, still over the panel: only the hover state is cleared.
    const auto routes = processor.matrix.countSourceRoutes ("lfo5");
    // The point is near the panel's corner. The routes were counted beforehand, so the check holds
    // whatever lfo5 already had.
    dropOnto (*panel, "lfo5", { 2.0f, 2.0f });
    EXPECT_EQ (processor.matrix.countSourceRoutes ("lfo5"), routes);
    EXPECT_EQ (panel->getDropTarget(), -1);
    EXPECT_TRUE (panel->getDropSource().isEmpty());
}

TEST_F (ModulationHandleTest, ADropOnAUserSegmentLinksItsNodeUnlessNoLinkIsFree)
{
    auto panel = envelopeOnePanel();
    const int user = firstUserNode (*panel);
    const auto segment = panel->segmentHandlePoint (user);
    // Makes sure that the point means the segment ending at the user node. Otherwise the refusal
    // below could pass just because the drop missed.
    ASSERT_EQ (panel->modTargetAt (segment), user);

    takeLinksBut (-1);
    dropOnto (*panel, "lfo1", segment);
    EXPECT_EQ (panel->nodeLinkOf (user), -1) << "all 16 links are used";
    // Without a link there is no destination to route to, so the drop must not leave a route
    // behind either.
    EXPECT_EQ (processor.matrix.countSourceRoutes ("lfo1"), 0);

    // Replaces ENV 2's nodes with 15 that leave link 0 unused, and the same drop now succeeds.
    takeLinksBut (0);
    dropOnto (*panel, "lfo1", segment);
    EXPECT_EQ (panel->nodeLinkOf (user), 0);
    EXPECT_FLOAT_EQ (amount ("lfo1", "node1-curve"), 0.5f);
    // One link brings both destinations of its node, although this drop made a route to the curve
    // alone.
    EXPECT_EQ (panel->nodeLinkDestinations(), (std::vector<juce::String> { "node1-level", "node1-curve" }));
    EXPECT_TRUE (panel->hasTargetRoutes());
}

TEST_F (ModulationHandleTest, TheTraceFollowsTheHoveredSource)
{
    auto panel = envelopeOnePanel();
    // The switch is shared beyond this test, so its state is kept here and put back at the end.
    const bool trails = trailsEnabled;
    trailsEnabled = false;
    // Slot 4 is the source index of lfo1, so this is the value that the trace should pick up.
    processor.matrix.sourceValues[4].store (0.25f);
    panel->recordTrace ("lfo1");
    EXPECT_EQ (panel->getTraceCount(), 0) << "trails off";

    trailsEnabled = true;
    panel->recordTrace ("lfo1");
    panel->recordTrace ("lfo1");
    EXPECT_EQ (panel->getTraceCount(), 2);
    EXPECT_EQ (panel->getTraceRing()[1], 0.25f);
    panel->recordTrace ("lfo2");
    EXPECT_EQ (panel->getTraceCount(), 1) << "a new source restarts";
    EXPECT_EQ (panel->getTracedSource(), "lfo2");
    // With the one record since the restart this makes 301. The count stops at the ring's length
    // while the write index goes on round it, which is why 301 is taken modulo that length.
    for (int i = 0; i < 300; ++i)
        panel->recordTrace ("lfo2");
    EXPECT_EQ (panel->getTraceCount(), ModulatorPanel::traceLength);
    EXPECT_EQ (panel->getTraceWriteIndex(), 301 % ModulatorPanel::traceLength);
    // Recording without a source clears the trace.
    panel->recordTrace ({});
    EXPECT_EQ (panel->getTraceCount(), 0);
    trailsEnabled = trails;
}

TEST_F (ModulationHandleTest, EveryTargetNamesAModulationDestination)
{
    auto panel = makePanel (Kind::envelope);
    // The curve destinations lie three to an envelope in the table, starting here. The third one
    // of envelope index 1 is therefore expected at first + 3 + 2, and a reordered table would send
    // routes to the wrong segment.
    const int first = modulationIndex ("modenv1-curve-attack", modulationDestinations);
    int envelopes = 0;
    for (int p = 0; p < panel->pageCount(); ++p)
    {
        const int e = panel->entry (p).envelope;
        // Pages without an envelope carry a negative index and are checked separately at the end.
        if (e < 0)
            continue;
        ++envelopes;
        panel->selectPage (p, false);
        const auto ids = panel->targetDestinations();
        // Stops the test here on a wrong size, because the entries 0 to 3 are read below.
        ASSERT_EQ (ids.size(), 4);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ (modulationIndex (ids[s], modulationDestinations), first + 3 * e + s) << ids[s];
        // The fourth entry is for the sustain, so it has to name a destination only where the
        // envelope has a sustain node.
        if (panel->sustainNodeIndex() >= 0)
        {
            EXPECT_GE (modulationIndex (ids[3], modulationDestinations), 0) << ids[3];
        }
        // A stage may have no time destination, in which case its entry is empty, but a name that
        // is given must be in the table.
        for (const auto& id : panel->stageTimeDestinations())
            EXPECT_TRUE (id.isEmpty() || modulationIndex (id, modulationDestinations) >= 0) << id;
    }
    // Shows that the loop really met the envelopes, since it would also pass without finding one.
    EXPECT_EQ (envelopes, 18);
    // Names 1 to 16 match links 0 to 15, and each link needs both destinations, 32 in all.
    for (int k = 1; k <= 16; ++k)
        for (const char* what : { "-level", "-curve" })
            EXPECT_GE (modulationIndex ("node" + juce::String (k) + what, modulationDestinations), 0) << k << what;

    panel->selectPage (pageTitled (*panel, "MASTER"), false);
    // Even here the list has four entries, just empty ones, so code that reads it by target index
    // stays within it.
    EXPECT_EQ (panel->targetDestinations(), juce::StringArray ("", "", "", ""));
    EXPECT_FALSE (panel->hasTargetRoutes());
}
} // namespace brevalon
