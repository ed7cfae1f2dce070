// The source cards in the editor's standing panel: reached by the audit, laid
// out at the editor's width, and driven through the capture hook.

#include "../../editor/EditorTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/editor/CaptureHook.h"
#include "ui/pages/routing/CrossModMatrix.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/pages/sources/WaveformWaterfall.h"

namespace brevalon
{
namespace
{
    // Every id the source cards' tables name, with the display ids and sends.
    juce::StringArray sourceCardIds()
    {
        juce::StringArray ids;
        const auto addSpec = [&ids] (const ControlSpec& c) { ids.addIfNotAlreadyThere (c.parameterId); };
        const auto addSends = [&ids] (const std::vector<FaderSpec>& sends)
        {
            for (const auto& f : sends)
                ids.addIfNotAlreadyThere (f.parameterId);
        };
        for (int n = 1; n <= 3; ++n)
        {
            const auto osc = specs::oscCard (n);
            ids.addIfNotAlreadyThere (osc.powerId);
            for (const auto* list : { &osc.mixControls, &osc.controls })
                for (const auto& c : *list)
                    addSpec (c);
            addSends (osc.sends);
            for (const char* id : { osc.display.waveId, osc.display.positionId, osc.display.pitchId,
                                    osc.display.morphTypeId, osc.display.morphAmountId })
                ids.addIfNotAlreadyThere (id);

            const auto filter = specs::filterCard (n);
            ids.addIfNotAlreadyThere (filter.powerId);
            addSpec (filter.selector);
            for (const auto* list : { &filter.controls, &filter.secondControls })
                for (const auto& c : *list)
                    addSpec (c);

            const auto noise = specs::noiseSource (n);
            ids.addIfNotAlreadyThere (noise.powerId);
            addSpec (noise.selector);
            for (const auto* list : { &noise.controls, &noise.secondControls })
                for (const auto& c : *list)
                    addSpec (c);
        }
        const auto sub = specs::subCard();
        ids.add ("sub-on");
        for (const auto* c : { &sub.wave, &sub.level, &sub.start })
            addSpec (*c);
        for (const auto* list : { &sub.mixControls, &sub.uniControls })
            for (const auto& c : *list)
                addSpec (c);
        addSends (sub.sends);
        ids.add ("ring-level");
        for (int n = 1; n <= 3; ++n)
            for (const char* suffix : { "-xmod-source", "-xmod-depth", "-xmod-dest" })
                ids.add ("osc" + juce::String (n) + suffix);
        return ids;
    }
} // namespace

class StandingPanelInEditor : public test::CaptureEditorTest
{
};

TEST_F (StandingPanelInEditor, TheAuditReachesEveryIdOfTheSourceCards)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
    for (const auto& id : sourceCardIds())
    {
        EXPECT_EQ (controls.count (id), 1u) << id;
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
    }
}

TEST_F (StandingPanelInEditor, TheCardsStandAtTheirPlacesAndTheCaptureCommandsReachThem)
{
    open();
    auto& panel = *editor->getStandingPanel();
    ASSERT_EQ (panel.getWidth(), 1232);
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_EQ (panel.oscCard (n)->getWidth(), 324) << n;
        EXPECT_TRUE (panel.oscCard (n)->isVisible()) << n;
    }
    EXPECT_TRUE (panel.getSubCard().isVisible());
    EXPECT_TRUE (panel.getNoiseCard().isVisible());

    const auto reply = send ("osctab 2 1\nwave3d 1 1\nosctab 4 1\nsnap cards.png", 1);
    ASSERT_EQ (reply.size(), 5) << reply.joinIntoString ("|");
    EXPECT_EQ (reply[1], "ok");
    EXPECT_EQ (reply[2], "ok");
    EXPECT_EQ (reply[3], "ok");
    EXPECT_NE (reply[4], "failed");
    EXPECT_TRUE (folder.getChildFile ("cards.png").existsAsFile());

    EXPECT_EQ (panel.oscCard (2)->getCurrentPage(), 1);
    EXPECT_TRUE (panel.oscCard (2)->getCrossMod().isVisible());
    EXPECT_TRUE (panel.oscCard (1)->getWaterfall().isWaterfallView());
    EXPECT_EQ (panel.oscCard (1)->getCurrentPage(), 0);
    EXPECT_EQ (panel.oscCard (3)->getCurrentPage(), 0);

    // The raised pattern drawer covers both rows; lowered, they come back with
    // their pages.
    panel.filterCard (1)->selectPage (1);
    send ("page 3\nraise 1", 2);
    for (int i = 0; i < 200 && (panel.isOscRowVisible() || panel.isFilterRowVisible()); ++i)
    {
        tick();
        test::pumpMessages (10);
    }
    EXPECT_FALSE (panel.isFilterRowVisible());
    EXPECT_FALSE (panel.isOscRowVisible());
    EXPECT_FALSE (panel.filterCard (1)->isVisible());
    send ("raise 0", 3);
    for (int i = 0; i < 200 && ! (panel.isOscRowVisible() && panel.isFilterRowVisible()); ++i)
    {
        tick();
        test::pumpMessages (10);
    }
    EXPECT_TRUE (panel.isFilterRowVisible());
    EXPECT_TRUE (panel.isOscRowVisible());
    EXPECT_TRUE (panel.filterCard (1)->isVisible());
    EXPECT_EQ (panel.filterCard (1)->getCurrentPage(), 1);
    EXPECT_EQ (panel.oscCard (2)->getCurrentPage(), 1);
}
} // namespace brevalon
