// The source cards in the editor's standing panel: reached by the audit, laid
// out at the editor's width, driven through the capture hook, and painted from
// their kept pictures while the editor runs.

#include "../../editor/EditorTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/editor/CaptureHook.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/routing/CrossModMatrix.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/pages/sources/WaveformWaterfall.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/WholePicture.h"

namespace brevalon
{
namespace
{
    // Every id the source cards' tables name, with the display ids and sends.
    juce::StringArray sourceCardIds()
    {
        juce::StringArray ids;
        // The same parameter can stand in more than one table, so ids are added only once and the
        // audit loop checks each of them a single time.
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
            // The braces hold pointers, so the loop walks both control tables without copying
            // them.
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
        // These nine ids, osc1-xmod-source to osc3-xmod-dest, are put together here because they
        // are not read from a card's spec.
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
        // A count of 1 means that a control in the editor's content carries the id.
        EXPECT_EQ (controls.count (id), 1u) << id;
        // The line break and indent in front and the line break behind make this a match of a
        // whole line, so an id that is merely part of a longer one does not count.
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
    }
}

TEST_F (StandingPanelInEditor, TheCardsStandAtTheirPlacesAndTheCaptureCommandsReachThem)
{
    open();
    auto& panel = *editor->getStandingPanel();
    // The card widths below belong to this panel width, so the test stops here if it differs.
    ASSERT_EQ (panel.getWidth(), 1232);
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_EQ (panel.oscCard (n)->getWidth(), 324) << n;
        EXPECT_TRUE (panel.oscCard (n)->isVisible()) << n;
    }
    EXPECT_TRUE (panel.getSubCard().isVisible());
    EXPECT_TRUE (panel.getNoiseCard().isVisible());

    // Four commands give five reply lines; entries 1 to 4 answer them in order. There is no fourth
    // oscillator card, yet that command also answers ok, and the pages checked below show that it
    // moved no other card.
    const auto reply = send ("osctab 2 1\nwave3d 1 1\nosctab 4 1\nsnap cards.png", 1);
    // An assertion, because the lines after it index the reply up to entry 4.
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
    // The rows go away over several frames. The loop gives them up to 200 rounds of at least 10 ms
    // and stops early; running out is no failure by itself, as the expectations after it decide.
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
    // Page 1 was chosen before the drawer was raised, so finding it here shows that hiding the row
    // did not reset the card.
    EXPECT_EQ (panel.filterCard (1)->getCurrentPage(), 1);
    EXPECT_EQ (panel.oscCard (2)->getCurrentPage(), 1);
}

// Once the opening animations have settled, the running editor's frames
// paint no card's picture again (a key that moved every frame would make every
// paint a full one), and a knob turned on one card paints only that card's.
TEST_F (StandingPanelInEditor, TheRunningEditorPaintsACardsPictureAgainOnlyWhereSomethingChanged)
{
    open();
    auto& panel = *editor->getStandingPanel();
    // One frame is a tick, time for the message queue and a real paint. Without the paint the
    // cards would have no reason to bring their pictures up to date, and the pixel counts would
    // say nothing.
    const auto frames = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            tick();
            test::pumpMessages (20);
            test::paintAtScale (*editor, 1.0f);
        }
    };
    const auto settle = [&]
    {
        // A change needs some frames before its animation shows up in isAnimating; asked at once,
        // the loop could end before it began. The two frames at the end paint the settled state.
        frames (5);
        for (int i = 0; i < 250 && ease::Levels::instance() != nullptr && ease::Levels::instance()->isAnimating(); ++i)
            frames (1);
        frames (2);
    };
    // The counts stand in the order of the panel's children, and a child without a picture gets
    // -1. The comparison at the end relies on that order to find the card of each entry.
    const auto rendered = [&]
    {
        std::vector<juce::int64> pixels;
        for (auto* card : panel.getChildren())
        {
            const auto* picture = WholePicture::of (*card);
            pixels.push_back (picture != nullptr ? picture->renderedPixels() : -1);
        }
        return pixels;
    };
    settle();
    // The baseline is taken after settling, since the opening animations paint the cards again for
    // good reason.
    const auto still = rendered();
    for (const auto p : still)
        EXPECT_GT (p, 0) << "every card keeps a painted picture";
    frames (20);
    EXPECT_EQ (rendered(), still) << "still cards are painted again";

    auto* card = panel.filterCard (2);
    // The value is normalised, 0 to 1, and goes through the parameter as a host's change would, so
    // the card hears of it in the usual way.
    processor->parameters.getParameter (filterParameterId (2, "res"))->setValueNotifyingHost (0.9f);
    settle();
    const auto after = rendered();
    // Only the card of filter 2 may have a higher count than before; each other entry has to be
    // exactly the old one.
    for (size_t i = 0; i < after.size(); ++i)
        if (panel.getChildren()[(int) i] == card)
            EXPECT_GT (after[i], still[i]);
        else
            EXPECT_EQ (after[i], still[i]) << "card " << i << " is painted again for another card's knob";
}
} // namespace brevalon
