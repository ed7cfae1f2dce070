/*
 * Exercises the life of a curve on the message thread, from node list to clamped storage to state
 * text, and its hand-over to the audio side. Free functions in curvestore handle storing and text;
 * the fixture tests then drive a CurveStore over a small parameter tree, a real ModulationMatrix
 * and a recorder of revision counts. Setters change the stored curve at once, but the audio views
 * show it only after acquireForAudio(), so tests call that before they read a view. Node links tie
 * curves to matrix routes, which is why several tests check route amounts after a curve changes.
 * The last test runs a writer and a reader thread against each other.
 */
#include "engine/modulation/CurveStore.h"

#include "StoreRecorder.h"
#include "TestParameterTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace brevalon
{
namespace
{
// Builds the parameters the copy tests need, each starting at 0.5 so that a copied value stands
// out. Envelopes outside these three, such as modenv7, are left out on purpose: copying to one
// shows what happens when the target has no parameters.
std::vector<std::pair<juce::String, float>> curveParameters()
{
    std::vector<std::pair<juce::String, float>> parameters;

    for (auto* envelope : { "modenv1", "modenv4", "osc2-amp" })
        for (auto* suffix : { "-attack", "-decay", "-sustain", "-release", "-delay", "-hold", "-curve-attack",
                              "-curve-decay", "-curve-release", "-keytrack", "-mode", "-sync", "-trigger" })
            parameters.emplace_back (juce::String (envelope) + suffix, 0.5f);

    for (auto* lfo : { "lfo1-", "lfo2-" })
        for (auto* control : { "rate", "phase", "amount", "wave" })
            parameters.emplace_back (juce::String (lfo) + control, 0.5f);

    parameters.emplace_back ("lfo1-only", 0.5f); // lfo2 has no such parameter
    parameters.emplace_back ("lfo10-rate", 0.5f); // not LFO 1's
    return parameters;
}

// The members are built in the order they are declared: the matrix takes the recorder's revisions
// and hooks, and the store takes the tree, the matrix and the revisions. Moving the store up would
// hand it things that do not exist yet.
class CurveStoreTest : public ::testing::Test
{
protected:
    test::StoreRecorder recorder;
    test::ParameterTree params { curveParameters() };
    std::unique_ptr<ModulationMatrix> matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore> (params.tree, *matrix, recorder.revisions);

    // A property that is missing also reads as empty text, so an empty result does not prove that
    // the key is present.
    juce::String stateText (const juce::Identifier& key) const
    {
        return params.tree.state.getProperty (key).toString();
    }
};

// One node at level 0.5 that carries the given link. Link n belongs to the routes of node n+1:
// link 4 goes with "node5-level" and "node5-curve".
std::vector<CurveNode> withLink (int link, float x = 0.5f)
{
    return { { x, 0.5f, 0.0f, link } };
}
} // namespace

TEST (CurveStoreNodes, StoringSortsClampsAndKeepsTheLowest64)
{
    StoredCurve curve;
    // Positions and levels are limited to 0..1 and the bend to -3..3, so { -0.5, 1.5, -9 } becomes
    // { 0, 1, -3 }. A link outside 0..15 turns into -1, not into the nearest valid link.
    curvestore::storeNodes (curve, { { 0.7f, 0.1f, 0.0f, -1 }, { 0.3f, 0.2f, 0.0f, 2 }, { 0.7f, 0.3f, 0.0f, 16 },
                                     { -0.5f, 1.5f, -9.0f, -7 }, { 2.0f, -1.0f, 9.0f, 15 } });

    const auto nodes = curvestore::toVector (curve);
    ASSERT_EQ (nodes.size(), 5u);
    EXPECT_EQ (nodes[0], (CurveNode { 0.0f, 1.0f, -3.0f, -1 }));
    EXPECT_EQ (nodes[1], (CurveNode { 0.3f, 0.2f, 0.0f, 2 }));
    EXPECT_EQ (nodes[2], (CurveNode { 0.7f, 0.1f, 0.0f, -1 })) << "equal x keep their given order";
    EXPECT_EQ (nodes[3], (CurveNode { 0.7f, 0.3f, 0.0f, -1 })) << "link 16 is no link";
    EXPECT_EQ (nodes[4], (CurveNode { 1.0f, 0.0f, 3.0f, 15 }));

    // Seventy nodes from x = 0.69 down to 0.00. Sorting has to come before the cut to 64: the
    // result then ends at 0.63, whereas cutting first would keep 0.69 and lose the six lowest.
    std::vector<CurveNode> many;
    for (int i = 69; i >= 0; --i)
        many.push_back ({ (float) i / 100.0f, 0.5f, 0.0f, -1 });
    curvestore::storeNodes (curve, many);
    ASSERT_EQ (curve.count, 64);
    EXPECT_EQ (curve.nodes[63].x, 0.63f);

    curvestore::storeNodes (curve, { { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f, -1 },
                                     { 0.5f, std::numeric_limits<float>::infinity(), 0.0f, -1 }, { 0.25f, 0.5f, 0.0f, -1 } });
    EXPECT_EQ (curve.count, 1) << "nodes that are not finite are dropped";
}

TEST (CurveStoreText, WritesFourDecimalsAndLinks)
{
    StoredCurve curve;
    curvestore::storeNodes (curve, { { 0.0f, 0.0f, 0.0f, -1 }, { 0.25f, 1.0f, -0.5f, 3 }, { 1.0f, 0.0f, 0.0f, -1 } });
    // A node without a link is written with three fields and one with a link with four, so -1
    // never appears in the text.
    EXPECT_EQ (curvestore::toText (curve), "0.0000,0.0000,0.0000;0.2500,1.0000,-0.5000,3;1.0000,0.0000,0.0000");
    EXPECT_EQ (curvestore::toText (StoredCurve()), "");
}

TEST (CurveStoreText, ReadsLenientlySkipsBadEntriesAndDoesNotSort)
{
    struct Case
    {
        const char* text;
        std::vector<CurveNode> nodes;
    };

    // An entry needs at least three fields, and text that is no number reads as 0, so "abc" gives
    // level 0 while "x" alone is skipped. Link 20 becomes 15 here, although storeNodes turns 16
    // into -1. The 0.9 entry stays ahead of 0.1 because reading keeps the order of the text.
    const Case cases[] = {
        { "", {} },
        { "0.5,0.5", {} },
        { "0.5,0.5,0", { { 0.5f, 0.5f, 0.0f, -1 } } },
        { "0.5,0.5,0,20;0.6,0.5,0,-5;0.7,0.5,0,4", { { 0.5f, 0.5f, 0, 15 }, { 0.6f, 0.5f, 0, -1 }, { 0.7f, 0.5f, 0, 4 } } },
        { "0.9,2,7;0.1,-1,-7", { { 0.9f, 1.0f, 3.0f, -1 }, { 0.1f, 0.0f, -3.0f, -1 } } },
        { " 0.5,abc,0.25;;x", { { 0.5f, 0.0f, 0.25f, -1 } } },
        { "nan,0.5,0;0.5,inf,0;0.5,0.5,-inf;0.2,0.3,0.4", { { 0.2f, 0.3f, 0.4f, -1 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (curvestore::fromText (c.text), c.nodes) << c.text;

    // The limit of 64 counts entries in text order. These rise in steps of 0.01, so the last one
    // kept is number 63, at 0.63.
    juce::StringArray entries;
    for (int i = 0; i < 70; ++i)
        entries.add (juce::String ((double) i / 100.0, 2) + ",0.5,0");
    const auto nodes = curvestore::fromText (entries.joinIntoString (";"));
    ASSERT_EQ (nodes.size(), 64u);
    EXPECT_FLOAT_EQ (nodes.back().x, 0.63f);
}

TEST_F (CurveStoreTest, SetShapesWriteTheirStateKeysAndCount)
{
    // The nodes are given in reverse to show that the text is written from the sorted curve.
    // Indices start at 0 and keys at 1, so LFO 0 writes "uiLfoShape1". A shape edit counts as one
    // state change and leaves the modulation revision alone.
    store->setLfoShape (0, { { 1.0f, 0.0f, 0.0f, -1 }, { 0.0f, 1.0f, 0.5f, 2 } });
    EXPECT_EQ (stateText ("uiLfoShape1"), "0.0000,1.0000,0.5000,2;1.0000,0.0000,0.0000");
    EXPECT_EQ (store->lfoShape (0).size(), 2u);
    EXPECT_EQ (store->lfoShape (0)[0].level, 1.0f);
    EXPECT_EQ (recorder.stateRevision(), 1u);
    EXPECT_EQ (recorder.modulationRevision(), 0u);

    store->setTrackerShape (3, { { 0.5f, 0.5f, 0.0f, -1 } });
    EXPECT_EQ (stateText ("uiTrackerShape4"), "0.5000,0.5000,0.0000");
    store->setEnvelopeNodes (17, { { 0.3f, 0.4f, 0.0f, -1 } });
    EXPECT_EQ (stateText ("uiEnvNodes-sub-amp"), "0.3000,0.4000,0.0000");
    EXPECT_EQ (recorder.stateRevision(), 3u);

    // Each index is just past an end of its range: LFOs run 0..5, trackers start at 0 and
    // envelopes run 0..17. Reading out of range gives an empty list.
    store->setLfoShape (6, { { 0.5f, 0.5f, 0.0f, -1 } });
    store->setTrackerShape (-1, { { 0.5f, 0.5f, 0.0f, -1 } });
    store->setEnvelopeNodes (18, { { 0.5f, 0.5f, 0.0f, -1 } });
    EXPECT_EQ (recorder.stateRevision(), 3u) << "indices out of range are ignored";
    EXPECT_TRUE (store->lfoShape (6).empty());
    EXPECT_TRUE (store->envelopeNodes (-1).empty());

    store->setLfoShape (0, {});
    EXPECT_EQ (stateText ("uiLfoShape1"), "");
    EXPECT_TRUE (store->lfoShape (0).empty());

    EXPECT_EQ (curvestore::envelopeNodesKey (8).toString(), "uiEnvNodes-filter");
    EXPECT_EQ (curvestore::lfoShapeKey (5).toString(), "uiLfoShape6");
    EXPECT_EQ (curvestore::trackerShapeKey (0).toString(), "uiTrackerShape1");
}

TEST_F (CurveStoreTest, RestoreReadsEveryCurveFromItsKey)
{
    params.tree.state.setProperty ("uiLfoShape2", "0.1,0.2,0.3,4;0.6,0.7,0.8", nullptr);
    params.tree.state.setProperty ("uiTrackerShape1", "0.5,0.5,0", nullptr);
    params.tree.state.setProperty ("uiEnvNodes-modenv3", "0.05,1,0;0.5,0.5,0,2", nullptr);
    // LFO 0 gets a curve first; otherwise an empty shape after the restore would prove nothing.
    store->setLfoShape (0, { { 0.5f, 0.5f, 0.0f, -1 } });
    params.tree.state.removeProperty ("uiLfoShape1", nullptr); // a missing property empties the curve

    store->readLfoShapesFromState();
    store->readTrackerShapesFromState();
    store->readEnvelopeCurvesFromState();

    EXPECT_TRUE (store->lfoShape (0).empty());
    EXPECT_EQ (store->lfoShape (1), (std::vector<CurveNode> { { 0.1f, 0.2f, 0.3f, 4 }, { 0.6f, 0.7f, 0.8f, -1 } }));
    EXPECT_EQ (store->trackerShape (0).size(), 1u);
    EXPECT_EQ (store->envelopeNodes (2).size(), 2u);
    // Link 2 comes from the restored envelope and link 4 from the restored LFO shape, so links
    // count as used after a restore as well as after a set.
    EXPECT_TRUE (store->isNodeLinkUsed (2));
    EXPECT_TRUE (store->isNodeLinkUsed (4));

    store->acquireForAudio();
    const auto& table = store->audioEnvelopeNodes (2);
    ASSERT_EQ (table.count, 2);
    // The text put this node at 0.05. The render table lifts positions below 0.2 up to 0.2, which
    // keeps nodes out of the delay zone.
    EXPECT_EQ (table.nodes[0].x, 0.2f) << "the render table was rebuilt";
    EXPECT_EQ (store->audioLfoShape (1).count, 2);
}

TEST_F (CurveStoreTest, RenderTablesHoldTheFirst26NodesOutsideTheDelayZone)
{
    // 32 nodes in all. Sorted, they are 0.1, then 0.50 to 0.79, then 1.0. The table takes the
    // first 26: 0.1 moved to 0.2, then 25 nodes up to 0.74, so the node at 1.0 does not get in.
    std::vector<CurveNode> nodes;
    nodes.push_back ({ 0.1f, 0.5f, 1.0f, 3 });
    nodes.push_back ({ 1.0f, 0.5f, 0.0f, -1 });
    for (int i = 0; i < 30; ++i)
        nodes.push_back ({ 0.5f + (float) i / 100.0f, 0.25f, 0.0f, -1 });

    store->setEnvelopeNodes (5, nodes);
    EXPECT_EQ (store->envelopeNodes (5)[0].x, 0.1f) << "stored as given";

    EXPECT_EQ (store->audioEnvelopeNodes (5).count, 0) << "not before the audio thread takes it";
    store->acquireForAudio();

    const auto& table = store->audioEnvelopeNodes (5);
    ASSERT_EQ (table.count, 26);
    EXPECT_EQ (table.nodes[0], (CurveNode { 0.2f, 0.5f, 1.0f, 3 }));
    EXPECT_EQ (table.nodes[25].x, 0.5f + 24.0f / 100.0f);

    // A node at the very end is pulled just below 1 in the render table.
    store->setEnvelopeNodes (5, { { 1.0f, 0.5f, 0.0f, -1 } });
    store->acquireForAudio();
    EXPECT_EQ (store->audioEnvelopeNodes (5).nodes[0].x, 0.99999f);
}

TEST_F (CurveStoreTest, RoutesOfALinkAreClearedWhenItsLastNodeGoes)
{
    // Two routes on link 4 and one on link 5, so that clearing one link can be told apart from
    // clearing the other.
    matrix->setRouteAmount ("lfo1", "node5-level", 0.5f);
    matrix->setRouteAmount ("macro2", "node5-curve", -0.5f);
    matrix->setRouteAmount ("lfo1", "node6-level", 0.5f);

    store->setLfoShape (2, withLink (5));
    store->setEnvelopeNodes (0, withLink (4));
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node5-level"), 0.5f);
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node6-level"), 0.5f);

    // Envelope 1 takes link 4 before envelope 0 lets go of it, so the link is never without a
    // user. In the opposite order the routes would be cleared in between.
    store->setEnvelopeNodes (1, withLink (4));
    store->setEnvelopeNodes (0, {});
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node5-level"), 0.5f) << "envelope 1 still uses the link";

    store->setEnvelopeNodes (1, withLink (-1));
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node5-level"), 0.0f);
    EXPECT_EQ (matrix->getRouteAmount ("macro2", "node5-curve"), 0.0f);
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node6-level"), 0.5f) << "the LFO keeps link 5 in use";

    // Removing a link from an LFO clears nothing by itself; the next envelope set does.
    store->setLfoShape (2, {});
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node6-level"), 0.5f);
    // Envelope 9 never held link 5, so setting an envelope checks links used elsewhere too, not
    // just those of the curve it replaces.
    store->setEnvelopeNodes (9, {});
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", "node6-level"), 0.0f);
}

TEST_F (CurveStoreTest, OnlyEnvelopeAndLfoNodesUseLinks)
{
    store->setTrackerShape (0, withLink (7));
    EXPECT_FALSE (store->isNodeLinkUsed (7)) << "tracker shapes do not count";

    std::vector<CurveNode> nodes;
    // Link 8 sits on the 27th node, one past what an envelope's render table holds. The positions
    // rise, so sorting leaves it there.
    for (int i = 0; i < 27; ++i)
        nodes.push_back ({ (float) i / 100.0f, 0.5f, 0.0f, i == 26 ? 8 : -1 });
    store->setEnvelopeNodes (3, nodes);
    EXPECT_FALSE (store->isNodeLinkUsed (8)) << "only an envelope's first 26 nodes count";

    // The same list goes to an LFO with link 8 removed and link 9 on a 28th node, within the 64 an
    // LFO shape can hold.
    nodes.back().link = -1;
    nodes.push_back ({ 0.99f, 0.5f, 0.0f, 9 });
    store->setLfoShape (4, nodes);
    EXPECT_TRUE (store->isNodeLinkUsed (9)) << "an LFO's 28th node counts";
    EXPECT_FALSE (store->isNodeLinkUsed (16));
    EXPECT_FALSE (store->isNodeLinkUsed (-1));
}

TEST_F (CurveStoreTest, ClaimingALinkClearsItsRoutes)
{
    // Link 0 is taken, so the lowest free link is 1, whose routes are those of node 2. The route
    // set below is a leftover of an earlier use; a claim clears it so that a new node does not
    // start out modulated.
    store->setEnvelopeNodes (0, withLink (0));
    matrix->setRouteAmount ("velocity", "node2-level", 0.3f);
    EXPECT_EQ (store->claimFreeNodeLink(), 1);
    EXPECT_EQ (matrix->getRouteAmount ("velocity", "node2-level"), 0.0f);

    std::vector<CurveNode> nodes;
    // One LFO takes all 16 links, leaving none to claim.
    for (int link = 0; link < 16; ++link)
        nodes.push_back ({ (float) link / 16.0f, 0.5f, 0.0f, link });
    store->setLfoShape (0, nodes);
    matrix->setRouteAmount ("velocity", "node2-level", 0.3f);

    // Read after the route is set, because setting a route bumps this revision itself.
    const auto revision = recorder.modulationRevision();
    EXPECT_EQ (store->claimFreeNodeLink(), -1);
    EXPECT_EQ (matrix->getRouteAmount ("velocity", "node2-level"), 0.3f) << "nothing is cleared";
    EXPECT_EQ (recorder.modulationRevision(), revision);
}

TEST_F (CurveStoreTest, CopyingAnEnvelopeCopiesParametersAndNodesWithoutLinks)
{
    params.set ("modenv1-attack", 0.1f);
    params.set ("modenv1-mode", 0.9f);
    params.set ("modenv1-trigger", 0.2f);
    // The node has a link so that the copy can be seen to drop it: two nodes with one link would
    // share their routes.
    store->setEnvelopeNodes (0, { { 0.3f, 0.6f, 1.0f, 5 } });
    const auto revision = recorder.stateRevision();

    // Copying onto itself, to an index past the last envelope or from a negative one does nothing,
    // not even a state revision.
    store->copyEnvelope (0, 0);
    store->copyEnvelope (0, 18);
    store->copyEnvelope (-1, 3);
    EXPECT_EQ (recorder.stateRevision(), revision);
    EXPECT_FLOAT_EQ (params.get ("modenv4-attack"), 0.5f);

    store->copyEnvelope (0, 3);
    EXPECT_FLOAT_EQ (params.get ("modenv4-attack"), 0.1f);
    EXPECT_FLOAT_EQ (params.get ("modenv4-mode"), 0.9f);
    EXPECT_FLOAT_EQ (params.get ("modenv4-trigger"), 0.2f);
    EXPECT_EQ (store->envelopeNodes (3), (std::vector<CurveNode> { { 0.3f, 0.6f, 1.0f, -1 } }));
    EXPECT_EQ (stateText ("uiEnvNodes-modenv4"), "0.3000,0.6000,1.0000");

    store->copyEnvelope (0, 6); // modenv7 has no parameters here: only the nodes move
    EXPECT_EQ (store->envelopeNodes (6).size(), 1u);
}

TEST_F (CurveStoreTest, CopyingAnLfoCopiesItsParametersAndShape)
{
    params.set ("lfo1-rate", 0.9f);
    params.set ("lfo1-wave", 0.1f);
    store->setLfoShape (0, { { 0.0f, 0.5f, 0.0f, 3 }, { 1.0f, 1.0f, 0.0f, -1 } });

    // "lfo1-only" has no counterpart under lfo2, so the copy has to pass over it and still carry
    // the others across.
    store->copyLfo (0, 1);
    EXPECT_FLOAT_EQ (params.get ("lfo2-rate"), 0.9f);
    EXPECT_FLOAT_EQ (params.get ("lfo2-wave"), 0.1f);
    EXPECT_FLOAT_EQ (params.get ("lfo10-rate"), 0.5f);
    EXPECT_EQ (store->lfoShape (1).size(), 2u);
    EXPECT_EQ (store->lfoShape (1)[0].link, -1);

    // A target past the last LFO and a copy onto itself are both ignored.
    store->copyLfo (1, 6);
    store->copyLfo (2, 2);
    EXPECT_TRUE (store->lfoShape (2).empty());

    // With either parameter missing, nothing is written.
    curvestore::copyParameterValue (params.tree, "lfo1-rate", "missing");
    curvestore::copyParameterValue (params.tree, "missing", "lfo1-rate");
    EXPECT_FLOAT_EQ (params.get ("lfo1-rate"), 0.9f);
}

TEST_F (CurveStoreTest, TheAudioViewChangesOnlyWhenTaken)
{
    store->acquireForAudio();
    EXPECT_EQ (store->audioLfoShape (0).count, 0);

    // Three sets without a take in between: the reader skips the first two and gets the newest,
    // 0.3.
    store->setLfoShape (0, withLink (-1, 0.1f));
    store->setLfoShape (0, withLink (-1, 0.2f));
    store->setLfoShape (0, withLink (-1, 0.3f));
    EXPECT_EQ (store->audioLfoShape (0).count, 0);

    store->acquireForAudio();
    ASSERT_EQ (store->audioLfoShape (0).count, 1);
    EXPECT_EQ (store->audioLfoShape (0).nodes[0].x, 0.3f);

    // Only a tracker changes here, yet the LFO shape has to survive the next take. A hand-over
    // that carried just the latest edit would lose it.
    store->setTrackerShape (2, withLink (-1, 0.7f));
    store->acquireForAudio();
    EXPECT_EQ (store->audioTrackerShape (2).nodes[0].x, 0.7f);
    EXPECT_EQ (store->audioLfoShape (0).nodes[0].x, 0.3f);
}

// A writer replaces LFO, tracker and envelope curves back to back while a reader
// takes them once per "block" and evaluates them as the audio thread does. Each
// curve written derives its count and every node from one generation number, so
// a curve rewritten while it is read would show mismatching nodes.
TEST (ConcurrencyCurves, TheAudioViewIsNeverTorn)
{
    test::StoreRecorder recorder;
    test::ParameterTree params ({});
    auto matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);
    auto store = std::make_unique<CurveStore> (params.tree, *matrix, recorder.revisions);
    constexpr int generations = 3000;
    std::atomic<bool> done { false };

    // Generation 130, for example, gives 1 + 130 % 64 = 3 nodes, all at level 0.13. Positions stay
    // below 1 and rise, so storing does not reorder them.
    auto makeCurve = [] (int generation)
    {
        std::vector<CurveNode> nodes;
        const int count = 1 + generation % 64;
        const float level = (float) (generation % 1000) / 1000.0f;
        for (int i = 0; i < count; ++i)
            nodes.push_back ({ (float) i / 64.0f, level, 0.0f, -1 });
        return nodes;
    };

    // Recovers the generation from the first level and checks the count and the other levels
    // against it. Levels can be compared exactly, since they are copies of one float. An empty
    // curve passes: it has not been written yet. The capacity covers render tables, which hold
    // fewer nodes: generation 40 makes 41 nodes, but a table of 26 must show 26.
    auto consistent = [] (const CurveNode* nodes, int count, int capacity)
    {
        if (count == 0)
            return true;
        const float level = nodes[0].level;
        const int generation = (int) std::lround (level * 1000.0f);
        if (count != std::min (1 + generation % 64, capacity))
            return false;
        for (int i = 0; i < count; ++i)
            if (nodes[i].level != level)
                return false;
        return true;
    };

    std::thread writer ([&]
    {
        for (int g = 0; g < generations; ++g)
        {
            // The wrap at 1000 has to happen before the count is derived, because the level
            // repeats after 1000. Passing 1000 itself would give 41 nodes at level 0, which the
            // reader would take for generation 0 and its single node.
            const auto nodes = makeCurve (g % 1000);
            store->setLfoShape (0, nodes);
            store->setTrackerShape (g % 2, nodes);
            if (g % 8 == 0)
                store->setEnvelopeNodes (g % 3, nodes);
        }
        done.store (true);
    });

    // Mismatches are counted rather than asserted in the loop: an early return would destroy a
    // thread that is still joinable, which ends the program.
    long torn = 0, blocks = 0;
    double checksum = 0.0;

    // At least 100 blocks run even when the writer finishes first.
    while (! done.load() || blocks < 100)
    {
        store->acquireForAudio();
        ++blocks;

        // Read the views over and over, as a block of samples would.
        for (int pass = 0; pass < 16; ++pass)
        {
            // LFO 0 is rewritten in every generation, so it gets extra reads, where a tear is most
            // likely to show.
            for (int sample = 0; sample < 8; ++sample)
            {
                const auto& curve = store->audioLfoShape (0);
                torn += consistent (curve.nodes.data(), curve.count, 64) ? 0 : 1;
            }

            for (int lfo = 0; lfo < curvestore::lfoCount; ++lfo)
            {
                const auto& curve = store->audioLfoShape (lfo);
                torn += consistent (curve.nodes.data(), curve.count, 64) ? 0 : 1;
                // One evaluation that is not finite leaves the sum not finite, so the check after
                // the loop catches it.
                checksum += curves::evaluateNodes (curve.nodes.data(), curve.count, 0.5f, nullptr, nullptr);
            }
            for (int tracker = 0; tracker < curvestore::trackerCount; ++tracker)
            {
                const auto& curve = store->audioTrackerShape (tracker);
                torn += consistent (curve.nodes.data(), curve.count, 64) ? 0 : 1;
            }
            for (int envelope = 0; envelope < curvestore::envelopeCount; ++envelope)
            {
                const auto& table = store->audioEnvelopeNodes (envelope);
                torn += consistent (table.nodes.data(), table.count, maxEnvelopeUserNodes) ? 0 : 1;
            }
        }
    }

    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_TRUE (std::isfinite (checksum));
    // With the writer joined, one more take must show its last curve: g = 2999 wraps to 999, and 1
    // + 999 % 64 = 40 nodes.
    store->acquireForAudio();
    EXPECT_EQ (store->audioLfoShape (0).count, 1 + ((generations - 1) % 1000) % 64);
}
} // namespace brevalon
