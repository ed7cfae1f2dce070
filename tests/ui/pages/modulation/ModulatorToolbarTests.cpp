// The curve pages' tool strips and what each tool does to the curve, on a
// hosted processor and panels made from the real entry tables.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "ui/pages/modulation/CurveTools.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <functional>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // Three nodes with uneven spacing and a different curve and link on each, so that a value that
    // is moved, negated or dropped by an operation shows up in the comparison.
    std::vector<CurveNode> three()
    {
        return { { 0.0f, 0.1f, 0.3f, 2 }, { 0.25f, 0.5f, 0.6f, 3 }, { 1.0f, 0.9f, -1.2f, 4 } };
    }

    struct OperationCase
    {
        const char* name;
        std::vector<CurveNode> before;
        std::function<void (ModulatorPanel&)> operation;
        std::vector<CurveNode> after;
    };
} // namespace

class ModulatorToolbarTest : public test::ModulatorTest
{
protected:
    // The tracker panel on TRK 1, its shape set to the nodes.
    std::unique_ptr<ModulatorPanel> trackerWith (const std::vector<CurveNode>& nodes, bool noteMode = false)
    {
        // A source of 0 puts the tracker in note mode, while 0.3 selects a source that is not the
        // note. The shape is written to the store before the panel is built over it.
        set ("track1-source", noteMode ? 0.0f : 0.3f);
        processor.curveStore.setTrackerShape (0, nodes);
        auto panel = makePanel (Kind::tracker, { 0, 0, 1236, 230 });
        panel->selectPage (pageTitled (*panel, "TRK 1"), false);
        return panel;
    }

    // Sends one left press at the centre of a tool straight to the strip, without a window or a
    // mouse release. It returns void because ASSERT macros need that, and a failed assertion
    // leaves this helper only, not the calling test.
    static void pressTool (CurveTools& strip, int index)
    {
        ASSERT_FALSE (strip.toolBounds (index).isEmpty());
        const auto p = strip.toolBounds (index).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        strip.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, &strip, &strip, now, p, now, 1, false });
    }
};

TEST_F (ModulatorToolbarTest, CurveOperationsOnSmallNodeLists)
{
    // A node's curve bends the segment that ends at it. Mirroring therefore moves the -1.2 of the
    // last segment to the new middle node as 1.2, the 0.6 to the last node as -0.6, and leaves the
    // first node at 0; x becomes 1 - x and links drop to -1. Inverting turns levels into 1 - level
    // and negates curves in place, keeping x and links. A single node comes through smoothing and
    // mirroring unchanged.
    const std::vector<OperationCase> cases {
        { "mirror", three(), [] (ModulatorPanel& p) { p.mirrorCurve(); },
          { { 0.0f, 0.9f, 0.0f, -1 }, { 0.75f, 0.5f, 1.2f, -1 }, { 1.0f, 0.1f, -0.6f, -1 } } },
        { "invert twice", three(), [] (ModulatorPanel& p) { p.invertCurve(); p.invertCurve(); }, three() },
        { "invert", three(), [] (ModulatorPanel& p) { p.invertCurve(); },
          { { 0.0f, 0.9f, -0.3f, 2 }, { 0.25f, 0.5f, -0.6f, 3 }, { 1.0f, 0.1f, 1.2f, 4 } } },
        { "smooth three", three(), [] (ModulatorPanel& p) { p.smoothCurve(); },
          { { 0.0f, 0.1f, 0.3f, 2 }, { 0.25f, 0.5f, -0.257f, 3 }, { 1.0f, 0.9f, 0.257f, 4 } } },
        { "smooth one", { { 0.5f, 0.4f, 0.8f, -1 } }, [] (ModulatorPanel& p) { p.smoothCurve(); }, { { 0.5f, 0.4f, 0.8f, -1 } } },
        { "mirror one", { { 0.5f, 0.4f, 0.8f, 1 } }, [] (ModulatorPanel& p) { p.mirrorCurve(); }, { { 0.5f, 0.4f, 0.8f, 1 } } },
        { "straighten", three(), [] (ModulatorPanel& p) { p.straightenCurve(); },
          { { 0.0f, 0.1f, 0.0f, 2 }, { 0.25f, 0.5f, 0.0f, 3 }, { 1.0f, 0.9f, 0.0f, 4 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The curve store belongs to the processor and outlives each panel, so every case writes
        // its own starting shape again.
        auto panel = trackerWith (c.before);
        // One node is selected, yet the expected lists change the others too: these operations
        // work on the whole curve and ignore the selection.
        panel->selectedNodes = { 1 };
        c.operation (*panel);
        const auto nodes = panel->currentNodes();
        ASSERT_EQ (nodes.size(), c.after.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_NEAR (nodes[i].x, c.after[i].x, 1.0e-6f) << i;
            EXPECT_NEAR (nodes[i].level, c.after[i].level, 1.0e-6f) << i;
            EXPECT_FLOAT_EQ (nodes[i].curve, c.after[i].curve) << i;
            EXPECT_EQ (nodes[i].link, c.after[i].link) << i;
        }
    }
}

TEST_F (ModulatorToolbarTest, StaircaseOfTheDefaultRamp)
{
    for (const bool noteMode : { false, true })
    {
        SCOPED_TRACE (noteMode ? "note" : "velocity");
        // An empty node list stands for the default ramp, which the staircase then turns into
        // steps of two nodes each.
        auto panel = trackerWith ({}, noteMode);
        panel->selectedNodes = { 0 };
        panel->staircaseCurve();
        const auto nodes = panel->currentNodes();
        // A selection holds node indices, and these would point at unrelated nodes once the
        // staircase has replaced the list.
        EXPECT_TRUE (panel->selectedNodes.empty());
        if (! noteMode)
        {
            ASSERT_EQ (nodes.size(), 16u);
            for (int g = 0; g < 8; ++g)
            {
                // Step g starts at g / 8 and ends 0.002 before the next one, which leaves a steep
                // jump between two distinct x positions. Its level is the middle of the ramp over
                // the step: step 3 runs from 0.375 to 0.498 at level 0.4375.
                EXPECT_NEAR (nodes[(size_t) (2 * g)].x, (float) g / 8.0f, 1.0e-6f);
                EXPECT_NEAR (nodes[(size_t) (2 * g + 1)].x, (float) (g + 1) / 8.0f - 0.002f, 1.0e-6f);
                EXPECT_NEAR (nodes[(size_t) (2 * g)].level, 0.0625f + 0.125f * (float) g, 1.0e-6f);
                EXPECT_EQ (nodes[(size_t) (2 * g + 1)].level, nodes[(size_t) (2 * g)].level);
            }
        }
        else
        {
            // In note mode the steps follow notes: 22 nodes are 11 steps, the last starting at
            // note 120 of 127, which fits steps of 12 notes. Its level is halfway between 120 /
            // 127 and 1, about 0.972.
            ASSERT_EQ (nodes.size(), 22u);
            EXPECT_NEAR (nodes[20].x, 120.0f / 127.0f, 1.0e-6f);
            EXPECT_NEAR (nodes[21].x, 1.0f - 0.002f, 1.0e-6f);
            EXPECT_NEAR (nodes[20].level, (120.0f / 127.0f + 1.0f) / 2.0f, 1.0e-5f);
        }
    }
}

TEST_F (ModulatorToolbarTest, DeleteTakesTheFocusNodeAndNeverLeavesFewerThanTwo)
{
    {
        auto panel = trackerWith (three());
        auto& strip = *panel->page (panel->currentPage()).editTools;
        EXPECT_TRUE (panel->deletableSelection().empty());
        EXPECT_FALSE (strip.enabledAt (4)) << "nothing selected, no focus node";
        panel->setFocusNode (1);
        // With nothing selected, the focus node alone is what a delete would take, and that is
        // also what enables the tool.
        EXPECT_EQ (panel->deletableSelection(), std::vector<int> { 1 });
        EXPECT_TRUE (strip.enabledAt (4));
        pressTool (strip, 4);
        const auto nodes = panel->currentNodes();
        ASSERT_EQ (nodes.size(), 2u);
        // The second node left is the old third one at x = 1, so the middle node was the one
        // removed.
        EXPECT_EQ (nodes[1].x, 1.0f);
        EXPECT_EQ (panel->getFocusNode(), -1);
    }
    {
        auto panel = trackerWith ({ { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } });
        panel->selectedNodes = { 1 };
        panel->setFocusNode (1);
        panel->deleteSelectedNodes();
        // The delete is refused, but selection and focus are still cleared.
        EXPECT_TRUE (panel->selectedNodes.empty());
        EXPECT_EQ (panel->getFocusNode(), -1);
        EXPECT_EQ (panel->currentNodes().size(), 2u) << "a two-node curve keeps both nodes";
    }
}

TEST_F (ModulatorToolbarTest, StripsOfEachPageKind)
{
    // Joins a strip's labels in tool order, giving an empty text for a page without a strip. The
    // order matters beyond this test, because the others press tools by index.
    const auto labels = [] (const CurveTools* strip)
    {
        juce::StringArray out;
        for (int i = 0; strip != nullptr && i < strip->toolCount(); ++i)
            out.add (strip->tool (i).label);
        return out.joinIntoString (",");
    };
    auto envelopes = makePanel (Kind::envelope);
    const auto& env = envelopes->page (pageTitled (*envelopes, "ENV 1"));
    EXPECT_EQ (labels (env.viewTools.get()), "RESET,ZOOM OUT,ZOOM IN,FIT,SNAP");
    EXPECT_EQ (labels (env.editTools.get()), "STRAIGHT,DELETE");
    EXPECT_TRUE (env.editTools->tool (1).destructive);
    EXPECT_EQ (env.snapParameterId, "env-snap");
    EXPECT_EQ (envelopes->page (pageTitled (*envelopes, "MASTER")).viewTools, nullptr) << "no curve, no strips";

    auto lfos = makePanel (Kind::lfo);
    EXPECT_EQ (labels (lfos->page (0).viewTools.get()), "RESET,SNAP");
    EXPECT_EQ (labels (lfos->page (0).editTools.get()), "SMOOTH,STRAIGHT,MIRROR,INVERT,DELETE");
    // Pages count from 0 and parameter ids from 1, so page 2 is LFO 3. Each LFO has its own snap
    // parameter, whereas the envelope page uses the shared \"env-snap\".
    EXPECT_EQ (lfos->page (2).snapParameterId, "lfo3-snap");

    auto trackers = makePanel (Kind::tracker, { 0, 0, 1236, 230 });
    const int trk = pageTitled (*trackers, "TRK 2");
    EXPECT_EQ (labels (trackers->page (trk).viewTools.get()), "STAIRCASE,RESET");
    EXPECT_TRUE (trackers->page (trk).snapParameterId.isEmpty());
    EXPECT_EQ (trackers->page (pageTitled (*trackers, "KEY")).viewTools, nullptr);

    // Only the current page's strips show, laid out in the caption strip.
    trackers->selectPage (trk, false);
    // Pages without a curve have no strip, so the pointer is tested before its visibility is
    // compared.
    for (int i = 0; i < trackers->pageCount(); ++i)
        if (auto* strip = trackers->page (i).viewTools.get())
            EXPECT_EQ (strip->isVisible(), i == trk) << i;
    const auto& shown = trackers->page (trk);
    EXPECT_TRUE (trackers->captionStripArea().contains (shown.viewTools->getBounds()));
    EXPECT_EQ (shown.editTools->getWidth(), shown.editTools->preferredWidth());
    // The edit strip ends exactly where the view strip begins.
    EXPECT_EQ (shown.editTools->getX(), shown.viewTools->getX() - shown.editTools->getWidth());
}

TEST_F (ModulatorToolbarTest, ViewToolsFollowTheTimeWindowAndSnap)
{
    auto panel = envelopeOnePanel();
    auto& page = panel->page (panel->currentPage());
    auto& view = *page.viewTools;
    auto* model = panel->currentModel();
    EXPECT_TRUE (view.enabledAt (1) && view.enabledAt (2)) << "zoom with a time view";
    EXPECT_FALSE (view.enabledAt (3)) << "FIT at the default view";

    // Tool 2 is ZOOM IN. The view is then stepped by hand, as the panel's timer is stopped, before
    // the window is checked.
    pressTool (view, 2);
    model->animateView (0.0, true);
    EXPECT_FALSE (model->isViewAtDefault());
    EXPECT_TRUE (view.enabledAt (3));
    pressTool (view, 3);
    EXPECT_TRUE (model->isViewAtDefault());

    set ("env-snap", 1.0f);
    EXPECT_TRUE (view.litAt (4));
    test::GestureCounter snap (*parameter ("env-snap"));
    pressTool (view, 4);
    EXPECT_FALSE (view.litAt (4));
    EXPECT_EQ (value ("env-snap"), 0.0f);
    EXPECT_EQ (snap.begins, 1);
    EXPECT_TRUE (snap.balanced());

    // A snap id that names no parameter: enabled, unlit, and a click changes nothing.
    page.snapParameterId = "no-such-snap";
    EXPECT_TRUE (view.enabledAt (4));
    EXPECT_FALSE (view.litAt (4));
    snap.reset();
    pressTool (view, 4);
    // The counter still watches \"env-snap\", so this shows that the click does not fall back to
    // the page's earlier parameter.
    EXPECT_EQ (snap.changes, 0);
}

TEST_F (ModulatorToolbarTest, TheCaptionStripHoldsGlyphReadoutAndStrips)
{
    auto lfos = makePanel (Kind::lfo);
    const auto& page = lfos->page (0);
    const auto inner = lfos->captionStripArea().reduced (1);
    const auto slots = lfos->captionSlots (page);
    // The rightmost 26 px of the inner strip are kept for the glyph, which is centred there at 22
    // by 16. The readout takes the first 104 px, and the edit and view tools sit against these two
    // reserved ends.
    EXPECT_EQ (slots.moreGlyph, juce::Rectangle<int> (22, 16).withCentre (inner.withLeft (inner.getRight() - 26).getCentre()));
    EXPECT_EQ (lfos->getMoreGlyph().getBounds(), slots.moreGlyph);
    EXPECT_EQ (slots.readout, inner.withWidth (104));
    EXPECT_EQ (page.editTools->getBounds(), slots.editTools);
    EXPECT_EQ (slots.editTools.getX(), inner.getX() + 104);
    EXPECT_EQ (page.viewTools->getBounds(), slots.viewTools);
    EXPECT_EQ (slots.viewTools.getRight(), inner.getRight() - 26);
    // Without a side column SNAP, the last view tool, stands at the strip's right end.
    ASSERT_FALSE (lfos->hasSideColumn());
    EXPECT_EQ (page.viewTools->getLastToolLeft(), -1);
    // On an LFO page the view tools are RESET and SNAP, so index 1 is SNAP.
    EXPECT_EQ (page.viewTools->toolBounds (1).getRight(), slots.viewTools.getWidth());

    // A page that is not current keeps its strips' places but has no glyph or readout.
    const auto other = lfos->captionSlots (lfos->page (1));
    EXPECT_TRUE (other.moreGlyph.isEmpty() && other.readout.isEmpty());
    // With no readout to make room for, the edit tools start at the left edge instead of 104 px
    // in.
    EXPECT_EQ (other.editTools.getX(), inner.getX());

    // Tall panels have no glyph: the strip runs to the end.
    lfos->setSize (618, 406);
    EXPECT_TRUE (lfos->captionSlots (page).moreGlyph.isEmpty());
    EXPECT_EQ (lfos->captionSlots (page).viewTools.getRight(), lfos->captionStripArea().reduced (1).getRight());
}

TEST_F (ModulatorToolbarTest, ResetBringsBackTheDefaultShape)
{
    auto panel = trackerWith (three());
    panel->selectedNodes = { 0, 2 };
    // Tool 1 of a tracker's view strip is RESET. The selection includes node 2, an index the
    // two-node default shape no longer has, so it must be cleared along with the reset.
    pressTool (*panel->page (panel->currentPage()).viewTools, 1);
    EXPECT_TRUE (panel->selectedNodes.empty());
    EXPECT_EQ (panel->currentNodes().size(), 2u);
}
} // namespace brevalon
