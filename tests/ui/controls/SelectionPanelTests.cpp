/*
 * Drives a pop-up list of labels through opening, scrolling, picking and closing, on a clock that
 * the tests move by hand. Tests open the panel through openWith, which collects picks in chosen
 * and counts closings in closes, then advance the clock and call step so that the animation has
 * settled before bounds or clicks are checked. Clicks go straight to the panel's own handlers at
 * points taken from its reported bounds. An open during the fade is dropped, so a test that opens
 * the panel twice has to finish the closing first.
 */
#include "ControlTestSupport.h"

#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/Ease.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Labels count from 1 while item positions count from 0: "B 2" is item 1 of its group.
    juce::StringArray labels (int n, const juce::String& prefix = "Item ")
    {
        juce::StringArray a;
        for (int i = 0; i < n; ++i)
            a.add (prefix + juce::String (i + 1));
        return a;
    }
} // namespace

class SelectionPanelTest : public test::UiTest
{
protected:
    SelectionPanelTest()
    {
        // The clock source is a global function pointer. It is set before anything opens, so that
        // every animation time in a test comes from nowMs.
        ease::clockMs = &test::ManualClock::read;
        panel.setSize (600, 400);
        styled (panel);
    }
    // Puts the real clock back, since the pointer outlives the fixture and later tests would
    // otherwise read a clock that stands still.
    ~SelectionPanelTest() override { ease::clockMs = &juce::Time::getMillisecondCounterHiRes; }

    void openWith (std::vector<SelectionPanel::Group> groups, bool grouped, juce::Rectangle<int> anchor = { 40, 40, 100, 22 },
                   const juce::String& current = {})
    {
        panel.open (anchor, grouped, "Shapes", std::move (groups), current, [this] (int i) { chosen.push_back (i); },
                    [this] { ++closes; }, juce::Colours::transparentBlack);
    }

    void finishOpening()
    {
        // 300 ms is more than the 220 ms an opening takes, so a single step lands on its end.
        test::ManualClock::nowMs += 300.0;
        panel.step (test::ManualClock::nowMs);
    }

    void finishClosing()
    {
        // The fade is at half after 70 ms, so 300 ms is past its end too. The closing must already
        // have begun, by close() or by a click.
        test::ManualClock::nowMs += 300.0;
        panel.step (test::ManualClock::nowMs);
    }

    juce::MouseEvent at (juce::Point<float> p) { return test::mouseAt (panel, p); }

    SelectionPanel panel;
    // Flat indices in the order they were picked, counted through the groups.
    std::vector<int> chosen;
    int closes = 0;
};

TEST_F (SelectionPanelTest, UngroupedColumnsRowsAndSize)
{
    openWith ({ { {}, labels (8), {} } }, false);
    finishOpening();
    EXPECT_EQ (panel.columnCount(), 1);
    EXPECT_EQ (panel.rowCount(), 8);
    // Eight rows of 18 px and 8 px more make 152, and the panel starts at the anchor's own corner.
    EXPECT_EQ (panel.panelBounds(), juce::Rectangle<float> (40, 40, 100, 8 * 18 + 8));
    panel.close();
    finishClosing();

    // One label more than fits a single column: nine items in two columns need five rows, the last
    // one partly filled.
    openWith ({ { {}, labels (9), {} } }, false);
    finishOpening();
    EXPECT_EQ (panel.columnCount(), 2);
    EXPECT_EQ (panel.rowCount(), 5);
    EXPECT_EQ (panel.panelBounds().getWidth(), 200.0f) << "twice the anchor's width";
    // Items fill the first column from the top.
    EXPECT_EQ (panel.itemBounds (4).getX(), panel.itemBounds (0).getX());
    // With five rows, item 4 ends the first column and item 5 begins the second.
    EXPECT_GT (panel.itemBounds (5).getX(), panel.itemBounds (4).getX());
}

TEST_F (SelectionPanelTest, LongListsScrollByTheWheel)
{
    panel.setSize (600, 300);
    openWith ({ { {}, labels (40), {} } }, false, { 20, 10, 100, 22 });
    finishOpening();
    // Fifteen rows take 15 * 18 + 8 = 278 px. A sixteenth would make 296, which from an anchor at
    // y 10 passes the panel's height of 300.
    EXPECT_EQ (panel.rowCount(), 15);
    EXPECT_EQ (panel.visibleItemCount(), 30);
    juce::MouseWheelDetails down {};
    down.deltaY = -1.0f;
    // Five notches more than there are items left to scroll, so the end of the list has to stop
    // the scroll.
    for (int i = 0; i < 15; ++i)
        panel.mouseWheelMove (at ({ 50, 50 }), down);
    EXPECT_EQ (panel.getScroll(), 10) << "the remaining ten, one per notch";
    juce::MouseWheelDetails up {};
    up.deltaY = 1.0f;
    panel.mouseWheelMove (at ({ 50, 50 }), up);
    EXPECT_EQ (panel.getScroll(), 9);

    // A pick after scrolling names the item under the pointer.
    panel.mouseDown (at (panel.itemBounds (0).getCentre()));
    ASSERT_EQ (chosen.size(), 1u);
    // itemBounds takes a position on screen, not an index: position 0 at scroll 9 holds item 9.
    EXPECT_EQ (chosen[0], 9);
}

TEST_F (SelectionPanelTest, GroupedColumnsAndFlatIndices)
{
    // Must be set before the opening it is meant for. The width is then 3 * 110 + 98 = 428.
    panel.nextColumns = 3;
    openWith ({ { "Basic", labels (5), {} }, { "More", labels (4, "More "), {} } }, true);
    finishOpening();
    EXPECT_EQ (panel.panelBounds().getWidth(), 3 * 110 + 98);
    EXPECT_EQ (panel.getCurrentGroup(), 0);

    panel.mouseDown (at (panel.headingBounds (1).getCentre()));
    EXPECT_TRUE (panel.isOpen()) << "a heading switches the group and stays open";
    EXPECT_EQ (panel.getCurrentGroup(), 1);
    // Item positions now refer to the second group, the one shown since the click on its heading.
    panel.mouseDown (at (panel.itemBounds (2).getCentre()));
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], 7) << "5 labels before, item 2";
    finishClosing();
    // The pick closes the panel by itself, so no close() comes before the fade.
    EXPECT_EQ (closes, 1);

    openWith ({ { "Basic", labels (5), {} } }, true);
    finishOpening();
    EXPECT_EQ (panel.panelBounds().getWidth(), 250.0f) << "nextColumns holds for one opening";
}

TEST_F (SelectionPanelTest, CurrentLabelChoosesTheGroupAndDisabledItemsStayPut)
{
    // The enabled list of "B" is shorter than its labels: item 1 is disabled and item 2 has no
    // entry.
    std::vector<SelectionPanel::Group> groups { { "A", labels (3), {} }, { "B", labels (3, "B "), { true, false } } };
    openWith (groups, true, { 40, 40, 100, 22 }, "B 2");
    finishOpening();
    EXPECT_EQ (panel.getCurrentGroup(), 1);
    panel.mouseDown (at (panel.itemBounds (1).getCentre()));
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (panel.isOpen()) << "a disabled item does nothing";
    panel.mouseDown (at (panel.itemBounds (2).getCentre())); // beyond the enabled list: enabled
    // Three labels of "A" come before, so item 2 of "B" is 3 + 2 = 5. The click on the disabled
    // item has added nothing.
    EXPECT_EQ (chosen, std::vector<int> { 5 });
}

TEST_F (SelectionPanelTest, AnchorNearTheRightEdgeAlignsRight)
{
    // Two columns of the anchor's 50 px make 100. From x 540 they would end at 640, outside the
    // 600 px, so the panel moves left to start at 490.
    openWith ({ { {}, labels (12), {} } }, false, { 540, 40, 50, 22 });
    finishOpening();
    const auto r = panel.panelBounds();
    EXPECT_EQ (r.getWidth(), 100.0f);
    EXPECT_EQ (r.getRight(), 590.0f) << "right edge with the anchor's";
    panel.close();
    finishClosing();

    // Right-aligned, but never closer than 4 px to the left edge.
    panel.setSize (115, 400);
    // From x 20 the list would end at 120, past 115. Aligned to the anchor's right edge at 70 it
    // would start at -30, so the left limit decides.
    openWith ({ { {}, labels (12), {} } }, false, { 20, 40, 50, 22 });
    finishOpening();
    EXPECT_EQ (panel.panelBounds().getX(), 4.0f);
}

TEST_F (SelectionPanelTest, OpeningClosingAndIgnoredOpens)
{
    openWith ({}, false);
    EXPECT_FALSE (panel.isOpen()) << "no groups: ignored";

    openWith ({ { {}, labels (4), {} } }, false);
    EXPECT_TRUE (panel.isOpen());
    // Stops partway on purpose: 100 of the 220 ms, where items already have bounds but a click
    // does not pick yet.
    test::ManualClock::nowMs += 100.0;
    panel.step (test::ManualClock::nowMs);
    EXPECT_NEAR (panel.getProgress(), 100.0f / 220.0f, 1.0e-4f);
    panel.mouseDown (at (panel.itemBounds (0).getCentre()));
    EXPECT_TRUE (chosen.empty()) << "a click while opening closes without a pick";
    EXPECT_TRUE (panel.isClosing());

    bool secondCalled = false;
    // Has callbacks of its own, so that a dropped open can be told from one that replaced the
    // first: neither may ever run.
    panel.open ({ 0, 0, 50, 20 }, false, {}, { { {}, labels (2), {} } }, {}, [&] (int) { secondCalled = true; },
                [&] { secondCalled = true; }, juce::Colours::red);
    // Half of a fade of 140 ms.
    test::ManualClock::nowMs += 70.0;
    panel.step (test::ManualClock::nowMs);
    EXPECT_NEAR (panel.getFade(), 0.5f, 1.0e-4f);
    finishClosing();
    EXPECT_FALSE (panel.isOpen());
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (secondCalled) << "an open during the fade is dropped";
    bool intercepts = false, children = false;
    panel.getInterceptsMouseClicks (intercepts, children);
    EXPECT_FALSE (intercepts) << "closed, it lets every click through";
}

TEST_F (SelectionPanelTest, OnlyItsOwnRectangleIsRepainted)
{
    openWith ({ { {}, labels (4), {} } }, false);
    finishOpening();
    const auto image = test::paintComponent (panel);
    const auto r = panel.panelBounds().getSmallestIntegerContainer();
    // One pixel of tolerance around the rounded bounds. The centre pixel is checked as well
    // because an image with nothing painted would pass the first test.
    EXPECT_TRUE (test::nothingOutside (image, r.expanded (1)));
    EXPECT_GT (image.getPixelAt (r.getCentreX(), r.getCentreY()).getAlpha(), 0);
}
} // namespace brevalon
