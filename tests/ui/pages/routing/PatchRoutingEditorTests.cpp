// The PATCH page in the editor: shown through the capture hook, raised with
// subtitles, its parameters reached by the audit, and its edits marking the
// sound edited and giving the editor an undo step.

#include "../../editor/EditorTestSupport.h"
#include "../../controls/ControlTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/editor/PageRail.h"
#include "ui/pages/routing/RoutingPages.h"

namespace brevalon
{
class PatchPageInEditor : public test::CaptureEditorTest
{
protected:
    PatchRoutingPage* patchPage() { return dynamic_cast<PatchRoutingPage*> (editor->getRoutingBridge()->page (0)); }
};

TEST_F (PatchPageInEditor, TheCaptureHookShowsTheChartShortAndRaisedAndTheAuditReachesItsParameters)
{
    open();
    auto* page = patchPage();
    ASSERT_NE (page, nullptr);

    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
    for (const auto& id : page->ownedParameterIds())
    {
        EXPECT_NE (processor->parameters.getParameter (id), nullptr) << id;
        EXPECT_EQ (controls.count (id), 1u) << id;
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
    }

    const auto reply = send ("page 4\nsnap patch.png\nraise 1\nsnap patch-tall.png", 1);
    ASSERT_EQ (reply.size(), 5) << reply.joinIntoString ("|");
    EXPECT_EQ (reply[1], "ok");
    EXPECT_TRUE (folder.getChildFile ("patch.png").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("patch-tall.png").existsAsFile());
    EXPECT_TRUE (page->isVisible());
    EXPECT_GE (page->getModule (0).box.getHeight(), 28.0f) << "raised: boxes tall enough for subtitles";
}

TEST_F (PatchPageInEditor, AConnectThatChangesNoParameterMarksTheSoundEditedAndIsOneEditorUndoStep)
{
    // OSC 1's filter sends off, so that a direct route moves no parameter and
    // the graph text is the only change.
    for (const char* id : { "route-osc1-f1", "route-osc1-f2", "route-osc1-f3" })
        parameter (id)->setValueNotifyingHost (0.0f);
    open();
    tick(); // the baseline snapshot
    auto* page = patchPage();
    ASSERT_NE (page, nullptr);
    page->setSize (964, 228);
    int hostCalls = 0;
    const auto notify = processor->stateHooks.notifyHost;
    processor->stateHooks.notifyHost = [&] { ++hostCalls; };
    for (int i = 0; i < 20; ++i)
        tick();
    ASSERT_FALSE (editor->isPatchEdited());
    ASSERT_EQ (editor->undoSteps(), 0);

    // OSC 1 to OUT.
    const auto from = page->getModule (Graph::osc1).box.getCentre();
    const auto to = page->getModule (Graph::output).box.getCentre();
    page->mouseDown (test::dragEvent (*page, from, from));
    page->mouseDrag (test::dragEvent (*page, to, from));
    page->mouseUp (test::dragEvent (*page, to, from, {}));
    ASSERT_TRUE (page->getGraph().toText().contains ("osc1:out"));

    EXPECT_EQ (hostCalls, 1) << "the host is told";
    for (int i = 0; i < 1 + BrevalonEditor::settleTicksAfterChange; ++i)
        tick();
    EXPECT_TRUE (editor->isPatchEdited());
    EXPECT_TRUE (processor->getPatchIdentity().edited);
    EXPECT_EQ (editor->undoSteps(), 1);

    editor->undo();
    EXPECT_FALSE (processor->parameters.state.getProperty (Graph::stateKey()).toString().contains ("osc1:out"));
    processor->stateHooks.notifyHost = notify;
}
} // namespace brevalon
