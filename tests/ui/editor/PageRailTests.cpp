/*
 * Checks the column of tabs that switches between the pages of a bridge, by sending hand-built
 * mouse events to real RoutingBridge, ModRoutesBridge and MixBridge components. A press picks a
 * tab, and the page changes when the release falls on that same tab, so the helpers run in the
 * order press, dragTo, releaseAt. Layout is compared in whole pixels, from wide panels down to an
 * empty one. The last test needs a real window, because it watches the cross-fade on screen.
 */
#include "EditorTestSupport.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/pages/routing/RoutingPages.h"

namespace brevalon
{
namespace
{
    // Tabs are stacked 26 px apart from y = 11, and 13 is half of one, so tab 1 gives y = 11 + 26
    // + 13 = 50.
    juce::Point<float> tabCentre (int index) { return { 30.0f, 11.0f + 26.0f * (float) index + 13.0f }; }

    void press (juce::Component& c, juce::Point<float> at) { c.mouseDown (test::mouseAt (c, at)); }

    void dragTo (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
    {
        // The event carries both ends of the drag: "to" is where the pointer is now and "from" is
        // where the button went down, so the offset from the press can be measured.
        const auto now = juce::Time::getCurrentTime();
        c.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, &c, &c, now, from, now, 1, false));
    }

    void releaseAt (juce::Component& c, juce::Point<float> at) { c.mouseUp (test::mouseAt (c, at)); }
} // namespace

class PageRailTest : public test::UiTest
{
protected:
    BrevalonProcessor processor;
};

TEST_F (PageRailTest, ABridgeOwnsItsPagesAndShowsTheFirst)
{
    RoutingBridge routing (processor);
    routing.setSize (618, 230);
    ASSERT_EQ (routing.pageCount(), 2);
    EXPECT_NE (dynamic_cast<PatchRoutingPage*> (routing.page (0)), nullptr);
    EXPECT_NE (dynamic_cast<MidiRoutingPage*> (routing.page (1)), nullptr);
    EXPECT_EQ (routing.tabNames(), juce::StringArray ({ "PATCH", "MIDI" }));
    EXPECT_TRUE (routing.page (0)->isVisible());
    EXPECT_FALSE (routing.page (1)->isVisible());
    // The pages start right of the tabs at x = 58. That leaves 4 px free on the right (58 + 556 =
    // 614 of 618) and 4 px below (7 + 219 = 226 of 230).
    EXPECT_EQ (routing.page (0)->getBounds(), juce::Rectangle<int> (58, 7, 618 - 62, 230 - 11));
    EXPECT_EQ (routing.tabAt (tabCentre (1)), 1);
    // Tab 1 starts at y = 11 + 26 = 37, so this point is exactly its top left corner.
    EXPECT_EQ (routing.tabAt ({ 7.0f, 37.0f }), 1) << "left and top edges belong to the tab";
    EXPECT_EQ (routing.tabAt ({ 53.0f, 37.0f }), -1) << "the right edge does not";

    MixBridge mix (processor);
    EXPECT_EQ (mix.tabNames(), juce::StringArray ({ "SOURCE", "SENDS", "MASTER" }));
}

TEST_F (PageRailTest, AReleaseSelectsOnlyOnThePressedTab)
{
    RoutingBridge rail (processor);
    rail.setSize (618, 230);

    // Pressed on PATCH, dragged onto MIDI and released there: nothing.
    press (rail, tabCentre (0));
    dragTo (rail, tabCentre (0), tabCentre (1));
    releaseAt (rail, tabCentre (1));
    EXPECT_EQ (rail.currentPage(), 0);

    // Pressed on MIDI, out and back in: MIDI.
    press (rail, tabCentre (1));
    dragTo (rail, tabCentre (1), { 200.0f, 100.0f });
    dragTo (rail, tabCentre (1), tabCentre (1));
    releaseAt (rail, tabCentre (1));
    EXPECT_EQ (rail.currentPage(), 1);
    EXPECT_TRUE (rail.page (1)->isVisible());
    EXPECT_FALSE (rail.page (0)->isVisible());

    // Pressed on PATCH, out and released outside: nothing.
    press (rail, tabCentre (0));
    dragTo (rail, tabCentre (0), { 200.0f, 100.0f });
    releaseAt (rail, { 200.0f, 100.0f });
    EXPECT_EQ (rail.currentPage(), 1);
}

TEST_F (PageRailTest, OnePageHasNoRailAndFillsTheComponent)
{
    ModRoutesBridge rail (processor);
    rail.setSize (1236, 230);
    ASSERT_EQ (rail.pageCount(), 1);
    EXPECT_NE (dynamic_cast<ModRoutingPage*> (rail.page (0)), nullptr);
    EXPECT_EQ (rail.page (0)->getBounds(), juce::Rectangle<int> (4, 7, 1228, 219));
    // A single page leaves no tab to hit, even where the first one would be, and the page starts
    // at x = 4 instead of 58.
    EXPECT_EQ (rail.tabAt (tabCentre (0)), -1);
    EXPECT_TRUE (rail.tabBounds (0).isEmpty());
    press (rail, tabCentre (0));
    releaseAt (rail, tabCentre (0));
    EXPECT_EQ (rail.currentPage(), 0);
}

TEST_F (PageRailTest, TinyRailsLayOutWithoutNegativeSizes)
{
    MixBridge rail (processor);
    styled (rail);
    for (auto [w, h] : { std::pair { 40, 8 }, std::pair { 8, 40 }, std::pair { 0, 0 } })
    {
        rail.setSize (w, h);
        for (int i = 0; i < rail.pageCount(); ++i)
        {
            EXPECT_GE (rail.page (i)->getWidth(), 0);
            EXPECT_GE (rail.page (i)->getHeight(), 0);
        }
        // The 0 x 0 rail is only laid out, as it has no pixels to paint.
        if (w > 0 && h > 0)
            test::paintComponent (rail);
    }
    // Taking off the 11 px seen at full height would give 8 - 11 = -3, so the height has to stop
    // at 0.
    rail.setSize (100, 8);
    EXPECT_EQ (rail.page (0)->getHeight(), 0) << "a rail lower than 9 px gives its pages no height";
}

TEST_F (PageRailTest, ASwitchOnScreenCrossFadesButTheCurrentTabDoesNot)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    MixBridge rail (processor);
    styled (rail);
    rail.setSize (618, 230);
    ASSERT_TRUE (test::showOnDesktop (rail, 0)) << "the window did not show";
    auto* store = ease::Levels::instance();
    ASSERT_NE (store, nullptr);

    // Page 0 is current from the start. This click has to come before the real switch, whose still
    // would otherwise be in the count.
    press (rail, tabCentre (0));
    releaseAt (rail, tabCentre (0));
    EXPECT_EQ (store->stillCount(), 0) << "the tab already current takes no still";
    press (rail, tabCentre (2));
    releaseAt (rail, tabCentre (2));
    EXPECT_EQ (store->stillCount(), 1);
    EXPECT_EQ (rail.currentPage(), 2);
    rail.removeFromDesktop();
}
} // namespace brevalon
