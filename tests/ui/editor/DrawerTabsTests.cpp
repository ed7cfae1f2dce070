/*
 * Feeds hand-built mouse events straight into a DrawerTabs row, with no window, and checks what
 * the row and its strip of chips report back. The fixture owns a processor, the row and two
 * recorders: the callbacks append each reported tab to one and each shown source id to the other.
 * Presses find their target through the strip's own slots, so the tests follow the layout rather
 * than fixed positions. State shared through the processor and the hover and drag globals is
 * checked next to the callbacks. A selection stored from outside reaches the strip while messages
 * run, so that test pumps them.
 */
#include "EditorTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
namespace
{
    // The position in this list is the tab number used below: FX is 2, VOICE is 5 and MIX is 6.
    const juce::StringArray tabTexts { "MOD SOURCES", "MOD ROUTES", "FX", "PATTERN", "ROUTING", "VOICE", "MIX" };

    // Builds an event in the coordinates of c. The final false says the mouse was not dragged, so
    // a drag shows only in the distance between at and downAt.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, downAt, now, clicks, false);
    }

    // Gives the position in the strip, or -1 for an id without a chip. This is a different
    // numbering from modSourceIndex, so the two must not be compared with each other.
    int stripIndexOf (const DrawerTabs::ModulationSourceStrip& strip, const juce::String& id)
    {
        const auto& sources = strip.getSources();
        for (size_t i = 0; i < sources.size(); ++i)
            if (id == sources[i].id)
                return (int) i;
        return -1;
    }

    juce::MouseWheelDetails wheel (float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        return w;
    }
} // namespace

// The processor is declared before the tabs because their constructor takes it. The callbacks are
// set in the constructor body, when both recorders already exist.
class DrawerTabsTest : public test::UiTest
{
protected:
    DrawerTabsTest()
    {
        tabs.setSize (1236, 50);
        tabs.onTabSelected = [this] (int tab) { selected.push_back (tab); };
        tabs.onShowSource = [this] (const juce::String& id) { shown.add (id); };
    }

    // Pass only an id that has a chip, since the index goes straight into the slots.
    juce::Point<float> chipCentre (const juce::String& id)
    {
        const int i = stripIndexOf (tabs.getStrip(), id);
        const auto& slot = tabs.getStrip().getSlots()[(size_t) i];
        return { slot.x, slot.y };
    }

    // Press and release share one point, so the strip sees no movement and takes it as a click.
    void click (const juce::String& id)
    {
        auto& strip = tabs.getStrip();
        const auto at = chipCentre (id);
        strip.mouseDown (eventAt (strip, at, at));
        strip.mouseUp (eventAt (strip, at, at));
    }

    BrevalonProcessor processor;
    DrawerTabs tabs { processor, tabTexts, 0 };
    std::vector<int> selected;
    juce::StringArray shown;
};

TEST_F (DrawerTabsTest, TabsSplitTheRowEvenlyLeavingTheReserveAndTheStripAbove)
{
    tabs.rightReserve = 30;
    // The size has not changed, so the layout is run by hand to take up the new reserve.
    tabs.resized();
    int x = 2;
    for (int i = 0; i < 7; ++i)
    {
        const auto b = tabs.tabButton (i)->getBounds();
        EXPECT_EQ (b.getX(), x) << i;
        EXPECT_EQ (b.getY(), 25);
        EXPECT_EQ (b.getHeight(), 25);
        // 1202 px over seven tabs is about 171.7 each, so whole-pixel widths may differ by one.
        // Starting each tab at the right edge of the last proves that rounding leaves no gap.
        EXPECT_NEAR (b.getWidth(), (1232 - 30) / 7.0, 1.0);
        x = b.getRight();
        EXPECT_TRUE (getFlag (*tabs.tabButton (i), props::flushTab));
    }
    EXPECT_EQ (x, 2 + 1232 - 30);
    // The reserve narrows the tab row but not the strip, which keeps the full 1236 px.
    EXPECT_EQ (tabs.getStrip().getBounds(), juce::Rectangle<int> (0, 0, 1236, 24));
    EXPECT_EQ (tabs.tabButton (2)->getTitle(), "FX page");

    // The chips run across the strip, ordered under the tabs where they are edited.
    const auto& slots = tabs.getStrip().getSlots();
    int visible = 0;
    for (const auto& s : slots)
        visible += s.visible ? 1 : 0;
    EXPECT_EQ (visible, 41);
    EXPECT_FLOAT_EQ (chipCentre ("lfo1").x, 20.0f);
    EXPECT_LT (chipCentre ("env-sub").x, chipCentre ("external").x) << "MOD SOURCES before FX";
    EXPECT_LT (chipCentre ("external").x, chipCentre ("arp").x) << "FX before PATTERN";
    EXPECT_LT (chipCentre ("lane4").x, chipCentre ("velocity").x) << "PATTERN before ROUTING";
    EXPECT_NEAR (chipCentre ("track4").x, 1236.0f - 20.0f, 0.01f) << "the chips run from 20 to the width less 20";
}

TEST_F (DrawerTabsTest, ANarrowStripStacksEveryChipAtTwentyAndTheFirstWins)
{
    auto& strip = tabs.getStrip();
    // At a width of 30 the run from 20 to the width less 20 would end at 10, before it begins. The
    // chips then all share the slot from 11 to 29.
    strip.setSize (30, 24);
    for (const auto& s : strip.getSlots())
    {
        ASSERT_TRUE (s.visible);
        EXPECT_FLOAT_EQ (s.x, 20.0f);
        EXPECT_FLOAT_EQ (s.left, 11.0f);
        EXPECT_FLOAT_EQ (s.right, 29.0f);
    }
    // 12 lies in every slot and the first one answers; 30 is past the right edge of them all.
    EXPECT_EQ (strip.sourceAt (12.0f), 0);
    EXPECT_EQ (strip.sourceAt (30.0f), -1);
}

TEST_F (DrawerTabsTest, FewerThanSixTabsGiveTheStripNoChips)
{
    // Five tabs end at index 4, while a chip such as track2 has tab 5 as its home.
    DrawerTabs five (processor, { "A", "B", "C", "D", "E" }, 0);
    five.setSize (900, 50);
    for (const auto& s : five.getStrip().getSlots())
        EXPECT_FALSE (s.visible);
    EXPECT_EQ (five.getStrip().sourceAt (20.0f), -1);
}

TEST_F (DrawerTabsTest, SelectTabClampsAndReportsEveryTime)
{
    // 9 is clamped to 6, so the next call selects the tab already shown and is still reported.
    tabs.selectTab (9);
    tabs.selectTab (6);
    tabs.selectTab (-3);
    EXPECT_EQ (selected, (std::vector<int> { 6, 6, 0 }));
    EXPECT_TRUE (tabs.tabButton (0)->getToggleState());
    EXPECT_FALSE (tabs.tabButton (6)->getToggleState());
    tabs.tabButton (4)->triggerClick(); // delivered as a posted message
    ASSERT_TRUE (test::runPostedMessages());
    EXPECT_EQ (tabs.currentTab(), 4);
}

TEST_F (DrawerTabsTest, TheWheelStepsTabsOnlyOverTheTabRow)
{
    tabs.selectTab (3);
    // Drops the report of the setup's own selection, so the list at the end holds wheel steps
    // alone.
    selected.clear();
    tabs.mouseWheelMove (test::mouseAt (tabs, { 600.0f, 10.0f }), wheel (1.0f));
    EXPECT_EQ (tabs.currentTab(), 3) << "over the strip the wheel does nothing";

    tabs.mouseWheelMove (test::mouseAt (tabs, { 600.0f, 35.0f }), wheel (0.05f));
    EXPECT_EQ (tabs.currentTab(), 3) << "small moves add up first";
    // 0.05 and 0.06 add up to 0.11, which is enough for one step where 0.05 was not.
    tabs.mouseWheelMove (test::mouseAt (tabs, { 600.0f, 35.0f }), wheel (0.06f));
    EXPECT_EQ (tabs.currentTab(), 2) << "up moves to the previous tab";
    tabs.mouseWheelMove (test::mouseAt (tabs, { 600.0f, 35.0f }), wheel (-0.5f));
    EXPECT_EQ (tabs.currentTab(), 3) << "down to the next, one tab per step";
    // Six moves from tab 3 reach 6 after three. The other three are not reported, unlike a
    // repeated selectTab.
    for (int i = 0; i < 6; ++i)
        tabs.mouseWheelMove (test::mouseAt (tabs, { 600.0f, 35.0f }), wheel (-0.5f));
    EXPECT_EQ (tabs.currentTab(), 6) << "and stops at the last";
    EXPECT_EQ (selected, (std::vector<int> { 2, 3, 4, 5, 6 }));
}

TEST_F (DrawerTabsTest, ClickingAChipShowsItsHomeTabAndItsPage)
{
    click ("external");
    click ("track2");
    EXPECT_EQ (stripIndexOf (tabs.getStrip(), "macro3"), -1) << "the macros have their chips at their knobs";
    EXPECT_EQ (selected, (std::vector<int> { 2, 5 }));
    EXPECT_EQ (shown, juce::StringArray ({ "external", "track2" }));
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("track2")) << "the press selects the source";
    EXPECT_EQ (tabs.getStrip().getSelected(), stripIndexOf (tabs.getStrip(), "track2"));
}

TEST_F (DrawerTabsTest, ADragStartsBeyondThreePixelsAndIsNoClick)
{
    // Declared before the strip, whose callback refers to both, so that they outlive it.
    std::vector<juce::String> dragged;
    std::vector<juce::Image> images;
    DrawerTabs::ModulationSourceStrip strip (processor, sources::stripRows(), [this] (int tab) { selected.push_back (tab); },
                                             [&] (const juce::String& id, juce::Component&, const juce::Image& image)
                                             {
                                                 dragged.push_back (id);
                                                 images.push_back (image);
                                             });
    strip.setSize (1236, 24);
    strip.setTabAnchors ({ { 0, 0, 25, 100, 25 }, { 3, 300, 25, 100, 25 }, { 2, 200, 25, 100, 25 },
                           { 4, 400, 25, 100, 25 }, { 5, 500, 25, 100, 25 } });
    // Read after the size and the anchors are set, so the press lands on the chip where it finally
    // lies.
    const auto at = juce::Point<float> (strip.getSlots()[1].x, 12.0f); // L2

    strip.mouseDown (eventAt (strip, at, at));
    strip.mouseDrag (eventAt (strip, at + juce::Point<float> (3.0f, 0.0f), at));
    EXPECT_TRUE (dragged.empty()) << "3 px is no drag";
    // The distance counts from the press, not from the last event: 3 px is still a press and 4 px
    // starts the drag.
    strip.mouseDrag (eventAt (strip, at + juce::Point<float> (4.0f, 0.0f), at));
    ASSERT_EQ (dragged, (std::vector<juce::String> { "lfo2" }));
    EXPECT_EQ (images[0].getWidth(), 22);
    EXPECT_EQ (images[0].getHeight(), 24);
    strip.mouseDrag (eventAt (strip, at + juce::Point<float> (40.0f, 0.0f), at));
    EXPECT_EQ (dragged.size(), 1u) << "one drag per press";
    strip.mouseUp (eventAt (strip, at + juce::Point<float> (40.0f, 0.0f), at));
    EXPECT_TRUE (selected.empty()) << "a released drag switches no tab";
}

TEST_F (DrawerTabsTest, DoubleClickAssignsHoverPublishesAndTheStripFollowsTheSelection)
{
    std::vector<int> assigned;
    tabs.onAssignSource = [&] (int s) { assigned.push_back (s); };
    auto& strip = tabs.getStrip();
    const auto at = chipCentre ("modwheel");
    // The callback receives the modSourceIndex number, not the chip's position in the strip.
    strip.mouseDoubleClick (eventAt (strip, at, at, 2));
    EXPECT_EQ (assigned, (std::vector<int> { modSourceIndex ("modwheel") }));

    strip.mouseMove (eventAt (strip, at, at));
    EXPECT_EQ (hoveredModSource, "modwheel");
    EXPECT_EQ (strip.getTitle(), "Mod Wheel modulation source");
    strip.mouseExit (eventAt (strip, { -5.0f, 5.0f }, at));
    EXPECT_TRUE (hoveredModSource.isEmpty());
    EXPECT_EQ (strip.getTitle(), "Modulation sources");

    processor.selectedModSource.store (modSourceIndex ("lfo3"));
    // The store notifies nobody here, so messages are pumped for up to about a second until the
    // strip shows lfo3, which is its chip 2.
    for (int waited = 0; waited < 1000 && strip.getSelected() != 2; waited += 20)
        test::pumpMessages (20);
    EXPECT_EQ (strip.getSelected(), stripIndexOf (strip, "lfo3")) << "a selection made elsewhere shows";
    // 60 belongs to no chip, so the strip must drop its mark instead of keeping the one on lfo3.
    processor.selectedModSource.store (60);
    for (int waited = 0; waited < 1000 && strip.getSelected() >= 0; waited += 20)
        test::pumpMessages (20);
    EXPECT_EQ (strip.getSelected(), -1);
}

TEST_F (DrawerTabsTest, AMacroHandleShowsRoutesOnlyWhenItHasSome)
{
    std::vector<int> picked;
    tabs.onPickSource = [&] (int s) { picked.push_back (s); };
    auto handle = makeSourceHandle (tabs, processor, "macro3");
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (makeSourceHandle (tabs, processor, "macro9"), nullptr);
    handle->setSize (16, 12);
    const juce::Point<float> centre (8.0f, 6.0f);

    handle->mouseDown (eventAt (*handle, centre, centre));
    handle->mouseUp (eventAt (*handle, centre, centre));
    EXPECT_TRUE (picked.empty()) << "no routes, nothing to show";

    // The same click that did nothing above can now report, because macro3 has a route.
    ASSERT_TRUE (processor.matrix.setRouteAmount ("macro3", "filter1-cutoff", 0.4f));
    handle->mouseDown (eventAt (*handle, centre, centre));
    // The handle is 16 px wide, so a release at x 30 cancels the click although the press was
    // inside.
    handle->mouseUp (eventAt (*handle, { 30.0f, 6.0f }, centre));
    EXPECT_TRUE (picked.empty()) << "released outside the handle";
    handle->mouseDown (eventAt (*handle, centre, centre));
    handle->mouseUp (eventAt (*handle, centre, centre));
    EXPECT_EQ (picked, (std::vector<int> { modSourceIndex ("macro3") }));

    // A drag selects the source first (so the strip shows it) and marks nothing
    // when no real drag could start.
    processor.selectedModSource.store (-1);
    handle->mouseDown (eventAt (*handle, centre, centre));
    handle->mouseDrag (eventAt (*handle, centre + juce::Point<float> (6.0f, 0.0f), centre));
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("macro3"));
    EXPECT_TRUE (draggedModSource.isEmpty());
    // The release is back at the press point, so distance alone would make it a click; the handle
    // has to remember that a drag began.
    handle->mouseUp (eventAt (*handle, centre, centre));
    EXPECT_EQ (picked.size(), 1u) << "a drag is no click";
}
} // namespace brevalon
