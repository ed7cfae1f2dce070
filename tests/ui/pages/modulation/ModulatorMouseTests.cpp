// The modulator panels edited with the mouse on a hosted processor: node adds,
// rubber bands, deletes, group moves, modulation-handle drags, the wheel, the
// page column, the copy-to menu and the node readout, each checked on what the
// processor holds afterwards.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/NodeReadout.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

    // The helpers call the panel's mouse handlers directly, so each event is handled before the
    // call returns and a test can look at the panel in the middle of a gesture. No window, message
    // loop or real pointer takes part.
    class ModulatorMouseTest : public test::ModulatorTest
    {
    protected:
        // Events straight to the panel's handlers, as the peer delivers them.
        static void down (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left, int clicks = 1)
        {
            c.mouseDown (test::mouseAt (c, at, mods, clicks));
        }
        static void dragTo (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left)
        {
            c.mouseDrag (test::mouseAt (c, at, mods));
        }
        // A release carries no modifiers unless some are passed. The click helper hands on the
        // keys that were held but strips the button flags.
        static void up (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
        {
            c.mouseUp (test::mouseAt (c, at, mods, clicks));
        }
        static void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left)
        {
            down (c, at, mods);
            up (c, at, mods.withoutMouseButtons());
        }
        // The helper plays the whole sequence: a full single click, a second press and release
        // with a click count of 2, and then the double-click event. The first click has its normal
        // effect, so on empty canvas it adds a node before the double click arrives.
        static void doubleClick (juce::Component& c, juce::Point<float> at)
        {
            click (c, at);
            down (c, at, left, 2);
            up (c, at, {}, 2);
            c.mouseDoubleClick (test::mouseAt (c, at, {}, 2));
        }

        // LFO 1 with a shape of the given nodes and its snap off.
        std::unique_ptr<ModulatorPanel> lfoPanel (const std::vector<CurveNode>& shape)
        {
            // The shape is stored before the panel is built, and snapping is switched off last
            // because snapOff looks up the parameter of the page that is current. With snapping
            // on, the positions tested here could be pulled to a grid.
            processor.curveStore.setLfoShape (0, shape);
            set ("lfo1-phase", 0.0f);
            auto panel = makePanel (Kind::lfo);
            panel->selectPage (pageTitled (*panel, "LFO 1"), false);
            snapOff (*panel);
            return panel;
        }
        void snapOff (ModulatorPanel& panel)
        {
            // Pages without a snap parameter have an empty id and are left as they are.
            const auto& id = panel.page (panel.currentPage()).snapParameterId;
            if (id.isNotEmpty())
                set (id, 0.0f);
        }
        // Where a curve point is drawn.
        static juce::Point<float> at (const ModulatorPanel& panel, float x, float level)
        {
            // Only x and level matter for the position; the other two fields are filler with the
            // values of a plain node.
            return panel.nodeToPoint ({ x, level, 0.0f, -1 });
        }
        // Returns a copy of what the store holds at this moment. Tests call it again after each
        // gesture instead of keeping an earlier result, which would not change.
        std::vector<CurveNode> lfoShape() { return processor.curveStore.lfoShape (0); }
        // The node that carries stage mark k (2 the attack's end, 4 the sustain).
        static int markedNode (const ModulatorPanel& panel, int k) { return panel.currentEnvelopeModel()->displayNodes().marks[(size_t) k]; }
        float seconds (const char* id) { return curves::normalisedToSeconds (value (id)); }

        static const std::vector<CurveNode> triangle;
    };

    // Three nodes with the peak in the middle. The counts checked below are measured against this:
    // 4 after an added node, 2 after a deleted one.
    const std::vector<CurveNode> ModulatorMouseTest::triangle { { 0.0f, 0.0f, 0.0f, -1 }, { 0.5f, 1.0f, 0.0f, -1 }, { 1.0f, 0.0f, 0.0f, -1 } };

    //==========================================================================
    TEST_F (ModulatorMouseTest, AClickAddsANodeAndAPressThatMovesThreePixelsDrawsABandInstead)
    {
        struct Case
        {
            float moved;
            bool adds, band;
        };
        // The limit lies between 2 and 3 px of movement, and the two outcomes exclude each other.
        // Each pass stores the triangle again, so a node added in one case does not count in the
        // next.
        for (const auto c : { Case { 0.0f, true, false }, Case { 2.0f, true, false }, Case { 3.0f, false, true }, Case { 12.0f, false, true } })
        {
            auto panel = lfoPanel (triangle);
            // The triangle's line is at level 0.5 here, so a press at 0.875 is well clear of both
            // the curve and its nodes. The assertion makes sure that the press starts on empty
            // canvas.
            const auto p = at (*panel, 0.25f, 0.875f);
            ASSERT_EQ (panel->nodeNear (p), -1);
            down (*panel, p);
            const auto q = p + juce::Point<float> (c.moved, 0.0f);
            if (c.moved > 0.0f)
                dragTo (*panel, q);
            // The band exists only while the button is down, so it is checked between the last
            // drag event and the release.
            EXPECT_EQ (panel->bandActive, c.band) << c.moved;
            up (*panel, q);
            EXPECT_FALSE (panel->bandActive);
            EXPECT_EQ (lfoShape().size(), c.adds ? 4u : 3u) << c.moved;
            if (c.adds)
            {
                // The new node is at index 1 because the list is ordered by x and 0.25 falls
                // between 0 and 0.5. It also becomes the focus node.
                EXPECT_NEAR (lfoShape()[1].x, 0.25f, 0.01f);
                EXPECT_NEAR (lfoShape()[1].level, 0.875f, 0.01f);
                EXPECT_EQ (panel->getFocusNode(), 1);
            }
        }
    }

    TEST_F (ModulatorMouseTest, ABandSelectsTheNodesInsideItAndAGroupMoveTakesThemAlong)
    {
        auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 0.3f, 0.5f, 0.0f, -1 }, { 0.4f, 0.6f, 0.0f, -1 }, { 1.0f, 0.0f, 0.0f, -1 } });
        // The band is drawn from its upper left corner to its lower right one and covers x 0.2 to
        // 0.45 and levels 0.3 to 0.8. The nodes at 0.3 and 0.4 lie inside and the two end nodes
        // outside. The selection is already complete during the drag, before the release.
        const auto from = at (*panel, 0.2f, 0.8f), to = at (*panel, 0.45f, 0.3f);
        down (*panel, from);
        dragTo (*panel, to);
        EXPECT_EQ (panel->selectedNodes, (std::vector<int> { 1, 2 }));
        up (*panel, to);
        EXPECT_EQ (panel->selectedNodes.size(), 2u);

        // The group moves by 0.1 of the plot to the right and keeps its levels' distance.
        const auto start = at (*panel, 0.3f, 0.5f);
        // Pressing on a node that belongs to the selection starts a group move; pressing beside it
        // would start something else. The selection left by the band is therefore a precondition.
        down (*panel, start);
        EXPECT_TRUE (panel->groupMoving);
        dragTo (*panel, start + juce::Point<float> (panel->plotArea().getWidth() * 0.1f, 0.0f));
        // The release is sent at the starting point, yet the nodes stay where the last drag event
        // put them. So the drag decides the result and the release merely ends the gesture.
        up (*panel, start);
        const auto nodes = lfoShape();
        ASSERT_EQ (nodes.size(), 4u);
        EXPECT_NEAR (nodes[1].x, 0.4f, 0.01f);
        EXPECT_NEAR (nodes[2].x, 0.5f, 0.01f);
        EXPECT_NEAR (nodes[2].level - nodes[1].level, 0.1f, 0.001f);
        // The move uses the selection up; a second group move would need a new one.
        EXPECT_TRUE (panel->selectedNodes.empty());
    }

    TEST_F (ModulatorMouseTest, ClicksThatMustNotAddANodeAddNone)
    {
        // Two nodes already stand at x 0.5 (a step); a third there is refused.
        {
            auto panel = lfoPanel ({ { 0.0f, 0.0f, 0.0f, -1 }, { 0.5f, 0.1f, 0.0f, -1 }, { 0.5f, 0.9f, 0.0f, -1 }, { 1.0f, 0.0f, 0.0f, -1 } });
            // The click goes between the two nodes of the step, at level 0.5, where neither of
            // them is hit. It is the shared x that makes the panel refuse the node.
            click (*panel, at (*panel, 0.5f, 0.5f));
            EXPECT_EQ (lfoShape().size(), 4u);
        }
        // 64 nodes are as many as a curve holds.
        {
            std::vector<CurveNode> many;
            for (int i = 0; i < 64; ++i)
                many.push_back ({ (float) i / 63.0f, 0.0f, 0.0f, -1 });
            auto panel = lfoPanel (many);
            // The panel must really show all 64 nodes, or the unchanged count below would prove
            // nothing about the limit.
            ASSERT_EQ (panel->currentNodes().size(), 64u);
            // Half of 1/63 lies between the first two nodes, and level 0.9 is far above them, so
            // the click meets free canvas and a free x.
            click (*panel, at (*panel, 0.5f / 63.0f, 0.9f));
            EXPECT_EQ (lfoShape().size(), 64u);
        }
        // An envelope takes 26 user nodes, and no 27th.
        {
            std::vector<CurveNode> user;
            for (int i = 0; i < 26; ++i)
                user.push_back ({ 0.05f + 0.9f * (float) i / 25.0f, 0.9f, 0.0f, -1 });
            auto panel = envelopeOnePanel();
            processor.curveStore.setEnvelopeNodes (0, user);
            // The stored nodes are read back instead of comparing with the list passed in, so the
            // check does not depend on whether the store adjusts them.
            const auto before = processor.curveStore.envelopeNodes (0);
            const auto nodes = panel->currentNodes();
            // Halfway between two drawn nodes and 20 px higher, which the assertion confirms is
            // free of nodes. Without the limit a click here would add one.
            const auto p = (pointOf (*panel, 1) + pointOf (*panel, 2)) * 0.5f + juce::Point<float> (0.0f, -20.0f);
            ASSERT_EQ (panel->nodeNear (p), -1);
            click (*panel, p);
            EXPECT_EQ (processor.curveStore.envelopeNodes (0), before);
            EXPECT_EQ (panel->currentNodes().size(), nodes.size());
        }
        // A press beside the envelope's fixed start node neither adds nor starts a band.
        {
            auto panel = envelopeOnePanel();
            const auto nodes = panel->currentNodes();
            const auto p = pointOf (*panel, 0) + juce::Point<float> (5.0f, -4.0f);
            down (*panel, p);
            // The drag covers about 30 px, far more than the 3 px that start a band elsewhere, so
            // it is the place of the press that prevents the band. The click after it checks the
            // other half: no node is added either.
            dragTo (*panel, p + juce::Point<float> (30.0f, -10.0f));
            EXPECT_FALSE (panel->bandActive);
            up (*panel, p + juce::Point<float> (30.0f, -10.0f));
            click (*panel, p);
            EXPECT_EQ (panel->currentNodes(), nodes);
        }
    }

    TEST_F (ModulatorMouseTest, ADoubleClickTakesBackItsOwnNodeAndDeletesOnlyWhatTheModelLetsGo)
    {
        // On empty canvas the double click's first click adds a node; the double click removes it.
        {
            auto panel = lfoPanel (triangle);
            // The result is compared with the whole triangle, not just its size, so the node that
            // goes must be the one the first click added.
            doubleClick (*panel, at (*panel, 0.25f, 0.9f));
            EXPECT_EQ (lfoShape(), triangle);
        }
        // On a node it deletes the node.
        {
            auto panel = lfoPanel (triangle);
            // The first click lands on the existing peak and adds nothing, so the double click
            // removes the peak itself and the two end nodes remain.
            doubleClick (*panel, at (*panel, 0.5f, 1.0f));
            EXPECT_EQ (lfoShape().size(), 2u);
        }
        // On an envelope's stage node, by double or right click, nothing goes and the stage times stay.
        for (const bool rightClick : { false, true })
        {
            auto panel = envelopeOnePanel();
            const auto nodes = panel->currentNodes();
            const float decay = value ("modenv1-decay"), attack = value ("modenv1-attack");
            const auto* model = panel->currentEnvelopeModel();
            const int stage = markedNode (*panel, 2);
            // Both checks are preconditions: the node at the attack's end comes from a stage and
            // the model does not allow it to be deleted. Otherwise the unchanged count below would
            // say little.
            ASSERT_FALSE (panel->isUserNode (stage));
            ASSERT_FALSE (model->canDeleteNode (stage));
            if (rightClick)
                click (*panel, pointOf (*panel, stage), right);
            else
                doubleClick (*panel, pointOf (*panel, stage));
            EXPECT_EQ (panel->currentNodes().size(), nodes.size()) << rightClick;
            EXPECT_EQ (value ("modenv1-attack"), attack);
            EXPECT_EQ (value ("modenv1-decay"), decay);
        }
        // A right click takes a user node away and leaves the stage times as they were.
        {
            auto panel = envelopeOnePanel();
            const float decay = value ("modenv1-decay");
            // The panel starts with one drawn node, so after the click the store is empty and
            // firstUserNode finds nothing. The decay is compared exactly, since deleting must not
            // write stage parameters.
            click (*panel, pointOf (*panel, firstUserNode (*panel)), right);
            EXPECT_TRUE (processor.curveStore.envelopeNodes (0).empty());
            EXPECT_EQ (value ("modenv1-decay"), decay);
            EXPECT_EQ (firstUserNode (*panel), -1);
        }
        // A right click never leaves a curve of fewer than two nodes.
        {
            auto panel = lfoPanel ({ { 0.0f, 0.2f, 0.0f, -1 }, { 1.0f, 0.8f, 0.0f, -1 } });
            // Both end nodes are tried in turn. With two nodes left each click must be refused, so
            // the count stays at 2.
            click (*panel, at (*panel, 1.0f, 0.8f), right);
            click (*panel, at (*panel, 0.0f, 0.2f), right);
            EXPECT_EQ (lfoShape().size(), 2u);
        }
    }

    TEST_F (ModulatorMouseTest, AGroupMovePastAStageNodeKeepsTheStageTimes)
    {
        auto panel = envelopeOnePanel();
        processor.curveStore.setEnvelopeNodes (0, { { 0.3f, 0.9f, 0.0f, -1 }, { 0.6f, 0.8f, 0.0f, -1 } });
        auto nodes = panel->currentNodes();
        // Drawn nodes and stage nodes share one list, so the positions of the two stored nodes in
        // it have to be looked up. Their indices in the store would point at other nodes.
        std::vector<int> user;
        for (int i = 0; i < (int) nodes.size(); ++i)
            if (panel->isUserNode (i))
                user.push_back (i);
        ASSERT_EQ (user.size(), 2u);
        const auto times = panel->currentEnvelopeModel()->stageTimes();
        // The counters exist before the drag, so each write to one of the four stage parameters is
        // counted. They are held by pointer, which keeps their addresses fixed while the vector
        // grows.
        std::vector<std::unique_ptr<test::GestureCounter>> counters;
        for (const char* id : { "modenv1-attack", "modenv1-decay", "modenv1-release", "modenv1-sustain" })
            counters.push_back (std::make_unique<test::GestureCounter> (*parameter (id)));

        // The selection is set directly instead of drawing a band, so stage nodes cannot get into
        // it.
        panel->selectedNodes = user;
        const auto start = pointOf (*panel, user[0]);
        down (*panel, start);
        ASSERT_TRUE (panel->groupMoving);
        // Eight tenths of the plot's width would carry the group far beyond the end of the decay.
        // The move has to stop there instead of pushing the stage node along.
        dragTo (*panel, start + juce::Point<float> (panel->plotArea().getWidth() * 0.8f, 10.0f));
        up (*panel, start);

        const auto after = panel->currentEnvelopeModel()->stageTimes();
        EXPECT_FLOAT_EQ (after.attack, times.attack);
        EXPECT_FLOAT_EQ (after.decay, times.decay);
        EXPECT_FLOAT_EQ (after.release, times.release);
        EXPECT_FLOAT_EQ (after.sustain, times.sustain);
        for (auto& c : counters)
        {
            // Equal times at the end would not be enough, since a value could be changed and then
            // restored. No change at all may be reported, and any gesture that was begun must also
            // be ended.
            EXPECT_EQ (c->changes, 0);
            EXPECT_TRUE (c->balanced());
        }
        // The moved nodes stay in the decay, before its end.
        nodes = panel->currentNodes();
        // The first drawn node keeps its index, so it has not changed places with a stage node.
        // The second may at most reach the x of the node that follows it.
        EXPECT_EQ (firstUserNode (*panel), user[0]);
        EXPECT_LE (nodes[(size_t) user[1]].x, nodes[(size_t) user[1] + 1].x);
        EXPECT_EQ (processor.curveStore.envelopeNodes (0).size(), 2u);
    }

    TEST_F (ModulatorMouseTest, DraggingAStageNodeIsOneGesturePerParameterAndABentSegmentKeepsItsNodes)
    {
        auto panel = envelopeOnePanel();
        // The hold puts some distance between the end of the attack and the end of the hold. It
        // changes the envelope, so the view is brought up to date before pixel positions are taken
        // from it.
        set ("modenv1-hold", curves::secondsToNormalised (0.1f));
        panel->currentModel()->animateView (0.0, true);
        test::GestureCounter attack (*parameter ("modenv1-attack"));
        const int attackEnd = markedNode (*panel, 2);
        const auto p = pointOf (*panel, attackEnd);
        down (*panel, p);
        // Four drag events of 6 px each stand for one continuous movement. The attack may change
        // with each of them, but a host has to see one begin and one end around them all.
        for (int step = 1; step <= 4; ++step)
            dragTo (*panel, p + juce::Point<float> (6.0f * (float) step, 0.0f));
        up (*panel, p + juce::Point<float> (24.0f, 0.0f));
        EXPECT_GT (seconds ("modenv1-attack"), 0.3f);
        EXPECT_GT (attack.changes, 1);
        EXPECT_EQ (attack.begins, 1);
        EXPECT_TRUE (attack.balanced());

        // Dragging the attack's curve up bends it and writes its curve parameter in one gesture.
        test::GestureCounter curve (*parameter ("modenv1-curve-attack"));
        // The nodes are read after the first drag, so the count below concerns the bend alone.
        const auto nodes = panel->currentNodes();
        // A segment has the index of the node it ends at, so the attack's segment has the same
        // number as the node at the attack's end. Its handle lies between the nodes, where a press
        // takes hold of the curve.
        const auto mid = panel->segmentHandlePoint (attackEnd);
        ASSERT_EQ (panel->segmentAt (mid), attackEnd);
        down (*panel, mid);
        dragTo (*panel, mid + juce::Point<float> (0.0f, -20.0f));
        up (*panel, mid + juce::Point<float> (0.0f, -20.0f));
        EXPECT_NE (value ("modenv1-curve-attack"), 0.5f);
        EXPECT_EQ (curve.begins, 1);
        EXPECT_TRUE (curve.balanced());
        EXPECT_EQ (panel->currentNodes().size(), nodes.size());
    }

    //==========================================================================
    TEST_F (ModulatorMouseTest, HandleDragsSetTheRouteAmountAndRange)
    {
        // The handle writes to the route whose destination is the parameter behind the sustain
        // target. The processor knows routes by the source and this id.
        const auto destination = [&] (ModulatorPanel& panel) { return panel.modTargetParameterId (ModulatorPanel::sustainTarget); };
        struct Case
        {
            const char* name;
            float dy, dx;
            bool shift;
            float amount, range; // expected; amount < 0: the route is gone
        };
        // The route starts at 0.3 over its full range; 0.006 of range per pixel, a quarter with Shift.
        const Case cases[] {
            { "released near zero", 0.0f, 0.0f, false, -1.0f, 1.0f },
            { "narrowed", 0.0f, -50.0f, false, 0.3f, 0.7f },
            { "narrowed further", 0.0f, -100.0f, false, 0.3f, 0.4f },
            { "narrowed finely", 0.0f, -50.0f, true, 0.3f, 0.925f },
        };
        // Horizontal movement sets the range: 50 px to the left take 50 x 0.006 = 0.3 off and
        // leave 0.7, and 100 px leave 0.4. With Shift a quarter of 0.3 is taken, 0.075, which
        // leaves 0.925.
        for (const auto& c : cases)
        {
            auto panel = envelopeOnePanel();
            const auto d = destination (*panel);
            ASSERT_TRUE (d.isNotEmpty());
            // The processor is the same in all cases, so the range narrowed by the previous one
            // must be cleared. Only then is the amount set to 0.3 again.
            panel->resetRoute ("lfo2", d);
            processor.matrix.setRouteAmount ("lfo2", d, 0.3f);
            const auto handle = panel->handlePoint (ModulatorPanel::sustainTarget);
            ASSERT_EQ (panel->handleAt (handle.toInt()), ModulatorPanel::sustainTarget) << c.name;
            const auto mods = c.shift ? left.withFlags (juce::ModifierKeys::shiftModifier) : left;
            down (*panel, handle, mods);
            EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo2"));
            juce::Point<float> to = handle + juce::Point<float> (c.dx, c.dy);
            // The height of the handle gives the amount as its distance from the sustain level.
            // Releasing 0.01 above that level is close enough to zero to remove the route, and its
            // range goes back to full.
            if (c.amount < 0.0f)
                to = { handle.x, panel->yForLevel (panel->sustainValue() + 0.01f) };
            dragTo (*panel, to, mods);
            up (*panel, to);
            if (c.amount < 0.0f)
            {
                EXPECT_EQ (processor.matrix.getRouteAmount ("lfo2", d), 0.0f) << c.name;
                EXPECT_FLOAT_EQ (processor.matrix.getRouteTransfer ("lfo2", d).max, 1.0f);
            }
            else
            {
                EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo2", d), c.amount, 0.01f) << c.name;
                EXPECT_NEAR (panel->routeRangeWidth ("lfo2", d), c.range, 0.002f) << c.name;
            }
            // After the release no handle is held, whether the route has survived or not.
            EXPECT_EQ (panel->draggedTarget, -1);
        }
    }

    TEST_F (ModulatorMouseTest, ShiftDuringAHandleDragSlowsItWithoutAJumpAndABipolarRangeStaysCentred)
    {
        auto panel = envelopeOnePanel();
        const auto d = panel->modTargetParameterId (ModulatorPanel::sustainTarget);
        processor.matrix.setRouteAmount ("lfo1", d, 0.3f);
        // The centred range expected at the end holds for a bipolar source, so this is checked
        // before anything is dragged.
        ASSERT_TRUE (isSourceBipolar (&processor, modSourceIndex ("lfo1")));
        const auto handle = panel->handlePoint (ModulatorPanel::sustainTarget);
        down (*panel, handle);
        dragTo (*panel, handle + juce::Point<float> (-40.0f, -10.0f));
        const float amount = processor.matrix.getRouteAmount ("lfo1", d);
        const float width = panel->routeRangeWidth ("lfo1", d);
        // The 40 px to the left take 40 x 0.006 = 0.24 off the full range. The 10 px upward change
        // the amount, which is only recorded here to be compared later.
        EXPECT_NEAR (width, 1.0f - 0.24f, 0.001f);
        // Shift pressed where the pointer is: nothing moves.
        const auto shift = left.withFlags (juce::ModifierKeys::shiftModifier);
        // Same point, now with Shift. If the slower speed applied to the whole way since the
        // press, the range would leap from 0.76 to 0.94. It must apply only to movement from here
        // on.
        dragTo (*panel, handle + juce::Point<float> (-40.0f, -10.0f), shift);
        EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo1", d), amount, 1.0e-4f);
        EXPECT_NEAR (panel->routeRangeWidth ("lfo1", d), width, 1.0e-4f);
        // 40 px more at a quarter of the speed; then Shift let go, again no jump.
        dragTo (*panel, handle + juce::Point<float> (-80.0f, -10.0f), shift);
        // The next 40 px count a quarter: 40 x 0.006 / 4 = 0.06, so the range goes from 0.76 to
        // 0.70. Letting go of Shift at the same point must not add the missing three quarters.
        EXPECT_NEAR (panel->routeRangeWidth ("lfo1", d), width - 0.06f, 0.001f);
        dragTo (*panel, handle + juce::Point<float> (-80.0f, -10.0f));
        EXPECT_NEAR (panel->routeRangeWidth ("lfo1", d), width - 0.06f, 0.001f);
        // Down to half the range: centred on 0.5.
        const float now = panel->routeRangeWidth ("lfo1", d);
        // At full speed again, the way from about 0.70 to 0.5 is 0.2 / 0.006, some 33 px. The
        // distance is worked out from the measured range, so small deviations from before do not
        // add up.
        dragTo (*panel, handle + juce::Point<float> (-80.0f - (now - 0.5f) / 0.006f, -10.0f));
        const auto transfer = processor.matrix.getRouteTransfer ("lfo1", d);
        // A range of 0.5 placed around 0.5 runs from 0.25 to 0.75, so both ends have moved inward
        // by the same amount.
        EXPECT_NEAR (transfer.min, 0.25f, 0.002f);
        EXPECT_NEAR (transfer.max, 0.75f, 0.002f);
        up (*panel, handle);
    }

    //==========================================================================
    TEST_F (ModulatorMouseTest, OneWheelUnitZoomsTheTimeWindowAboutThePointer)
    {
        auto panel = envelopeOnePanel();
        auto* model = panel->currentEnvelopeModel();
        const auto plot = panel->plotArea();
        const juce::Point<float> p (plot.getX() + plot.getWidth() * 0.75f, plot.getCentreY());
        const float span = model->visibleSpan();
        // The time under the pointer has to stay put while the window shrinks. For a window from 0
        // to 1 with the pointer at 0.75, one unit gives a span of 0.75 and a start of 0.75 -
        // 0.5625 = 0.1875.
        const float timeAtPointer = model->visibleStart() + span * 0.75f;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f;
        panel->mouseWheelMove (test::mouseAt (*panel, p), wheel);
        EXPECT_NEAR (model->visibleSpan(), span * 0.75f, 1.0e-4f);
        EXPECT_NEAR (model->visibleStart() + model->visibleSpan() * 0.75f, timeAtPointer, 1.0e-4f);
        // The opposite unit divides by the same 0.75, so the span returns to where it began.
        wheel.deltaY = -1.0f;
        panel->mouseWheelMove (test::mouseAt (*panel, p), wheel);
        EXPECT_NEAR (model->visibleSpan(), span, 1.0e-4f);
    }

    TEST_F (ModulatorMouseTest, ThePageColumnBypassesDragsAndScrolls)
    {
        // The bypass box flips the source's bypass; the rest of the tab selects the page.
        {
            auto panel = makePanel (Kind::lfo);
            const int page = pageTitled (*panel, "LFO 3");
            const auto box = panel->tabBypassArea (page).getCentre().toFloat();
            click (*panel, box);
            // A click on the box changes the bypass and nothing else: the page it belongs to must
            // not become the current one. The second click shows that the box toggles.
            EXPECT_TRUE (processor.matrix.isSourceBypassed ("lfo3"));
            EXPECT_NE (panel->currentPage(), page);
            click (*panel, box);
            EXPECT_FALSE (processor.matrix.isSourceBypassed ("lfo3"));
            // The middle of the tab lies outside both the grip and the box. Selecting a page there
            // also makes its source the processor's selected one.
            click (*panel, panel->tabBounds (page).getCentre().toFloat());
            EXPECT_EQ (panel->currentPage(), page);
            EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo3"));
        }
        // A press on the grip drags the tab's source once it has moved 4 px.
        {
            auto panel = makePanel (Kind::lfo);
            juce::StringArray started;
            panel->onStartDrag = [&] (const juce::String& id, juce::Component&, const juce::Image& image)
            {
                started.add (id);
                EXPECT_TRUE (image.isValid());
            };
            const int page = pageTitled (*panel, "LFO 2");
            const auto grip = panel->tabGripArea (page).getCentre().toFloat();
            down (*panel, grip);
            // Three pixels are still a press, and the fourth starts the drag. The further movement
            // to 9 px must not start it again, which is why the ids are collected in a list that
            // has to hold just one entry.
            dragTo (*panel, grip + juce::Point<float> (3.0f, 0.0f));
            EXPECT_TRUE (started.isEmpty());
            dragTo (*panel, grip + juce::Point<float> (4.0f, 0.0f));
            dragTo (*panel, grip + juce::Point<float> (9.0f, 0.0f));
            up (*panel, grip);
            EXPECT_EQ (started, juce::StringArray ("lfo2"));
            // The release clears the pressed page, so a later movement cannot go on with this
            // drag.
            EXPECT_EQ (panel->pressedPage, -1);
        }
        // The envelope column: wheel, a press on the track, a thumb drag.
        {
            auto panel = makePanel (Kind::envelope, { 0, 0, 618, 130 });
            // The list must have more left to scroll than the wheel step below uses. Otherwise its
            // limit, and not the step, could decide the offset.
            ASSERT_GT (panel->maxTabScroll(), 20);
            const auto column = panel->pageColumnArea().getCentre().toFloat();
            juce::MouseWheelDetails wheel {};
            // A quarter of a unit moves the list by 13 px, half the height of a tab. Turning the
            // wheel down gives a negative delta and raises the offset.
            wheel.deltaY = -0.25f;
            panel->mouseWheelMove (test::mouseAt (*panel, column), wheel);
            EXPECT_EQ (panel->getTabScroll(), 13);

            const auto track = panel->tabScrollTrack();
            // The press is 2 px above the lower end of the track, below the thumb. It takes the
            // list to its end, and after the release no thumb drag is left over.
            click (*panel, { (float) track.getCentreX(), (float) track.getBottom() - 2.0f });
            EXPECT_EQ (panel->getTabScroll(), panel->maxTabScroll());
            EXPECT_FALSE (panel->tabScrollDragging);

            // The thumb is looked up again because the click has moved it. Dragging it 40 px
            // beyond the top of the track must stop at 0.
            const auto thumb = panel->tabScrollThumb().getCentre().toFloat();
            down (*panel, thumb);
            EXPECT_TRUE (panel->tabScrollDragging);
            dragTo (*panel, { thumb.x, (float) track.getY() - 40.0f });
            up (*panel, { thumb.x, (float) track.getY() - 40.0f });
            EXPECT_EQ (panel->getTabScroll(), 0);
            EXPECT_FALSE (panel->tabScrollDragging);
        }
    }

    TEST_F (ModulatorMouseTest, ADoubleClickOnATabAsksForTheSourcesAssignment)
    {
        auto panel = makePanel (Kind::tracker);
        std::vector<int> asked;
        panel->onAssignSource = [&] (int source) { asked.push_back (source); };
        for (const char* title : { "TRK 2", "KEY" })
        {
            const auto tab = panel->tabBounds (pageTitled (*panel, title)).getCentre().toFloat();
            // Just the double-click event is sent, without the clicks before it, so neither a
            // selection nor a drag takes part in the result.
            panel->mouseDoubleClick (test::mouseAt (*panel, tab, {}, 2));
        }
        // The callback is made for both tabs. KEY passes -1, so whoever handles the callback has
        // to expect that value.
        EXPECT_EQ (asked, (std::vector<int> { 30, -1 }));
    }

    //==========================================================================
    TEST_F (ModulatorMouseTest, CopyToListsThePagesOfTheSameKind)
    {
        const auto items = [] (ModRouteMenuExtra extra)
        {
            juce::StringArray texts;
            // The iterator does not go into submenus here, so the list holds the items of the
            // menu's top level in their order.
            for (juce::PopupMenu::MenuItemIterator it (extra.menu); it.next();)
                texts.add (it.getItem().text);
            return texts;
        };
        auto lfos = makePanel (Kind::lfo);
        const auto three = lfos->copyToMenu (pageTitled (*lfos, "LFO 3"));
        EXPECT_EQ (three.title, "Copy to");
        // The page itself is left out and the others keep their order. An item's place in this
        // list is therefore not the page's number once the page itself has been passed.
        EXPECT_EQ (items (three), juce::StringArray ("LFO 1", "LFO 2", "LFO 4", "LFO 5", "LFO 6"));

        auto envelopes = makePanel (Kind::envelope);
        const auto env = items (envelopes->copyToMenu (pageTitled (*envelopes, "ENV 1")));
        EXPECT_EQ (env.size(), 17);
        EXPECT_FALSE (env.contains ("ENV 1"));
        EXPECT_TRUE (env.contains ("OSC 1") && env.contains ("ENV 8") && env.contains ("SUB"));
        EXPECT_FALSE (env.contains ("MASTER"));

        auto trackers = makePanel (Kind::tracker);
        // These pages have nothing to copy to. They still get a title and a callback, with an
        // empty menu; the index -1, which is no page, gets no callback at all.
        for (auto [panel, title] : { std::pair { trackers.get(), "TRK 1" }, std::pair { trackers.get(), "KEY" },
                                     std::pair { envelopes.get(), "MASTER" } })
        {
            const auto extra = panel->copyToMenu (pageTitled (*panel, title));
            EXPECT_EQ (extra.title, "Copy to");
            EXPECT_EQ (extra.menu.getNumItems(), 0) << title;
            EXPECT_TRUE (extra.onChoose != nullptr);
        }
        EXPECT_EQ (lfos->copyToMenu (-1).onChoose, nullptr);
    }

    TEST_F (ModulatorMouseTest, ARightClickOnATabOpensItsSourcesRouteMenuWithCopyTo)
    {
        // The menu the tab opens: its copy-to submenu's item copies LFO 1 onto LFO 2.
        auto panel = makePanel (Kind::lfo);
        processor.curveStore.setLfoShape (0, { { 0.0f, 0.1f, 0.0f, -1 }, { 0.3f, 0.7f, 0.0f, -1 }, { 1.0f, 0.1f, 0.0f, -1 } });
        // The copy-to part is made by the panel and handed to the route menu, which builds it in.
        // Choosing is then done through the finished menu's onResult, the way a real selection
        // would go.
        auto built = buildModSourceRouteMenu (processor, "lfo1", panel->copyToMenu (pageTitled (*panel, "LFO 1")));
        int copyItem = 0;
        for (juce::PopupMenu::MenuItemIterator it (built.menu, true); it.next();)
            if (it.getItem().text == "LFO 2")
                copyItem = it.getItem().itemID;
        // The item sits in a submenu, so the search above goes through all levels. An id of 0
        // stands for a menu closed without a choice, so the value must be greater than 0 to mean
        // an item.
        ASSERT_GT (copyItem, 0);
        built.onResult (copyItem);
        EXPECT_EQ (processor.curveStore.lfoShape (1), processor.curveStore.lfoShape (0));

        // A right click on the tab shows that menu, anchored on the panel.
        if (! test::ensureWindowManager())
            GTEST_SKIP() << "no display";
        test::OnScreen screen (*panel);
        // The number of open menus is compared with what it was before, so a menu left open
        // elsewhere does not disturb the check.
        const int before = openModRouteMenuCount();
        const auto tab = panel->tabBounds (pageTitled (*panel, "LFO 3")).getCentre().toFloat();
        // The press alone opens the menu; no release is sent. The right button must not select the
        // page either.
        panel->mouseDown (test::mouseAt (*panel, tab, right));
        EXPECT_EQ (openModRouteMenuCount(), before + 1);
        EXPECT_NE (panel->currentPage(), pageTitled (*panel, "LFO 3"));
        dismissModRouteMenus (*panel);
        // Closing a menu is finished by the message loop, so messages have to run for a moment
        // before the count drops again.
        test::pumpMessages (30);
        EXPECT_EQ (openModRouteMenuCount(), before);
    }

    TEST_F (ModulatorMouseTest, HoverMarksTheNodeTheSegmentTheHandleAndTheTab)
    {
        auto panel = envelopeOnePanel();
        const auto d = panel->modTargetParameterId (ModulatorPanel::sustainTarget);
        // The route is made before any hovering, so that the sustain handle has a route to show
        // when the pointer gets there.
        processor.matrix.setRouteAmount ("lfo1", d, 0.3f);
        const int user = firstUserNode (*panel);
        test::hover (*panel, pointOf (*panel, user));
        EXPECT_EQ (panel->hoveredNode, user);
        EXPECT_EQ (panel->hoveredSegment, -1);
        EXPECT_TRUE (panel->canvasHovered);
        EXPECT_EQ (panel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));
        const int attackEnd = markedNode (*panel, 2);
        // Moving on to the segment clears the node. Node, segment, handle and tab are marked one
        // at a time, so each step checks the new mark and that the previous one has gone.
        test::hover (*panel, panel->segmentHandlePoint (attackEnd));
        EXPECT_EQ (panel->hoveredNode, -1);
        EXPECT_EQ (panel->hoveredSegment, attackEnd);
        test::hover (*panel, panel->handlePoint (ModulatorPanel::sustainTarget));
        EXPECT_EQ (panel->hoveredTarget, ModulatorPanel::sustainTarget);
        EXPECT_EQ (panel->hoveredNode, -1);
        const int page = pageTitled (*panel, "SUB");
        ASSERT_FALSE (panel->tabBounds (page).isEmpty());
        test::hover (*panel, panel->tabBounds (page).getCentre().toFloat());
        EXPECT_EQ (panel->hoveredPage, page);
        EXPECT_EQ (panel->hoveredTarget, -1);
        EXPECT_FALSE (panel->canvasHovered);
        EXPECT_TRUE (panel->pageColumnHovered);
        // The point lies outside the panel. Leaving must clear the marks of the page column, as no
        // further movement would arrive to do it.
        panel->mouseExit (test::mouseAt (*panel, { -5.0f, -5.0f }));
        EXPECT_EQ (panel->hoveredPage, -1);
        EXPECT_FALSE (panel->pageColumnHovered);
    }

    TEST_F (ModulatorMouseTest, ACopyShowsOnTheTargetAndEachParameterArrivesInOneGesture)
    {
        // LFO 2 onto LFO 5.
        {
            // The first node has a link, unlike the plain nodes elsewhere, because the copy is
            // expected to drop it. The middle node has a curve of 1, which must arrive unchanged.
            processor.curveStore.setLfoShape (1, { { 0.0f, 0.3f, 0.0f, 2 }, { 0.4f, 0.9f, 1.0f, -1 }, { 1.0f, 0.3f, 0.0f, -1 } });
            set ("lfo2-rate", 0.8f);
            set ("lfo2-phase", 0.25f);
            // The counters watch the target's parameters and are set up before the copy, so they
            // see all of its writes.
            test::GestureCounter rate (*parameter ("lfo5-rate")), phase (*parameter ("lfo5-phase"));
            auto panel = makePanel (Kind::lfo);
            const int from = pageTitled (*panel, "LFO 2");
            auto extra = panel->copyToMenu (from);
            extra.onChoose (4); // the fourth other page: LFO 5
            EXPECT_EQ (value ("lfo5-rate"), value ("lfo2-rate"));
            EXPECT_EQ (value ("lfo5-phase"), value ("lfo2-phase"));
            for (auto* c : { &rate, &phase })
            {
                EXPECT_EQ (c->begins, 1);
                EXPECT_TRUE (c->balanced());
            }
            const auto source = panel->currentNodes();
            panel->selectPage (pageTitled (*panel, "LFO 5"), false);
            // The store counts from 0, so index 4 is LFO 5. It is read again after the copy, since
            // lfoShape gives the state at the time of the call.
            auto copied = processor.curveStore.lfoShape (4);
            ASSERT_EQ (copied.size(), 3u);
            EXPECT_EQ (copied[0].link, -1);
            EXPECT_EQ (copied[1], (CurveNode { 0.4f, 0.9f, 1.0f, -1 }));
            EXPECT_EQ (panel->currentNodes().size(), 3u);
            // Five pages are on offer, with ids 1 to 5, so 0 and 6 name none of them. 0 is also
            // what a closed menu reports. Both calls must simply return.
            extra.onChoose (0);
            extra.onChoose (6);
        }
        // ENV 1 onto ENV 3: the stage parameters and the drawn node.
        {
            auto panel = envelopeOnePanel();
            std::vector<std::unique_ptr<test::GestureCounter>> counters;
            for (const char* id : { "modenv3-attack", "modenv3-decay", "modenv3-sustain", "modenv3-curve-attack", "modenv3-mode" })
                counters.push_back (std::make_unique<test::GestureCounter> (*parameter (id)));
            const int from = panel->currentPage();
            const auto extra = panel->copyToMenu (from);
            // The item's id is looked up by its text, because the position of ENV 3 depends on the
            // other envelope pages listed before it.
            int k = 0;
            for (juce::PopupMenu::MenuItemIterator it (extra.menu); it.next();)
                if (it.getItem().text == "ENV 3")
                    k = it.getItem().itemID;
            ASSERT_GT (k, 0);
            extra.onChoose (k);
            EXPECT_EQ (value ("modenv3-attack"), value ("modenv1-attack"));
            EXPECT_EQ (value ("modenv3-decay"), value ("modenv1-decay"));
            EXPECT_EQ (value ("modenv3-sustain"), value ("modenv1-sustain"));
            for (auto& c : counters)
            {
                // A parameter that needs no change may go without a gesture, so at most one is
                // allowed here. The attack is then required to have had exactly one.
                EXPECT_LE (c->begins, 1);
                EXPECT_TRUE (c->balanced());
            }
            EXPECT_EQ (counters[0]->begins, 1);
            const auto nodes = panel->currentNodes();
            panel->selectPage (pageTitled (*panel, "ENV 3"), false);
            // The view of the new page is brought to rest first, so that the nodes compared below
            // are those of the copied envelope.
            panel->currentModel()->animateView (0.0, true);
            EXPECT_EQ (processor.curveStore.envelopeNodes (2).size(), 1u);
            EXPECT_EQ (panel->currentNodes().size(), nodes.size());
        }
    }
} // namespace
} // namespace brevalon
