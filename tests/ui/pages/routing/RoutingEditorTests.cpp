// The routing and mix pages in the editor: reached by the audit, shown through
// the capture hook.

#include "../../controls/ControlTestSupport.h"
#include "../../editor/EditorTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/editor/DrawerTabs.h"
#include "ui/editor/PageRail.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/routing/RoutingPages.h"

namespace brevalon
{
class RoutingPagesInEditor : public test::CaptureEditorTest
{
protected:
    // Every id is reached by a control of the open editor, and the audit does
    // not list it as unreached.
    void expectReached (const juce::StringArray& ids)
    {
        const auto controls = audit::controlIds (editor->getContent());
        const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
        for (const auto& id : ids)
        {
            EXPECT_NE (processor->parameters.getParameter (id), nullptr) << id;
            EXPECT_EQ (controls.count (id), 1u) << id;
            EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
        }
    }

    ModRoutingPage* matrixPage() { return dynamic_cast<ModRoutingPage*> (editor->getModRoutesBridge()->page (0)); }
};

TEST_F (RoutingPagesInEditor, TheMatrixPageShowsItsRoutesAndTheAuditReachesItsParameters)
{
    processor->matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
    processor->matrix.setRouteAmount ("macro3", "osc1-level", -0.3f);
    open();
    auto* matrix = matrixPage();
    ASSERT_NE (matrix, nullptr);
    expectReached (ModRoutingPage::globalParameterIds());
    expectReached (ModRoutingPage::polarityParameterIds());

    const auto reply = send ("page 1\nsnap matrix.png\nraise 1\nsnap matrix-tall.png", 1);
    ASSERT_EQ (reply.size(), 5) << reply.joinIntoString ("|");
    EXPECT_EQ (reply[1], "ok");
    EXPECT_NE (reply[2], "failed");
    EXPECT_TRUE (folder.getChildFile ("matrix.png").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("matrix-tall.png").existsAsFile());
    EXPECT_TRUE (matrix->isVisible());
    EXPECT_EQ (matrix->getRows().size(), 2u);
    EXPECT_FALSE (matrix->getRowAreas().empty());
    EXPECT_GT (matrix->getHeight(), 318) << "raised";

    // A pick in the drawer's strip filters it.
    editor->getDrawerTabs()->onPickSource (modSourceIndex ("macro3"));
    EXPECT_EQ (matrix->shownSource(), modSourceIndex ("macro3"));
    EXPECT_EQ (matrix->getRows().size(), 1u);
}

// A double-click on a chip of the drawer's strip, through the window, opens the
// assignment panel of that source over the whole editor, in front of it.
TEST_F (RoutingPagesInEditor, ADoubleClickOnAStripChipOpensTheAssignmentPanel)
{
    processor->matrix.setRouteAmount ("lfo2", "filter1-cutoff", 0.5f);
    auto& e = open();
    test::OnScreen screen (e, { 40, 40 });
    auto& strip = e.getDrawerTabs()->getStrip();
    const int lfo2 = [&strip]
    {
        for (size_t i = 0; i < strip.getSources().size(); ++i)
            if (juce::String (strip.getSources()[i].id) == "lfo2")
                return (int) i;
        return -1;
    }();
    ASSERT_GE (lfo2, 0);
    const auto& slot = strip.getSlots()[(size_t) lfo2];
    ASSERT_TRUE (slot.visible);

    auto& panel = *e.getAssignmentPanel();
    ASSERT_FALSE (panel.isVisible());
    test::doubleClick (strip, { slot.x, slot.y });
    test::pumpMessages (20);
    EXPECT_TRUE (panel.isShowing());
    EXPECT_EQ (panel.getSourceId(), "lfo2");
    EXPECT_EQ (panel.rowCount(), 1);
    EXPECT_EQ (panel.getBounds(), e.getContent().getLocalBounds()) << "over the whole editor";
    EXPECT_EQ (panel.getParentComponent()->getIndexOfChildComponent (&panel), panel.getParentComponent()->getNumChildComponents() - 1)
        << "in front";

    // Escape closes it again.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
}
} // namespace brevalon
