/*
 * Opens the whole editor and checks which drawer pages show, how high the drawer stands and what
 * is stored in the state. Tabs, the source callbacks, the patch browser and the rise glyph all act
 * on the same drawer, so the tests change one and read the others. The drawer is 280 px high when
 * down, 456 when raised and 637 when raised on the pattern page; the tab bar takes the top 50. The
 * first fixture keeps the editor off screen, where changes apply at once. The second shows it in a
 * window, where slides take time and the tests pump messages until they end.
 */
#include "EditorTestSupport.h"

#include "../controls/ControlTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/fxrack/FxRackPage.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/pattern/PatternPage.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/routing/RoutingPages.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"

namespace brevalon
{
namespace
{
    // The drawer components, in the order of the tabs that show them.
    std::vector<juce::Component*> pagesOf (BrevalonEditor& e)
    {
        // Eight components serve seven tabs, because tab 0 shows the first two together. The play
        // page is not listed, so shownPages does not report it.
        return { e.getLfoPanel(), e.getEnvelopePanel(), e.getModRoutesBridge(), e.getFxRackPage(), e.getPatternPage(),
                 e.getRoutingBridge(), e.getTrackerPanel(), e.getMixBridge() };
    }

    // Reads each page's own visible flag, which does not need the editor to be on screen. The
    // result keeps the order of pagesOf, so it can be compared directly with an expected list.
    std::vector<juce::Component*> shownPages (BrevalonEditor& e)
    {
        std::vector<juce::Component*> shown;
        for (auto* page : pagesOf (e))
            if (page->isVisible())
                shown.push_back (page);
        return shown;
    }
} // namespace

class EditorDrawer : public test::EditorTest
{
};

TEST_F (EditorDrawer, EachTabShowsItsPagesAndStoresItself)
{
    auto& e = open();
    // Indexed by tab number, with the pages of tab 0 in the order pagesOf gives them.
    const std::vector<std::vector<juce::Component*>> expected {
        { e.getLfoPanel(), e.getEnvelopePanel() }, { e.getModRoutesBridge() }, { e.getFxRackPage() }, { e.getPatternPage() },
        { e.getRoutingBridge() }, { e.getTrackerPanel() }, { e.getMixBridge() }
    };
    for (int tab = 6; tab >= 0; --tab)
    {
        e.getDrawerTabs()->selectTab (tab);
        EXPECT_EQ (e.getDrawerPage(), tab);
        EXPECT_EQ (shownPages (e), expected[(size_t) tab]) << "tab " << tab;
        EXPECT_EQ ((int) state().getProperty ("uiDrawerPage"), tab);
        EXPECT_EQ (modSourcesPageShown.load(), tab == 0);
    }
    EXPECT_EQ (e.runningPageSlides(), 0) << "an editor that is not on screen switches at once";
}

TEST_F (EditorDrawer, AStoredTabOutsideTheRowIsClampedAndNotRewritten)
{
    for (auto [stored, shown] : { std::pair { 9, 6 }, std::pair { -2, 0 }, std::pair { 4, 4 } })
    {
        // Written before the editor opens, since opening is what reads it. Closing at the end of
        // each round makes the next value count.
        state().setProperty ("uiDrawerPage", stored, nullptr);
        auto& e = open();
        EXPECT_EQ (e.getDrawerPage(), shown) << stored;
        EXPECT_EQ (e.getDrawerTabs()->currentTab(), shown);
        EXPECT_EQ ((int) state().getProperty ("uiDrawerPage"), stored) << "opening does not write the tab";
        close();
    }
    // The text gives tab 0 even though it is the label of tab 6: it is not looked up among the
    // names.
    state().setProperty ("uiDrawerPage", "MIX", nullptr);
    EXPECT_EQ (open().getDrawerPage(), 0) << "a stored text that is no number";
}

TEST_F (EditorDrawer, ThePlayPageShowsOnVoiceOnlyInTheTallLayout)
{
    auto& e = open();
    e.getDrawerTabs()->selectTab (5);
    EXPECT_FALSE (e.getPlayPage()->isVisible());
    // The 50 px tab bar and the 230 px page fill the lowered drawer of 280.
    EXPECT_EQ (e.getTrackerPanel()->getBounds(), juce::Rectangle<int> (0, 50, 1236, 230));
    EXPECT_FALSE (e.getTrackerPanel()->isPageHidden (0));

    e.setRaised (true); // not on screen: at once
    EXPECT_TRUE (e.isTallLayout());
    EXPECT_TRUE (e.getPlayPage()->isVisible());
    // In the raised drawer the play page ends at 50 + 174 = 224. After a gap of 2 the tracker
    // starts at 226 and ends at 456, still 230 high.
    EXPECT_EQ (e.getPlayPage()->getBounds(), juce::Rectangle<int> (0, 50, 1236, 174));
    EXPECT_EQ (e.getTrackerPanel()->getBounds(), juce::Rectangle<int> (0, 226, 1236, 230));
    EXPECT_TRUE (e.getTrackerPanel()->isPageHidden (0)) << "the play page stands in for the tracker's first page";
    EXPECT_NE (e.getTrackerPanel()->currentPage(), 0);

    // The drawer is lowered while another tab is up, so coming back to VOICE must undo the tall
    // arrangement: the tracker's first page returns and is current again.
    e.getDrawerTabs()->selectTab (2);
    EXPECT_FALSE (e.getPlayPage()->isVisible());
    e.setRaised (false);
    e.getDrawerTabs()->selectTab (5);
    EXPECT_FALSE (e.getPlayPage()->isVisible());
    EXPECT_FALSE (e.getTrackerPanel()->isPageHidden (0));
    EXPECT_EQ (e.getTrackerPanel()->currentPage(), 0);
}

// The sheet of the patch browser covers the middle of the editor: the standing
// panel, the tab bar, the rise glyph and every page go while it is shown.
TEST_F (EditorDrawer, ThePatchBrowserSheetHidesTheDrawerAndBringsItBack)
{
    auto& e = open();
    e.getDrawerTabs()->selectTab (2);
    // Differs on purpose from the tab shown. A write by the sheet would replace the 5, and a
    // return that read the state would land on tab 5 instead of 2.
    state().setProperty ("uiDrawerPage", 5, nullptr);
    auto& browser = *e.getPatchBrowser();

    browser.present();
    EXPECT_TRUE (e.isSheetShown());
    EXPECT_EQ (e.getDrawerPage(), -1);
    EXPECT_TRUE (shownPages (e).empty());
    EXPECT_FALSE (e.getStandingPanel()->isVisible());
    EXPECT_FALSE (e.getDrawerTabs()->isVisible());
    EXPECT_FALSE (e.getRiseGlyph().isVisible());
    // The request is kept, not dropped: the height stays at 280 here and becomes 456 once the
    // sheet is gone.
    e.setRaised (true);
    EXPECT_EQ (e.getDrawerHeight(), 280.0f) << "the drawer stays down under the sheet";

    browser.dismiss();
    EXPECT_FALSE (e.isSheetShown());
    EXPECT_EQ (e.getDrawerPage(), 2) << "the tab bar's tab comes back";
    EXPECT_EQ (shownPages (e), (std::vector<juce::Component*> { e.getFxRackPage() }));
    EXPECT_TRUE (e.getStandingPanel()->isVisible());
    EXPECT_TRUE (e.getRiseGlyph().isVisible());
    EXPECT_EQ ((int) state().getProperty ("uiDrawerPage"), 5) << "the sheet never writes the tab";
    EXPECT_EQ (e.getDrawerHeight(), 456.0f);

    browser.openForSaveAs();
    EXPECT_FALSE (e.isSheetShown()) << "the save-as bar is no sheet";
    EXPECT_EQ (e.getDrawerPage(), 2);
}

TEST_F (EditorDrawer, ShowingASourceFindsItsPage)
{
    auto& e = open();
    e.getDrawerTabs()->selectTab (4);
    // Called from tab 4, so that landing on tab 0 is a real change.
    EXPECT_TRUE (showSourceHook().call (*e.getStandingPanel(), "track2"));
    EXPECT_EQ (e.getDrawerPage(), 0) << "the hook shows MOD SOURCES";
    EXPECT_EQ (e.getTrackerPanel()->entry (e.getTrackerPanel()->currentPage()).id, "track2")
        << "and finds the page in the tracker panel too";

    // Moves the tracker off track2 first; otherwise the next check could not tell whether
    // onShowSource had touched it.
    e.getTrackerPanel()->selectPage (0, false);
    e.getDrawerTabs()->onShowSource ("track2");
    EXPECT_EQ (e.getTrackerPanel()->currentPage(), 0) << "the tab bar asks only the pattern page and the two panels";

    e.getDrawerTabs()->onShowSource ("modenv3");
    EXPECT_EQ (e.getEnvelopePanel()->entry (e.getEnvelopePanel()->currentPage()).id, "modenv3");
    e.getDrawerTabs()->onShowSource ("lane2");
    EXPECT_EQ (e.getPatternPage()->section, 2);
}

TEST_F (EditorDrawer, PickingASourceShowsItsRoutesAndAssigningOpensThePanel)
{
    auto& e = open();
    const int macro3 = modSourceIndex ("macro3");
    // One call has to do three things: select the source, switch to tab 1 and point the routing
    // page at that source.
    e.getDrawerTabs()->onPickSource (macro3);
    EXPECT_EQ (processor->selectedModSource.load(), macro3);
    EXPECT_EQ (e.getDrawerPage(), 1);
    auto* matrix = dynamic_cast<ModRoutingPage*> (e.getModRoutesBridge()->page (0));
    ASSERT_NE (matrix, nullptr);
    EXPECT_EQ (matrix->shownSource(), macro3);

    auto& panel = *e.getAssignmentPanel();
    EXPECT_FALSE (panel.isVisible());
    // Source number 4 is lfo1, as the panel's id confirms.
    e.getLfoPanel()->onAssignSource (4);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getSourceId(), "lfo1");
    EXPECT_EQ (panel.getBounds(), e.getContent().getLocalBounds()) << "it covers the whole editor";
    // One number past the sources and one before them. The panel is opened with 4 each time, so
    // the bad number has something to close.
    for (int outside : { 52, -1 })
    {
        panel.showSource (4);
        panel.showSource (outside);
        EXPECT_FALSE (panel.isVisible()) << outside;
        EXPECT_EQ (panel.getSource(), -1);
    }
}

TEST_F (EditorDrawer, RaisingFollowsThePatternPageAndItsExpandedState)
{
    auto& e = open();
    e.getDrawerTabs()->selectTab (3);
    e.setRaised (true);
    EXPECT_EQ (e.getDrawerHeight(), 637.0f);
    EXPECT_TRUE (e.getPatternPage()->isExpanded());
    // The 637 px drawer less the 50 px tab bar.
    EXPECT_EQ (e.getPatternPage()->getHeight(), 587);
    EXPECT_TRUE (e.getRiseGlyph().isRaised());
    // The bottom edge stays at 674 and the top moves up to 37, so the drawer grows over the
    // standing panel. At this height both of the panel's rows give way; at 456 the oscillator row
    // is back.
    EXPECT_EQ (e.getDrawerHost().getBounds(), juce::Rectangle<int> (0, 674 - 637, 1236, 637));
    EXPECT_FALSE (e.getStandingPanel()->isOscRowVisible());
    EXPECT_FALSE (e.getStandingPanel()->isFilterRowVisible());

    e.getDrawerTabs()->selectTab (1);
    EXPECT_EQ (e.getDrawerHeight(), 456.0f) << "another page while raised";
    EXPECT_TRUE (e.getStandingPanel()->isOscRowVisible());
    EXPECT_FALSE (e.getStandingPanel()->isFilterRowVisible());

    // Called while tab 1 is showing: the pattern page lowers the drawer even when it is not the
    // page in view.
    e.getPatternPage()->setExpanded (false);
    EXPECT_FALSE (e.isDrawerRaised()) << "the page's own collapse lowers the drawer";
    EXPECT_EQ (e.getDrawerHeight(), 280.0f);
    EXPECT_FALSE (e.isTallLayout());
    EXPECT_EQ (e.getModRoutesBridge()->getHeight(), 230);

    // The glyph raises the drawer again and the pattern page expands with it, although tab 1 is
    // still the current one.
    e.getRiseGlyph().onClick();
    EXPECT_TRUE (e.isDrawerRaised());
    EXPECT_TRUE (e.getPatternPage()->isExpanded());
}

TEST_F (EditorDrawer, NoRiseBeforeThereIsAPage)
{
    auto& e = open();
    // With page -1 there is nothing to raise, so the request leaves the height at 280 and the
    // glyph stays hidden.
    e.showDrawerPage (-1, false);
    e.setRaised (true);
    EXPECT_EQ (e.getDrawerHeight(), 280.0f);
    EXPECT_FALSE (e.getRiseGlyph().isVisible());
    // Unlike a stored tab or selectTab, this call does not clamp: 9 shows nothing instead of tab
    // 6.
    e.showDrawerPage (9, false);
    EXPECT_TRUE (shownPages (e).empty()) << "a page outside the row hides every page";
}

//==============================================================================
// On screen: pages slide in and the drawer slides between its heights.
class EditorDrawerOnScreen : public test::EditorTest
{
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests may rely on
    // an open editor that is on screen.
    void SetUp() override
    {
        if (! test::ensureWindowManager())
            GTEST_SKIP() << "no display";
        open();
        ASSERT_TRUE (test::showOnDesktop (*editor, juce::ComponentPeer::windowHasTitleBar)) << "the window did not show";
    }

    // Runs after a skip too, when open() was not reached and the editor may be null.
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

TEST_F (EditorDrawerOnScreen, ANewPageSlidesInFromTheSideOfItsTab)
{
    // A slide runs on the editor's timer, which a loaded machine may deliver
    // late: its end is waited for.
    const auto slidesEnd = [&]
    {
        for (int waited = 0; waited < 2000 && editor->runningPageSlides() > 0; waited += 20)
            test::pumpMessages (20);
    };
    // Settles on a known tab first, so the slide counted next is the one this test starts.
    editor->getDrawerTabs()->selectTab (5);
    slidesEnd();
    ASSERT_EQ (editor->runningPageSlides(), 0);

    editor->getDrawerTabs()->selectTab (2);
    auto& page = *editor->getFxRackPage();
    // Read before any message is pumped, so these are the starting values: 14 px to the left and
    // fully transparent.
    EXPECT_EQ (editor->runningPageSlides(), 1);
    EXPECT_EQ (page.getTransform().getTranslationX(), -14.0f) << "from the left: its tab lies left of the old one";
    EXPECT_EQ (page.getAlpha(), 0.0f);

    slidesEnd();
    EXPECT_EQ (editor->runningPageSlides(), 0);
    EXPECT_TRUE (page.getTransform().isIdentity());
    EXPECT_EQ (page.getAlpha(), 1.0f);

    editor->getDrawerTabs()->selectTab (5);
    EXPECT_EQ (editor->getTrackerPanel()->getTransform().getTranslationX(), 14.0f);
    // Switches back while the tracker is still at its 14 px offset. Hiding it has to reset the
    // transform, or it would come back displaced.
    editor->getDrawerTabs()->selectTab (2);
    EXPECT_FALSE (editor->getTrackerPanel()->isVisible());
    EXPECT_TRUE (editor->getTrackerPanel()->getTransform().isIdentity()) << "a hidden page's slide ends";
}

TEST_F (EditorDrawerOnScreen, TheDrawerSlidesBetweenHeightsWithoutDroppingBetweenRaisedOnes)
{
    editor->getDrawerTabs()->selectTab (3);
    editor->setRaised (true);
    // No message has run yet, so both flags must be set by setRaised itself and not by the first
    // step of the slide.
    EXPECT_TRUE (editor->isSliding());
    EXPECT_TRUE (editor->isTallLayout()) << "pages take their raised heights before the drawer grows";
    for (int waited = 0; waited < 2000 && editor->getDrawerHeight() < 637.0f; waited += 10)
        test::pumpMessages (10);
    EXPECT_EQ (editor->getDrawerHeight(), 637.0f);

    editor->getDrawerTabs()->selectTab (1);
    // Keeps the smallest height seen on the way from 637 to 456. The end height alone would not
    // reveal a dip to 280 in between.
    float lowest = editor->getDrawerHeight();
    for (int waited = 0; waited < 2000 && editor->getDrawerHeight() > 456.0f; waited += 5)
    {
        test::pumpMessages (5);
        lowest = std::min (lowest, editor->getDrawerHeight());
    }
    EXPECT_EQ (editor->getDrawerHeight(), 456.0f);
    EXPECT_GE (lowest, 456.0f) << "from one raised height to the other without passing 280";

    editor->setRaised (false);
    EXPECT_TRUE (editor->isTallLayout()) << "the pages keep their raised heights until the drawer is down";
    // Waits on the layout flag, not the height, because the pages shrink only after the drawer has
    // come down.
    for (int waited = 0; waited < 2000 && editor->isTallLayout(); waited += 10)
        test::pumpMessages (10);
    EXPECT_FALSE (editor->isTallLayout());
    EXPECT_EQ (editor->getDrawerHeight(), 280.0f);
    EXPECT_EQ (editor->getModRoutesBridge()->getHeight(), 230);
}

// The first click on a chip jumps to the chip's page, which in a raised drawer
// may have another height; the second click of a double click must still find
// the chip, not what the moving drawer brought under the pointer.
TEST_F (EditorDrawerOnScreen, ADoubleClickOnAChipWhoseClickMovesTheRaisedDrawerStillOpensTheAssignment)
{
    // A double-click time that a loaded machine cannot outlast between the presses.
    struct LongDoubleClickTime
    {
        // Initialised before the constructor body changes the setting, which is shared by the
        // whole process. The destructor puts it back even when an assertion leaves the test early.
        const int before = juce::MouseEvent::getDoubleClickTimeout();
        LongDoubleClickTime() { juce::MouseEvent::setDoubleClickTimeout (2000); }
        ~LongDoubleClickTime() { juce::MouseEvent::setDoubleClickTimeout (before); }
    } longDoubleClickTime;

    editor->getDrawerTabs()->selectTab (1);
    editor->setRaised (true);
    // Both conditions are needed: the height must have arrived and the slide must have ended
    // before the chip's place is measured.
    for (int waited = 0; waited < 3000 && (editor->isSliding() || editor->getDrawerHeight() != 456.0f); waited += 10)
        test::pumpMessages (10);
    ASSERT_EQ (editor->getDrawerHeight(), 456.0f);
    ASSERT_FALSE (editor->isSliding());

    // The window settled where the window manager puts it (on a loaded machine
    // it may frame and move it late): a double click is two presses close
    // together on the screen.
    auto windowAt = editor->getScreenPosition();
    // Wants 300 ms in a row without movement, and any movement starts the count again. After about
    // 5 s it goes on regardless, so a restless window cannot hang the test.
    for (int still = 0, waited = 0; still < 300 && waited < 5000; waited += 20)
    {
        test::pumpMessages (20);
        const auto now = editor->getScreenPosition();
        still = now == windowAt ? still + 20 : 0;
        windowAt = now;
    }

    // The arpeggiator's chip: its page raises the drawer higher than this one.
    auto& strip = editor->getDrawerTabs()->getStrip();
    int arp = -1;
    for (size_t i = 0; i < strip.getSources().size(); ++i)
        if (juce::String (strip.getSources()[i].id) == "arp")
            arp = (int) i;
    // Stops here if there is no such chip, before -1 is used as an index.
    ASSERT_GE (arp, 0);
    const auto& slot = strip.getSlots()[(size_t) arp];
    ASSERT_TRUE (slot.visible);
    // Measured relative to the editor, not the screen, so the later comparison sees the drawer
    // moving and not the window.
    const auto stripInWindow = editor->getLocalPoint (&strip, juce::Point<int>());
    auto& panel = *editor->getAssignmentPanel();
    ASSERT_FALSE (panel.isVisible());

    // The callback runs between the two clicks, so its checks see the state the second click will
    // meet.
    test::doubleClickInPlace (strip, { slot.x, slot.y }, [&]
    {
        EXPECT_EQ (editor->getDrawerPage(), 3) << "the first click shows the chip's page";
        // The pause between the clicks, longer than the drawer's slide.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Timed by the clock, not by counting pumps, so the pause is at least 300 ms. The 2000 ms
        // double-click time set above leaves ample room for it.
        while (juce::Time::getMillisecondCounterHiRes() - start < 300.0)
            test::pumpMessages (10);
        // Had the drawer already grown from 456 to 637, the strip would lie 181 px higher and the
        // second click would miss the chip.
        EXPECT_EQ (editor->getLocalPoint (&strip, juce::Point<int>()), stripInWindow) << "the strip stays under the pointer";
    });
    EXPECT_TRUE (panel.isVisible()) << "the double click reached the chip";
    EXPECT_EQ (panel.getSourceId(), "arp");

    // The growth was only put off: the drawer still has to reach the pattern page's height after
    // the double click.
    for (int waited = 0; waited < 10000 && editor->getDrawerHeight() != 637.0f; waited += 20)
        test::pumpMessages (20);
    EXPECT_EQ (editor->getDrawerHeight(), 637.0f) << "then the drawer takes the page's height";
}
} // namespace brevalon
