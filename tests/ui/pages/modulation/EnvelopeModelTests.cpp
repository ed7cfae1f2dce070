// The envelope curve model on a hosted processor: its display list and stage
// marks, what may be edited, edits written back to the stage parameters and
// the curve store, typed times and its time window.

#include "ModulatorTestSupport.h"

#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // The parameters are stepped, so a time set through this comes back slightly off. Tests
    // therefore compare with the time read back, or allow a tolerance.
    float freeValue (float seconds)
    {
        return curves::secondsToNormalised (seconds);
    }

    class EnvelopeModelTest : public test::ModulatorTest
    {
    protected:
        // The model member is built before this body runs, so it first sees the default stage
        // times. The view is reset after the parameters are set, to fit the window to these times:
        // 0.2 + 0.05 + 0.3 + 0.4 = 0.95 s after the delay, shown in a span of 1.1 times that,
        // about 1.045 s. The immediate animateView call then puts the window there without easing.
        EnvelopeModelTest()
        {
            // Stage times of ENV 1 that are all well inside the time law.
            set ("modenv1-sync", 0.0f);
            set ("modenv1-delay", freeValue (0.1f));
            set ("modenv1-attack", freeValue (0.2f));
            set ("modenv1-hold", freeValue (0.05f));
            set ("modenv1-decay", freeValue (0.3f));
            set ("modenv1-sustain", 0.6f);
            set ("modenv1-release", freeValue (0.4f));
            set ("modenv1-curve-attack", 0.7f);
            set ("modenv1-curve-decay", 0.3f);
            set ("modenv1-curve-release", 0.5f);
            model.resetView();
            model.animateView (0.0, true);
        }

        // Stage times as the stepped parameters hold them.
        float seconds (const char* id) { return curves::normalisedToSeconds (value (id)); }

        // One gesture counter per parameter the model writes.
        struct Gestures
        {
            // Counting starts at construction, so a test creates this after its setup and just
            // before the edit it wants to measure.
            explicit Gestures (EnvelopeModelTest& t)
            {
                for (const auto& id : t.model.parameterIds())
                    counters.push_back (std::make_unique<test::GestureCounter> (*t.parameter (id)));
            }
            int begins() const
            {
                int n = 0;
                for (const auto& c : counters)
                    n += c->begins;
                return n;
            }
            // True when no parameter was left with a gesture begun but not ended.
            bool balanced() const
            {
                for (const auto& c : counters)
                    if (! c->balanced())
                        return false;
                return true;
            }
            // Held by pointer so that a counter keeps its address while the vector grows.
            std::vector<std::unique_ptr<test::GestureCounter>> counters;
        };

        // Index 0 is the envelope whose parameters start with modenv1 and whose user nodes are in
        // slot 0 of the curve store.
        EnvelopeCurveModel model { processor, processor.parameters, 0 };
    };
} // namespace

TEST_F (EnvelopeModelTest, TheDisplayListHoldsTheStagesAndTheUserNodesInThem)
{
    auto d = model.displayNodes();
    ASSERT_EQ (d.nodes.size(), 6u);
    // The marks give the list index of each stage point in turn: start, delay end, attack end,
    // hold end, sustain and release end. Without user nodes they are simply 0 to 5.
    EXPECT_EQ (d.marks, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
    const float delay = seconds ("modenv1-delay"), attack = seconds ("modenv1-attack"), hold = seconds ("modenv1-hold"),
                decay = seconds ("modenv1-decay"), release = seconds ("modenv1-release");
    EXPECT_NEAR (attack, 0.2f, 1.0e-3);
    // Node times are running sums of the stage times, starting from 0 at the note start.
    const float t[] { 0.0f, delay, delay + attack, delay + attack + hold, delay + attack + hold + decay,
                      delay + attack + hold + decay + release };
    const float level[] { 0.0f, 0.0f, 1.0f, 1.0f, 0.6f, 0.0f };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (d.nodes[i].x, t[i], 1.0e-5) << i;
        EXPECT_NEAR (d.nodes[i].level, level[i], 1.0e-6) << i;
    }
    // The length leaves out the delay.
    EXPECT_NEAR (model.length(), attack + hold + decay + release, 1.0e-5);

    // A stored node at 0.3 sits in the attack at half its span; one at 0.7 in the decay.
    processor.curveStore.setEnvelopeNodes (0, { { 0.3f, 0.4f, 0.0f, -1 }, { 0.7f, 0.9f, 0.0f, 2 } });
    d = model.displayNodes();
    ASSERT_EQ (d.nodes.size(), 8u);
    // The user nodes take indices 2 and 5, so the attack end moves to 3, the hold end to 4, the
    // sustain to 6 and the release end to 7. Code that needs a stage point must go through the
    // marks and not assume a fixed index.
    EXPECT_EQ (d.marks, (std::array<int, 6> { 0, 1, 3, 4, 6, 7 }));
    EXPECT_NEAR (d.nodes[2].x, delay + 0.5f * attack, 1.0e-5);
    EXPECT_NEAR (d.nodes[5].x, t[3] + 0.5f * decay, 1.0e-5);
    EXPECT_EQ (d.nodes[5].link, 2);
    // A user node has no stage and gives -1; a stage node gives its position in the marks, so
    // index 6 is stage 4, the sustain.
    EXPECT_EQ (model.stageOf (2), -1);
    EXPECT_EQ (model.stageOf (6), 4);

    // Canvas x: the window starts after the delay.
    const auto nodes = model.nodes();
    // Canvas x runs from 0 to 1 across the window. The start node lies before the window and gets
    // a negative x, while the release end lands at length / (1.1 * length), about 0.909.
    EXPECT_NEAR (nodes[1].x, 0.0f, 1.0e-6) << "the delay end at the left edge";
    EXPECT_LT (nodes[0].x, 0.0f);
    EXPECT_NEAR (nodes.back().x, 1.0f / 1.1f, 1.0e-4);
    // timeOf adds the delay back, so it returns the same absolute time as the display list.
    EXPECT_NEAR (model.timeOf (nodes[6].x), t[4], 1.0e-5);

    // Hold 0: the hold end stands on the attack end.
    set ("modenv1-hold", 0.0f);
    processor.curveStore.setEnvelopeNodes (0, {});
    d = model.displayNodes();
    EXPECT_FLOAT_EQ (d.nodes[3].x, d.nodes[2].x);
}

TEST_F (EnvelopeModelTest, WhatEachKindOfNodeAllows)
{
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, -1 } }); // a user node in the decay, index 4
    // A node's curve belongs to the segment that ends at it. The hold end has no handle for that
    // reason: its segment runs flat at level 1. User nodes bend up to 3, stage nodes up to 1.
    struct Case
    {
        int index;
        const char* kind;
        bool move, remove, level, handle;
        float limit;
    };
    const Case cases[] {
        { 0, "start", false, false, false, false, 1.0f },  { 1, "delay end", false, false, false, false, 1.0f },
        { 2, "attack end", true, false, false, true, 1.0f }, { 3, "hold end", true, false, false, false, 1.0f },
        { 4, "user", true, true, true, true, 3.0f },       { 5, "sustain", true, false, true, true, 1.0f },
        { 6, "release end", true, false, false, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (model.canMoveNode (c.index), c.move) << c.kind;
        EXPECT_EQ (model.canDeleteNode (c.index), c.remove) << c.kind;
        EXPECT_EQ (model.canEditLevel (c.index), c.level) << c.kind;
        EXPECT_EQ (model.hasCurveHandle (c.index), c.handle) << c.kind;
        EXPECT_FLOAT_EQ (model.curveLimit (c.index), c.limit) << c.kind;
    }
    EXPECT_TRUE (model.canMoveNode (99)) << "outside the list";

    // With hold 0 the hold end hides behind the attack end.
    set ("modenv1-hold", 0.0f);
    EXPECT_FALSE (model.canMoveNode (3));
    EXPECT_TRUE (model.canMoveNode (2));
    EXPECT_FALSE (model.hasCurveHandle (3));

    // Inserting: only between the delay end and the last node.
    const auto nodes = model.nodes();
    // Both ends are exclusive: a position exactly on the delay end or on the last node is refused.
    EXPECT_FALSE (model.canInsertAt (nodes, nodes[1].x));
    EXPECT_TRUE (model.canInsertAt (nodes, nodes[1].x + 0.01f));
    EXPECT_FALSE (model.canInsertAt (nodes, nodes.back().x));
}

TEST_F (EnvelopeModelTest, AStageNodeMoveShiftsTheLaterStages)
{
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, -1 } });
    const float hold = seconds ("modenv1-hold"), decay = seconds ("modenv1-decay"), release = seconds ("modenv1-release");
    const auto storedBefore = processor.curveStore.envelopeNodes (0);

    auto nodes = model.nodes();
    const float dx = 0.05f;
    auto target = nodes[2];
    target.x += dx;
    // moveNode changes the list it is given and nothing else, which is why the loop below can
    // still compare with the model's old positions. The edit reaches the parameters in setNodes.
    model.moveNode (nodes, 2, target, false, 8, 8);
    for (size_t i = 2; i < nodes.size(); ++i)
        EXPECT_NEAR (nodes[i].x, model.nodes()[i].x + dx, 1.0e-6) << i;

    Gestures gestures (*this);
    model.setNodes (nodes);
    // A canvas distance becomes time through the span: 0.05 * 1.045 s lengthens the attack by
    // about 52 ms. The later stages keep their durations and just start later.
    EXPECT_NEAR (seconds ("modenv1-attack"), 0.2f + dx * model.visibleSpan(), 1.0e-4);
    EXPECT_NEAR (seconds ("modenv1-hold"), hold, 1.0e-5);
    EXPECT_NEAR (seconds ("modenv1-decay"), decay, 1.0e-5);
    EXPECT_NEAR (seconds ("modenv1-release"), release, 1.0e-5);
    EXPECT_EQ (gestures.begins(), 1) << "only the attack changed, in one complete gesture";
    EXPECT_TRUE (gestures.balanced());

    const auto stored = processor.curveStore.envelopeNodes (0);
    ASSERT_EQ (stored.size(), 1u);
    // User nodes are stored relative to their stage, so shifting the decay as a whole must not
    // change what is stored.
    EXPECT_NEAR (stored[0].x, storedBefore[0].x, 1.0e-5) << "the decay's user node keeps its fraction";

    // The stage end cannot pass the window's right edge unless the node before is past it.
    nodes = model.nodes();
    target = nodes[6];
    target.x = 5.0f;
    model.moveNode (nodes, 6, target, false, 8, 8);
    // The release end still stands inside the window, so the drag to 5.0 stops at the right edge.
    EXPECT_FLOAT_EQ (nodes[6].x, 1.0f);

    // The sustain node moves in time and level; the level is clamped.
    nodes = model.nodes();
    target = nodes[5];
    target.level = 1.5f;
    model.moveNode (nodes, 5, target, false, 8, 8);
    EXPECT_FLOAT_EQ (nodes[5].level, 1.0f);
}

TEST_F (EnvelopeModelTest, SetNodesRoundTripsAndWritesOnlyWhatChanged)
{
    processor.curveStore.setEnvelopeNodes (0, { { 0.3f, 0.4f, 1.5f, 3 }, { 0.9f, 0.2f, -0.5f, -1 } });
    // Read after the setup write, so a later difference can come from setNodes alone.
    const auto revision = processor.revisions.stateRevision.load();
    {
        Gestures gestures (*this);
        model.setNodes (model.nodes());
        EXPECT_EQ (gestures.begins(), 0) << "an unchanged list writes nothing";
        EXPECT_EQ (processor.revisions.stateRevision.load(), revision) << "nor the curve store";
    }

    // A user node moved and a stage curve bent: the store and one curve parameter change.
    auto nodes = model.nodes();
    // Order here: start, delay end, user node, attack end, hold end, sustain, user node in the
    // release, release end.
    ASSERT_EQ (nodes.size(), 8u);
    nodes[2].level = 0.55f;
    nodes[3].curve = -0.5f; // the attack end: its segment's curve
    Gestures gestures (*this);
    model.setNodes (nodes);
    // The curve is mapped around the middle of the parameter range: -0.5 gives 0.5 - 0.245 =
    // 0.255.
    EXPECT_NEAR (value ("modenv1-curve-attack"), 0.5f - 0.49f * 0.5f, 1.0e-6);
    // The changed level of the user node goes to the curve store and opens no parameter gesture.
    EXPECT_EQ (gestures.begins(), 1);
    auto stored = processor.curveStore.envelopeNodes (0);
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_NEAR (stored[0].x, 0.3f, 1.0e-5);
    EXPECT_NEAR (stored[0].level, 0.55f, 1.0e-6);
    EXPECT_EQ (stored[0].link, 3);
    EXPECT_NEAR (stored[1].curve, -0.5f, 1.0e-6);

    // An inserted node lands in its stage; the marks after it shift.
    nodes = model.nodes();
    auto inserted = nodes[4];
    // The inserted node starts as a copy of the hold end, so its position, level and link are
    // replaced before it goes in ahead of the sustain node.
    inserted.x = (nodes[4].x + nodes[5].x) / 2.0f; // in the decay, before the sustain node
    inserted.level = 0.8f;
    inserted.link = -1;
    nodes.insert (nodes.begin() + 5, inserted);
    model.setNodes (nodes);
    stored = processor.curveStore.envelopeNodes (0);
    ASSERT_EQ (stored.size(), 3u);
    // setNodes turns the canvas position back into a stored one: the middle of the decay is 0.7,
    // the same value that the display test places there.
    EXPECT_NEAR (stored[1].x, 0.7f, 1.0e-4) << "half way through the decay";
    EXPECT_NEAR (seconds ("modenv1-decay"), 0.3f, 1.0e-4);

    // Fewer than six nodes: ignored.
    nodes.resize (5);
    // Five entries cannot hold the six stage points, so the list is dropped as a whole and the
    // three stored nodes stay.
    model.setNodes (nodes);
    EXPECT_EQ (processor.curveStore.envelopeNodes (0).size(), 3u);

    // Synced, the stage values are the middles of their division bands, which
    // the stepped parameters hold only to their nearest step: an unchanged
    // list still writes nothing.
    set ("modenv1-sync", 1.0f);
    // 12.5 / 24 is the middle of band 12 when the range is cut into 24 equal bands, counted from
    // 0.
    for (const char* id : { "modenv1-delay", "modenv1-attack", "modenv1-hold", "modenv1-decay", "modenv1-release" })
        set (id, 12.5f / 24.0f);
    // A fresh set of counters, because the earlier one is still alive and has already counted the
    // curve edit.
    Gestures synced (*this);
    model.setNodes (model.nodes());
    EXPECT_EQ (synced.begins(), 0);
}

TEST_F (EnvelopeModelTest, TheUserNodesStopAtWhatTheEngineHolds)
{
    std::vector<CurveNode> user;
    // The positions run from 0.6 to just under 0.79, so the whole set falls in the decay and the
    // attack stays free for the extra node below.
    for (int i = 0; i < maxEnvelopeUserNodes; ++i)
        user.push_back ({ 0.6f + 0.19f * (float) i / (float) maxEnvelopeUserNodes, 0.5f, 0.0f, -1 });
    processor.curveStore.setEnvelopeNodes (0, user);
    auto nodes = model.nodes();
    ASSERT_EQ ((int) nodes.size(), 6 + maxEnvelopeUserNodes);
    // Position 0.1 lies in the attack, between the delay end and the last node, so the refusal
    // comes from the count. The same position is accepted at the end of the test, once the store
    // is empty.
    EXPECT_FALSE (model.canInsertAt (nodes, 0.1f)) << "a 27th node would be stored, neither shown nor played";

    // A list with a 27th user node (in the attack) stores 26.
    auto extra = nodes[1];
    extra.x = (nodes[1].x + nodes[2].x) / 2.0f;
    extra.level = 0.3f;
    nodes.insert (nodes.begin() + 2, extra);
    model.setNodes (nodes);
    // setNodes keeps the limit on its own and does not rely on callers asking canInsertAt first.
    EXPECT_EQ ((int) processor.curveStore.envelopeNodes (0).size(), maxEnvelopeUserNodes);

    processor.curveStore.setEnvelopeNodes (0, {});
    EXPECT_TRUE (model.canInsertAt (model.nodes(), 0.1f));
}

TEST_F (EnvelopeModelTest, ADragIsOneGesturePerParameterFromPressToRelease)
{
    Gestures gestures (*this);
    // The group reports totals over the parameters, so the attack gets its own counter to tell
    // begins, ends and changes apart.
    test::GestureCounter attack (*parameter ("modenv1-attack"));
    // From here until endDrag, setNodes leaves the gesture it opens on a parameter running.
    // Outside a drag, each call begins and ends its own.
    model.beginDrag();
    for (int step = 1; step <= 4; ++step)
    {
        // Each step starts from what the previous one wrote, so the attack grows four times and
        // the host sees four changes inside one gesture.
        auto nodes = model.nodes();
        auto target = nodes[2];
        target.x += 0.01f;
        model.moveNode (nodes, 2, target, false, 8, 8);
        model.setNodes (nodes);
    }
    EXPECT_EQ (attack.begins, 1);
    EXPECT_EQ (attack.ends, 0) << "still pressed";
    EXPECT_EQ (attack.changes, 4);
    model.endDrag();
    EXPECT_EQ (attack.ends, 1);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (EnvelopeModelTest, TypedTimes)
{
    struct Case
    {
        const char* text;
        bool accepted;
        float seconds;
    };
    // A number without a unit is milliseconds, so 250 is 0.25 s and 1e3 is 1 s. The unit ignores
    // case and surrounding spaces. A decimal comma, an unknown unit, an empty text or a unit
    // without a number is refused. 500 S is accepted but held to the limit of 100 s.
    const Case cases[] {
        { "250", true, 0.25f },  { "1.5s", true, 1.5f },  { "1.5 s", true, 1.5f }, { "1e3", true, 1.0f },
        { " 40ms ", true, 0.04f }, { "1,5", false, 0.0f }, { "12x", false, 0.0f },  { "", false, 0.0f },
        { "s", false, 0.0f },    { "500 S", true, 100.0f },
    };
    for (const auto& c : cases)
    {
        // An accepted time can widen the window, so each case starts again from the fitted view.
        model.resetView();
        model.animateView (0.0, true);
        // A marker value: refused text must leave the caller's x untouched.
        float x = 0.123f;
        EXPECT_EQ (model.parseTime (c.text, x), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_NEAR (model.timeOf (x), c.seconds, 1.0e-4) << c.text;
        else
            EXPECT_FLOAT_EQ (x, 0.123f) << c.text;
    }

    // A time beyond the window widens it at once, so that it maps inside.
    model.resetView();
    model.animateView (0.0, true);
    float x = 0.0f;
    ASSERT_TRUE (model.parseTime ("5s", x));
    // The time after the delay is 5 - 0.1 = 4.9 s and the new span is 1.1 times that, about 5.39
    // s. The typed time therefore lands where the release end sits in a fitted view.
    EXPECT_NEAR (x, 1.0f / 1.1f, 1.0e-4);
    EXPECT_NEAR (model.visibleSpan(), (5.0f - model.stageTimes().delay) * 1.1f, 1.0e-4);

    for (auto [seconds, text] : { std::pair { 0.0001f, "0.10 ms" }, std::pair { 0.0042f, "4.20 ms" }, std::pair { 0.0421f, "42.1 ms" },
                                  std::pair { 0.25f, "250 ms" }, std::pair { 1.5f, "1.500 s" }, std::pair { 12.345f, "12.35 s" } })
    {
        // timeText takes a canvas x and not a time. Several of these times lie left or right of
        // the window, so the conversion both ways must work beyond 0 to 1.
        EXPECT_EQ (model.timeText (model.xOf (seconds)), text) << seconds;
    }
    // Times before the note start read as zero instead of showing a minus sign.
    EXPECT_EQ (model.timeText (model.xOf (-1.0f)), "0.00 ms");

    // Nudging scales the time after the delay by 1.5 % a step.
    const float x0 = model.xOf (model.stageTimes().delay + 0.2f);
    // Ten steps multiply the 0.2 s after the delay by exp (10 * 0.015), about 1.162, giving 0.232
    // s.
    EXPECT_NEAR (model.timeOf (model.nudgeTime (x0, 10)) - model.stageTimes().delay, 0.2f * std::exp (0.15f), 1.0e-4);
    const float delay = model.stageTimes().delay;
    // A distance of zero stays zero however it is scaled, so nudging cannot move a point off the
    // delay end.
    EXPECT_NEAR (model.timeOf (model.nudgeTime (model.xOf (delay), -1)), delay, 1.0e-5) << "at the delay: stays";
}

TEST_F (EnvelopeModelTest, ResetPutsBackTheDefaultsAsOneGestureEach)
{
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, -1 } });
    // Moves a parameter that the fixture leaves alone, so the reset has to cover more than times
    // and curves.
    set ("modenv1-mode", 0.9f);
    Gestures gestures (*this);
    model.resetToDefault();
    EXPECT_TRUE (processor.curveStore.envelopeNodes (0).empty());
    for (const auto& id : model.parameterIds())
    {
        auto* p = parameter (id);
        // Switches and continuous parameters have their defaults in separate tables, so the type
        // decides which one to ask.
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        EXPECT_NEAR (p->getValue(), isSwitch ? (switchDefaultFor (id.toRawUTF8()) ? 1.0f : 0.0f) : defaultValueFor (id.toRawUTF8()),
                     1.0e-5)
            << id;
    }
    EXPECT_GE (gestures.begins(), 8);
    EXPECT_TRUE (gestures.balanced());

    // An envelope whose tree has no "-hold" parameter skips it.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // This tree holds five parameters starting at 0.9, away from the expected attack default, so
    // the reset has something to change.
    for (const char* id : { "modenv1-attack", "modenv1-decay", "modenv1-sustain", "modenv1-release", "modenv1-delay" })
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> { 0.0f, 1.0f }, 0.9f));
    test::LayoutHolder holder (std::move (layout));
    EnvelopeCurveModel partial (processor, holder.tree, 0);
    // The id list is longer than the tree: of 13 ids at most five can be found here, and the reset
    // has to pass over the rest.
    EXPECT_EQ (partial.parameterIds().size(), 13);
    partial.resetToDefault();
    EXPECT_NEAR (holder.tree.getParameter ("modenv1-attack")->getValue(), defaultValueFor ("modenv1-attack"), 1.0e-5);
    EXPECT_NEAR (partial.stageTimes().hold, 0.0f, 1.0e-6) << "a missing hold reads 0";
}

TEST_F (EnvelopeModelTest, TheTimeWindow)
{
    const float L = model.length();
    EXPECT_TRUE (model.isViewAtDefault());
    EXPECT_NEAR (model.visibleSpan(), 1.1f * L, 1.0e-6);
    EXPECT_FLOAT_EQ (model.visibleStart(), 0.0f);

    // Zoom limits: 1 ms, and max (100 s, 1.1 L).
    for (int i = 0; i < 40; ++i)
        model.zoomAround (0.5f, 0.5f);
    // Eleven halvings of about 1.045 s already fall below 1 ms, so the rest of the 40 check that
    // the limit holds.
    EXPECT_FLOAT_EQ (model.visibleSpan(), 0.001f);
    EXPECT_FALSE (model.isViewAtDefault());
    for (int i = 0; i < 40; ++i)
        model.zoomAround (2.0f, 0.0f);
    // The envelope is about 1 s long, so 100 s is the larger of the two upper limits. Seventeen
    // doublings from 1 ms pass it.
    EXPECT_FLOAT_EQ (model.visibleSpan(), 100.0f);

    // Zooming keeps the time under the anchor.
    model.resetView();
    model.animateView (0.0, true);
    const float under = model.timeOf (0.25f);
    // Halving the span around x 0.25 moves the window start to 0.25 * 0.5 of the old span, about
    // 0.13 s. That keeps the anchor's time in place.
    model.zoomAround (0.5f, 0.25f);
    EXPECT_NEAR (model.timeOf (0.25f), under, 1.0e-5);

    // After a zoom into the attack, a longer release leaves the window alone...
    model.zoomAround (0.2f, 0.0f);
    const float zoomed = model.visibleSpan();
    set ("modenv1-release", freeValue (2.0f));
    // The zoomed window ends before the release end, so growth at that end must not disturb what
    // the user is looking at.
    EXPECT_FALSE (model.followGrowth());
    EXPECT_FLOAT_EQ (model.visibleSpan(), zoomed);
    // ...after a fit it follows the growth.
    model.resetView();
    // The release grows after the reset, because the reset is what makes the window follow.
    set ("modenv1-release", freeValue (4.0f));
    // followGrowth sets the new target and reports it; the immediate animateView call then brings
    // the window there.
    EXPECT_TRUE (model.followGrowth());
    model.animateView (0.0, true);
    EXPECT_NEAR (model.visibleSpan(), 1.1f * model.length(), 1.0e-4);
    EXPECT_FALSE (model.followGrowth()) << "once";

    // Easing: the span moves geometrically with a time constant of about 140 ms.
    model.resetView();
    model.animateView (0.0, true);
    const float from = model.visibleSpan();
    model.zoomAround (1.0f, 0.5f);                 // no change of span
    model.scrollBy (0.5f);                         // a target start of half a span
    const float target = from * 0.5f;
    // scrollBy sets a target and animateView moves towards it, returning true while it is still on
    // the way. Each call covers elapsed time / 140 ms of the remaining distance.
    EXPECT_TRUE (model.animateView (70.0, false));
    EXPECT_NEAR (model.visibleStart(), target * 0.5f, 1.0e-4) << "70 of 140 ms: half the way";
    ease::animationTimeFactor = 2.0;
    EXPECT_TRUE (model.animateView (70.0, false));
    // Factor 2 doubles the 140 ms, so 70 ms covers a quarter of what is left: 0.5 + 0.25 * 0.5 =
    // 0.625 of the target.
    EXPECT_NEAR (model.visibleStart(), target * 0.625f, 1.0e-4) << "at factor 2 a quarter of the rest";
    // The factor is global, so it must go back to 1 or later tests would ease at half speed.
    ease::animationTimeFactor = 1.0;
    // Runs frames of 16 ms until animateView reports that it has arrived; the cap of 200 ends the
    // loop if it never does. The window must then stand exactly on the target, not just near it.
    for (int i = 0; i < 200 && model.animateView (16.0, false); ++i) {}
    EXPECT_FLOAT_EQ (model.visibleStart(), target);

    // Scroll limits.
    model.scrollBy (-1000.0f);
    model.animateView (0.0, true);
    EXPECT_FLOAT_EQ (model.visibleStart(), 0.0f);
    // scrollBy counts in spans, so this asks for over 1000 s and is held at 100 s.
    model.scrollBy (1000.0f);
    model.animateView (0.0, true);
    EXPECT_FLOAT_EQ (model.visibleStart(), 100.0f);
    // Unlike scrollBy, scrollTo moves the window at once, without animateView.
    model.scrollTo (1000.0f);
    EXPECT_NEAR (model.visibleStart(), model.scrollLimit() - model.visibleSpan(), 1.0e-4);
    model.scrollTo (-3.0f);
    EXPECT_FLOAT_EQ (model.visibleStart(), 0.0f);
}

TEST_F (EnvelopeModelTest, GridColumnsFollowTheGridStepAndTheWindow)
{
    set ("env-grid", 0.45f); // step 4: 100 ms
    set ("modenv1-delay", 0.0f);
    set ("modenv1-attack", freeValue (0.25f));
    set ("modenv1-hold", 0.0f);
    set ("modenv1-decay", freeValue (0.25f));
    set ("modenv1-release", freeValue (0.5f));
    model.resetView();
    model.animateView (0.0, true);
    EXPECT_NEAR (model.visibleSpan(), 1.1f, 2.0e-3) << "1 s as the stepped parameters hold it";
    // The stages add up to 0.25 + 0 + 0.25 + 0.5 = 1 s, so the span is 1.1 s and 100 ms steps give
    // 11 columns.
    EXPECT_EQ (model.gridColumns(), 11);

    set ("env-grid", 0.0f); // 5 ms
    // The factor is the wanted span divided by the present one, which makes the window 60 s long.
    // At 5 ms that would be 12000 columns, hence the cap.
    model.zoomAround (60.0f / model.visibleSpan(), 0.0f);
    EXPECT_EQ (model.gridColumns(), 512) << "60 s at 5 ms, capped";

    // Rows from "env-grid-down": 100, 50, 20, 10, 5, 4, 2.
    const int rows[] { 100, 50, 20, 10, 5, 4, 2 };
    for (int d = 0; d < 7; ++d)
    {
        // Adding 0.5 aims at the middle of each of seven equal bands, so rounding in the parameter
        // cannot tip the value into the next choice.
        set ("env-grid-down", ((float) d + 0.5f) / 7.0f);
        EXPECT_EQ (model.gridRows(), rows[d]) << d;
    }
}

TEST_F (EnvelopeModelTest, ModulatedStageTimesFollowTheValueBanks)
{
    // Within a row, entry 0 is the attack and entry 3 the release.
    const auto& destinations = envelopeStageDestinations()[0];
    EXPECT_FALSE (model.hasStageModulation());
    processor.matrix.globalModulation[(size_t) destinations[0]].store (0.05f);
    processor.matrix.displayVoiceModulation[(size_t) destinations[0]].store (0.05f);
    EXPECT_TRUE (model.hasStageModulation());
    // The two banks add up, 0.05 + 0.05 = 0.1, and the sum is applied to the normalised value
    // before it is turned into seconds. Adding it to the seconds would give a different time.
    EXPECT_NEAR (model.modulatedStageTimes().attack, curves::normalisedToSeconds (value ("modenv1-attack") + 0.1f), 1.0e-5);
    EXPECT_NEAR (model.modulatedStageTimes().decay, seconds ("modenv1-decay"), 1.0e-6);
    const auto modulated = model.modulatedNodes();
    ASSERT_EQ (modulated.size(), 6u);
    // The modulated list uses the same window as the drawn one, so a longer attack shows as a
    // larger x.
    EXPECT_GT (modulated[2].x, model.nodes()[2].x);

    // The sum falls below 0 and is clamped before the conversion, so the release never becomes
    // negative.
    processor.matrix.displayVoiceModulation[(size_t) destinations[3]].store (-1.0f);
    EXPECT_NEAR (model.modulatedStageTimes().release, 0.0f, 1.0e-6) << "clamped at 0";
    processor.matrix.globalModulation[(size_t) destinations[0]].store (0.0f);
    processor.matrix.displayVoiceModulation[(size_t) destinations[0]].store (0.0f);
    processor.matrix.displayVoiceModulation[(size_t) destinations[3]].store (0.0f);
    // The answer is read from the banks each time, so it turns false again once the touched
    // entries are back at 0.
    EXPECT_FALSE (model.hasStageModulation());
}

TEST (EnvelopeStageDestinations, EveryRowNamesTheEnvelopesOwnStages)
{
    const auto& table = envelopeStageDestinations();
    const std::array<std::int32_t, 4> expected[] { { 13, 14, 15, 16 }, { 21, 22, 23, 24 } };
    EXPECT_EQ (table[0], expected[0]);
    EXPECT_EQ (table[8], expected[1]) << "the filter envelope's destinations are filter1-...";
    // These indices are neither consecutive nor in order, so a row cannot be computed from its
    // first entry.
    EXPECT_EQ (table[17], (std::array<std::int32_t, 4> { 284, 285, 268, 286 }));
    for (int e = 0; e < envelopeCount; ++e)
        for (int s = 0; s < 4; ++s)
        {
            const int d = table[(size_t) e][(size_t) s];
            // Stops the test on a missing destination, because a negative index cast to size_t
            // would read far outside the table below.
            ASSERT_GE (d, 0) << e << " " << s;
            // Compares by parameter name, which catches a row shifted to another envelope even
            // where its numbers look plausible. Stage s is in column s + 1 of the id table.
            EXPECT_EQ (juce::String (modulationDestinationParameters[(size_t) d]), envelopeIdTable[e][s + 1]) << e << " " << s;
        }
}

TEST (NeighbourLimitedMove, StopsShortOrStandsOnANeighbour)
{
    // Nodes 1 and 2 are the ones moved, between neighbours whose levels decide how close they may
    // come.
    const std::vector<CurveNode> base { { 0.0f, 0.0f, 0.0f, -1 }, { 0.4f, 0.5f, 0.0f, -1 }, { 0.6f, 0.2f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } };
    struct Case
    {
        const char* what;
        std::vector<CurveNode> nodes;
        int index;
        CurveNode target;
        bool snap;
        int columns, rows;
        float x;
    };
    auto withThird = base;
    // Puts two nodes at 0.6, at levels 0.9 and 0.2, so a third one has to stay off that position.
    withThird.insert (withThird.begin() + 2, { 0.6f, 0.9f, 0.0f, -1 });
    // With 3 columns the grid lines stand at 0, 1/3, 2/3 and 1, none of them between the
    // neighbours at 0.4 and 0.6.
    const std::vector<CurveNode> narrow { { 0.0f, 0.0f, 0.0f, -1 }, { 0.4f, 0.5f, 0.0f, -1 }, { 0.5f, 0.2f, 0.0f, -1 }, { 0.6f, 0.5f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } };
    // With 8 rows, a row is 0.125 high. Node 2 at level 0.5 matches its left neighbour's level and
    // stops at 0.405; at 0.9 it is 0.4 away, more than a row, and may stand on 0.4 as a vertical
    // step. The ends at 0 and 1 are barred whatever the level. With snapping the limits come
    // first: of the eighths, 0.5 is the nearest to 0.1 that lies inside, and of the thirds it is
    // 2/3. If no line fits, x stays where it was.
    const Case cases[] {
        { "same level stops 0.005 short", base, 2, { 0.1f, 0.5f, 0.0f, -1 }, false, 8, 8, 0.405f },
        { "a row apart reaches the neighbour", base, 2, { 0.1f, 0.9f, 0.0f, -1 }, false, 8, 8, 0.4f },
        { "not at 0", base, 1, { -0.5f, 0.9f, 0.0f, -1 }, false, 8, 8, 0.005f },
        { "not at 1", base, 2, { 1.5f, 0.2f, 0.0f, -1 }, false, 8, 8, 0.995f },
        { "not as a third node", withThird, 1, { 0.9f, 0.1f, 0.0f, -1 }, false, 8, 8, 0.595f },
        { "snap to the nearest line inside", base, 2, { 0.1f, 0.9f, 0.0f, -1 }, true, 8, 8, 0.5f },
        { "snap without a line in the limits", narrow, 2, { 0.1f, 0.2f, 0.0f, -1 }, true, 3, 8, 0.5f },
        { "snap to the first line inside", base, 2, { 0.1f, 0.9f, 0.0f, -1 }, true, 3, 8, 2.0f / 3.0f },
        { "inside the limits unchanged", base, 2, { 0.5f, 0.3f, 0.0f, -1 }, true, 8, 8, 0.5f },
    };
    for (const auto& c : cases)
    {
        auto nodes = c.nodes;
        neighbourLimitedMove (nodes, c.index, c.target, c.snap, c.columns, c.rows);
        EXPECT_NEAR (nodes[(size_t) c.index].x, c.x, 1.0e-6) << c.what;
        // The level follows the target even when the position was stopped or could not snap.
        EXPECT_FLOAT_EQ (nodes[(size_t) c.index].level, c.target.level) << c.what;
        EXPECT_FLOAT_EQ (nodes[(size_t) c.index].curve, c.nodes[(size_t) c.index].curve) << c.what << ": keeps its curve";
    }
    EXPECT_EQ (countNodesAt (withThird, 0.6f, -1), 2);
    // The last argument is an index to leave out, so a node being moved does not count itself; -1
    // leaves out none.
    EXPECT_EQ (countNodesAt (withThird, 0.6f, 2), 1);
    // Positions are matched with a tolerance: 0.604 still counts the node at 0.6.
    EXPECT_EQ (countNodesAt (withThird, 0.604f, 2), 1);
}
} // namespace brevalon
