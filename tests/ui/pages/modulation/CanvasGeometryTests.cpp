// The canvas geometry of the modulator panels on a hosted processor: node and
// point mapping with the LFO phase rotation, hit tests, node insertion, the
// modulation targets of an envelope canvas, node links, snapping and zoom.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // Adds one helper to the shared modulator fixture. It writes the parameters and the stored
    // shape first and builds the panel afterwards, so a test starts with both in place; several
    // tests then replace the shape while the panel exists and expect it to follow.
    class CanvasGeometryTest : public test::ModulatorTest
    {
    protected:
        // The LFO panel on LFO 1 with phase 0, a plain shape and 8 x 8 grid.
        std::unique_ptr<ModulatorPanel> lfoPanel (const std::vector<CurveNode>& shape)
        {
            // With no phase the shown x equals the curve x, so tests can place points by plain
            // fractions of the plot width.
            set ("lfo1-phase", 0.0f);
            // 7.5 / 32 is the middle of the eighth of 32 equal steps, half a step clear of either
            // neighbour; the round-trip test asserts that it gives 8 columns.
            set ("lfo1-grid", 7.5f / 32.0f);
            set ("lfo1-grid-down", 7.5f / 32.0f);
            processor.curveStore.setLfoShape (0, shape);
            auto panel = makePanel (Kind::lfo);
            panel->selectPage (0, false);
            return panel;
        }
    };
} // namespace

TEST_F (CanvasGeometryTest, NodesAndPointsRoundTripThroughThePhaseRotation)
{
    auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 0.1f, 0.5f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } });
    const auto canvas = panel->canvasBounds().toFloat();
    const auto plot = panel->plotArea();
    ASSERT_GT (canvas.getWidth(), 100.0f);
    // The 4 px margin on each side matters for narrow canvases: one 6 px wide leaves a plot of
    // width 0.
    EXPECT_EQ (plot, canvas.reduced (4.0f));

    // Levels 0 and 1 sit 8 % of the plot height inside its edges.
    EXPECT_NEAR (panel->yForLevel (0.0f), plot.getY() + 0.92f * plot.getHeight(), 1.0e-3);
    // The two levels therefore span 84 % of the plot height, and a pixel distance has to be
    // divided by that share, not by the full height, to become a level.
    EXPECT_NEAR (panel->yForLevel (1.0f), plot.getY() + 0.08f * plot.getHeight(), 1.0e-3);
    EXPECT_NEAR (panel->levelAtY (panel->yForLevel (0.3f)), 0.3f, 1.0e-5);
    // Points beyond the level band clamp to exactly 1 or 0, so a drag outside the plot cannot
    // yield a level out of range.
    EXPECT_EQ (panel->levelAtY (plot.getY() - 50.0f), 1.0f);
    EXPECT_EQ (panel->levelAtY (plot.getBottom() + 50.0f), 0.0f);

    set ("lfo1-phase", 0.25f);
    // The offset is read back from the model, so the expected positions follow whatever the
    // parameter really yields.
    const float phase = panel->currentModel()->phaseOffset();
    const CurveNode node { 0.1f, 0.5f, 0.0f, -1 };
    const auto point = panel->nodeToPoint (node);
    EXPECT_NEAR (panel->toShownX (0.1f), 1.1f - phase, 1.0e-5) << "drawn at 0.85";
    EXPECT_NEAR (point.x, plot.getX() + plot.getWidth() * (1.1f - phase), 1.0e-3);
    // The two round trips cover both sides of the wrap: 0.1 - 0.25 falls below 0 and comes round
    // to 0.85, while 0.6 - 0.25 = 0.35 needs no wrap.
    EXPECT_NEAR (panel->toCurveX (panel->toShownX (0.1f)), 0.1f, 1.0e-5);
    EXPECT_NEAR (panel->toCurveX (panel->toShownX (0.6f)), 0.6f, 1.0e-5);

    const auto back = panel->pointToNode (point, false);
    EXPECT_NEAR (back.x, 0.1f, 1.0e-4);
    EXPECT_NEAR (back.level, 0.5f, 1.0e-4);
    EXPECT_EQ (back.link, -1);
    ASSERT_EQ (panel->gridColumnsNow(), 8);
    // In curve units 0.1 * 8 = 0.8 rounds to 1, hence 1 / 8 = 0.125. The level snaps separately,
    // to the nearest eighth of whatever level lies 7 px further down.
    const auto snapped = panel->pointToNode (point + juce::Point<float> (0.0f, 7.0f), true);
    EXPECT_FLOAT_EQ (snapped.x, 0.125f) << "snapped in curve units, after the rotation";
    EXPECT_FLOAT_EQ (snapped.level, std::round (panel->levelAtY (point.y + 7.0f) * 8.0f) / 8.0f);

    // A one-shot LFO starts at its phase rather than turning: its nodes are
    // drawn where its curve is, unrotated.
    set ("lfo1-trigger", 0.7f);
    EXPECT_NEAR (panel->toShownX (0.1f), 0.1f, 1.0e-6);
    // The point has not moved and still lies at 85 % of the width; without rotation that is now
    // its curve x as well.
    EXPECT_NEAR (panel->pointToNode (point, false).x, 0.85f, 1.0e-4);
    set ("lfo1-trigger", 0.0f);

    // The curve handle halfway along a segment, on the drawn curve.
    set ("lfo1-phase", 0.0f);
    processor.curveStore.setLfoShape (0, { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 1.0f, -1 } });
    // A segment is numbered by the node that ends it, so 1 runs from node 0 to node 1.
    const auto handle = panel->segmentHandlePoint (1);
    EXPECT_NEAR (handle.x, plot.getCentreX(), 1.0e-3);
    EXPECT_NEAR (handle.y, panel->yForLevel (0.0f) + curves::shape (0.5f, 1.0f) * (panel->yForLevel (1.0f) - panel->yForLevel (0.0f)), 1.0e-3);
    // Nothing ends at node 0, and index 2 is past the last node; both give the default point (0,
    // 0) instead of reading outside the list.
    EXPECT_EQ (panel->segmentHandlePoint (0), juce::Point<float>());
    EXPECT_EQ (panel->segmentHandlePoint (2), juce::Point<float>());
}

TEST_F (CanvasGeometryTest, NodeAndSegmentHits)
{
    // Nodes 1 and 2 share one position, which a curve uses for a vertical step, so only the search
    // order can decide between them.
    auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 0.5f, 0.5f, 0.0f, -1 }, { 0.5f, 0.5f, 0.0f, -1 }, { 1.0f, 0.0f, 1.0f, -1 } });
    const auto on = pointOf (*panel, 1);
    EXPECT_EQ (panel->nodeNear (on), 2) << "the later of two equal nodes";
    EXPECT_EQ (panel->nodeNear (on + juce::Point<float> (0.0f, 8.9f)), 2);
    // Together with the 8.9 px hit above, this brackets the hit radius of a node at about 9 px.
    EXPECT_EQ (panel->nodeNear (on + juce::Point<float> (0.0f, 9.5f)), -1);

    // The last segment bends (x^4 from its start): a point on the drawn curve
    // hits, a point on the straight chord between the nodes does not.
    processor.curveStore.setLfoShape (0, { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 1.0f, -1 } });
    const auto plot = panel->plotArea();
    const float x = plot.getX() + plot.getWidth() * 0.5f;
    // Seven pixels below the curve still counts as a hit, and the result is the index of the
    // segment's end node.
    EXPECT_EQ (panel->segmentAt ({ x, panel->yForLevel (curves::shape (0.5f, 1.0f)) + 7.0f }), 1);
    EXPECT_EQ (panel->segmentAt ({ x, panel->yForLevel (0.5f) }), -1) << "the chord";
    // The point lies exactly on the curve's last node, so only the horizontal bound can reject it.
    EXPECT_EQ (panel->segmentAt ({ plot.getRight(), panel->yForLevel (1.0f) }), -1) << "the right edge lies outside";

    processor.curveStore.setLfoShape (0, { { 0.5f, 0.5f, 0.0f, -1 } });
    EXPECT_EQ (panel->segmentAt ({ x, panel->yForLevel (0.5f) }), -1) << "one node has no segment";
}

// A target code is one integer: a plain index means the segment ending at that node, while the
// sustain, the node levels and "no target" have codes of their own. Where several targets overlap,
// the first in the order of the test's name wins.
TEST_F (CanvasGeometryTest, TargetsInOrderSustainLinkedNodeSegmentSustainLine)
{
    auto panel = envelopeOnePanel();
    const int sustain = panel->sustainNodeIndex();
    const int user = firstUserNode (*panel);
    ASSERT_GE (sustain, 0);
    ASSERT_GE (user, 1);
    ASSERT_GT (sustain, user) << "the user node lies in the decay";
    auto* model = panel->currentEnvelopeModel();
    // The marks hold display indices of the stage ends: 2 ends the attack, 4 the decay at the
    // sustain node, 5 the release.
    EXPECT_EQ (sustain, model->displayNodes().marks[4]);
    const auto plot = panel->plotArea();
    // The hit tests below mean something only while the sustain node is inside the visible plot.
    ASSERT_TRUE (plot.contains (pointOf (*panel, sustain)));

    EXPECT_EQ (panel->modTargetAt (pointOf (*panel, sustain) + juce::Point<float> (3.0f, 3.0f)), ModulatorPanel::sustainTarget);
    EXPECT_EQ (panel->modTargetAt (pointOf (*panel, user) + juce::Point<float> (2.0f, -2.0f)), ModulatorPanel::nodeLevelTarget (user));

    // Halfway along the attack segment, on its curve.
    const int attackEnd = model->displayNodes().marks[2];
    const auto handle = panel->segmentHandlePoint (attackEnd);
    EXPECT_EQ (panel->modTargetAt (handle), attackEnd);
    // Curve slots follow the stages: the segment into the attack's end has slot 0, and the one
    // into the sustain node, the last part of the decay, has slot 1.
    EXPECT_EQ (panel->stageCurveSlot (attackEnd), 0);
    EXPECT_EQ (panel->stageCurveSlot (sustain), 1);

    // Far below the sustain node, on its line.
    const auto below = juce::Point<float> (pointOf (*panel, sustain).x + 5.0f, plot.getBottom() - 1.0f);
    EXPECT_EQ (panel->modTargetAt (below), ModulatorPanel::sustainTarget);
    EXPECT_EQ (panel->modTargetAt ({ below.x + 2.0f, below.y }), ModulatorPanel::noTarget);
    // Handle and line yield the same target code, so these two queries are what tells them apart.
    EXPECT_TRUE (panel->isOnSustainLine (below));
    EXPECT_FALSE (panel->isOnSustainHandle (below));
    EXPECT_EQ (panel->modTargetAt (plot.getTopLeft() - juce::Point<float> (1.0f, 1.0f)), ModulatorPanel::noTarget);

    // Mode 3 has no sustain: a point on the sustain node falls through to the
    // segment that ends there.
    set ("modenv1-mode", 1.0f);
    // The index in sustain was taken before the mode changed; it still names a display node,
    // though no longer a sustain.
    EXPECT_EQ (panel->sustainNodeIndex(), -1);
    EXPECT_NE (panel->modTargetAt (pointOf (*panel, sustain)), ModulatorPanel::sustainTarget);
    EXPECT_EQ (panel->modTargetAt (below), ModulatorPanel::noTarget);
    EXPECT_TRUE (panel->sustainDestinationId().isEmpty());
}

TEST_F (CanvasGeometryTest, TargetIdsAndValues)
{
    auto panel = envelopeOnePanel();
    const int user = firstUserNode (*panel);
    const int attackEnd = panel->currentEnvelopeModel()->displayNodes().marks[2];
    const int releaseEnd = panel->currentEnvelopeModel()->displayNodes().marks[5];
    // A value set here shows that the attack case reads the parameter and not the fallback of 0.5.
    set ("modenv1-curve-attack", 0.8f);

    struct Case
    {
        // An empty id means that the target has no parameter; the value must then come from the
        // node itself or be the neutral 0.5.
        int code;
        const char* id;
        float value;
    };
    // The release row takes its expected value from the parameter, so it holds whatever that
    // starts at. Code 0 is no target because no segment ends at the first node.
    const Case cases[] {
        { ModulatorPanel::sustainTarget, "modenv1-sustain", 0.4f },
        { ModulatorPanel::nodeLevelTarget (user), "", 0.9f }, // no link yet
        { attackEnd, "modenv1-curve-attack", 0.8f },
        { releaseEnd, "modenv1-curve-release", value ("modenv1-curve-release") },
        { user, "", 0.5f }, // a user segment: its own curve, 0 -> 0.5
        { ModulatorPanel::noTarget, "", 0.5f },
        { 0, "", 0.5f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (panel->modTargetParameterId (c.code), juce::String (c.id)) << c.code;
        EXPECT_NEAR (panel->modTargetValue (c.code), c.value, 1.0e-4) << c.code;
    }
    EXPECT_EQ (panel->nodeTargetIndex (ModulatorPanel::sustainTarget), panel->sustainNodeIndex());
    EXPECT_EQ (panel->nodeTargetIndex (ModulatorPanel::nodeLevelTarget (user)), user);
    // Index 99 is past the last node: the code is well formed, but the lookup must answer -1.
    EXPECT_EQ (panel->nodeTargetIndex (ModulatorPanel::nodeLevelTarget (99)), -1);
    EXPECT_NEAR (panel->nodeTargetValue (ModulatorPanel::nodeLevelTarget (user)), 0.9f, 1.0e-4);
    EXPECT_NEAR (panel->modTargetLiveValue (ModulatorPanel::noTarget), 0.5f, 1.0e-6);
    EXPECT_TRUE (ModulatorPanel::isSpecialTarget (ModulatorPanel::sustainTarget));
    EXPECT_TRUE (ModulatorPanel::isSpecialTarget (ModulatorPanel::nodeLevelTarget (0)));
    EXPECT_FALSE (ModulatorPanel::isSpecialTarget (3));
    EXPECT_TRUE (panel->isModTarget (user));
    EXPECT_FALSE (panel->isUserNode (0));

    // A linked user node names its link's destinations.
    auto linked = envelopeOnePanel (6);
    const int node = firstUserNode (*linked);
    // Links count from 0 and the parameter names from 1, so link 6 owns "node7-level" and
    // "node7-curve".
    EXPECT_EQ (linked->modTargetParameterId (ModulatorPanel::nodeLevelTarget (node)), "node7-level");
    EXPECT_EQ (linked->modTargetParameterId (node), "node7-curve");

    // Another envelope names its own destinations.
    linked->selectPage (pageTitled (*linked, "FILTER 1"), false);
    set ("filter-mode", 0.0f);
    EXPECT_EQ (linked->modTargetParameterId (ModulatorPanel::sustainTarget), "filter1-sustain");
    // The model is fetched again because the page has changed. The sustain id carries the filter's
    // number, whereas the curve id starts with plain "filter".
    EXPECT_EQ (linked->modTargetParameterId (linked->currentEnvelopeModel()->displayNodes().marks[4]), "filter-curve-decay");
}

TEST_F (CanvasGeometryTest, ModulationRangeAddsEachRouteByItsPolarity)
{
    auto panel = envelopeOnePanel();
    // Each call asks the panel again, so every expectation sees the routes as they stand at that
    // moment.
    const auto band = [&] (float base)
    {
        const auto b = panel->modulationRange ("modenv1-sustain", base);
        return std::make_pair (b.low, b.high);
    };
    EXPECT_EQ (band (0.5f), std::make_pair (0.5f, 0.5f)) << "no route";

    ASSERT_TRUE (processor.matrix.setRouteAmount ("modenv2", "modenv1-sustain", -0.3f));
    // The envelope source pushes one way only: -0.3 lowers the low end to 0.5 - 0.3 = 0.2 and
    // leaves the high end at the base.
    EXPECT_NEAR (band (0.5f).first, 0.2f, 1.0e-5);
    EXPECT_NEAR (band (0.5f).second, 0.5f, 1.0e-5);

    // The first route goes to zero so that its -0.3 does not add to the next one. The LFO swings
    // both ways, so 0.3 gives 0.5 - 0.3 and 0.5 + 0.3.
    ASSERT_TRUE (processor.matrix.setRouteAmount ("modenv2", "modenv1-sustain", 0.0f));
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.3f));
    EXPECT_NEAR (band (0.5f).first, 0.2f, 1.0e-5);
    EXPECT_NEAR (band (0.5f).second, 0.8f, 1.0e-5);
    EXPECT_NEAR (band (0.9f).second, 1.0f, 1.0e-6) << "clamped";

    // A narrower transfer range scales the depth.
    ASSERT_TRUE (processor.matrix.setRouteTransfer ("lfo1", "modenv1-sustain", { 0.25f, 0.75f, 0.5f, -1 }));
    // The transfer covers 0.25 to 0.75, half of the full range, so the depth is 0.3 * 0.5 = 0.15
    // on either side of 0.5.
    EXPECT_NEAR (band (0.5f).first, 0.35f, 1.0e-5);
    EXPECT_NEAR (band (0.5f).second, 0.65f, 1.0e-5);

    // Without a destination id the band collapses onto the base value, unchanged.
    const auto empty = panel->modulationRange ({}, 0.3f);
    EXPECT_EQ (empty.low, 0.3f);
    EXPECT_EQ (empty.high, 0.3f);
}

// Links are one pool of 16 shared by the envelopes, so a free one has to be sought across all
// stored nodes, not just those of the shown envelope.
TEST_F (CanvasGeometryTest, LinkNodeGivesTheFirstFreeLinkAndClearsItsOldRoutes)
{
    auto panel = envelopeOnePanel();
    const int user = firstUserNode (*panel);
    EXPECT_EQ (panel->linkNode (0), -1) << "a stage node has no link";

    // ENV 2 holds every link but 5; a route left over on link 5 is cleared.
    std::vector<CurveNode> others;
    // The x comes from the count so far, which keeps the 15 nodes evenly spaced from 0.05 to 0.75
    // although k skips a number.
    for (int k = 0; k < 16; ++k)
        if (k != 5)
            others.push_back ({ 0.05f + 0.05f * (float) others.size(), 0.5f, 0.0f, k });
    processor.curveStore.setEnvelopeNodes (1, others);
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo2", "node6-level", 0.4f));

    EXPECT_EQ (panel->linkNode (user), 5);
    EXPECT_EQ (panel->nodeLinkOf (user), 5);
    // The store lists only the user nodes, so this node is entry 0 there, while user counts the
    // stage nodes before it too.
    EXPECT_EQ (processor.curveStore.envelopeNodes (0)[0].link, 5);
    EXPECT_EQ (processor.matrix.getRouteAmount ("lfo2", "node6-level"), 0.0f);
    EXPECT_EQ (panel->modTargetParameterId (ModulatorPanel::nodeLevelTarget (user)), "node6-level");
    EXPECT_EQ (panel->linkNode (user), 5) << "an existing link is kept";

    // All 16 links taken: the node stays unlinked.
    others.push_back ({ 0.95f, 0.5f, 0.0f, 5 });
    // This node gives up link 5 before the second envelope takes it, so the link is never held
    // twice.
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, -1 } });
    processor.curveStore.setEnvelopeNodes (1, others);
    EXPECT_EQ (panel->linkNode (user), -1);
    EXPECT_EQ (panel->nodeLinkOf (user), -1);
    EXPECT_TRUE (panel->modTargetParameterId (ModulatorPanel::nodeLevelTarget (user)).isEmpty());
}

TEST_F (CanvasGeometryTest, AddNodeAtRefusesWhereTheCurveHoldsNoMore)
{
    auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 0.5f, 0.2f, 0.0f, -1 }, { 0.5f, 0.8f, 0.0f, -1 }, { 1.0f, 0.0f, 0.0f, -1 } });
    const auto plot = panel->plotArea();
    // Turns a curve position into pixels. Using x directly is right only because the helper set
    // the phase to 0.
    const auto at = [&] (float x, float level) { return juce::Point<float> (plot.getX() + plot.getWidth() * x, panel->yForLevel (level)); };
    const auto count = [&] { return panel->currentNodes().size(); };

    // The click aims at level 0.9 while the end node sits at 0, so the refusal comes from the
    // shared x and not from closeness.
    panel->addNodeAt (at (0.0f, 0.9f), false);
    EXPECT_EQ (count(), 4u) << "an end already has its node";
    panel->addNodeAt (at (0.5f, 0.5f), false);
    EXPECT_EQ (count(), 4u) << "an inner x already has its two";
    // The new node lies 8 px above the level 0 line; the next click, on that line, is thus 8 px
    // from it and adds nothing.
    panel->addNodeAt (at (0.25f, 0.0f) + juce::Point<float> (0.0f, -8.0f), false);
    EXPECT_EQ (count(), 5u);
    panel->addNodeAt (at (0.25f, 0.0f), false);
    EXPECT_EQ (count(), 5u) << "within 9 px of a node";
    EXPECT_EQ (panel->getAddedNode(), 1);
    EXPECT_EQ (panel->getFocusNode(), 1);

    // Snapped onto the grid, in order.
    panel->addNodeAt (at (0.71f, 0.4f), true);
    ASSERT_EQ (count(), 6u);
    // 0.71 * 8 = 5.68 rounds to 6, so x is 6 / 8 = 0.75. That places the node after those at 0,
    // 0.25 and the two at 0.5, at index 4.
    EXPECT_EQ (panel->getAddedNode(), 4);
    EXPECT_FLOAT_EQ (panel->currentNodes()[4].x, 0.75f);

    std::vector<CurveNode> full;
    for (int i = 0; i < 64; ++i)
        full.push_back ({ (float) i / 63.0f, 0.5f, 0.0f, -1 });
    processor.curveStore.setLfoShape (0, full);
    // x = 0.505 falls between the nodes at 31 / 63 and 32 / 63 and aims at another level, leaving
    // the node limit as the reason to refuse.
    panel->addNodeAt (at (0.505f, 0.1f), false);
    EXPECT_EQ (count(), 64u) << "64 nodes at most";
}

TEST_F (CanvasGeometryTest, ACanvasOfNoWidthMapsToItsLeftEdge)
{
    // Neither node sits at an end, so x = 0 is free and the later click there can add one.
    auto panel = lfoPanel ({ { 0.2f, 0.0f, 0.0f, -1 }, { 0.8f, 1.0f, 0.0f, -1 } });
    // The canvas width depends on the panel's layout, so the loop searches for a panel width that
    // gives 6 px; the assertion after it catches a search that found none.
    for (int width = 1; width < 700 && panel->canvasBounds().getWidth() != 6; ++width)
        panel->setSize (width, 230);
    ASSERT_EQ (panel->canvasBounds().getWidth(), 6);
    const auto plot = panel->plotArea();
    EXPECT_EQ (plot.getWidth(), 0.0f);

    // Dividing by the plot width would be 0 / 0 here and give NaN, which must not reach a node; x
    // has to be 0 instead.
    const auto node = panel->pointToNode (plot.getTopLeft(), false);
    EXPECT_EQ (node.x, 0.0f);
    EXPECT_TRUE (std::isfinite (node.level));
    EXPECT_EQ (panel->segmentAt (plot.getTopLeft()), -1);

    // In a plot without width the centre has the same x as the left edge. The snap is on, so the
    // grid rounding is exercised as well.
    panel->addNodeAt (plot.getCentre(), true);
    const auto nodes = panel->currentNodes();
    ASSERT_EQ (nodes.size(), 3u) << "the click adds its node at the left edge";
    EXPECT_EQ (nodes[0].x, 0.0f);
    EXPECT_TRUE (std::isfinite (nodes[0].level));

    // On an envelope no stage parameter is written from such a click.
    auto envelope = envelopeOnePanel();
    for (int width = 1; width < 700 && envelope->canvasBounds().getWidth() != 6; ++width)
        envelope->setSize (width, 230);
    ASSERT_EQ (envelope->canvasBounds().getWidth(), 6);
    envelope->addNodeAt (envelope->plotArea().getCentre(), false);
    // Goes through all parameters of the envelope, since a NaN from the click could end up in
    // whichever stage it was taken to move.
    for (const auto& id : envelope->currentEnvelopeModel()->parameterIds())
        EXPECT_TRUE (std::isfinite (value (id))) << id;
}

TEST_F (CanvasGeometryTest, SnapFollowsThePageParameterAndAlt)
{
    auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } });
    // Held by reference, so that changing the id below alters the panel's own page.
    auto& page = panel->page (panel->currentPage());
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    EXPECT_EQ (page.snapParameterId, "lfo1-snap");
    page.snapParameterId.clear();
    EXPECT_TRUE (panel->isSnapOn()) << "no snap parameter";
    // Alt inverts the current state: it turns snapping off here, and on further down where the
    // parameter is 0.
    EXPECT_FALSE (panel->snapActive (alt));
    page.snapParameterId = "lfo1-snap";
    set ("lfo1-snap", 0.0f);
    EXPECT_FALSE (panel->isSnapOn());
    EXPECT_TRUE (panel->snapActive (alt));
    set ("lfo1-snap", 1.0f);
    EXPECT_TRUE (panel->snapActive ({}));
    // An id that names no parameter counts as off, unlike an empty id, which counts as on.
    page.snapParameterId = "no-such-snap";
    EXPECT_FALSE (panel->isSnapOn());

    // Zoom acts on an envelope's window only.
    panel->zoomView (0.5f);
    auto envelope = envelopeOnePanel();
    auto* model = envelope->currentEnvelopeModel();
    const float span = model->visibleSpan();
    envelope->zoomView (0.5f);
    // The span is compared only after the view has been advanced; the check asks for a smaller
    // span, not for exactly half.
    model->animateView (0.0, true);
    EXPECT_LT (model->visibleSpan(), span);
}
} // namespace brevalon
