// The regions of a modulator panel, the layout of its pages on the shared
// 56-px grid, and its page column.

#include "ModulatorTestSupport.h"

#include "ui/controls/GridStepper.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"

namespace brevalon
{
namespace
{
    using Entry = ModulatorPanel::Entry;
    using Kind = test::ModulatorTest::Kind;

    // The kind keeps its default, which the tests below see laid out as a knob one 56-px cell wide
    // that needs a strip 56 px high.
    ControlSpec knob (const char* id)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = "Knob";
        spec.compact = true;
        return spec;
    }

    // With kind 2 the control takes two cells, 112 px, and raises the strip that holds it from 56
    // to 64 px. Putting one beside a knob is how the tests below get the taller strip.
    ControlSpec stepper (const char* id)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = "Step";
        spec.kind = 2;
        return spec;
    }

    // n plain pages titled "P1".. with sources "lfo1".. (at most six).
    std::vector<Entry> plainPages (int n, bool lastPinned = false)
    {
        std::vector<Entry> list;
        for (int i = 1; i <= n; ++i)
        {
            Entry e;
            e.title = "P" + juce::String (i);
            // From the seventh page on the id stays empty, so those tabs stand for pages without a
            // modulation source.
            if (i <= 6)
                e.id = "lfo" + juce::String (i);
            list.push_back (std::move (e));
        }
        // This needs n to be at least 1, because back() on an empty vector is undefined. Just the
        // last entry can be pinned.
        list.back().pinnedLast = lastPinned;
        return list;
    }

    // Panels built here become children of the fixture's parent, which matters because the grid is
    // measured in the parent's coordinates. A panel held in a test's local variable is destroyed
    // before the fixture and takes itself out of the parent on the way.
    class ModulatorLayoutTest : public test::ModulatorTest
    {
    protected:
        // A panel of its own entries inside a parent, at x.
        std::unique_ptr<ModulatorPanel> inParent (std::vector<Entry> entries, int x, int width, int height)
        {
            auto panel = makeModulatorPanel (processor, std::move (entries));
            // With the timer stopped, the panel's state changes by the calls a test makes and not
            // by a periodic tick. The panel joins the parent before setBounds, so the resize that
            // follows already happens inside it.
            panel->stopTimer();
            styled (*panel);
            parent.addAndMakeVisible (*panel);
            panel->setBounds (x, 0, width, height);
            return panel;
        }

        int gridOffset (const ModulatorPanel& panel, const juce::Component& c) const
        {
            // Grid lines lie at parent x = 2 + 56k, so 0 means that the component starts on a
            // line. C++ keeps the sign of a remainder, hence the second step: a sum of 1 gives -1,
            // then 55. The component must be a direct child of the panel, or its x would count
            // from elsewhere.
            return ((panel.getX() + c.getX() - 2) % 56 + 56) % 56;
        }

        juce::Component parent;
    };
} // namespace

// The page column takes 56 px, so in a panel at 600 it ends at 656. The line at 2 + 56 x 11 = 618
// is already covered, and the next one is 674, which is 74 in the panel's own coordinates.
TEST_F (ModulatorLayoutTest, TheContentStartsOnTheFirstGridLineOfTheParent)
{
    parent.setSize (1300, 300);
    auto lfos = makePanel (Kind::lfo, { 600, 0, 618, 230 });
    parent.addAndMakeVisible (*lfos);
    EXPECT_EQ (lfos->contentArea().getX(), 74) << "parent x 674 = 56 x 12 + 2, the first line right of 656";
    EXPECT_EQ (lfos->contentFirstCell(), 12);

    // Two panels at different x put their strip controls on the same columns.
    for (int x : { 0, 31, 618 })
    {
        // 618 is itself a grid line (2 + 56 x 11), while 0 and 31 are not, so the offset inside
        // the panel has to differ from case to case for the controls to land on a line in each.
        // The panel lives for one pass of the loop and leaves the parent at its end.
        auto panel = makePanel (Kind::lfo, { x, 0, 618, 230 });
        parent.addAndMakeVisible (*panel);
        panel->selectPage (1, false);
        const auto& page = panel->page (1);
        ASSERT_EQ (page.controls.size(), 6u);
        for (const auto& c : page.controls)
            EXPECT_EQ (gridOffset (*panel, *c), 0) << "panel at " << x << ": " << c->parameterId();
        for (const auto& c : page.modeControls)
            EXPECT_EQ (gridOffset (*panel, *c), 0) << "panel at " << x << ": " << c->parameterId();
    }
}

TEST_F (ModulatorLayoutTest, RegionsOfKnownPanels)
{
    parent.setSize (1300, 400);

    // Eight cells behind a two-cell mode column: 448 px, unless the card's
    // right edge less 6 px comes first (the editor's left panel, 618 wide,
    // ends at the seam).
    auto wide = makePanel (Kind::lfo, { 0, 0, 700, 230 });
    // At x 0 the lines are 2, 58, 114 and 170. The page column covers the first, the mode column
    // runs from 58 to 170, and the canvas therefore starts at cell 3. Its 448 px end at 618, well
    // before the limit of 700 - 6.
    parent.addAndMakeVisible (*wide);
    EXPECT_EQ (wide->firstCell(), 3);
    EXPECT_EQ (wide->canvasBounds().getX(), 170);
    EXPECT_EQ (wide->canvasBounds().getWidth(), 448);
    EXPECT_EQ (wide->modeColumnArea(), juce::Rectangle<int> (58, 7, 112, 223));
    EXPECT_EQ (wide->pageColumnArea(), juce::Rectangle<int> (0, 4, 56, 226));

    // A split slot of -2 takes 2 px off the card's right edge. At a width of 618 the card then
    // ends at 616, and 6 px less is 610, so the canvas is cut from 448 to 440 px.
    wide->setSplitSlot (-2);
    EXPECT_EQ (wide->cardArea(), juce::Rectangle<int> (0, 0, 698, 230));
    wide->setBounds (0, 0, 618, 230);
    EXPECT_EQ (wide->canvasBounds().getRight(), 610);

    // A knob strip (56) in 240 px with a caption row: 233 - 56 - 22; a strip
    // of 64-px controls: 233 - 64 - 22 = 147.
    wide->setBounds (0, 0, 700, 240);
    EXPECT_EQ (wide->contentArea().getHeight(), 233);
    EXPECT_EQ (wide->stripHeight(), 56);
    EXPECT_EQ (wide->canvasHeight(), 155);
    // The strip starts at 184 and is 56 px high, so it ends at 240, flush with the bottom of the
    // panel. Caption row, canvas and strip fill the content without a remainder.
    EXPECT_EQ (wide->controlStripArea().getY(), 7 + 22 + 155);

    std::vector<Entry> tall (1);
    tall[0].title = "TALL";
    tall[0].hasCanvas = true;
    tall[0].controls = { stepper ("lfo1-levels"), knob ("lfo1-rate") };
    auto stepped = inParent (std::move (tall), 0, 700, 240);
    // The tallest control sets the height for the whole strip: the stepper's 64 px win over the
    // knob's 56, and the canvas pays the difference of 8 px.
    EXPECT_EQ (stepped->stripHeight(), 64);
    EXPECT_EQ (stepped->canvasHeight(), 147);
    // At this height the subtraction would leave 150 - 7 - 64 - 22 = 57 px, so the lower limit
    // decides the canvas height.
    stepped->setBounds (0, 0, 700, 150);
    EXPECT_EQ (stepped->canvasHeight(), 128) << "never shorter than 128 px";

    // A left seam moves the card's edge to 2 px and takes nothing from the content.
    const auto content = wide->contentArea();
    // The second argument also sets the right edge: the card now reaches 700 again, where the
    // split slot had held it at 698. The content was recorded before the call and must come out
    // equal although both edges have moved.
    wide->setEdgeModes (-2, -1);
    EXPECT_EQ (wide->cardArea(), juce::Rectangle<int> (2, 0, 698, 240));
    EXPECT_EQ (wide->contentArea(), content);
    // A positive mode keeps that many pixels free.
    wide->setEdgeModes (20, -1);
    // The page column moves to 20 and ends at 76. The line at 58 now lies under it, so the content
    // jumps a whole cell to 114 instead of moving by 20 px.
    EXPECT_EQ (wide->pageColumnArea().getX(), 20);
    EXPECT_EQ (wide->contentArea().getX(), 114) << "the first line right of 76";
}

// The entries ask for eight cells but hold fewer controls, and the strip is shifted by half the
// difference in whole cells. Integer division rounds down: five controls leave three cells, one
// before them and two after. Four controls get two on each side.
TEST_F (ModulatorLayoutTest, PreviewPagesCentreTheirStrip)
{
    parent.setSize (1300, 400);
    std::vector<Entry> pages (2);
    for (auto& e : pages)
    {
        e.title = "PREVIEW";
        e.hasPreview = true;
        e.controlCells = 8;
    }
    pages[0].controls = { knob ("master-env-attack"), knob ("master-env-decay"), knob ("master-env-sustain"),
                          knob ("master-env-release"), knob ("lfo1-rate") };
    pages[1].controls = { knob ("master-env-attack"), knob ("master-env-decay"), knob ("master-env-sustain"),
                          knob ("master-env-release") };
    auto panel = inParent (std::move (pages), 0, 618, 230);
    const int first = panel->cellX (panel->firstCell());
    EXPECT_EQ (panel->page (0).controls[0]->getX(), first + 56) << "5 of 8 cells: (8 - 5) / 2 = 1 cell later";
    panel->selectPage (1, false);
    EXPECT_EQ (panel->page (1).controls[0]->getX(), first + 112) << "4 of 8 cells";
    for (const auto& c : panel->page (1).controls)
        EXPECT_EQ (c->getWidth(), 56);
}

TEST_F (ModulatorLayoutTest, StripSwitchStacksSitOnTheFirstKnobsSlider)
{
    parent.setSize (1300, 400);
    std::vector<Entry> pages (1);
    pages[0].title = "SWITCHED";
    pages[0].hasCanvas = true;
    pages[0].controls = { stepper ("lfo1-levels"), knob ("lfo1-rate") };
    auto panel = inParent (std::move (pages), 0, 700, 240);
    auto& page = panel->page (0);
    // The stack is put into the page by hand after inParent has already laid the panel out. Adding
    // a child gives it no bounds, so resized is called afterwards to place the stack and to move
    // the controls behind it.
    page.switchStacks[1] = makeSwitchStack (processor.parameters, { { "lfo1-sync", "HZ", "BPM" }, { "lfo1-unipolar", "BI", "UNI" } });
    panel->addAndMakeVisible (*page.switchStacks[1]);
    panel->resized();

    EXPECT_EQ (panel->stripHeight(), 64);
    const auto& stack = *page.switchStacks[1];
    // The stack keeps 1 px free on either side of its 56-px cell. That is why its x is the cell's
    // x + 1, and why the stepper's position below is worked out from the stack's x - 1.
    EXPECT_EQ (stack.getWidth(), 54);
    EXPECT_EQ (stack.getHeight(), 55);
    EXPECT_EQ (stack.getX(), panel->cellX (panel->firstCell()) + 1);
    const auto& rate = *page.controls[1];
    // The knob is dereferenced on the next line, so a null pointer has to end the test here.
    ASSERT_NE (rate.getKnob(), nullptr);
    // The slider's bounds are relative to the control, so the control's y is added to reach the
    // panel's coordinates. The stack's height of 55 has no whole-pixel centre, hence the tolerance
    // of 1 px.
    const int slider = rate.getY() + rate.getKnob()->getBounds().getCentreY();
    EXPECT_NEAR (stack.getBounds().getCentreY(), slider, 1);
    EXPECT_EQ (page.controls[0]->getX(), stack.getX() - 1 + 56) << "the stepper follows the switch's cell";
    EXPECT_EQ (page.controls[0]->getWidth(), 112) << "a stepper takes two cells";
}

// The switch, six controls and one gap make 1 + 6 + 1 = 8 cells, just what a 700-px panel offers.
// With a limit of seven the gap is given up and no control is dropped, so the control at index 3
// moves from cell 5 to cell 4.
TEST_F (ModulatorLayoutTest, PairBreaksGoFirstWhenTheStripIsFull)
{
    auto lfos = makePanel (Kind::lfo, { 0, 0, 700, 230 });
    const auto& controls = lfos->page (0).controls;
    const int first = lfos->cellX (lfos->firstCell());
    // The HZ/BPM switch takes the cell before Rate.
    EXPECT_EQ (lfos->page (0).switchStacks[2]->getX(), first + 1);
    EXPECT_EQ (controls[2]->getX(), first + 3 * 56);
    EXPECT_EQ (controls[3]->getX(), first + 5 * 56) << "a gap after Amount: eight of eight cells";

    // The limit takes effect at once: the same control components are read again without a resize
    // in between.
    lfos->setControlRowLimit (7);
    EXPECT_EQ (controls[3]->getX(), first + 4 * 56) << "seven cells: the gap goes";
}

TEST_F (ModulatorLayoutTest, ModeColumnRows)
{
    // Three 42-px rows in 200 px: the spare 74 px shared out around them.
    std::vector<ModulatorPanel::ModeRow> rows (3, { nullptr, 42, nullptr, 0 });
    // Each row gets a third of the spare 74 px, half above and half below it. The first top is 10
    // + 12.33 = 22.33, and each further one lies 66.67 lower, at 89 and 155.67; fractions are cut
    // off. Rows too tall for the area shrink instead, so three rows in 100 px get 33 each.
    EXPECT_EQ (ModulatorPanel::rowTops ({ 0, 10, 100, 200 }, rows), (std::vector<int> { 22, 89, 155 }));
    EXPECT_EQ (ModulatorPanel::rowHeights ({ 0, 10, 100, 100 }, rows), (std::vector<int> { 33, 33, 33 }));

    // An envelope page with a grid stepper and curve knobs, short and tall.
    auto envelopes = makePanel (Kind::envelope, { 0, 0, 618, 300 });
    const int env1 = pageTitled (*envelopes, "ENV 1");
    auto& page = envelopes->page (env1);
    ASSERT_NE (page.gridStepper, nullptr);
    ASSERT_EQ (page.curveKnobs.size(), 3u);
    envelopes->selectPage (env1, false);

    auto shortRows = envelopes->modeColumnRows (page);
    ASSERT_EQ (shortRows.size(), 4u);
    EXPECT_EQ (shortRows[0].component, page.modeControls[0].get());
    EXPECT_EQ (shortRows[0].height, 42);
    EXPECT_EQ (shortRows[3].component, page.gridStepper.get());
    // The extension lets a component reach above its row. The stepper's row is 42 px high like the
    // first one, but the component starts 22 px over the row's top and so has its full 64 px.
    EXPECT_EQ (shortRows[3].extension, 22);
    EXPECT_TRUE (page.gridStepper->isVisible());
    for (const auto& k : page.curveKnobs)
        EXPECT_FALSE (k->isVisible()) << "curve knobs only in a tall panel";
    const auto area = envelopes->modeColumnArea();
    const auto tops = ModulatorPanel::rowTops (area, shortRows);
    EXPECT_EQ (page.gridStepper->getY(), tops[3] - 22);
    EXPECT_EQ (page.gridStepper->getHeight(), 64);

    envelopes->setSize (618, 319);
    const auto tallRows = envelopes->modeColumnRows (page);
    // In the short panel three rows stand before the stepper, in the tall one two rows and three
    // curve knobs. The stepper stays last and now has a row of 64 px, so it no longer needs to
    // borrow height from above.
    ASSERT_EQ (tallRows.size(), 6u);
    EXPECT_EQ (tallRows[2].component, page.curveKnobs[0].get());
    EXPECT_EQ (tallRows[4].component, page.curveKnobs[2].get());
    EXPECT_EQ (tallRows[5].component, page.gridStepper.get());
    EXPECT_EQ (tallRows[5].height, 64);
    for (const auto& k : page.curveKnobs)
        EXPECT_TRUE (k->isVisible());
}

// The limit lies between 318 and 319 px. Going back to 230 shows that the glyph follows each
// resize in both directions, and the envelope panel of the same height shows that being short is
// not enough.
TEST_F (ModulatorLayoutTest, ThePopoverGlyphShowsOnShortLfoPanelsOnly)
{
    auto lfos = makePanel (Kind::lfo, { 0, 0, 618, 318 });
    EXPECT_TRUE (lfos->getMoreGlyph().isVisible());
    lfos->setSize (618, 319);
    EXPECT_FALSE (lfos->getMoreGlyph().isVisible());
    lfos->setSize (618, 230);
    EXPECT_TRUE (lfos->getMoreGlyph().isVisible());

    auto envelopes = makePanel (Kind::envelope, { 0, 0, 618, 230 });
    EXPECT_FALSE (envelopes->getMoreGlyph().isVisible());
}

//==============================================================================
TEST_F (ModulatorLayoutTest, TabsStandForPagesAndGroups)
{
    // Each tab is listed as one page index, and a group of pages appears as the member it would
    // open. At first that is 10 for ENV. Any member's index can be used to ask about the tab, as
    // with label 12 here.
    auto envelopes = makePanel (Kind::envelope);
    EXPECT_EQ (envelopes->visibleTabs(), (std::vector<int> { 0, 3, 4, 7, 10, 18 }));
    EXPECT_EQ (envelopes->tabLabel (12), "ENV");
    EXPECT_EQ (envelopes->tabLabel (3), "SUB");
    EXPECT_TRUE (envelopes->tabHasSeparator (12)) << "the group's first page decides";
    EXPECT_FALSE (envelopes->tabHasSeparator (4));

    // Selecting 12 and then leaving the group makes the group remember 12, so its entry in the
    // list changes from 10 to 12 while its place, the fifth tab, stays the same.
    envelopes->selectPage (12, false);
    envelopes->selectPage (3, false);
    EXPECT_EQ (envelopes->visibleTabs(), (std::vector<int> { 0, 3, 4, 7, 12, 18 })) << "ENV opens at ENV 3 again";
    EXPECT_EQ (envelopes->tabColumns(), 1);
    EXPECT_EQ (envelopes->tabBounds (12).getY(), envelopes->tabGridArea().getY() + 4 * 26);

    auto trackers = makePanel (Kind::tracker);
    // A hidden page loses its tab and has empty bounds, but the other pages keep their indices:
    // the list starts at 1 and is not renumbered.
    trackers->setPageHidden (0, true);
    EXPECT_EQ (trackers->visibleTabs(), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE (trackers->tabBounds (0).isEmpty());
}

// The page column keeps 18 px for itself, so a panel of 168 px leaves a grid of 150. Since 150 /
// 26 allows five rows, six tabs need two columns, and these are then filled evenly with three
// each.
TEST_F (ModulatorLayoutTest, TwoTabColumnsOnA150PxGridMeetWithoutOverlapping)
{
    // Six LFO tabs, 5 of 26 px fit: two columns of three rows in the 44-px grid.
    auto lfos = makePanel (Kind::lfo, { 0, 0, 618, 168 });
    ASSERT_EQ (lfos->tabGridArea().getHeight(), 150);
    EXPECT_EQ (lfos->tabColumns(), 2);
    EXPECT_EQ (lfos->tabRows(), 3);
    const auto grid = lfos->tabGridArea();
    for (int row = 0; row < 3; ++row)
    {
        const auto left = lfos->tabBounds (row), right = lfos->tabBounds (row + 3);
        EXPECT_EQ (left.getX(), grid.getX());
        EXPECT_EQ (left.getRight(), right.getX()) << "the columns meet";
        EXPECT_EQ (right.getRight(), grid.getRight());
        EXPECT_EQ (left.getY(), right.getY());
        EXPECT_FALSE (left.intersects (lfos->tabBounds ((row + 1) % 3)));
    }
}

TEST_F (ModulatorLayoutTest, TheTabGridFillsColumnByColumn)
{
    struct Case
    {
        int tabs;
        int gridHeight;
        bool pinned;
        int rows, columns;
    };
    const Case cases[] = {
        { 8, 300, false, 8, 1 }, // fit 11: one column
        { 8, 100, false, 3, 3 }, // fit 3: three columns of three
        { 9, 130, true, 5, 2 },  // fit 5: two columns of five
        { 3, 40, false, 1, 3 },  // fit 1: as many columns as tabs, at most three
    };
    for (const auto& c : cases)
    {
        // The 18 px are the part of the panel's height that the tab grid does not get, so each
        // case can state the grid height directly.
        auto panel = inParent (plainPages (c.tabs, c.pinned), 0, 618, c.gridHeight + 18);
        EXPECT_EQ (panel->tabGridArea().getHeight(), c.gridHeight);
        EXPECT_EQ (panel->tabRows(), c.rows) << c.tabs << " in " << c.gridHeight;
        EXPECT_EQ (panel->tabColumns(), c.columns) << c.tabs << " in " << c.gridHeight;
    }

    // Nine tabs in 130 px make two columns of five rows, ten slots counted from 0. Tabs 0 to 7
    // fill the slots in order, and the pinned one goes to the very last slot at the bottom of
    // column 1. A click on the empty slot above it must find no tab.
    auto panel = inParent (plainPages (9, true), 0, 618, 148);
    const auto grid = panel->tabGridArea();
    EXPECT_EQ (panel->tabColumnX (0), grid.getX());
    EXPECT_EQ (panel->tabColumnX (1), grid.getX() + (1 + grid.getWidth()) / 2);
    EXPECT_EQ (panel->tabBounds (8), juce::Rectangle<int> (panel->tabColumnX (1), grid.getY() + 4 * 26,
                                                           panel->tabColumnX (2) - panel->tabColumnX (1), 26))
        << "the pinned tab takes slot 9, leaving slot 8 empty";
    EXPECT_EQ (panel->tabBounds (7).getY(), grid.getY() + 2 * 26);
    EXPECT_EQ (panel->tabAt (panel->tabBounds (8).getCentre()), 8);
    EXPECT_EQ (panel->tabAt ({ panel->tabColumnX (1) + 2, grid.getY() + 3 * 26 + 2 }), -1);
}

TEST_F (ModulatorLayoutTest, TheColumnScrollsWithItsThumb)
{
    auto panel = inParent (plainPages (8), 0, 618, 118);
    // Left alone, eight tabs in 100 px would spread over three columns and nothing would scroll.
    // Forcing one column makes the list 208 px high and leaves 108 px to scroll.
    panel->setPageListColumns (1);
    EXPECT_EQ (panel->tabRows(), 8);
    EXPECT_EQ (panel->maxTabScroll(), 8 * 26 - 100);
    const auto track = panel->tabScrollTrack();
    EXPECT_EQ (track, juce::Rectangle<int> (panel->tabGridArea().getRight() - 6, panel->tabGridArea().getY(), 6, 100));
    EXPECT_EQ (panel->tabScrollThumb().getHeight(), 48) << "100^2 / 208";

    panel->scrollTabsBy (54);
    EXPECT_EQ (panel->getTabScroll(), 54);
    EXPECT_EQ (panel->tabScrollThumb().getY(), track.getY() + 26) << "(100 - 48) x 54 / 108";
    panel->scrollTabsBy (500);
    EXPECT_EQ (panel->getTabScroll(), 108);

    // A thumb dragged to an offset: the rounded share of the range.
    for (auto [offset, scroll] : { std::pair { 1, 2 }, std::pair { 3, 6 }, std::pair { 51, 106 }, std::pair { 90, 108 },
                                   std::pair { -4, 0 } })
    {
        // The thumb can travel 100 - 48 = 52 px for a range of 108. An offset of 51 gives 105.9
        // and must round to 106, where cutting off would give 105. Offsets outside the travel end
        // at 0 or 108.
        panel->dragTabScroll (offset);
        EXPECT_EQ (panel->getTabScroll(), scroll) << offset;
    }

    // Growing leaves the offset beyond the new maximum until the next scroll.
    panel->scrollTabsBy (200);
    panel->setSize (618, 318);
    EXPECT_EQ (panel->maxTabScroll(), 0);
    EXPECT_TRUE (panel->tabScrollTrack().isEmpty());
    EXPECT_EQ (panel->getTabScroll(), 108);
    // A full wheel unit moves the list by less than 108 px, so the stale offset reaches 0 only
    // because scrolling also limits it to the new maximum.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    panel->mouseWheelMove (test::mouseAt (*panel, panel->pageColumnArea().getCentre().toFloat()), wheel);
    EXPECT_EQ (panel->getTabScroll(), 0);

    // Selecting a page scrolls its tab into view.
    panel->setSize (618, 118);
    // Selecting scrolls just as far as needed. Tab 7 ends at 208, so the 100-px view has to start
    // at 108. Tab 1 starts at 26, above that view, so the view moves up to 26 and not all the way
    // to 0.
    panel->selectPage (7, false);
    EXPECT_EQ (panel->getTabScroll(), 8 * 26 - 100);
    panel->selectPage (1, false);
    EXPECT_EQ (panel->getTabScroll(), 26);
}

TEST_F (ModulatorLayoutTest, EasedLevelsStepBySixteenHundredths)
{
    // The factor is a global shared with other tests, so it is kept here and put back at the end.
    // The EXPECT checks in between do not leave the function, so the last line runs even when one
    // of them does not hold.
    const double factor = ease::animationTimeFactor;
    float level = 0.0f;
    EXPECT_TRUE (ModulatorPanel::stepFade (level, true));
    EXPECT_FLOAT_EQ (level, 0.16f);
    for (int i = 0; i < 5; ++i)
        ModulatorPanel::stepFade (level, true);
    EXPECT_FLOAT_EQ (level, 0.96f);
    // The step from 0.96 would overshoot and is cut at 1. The return value tells whether the level
    // is still on its way: this call still returns true, and the next one, already at the target,
    // returns false.
    EXPECT_TRUE (ModulatorPanel::stepFade (level, true));
    EXPECT_FLOAT_EQ (level, 1.0f);
    EXPECT_FALSE (ModulatorPanel::stepFade (level, true));

    level = 0.0004f;
    EXPECT_FALSE (ModulatorPanel::stepFade (level, false)) << "within 0.0005 it snaps";
    EXPECT_EQ (level, 0.0f);

    ease::animationTimeFactor = 2.0;
    // A factor of 2 halves the step to 0.08, so one call takes the level from 1 to 0.92.
    level = 1.0f;
    EXPECT_TRUE (ModulatorPanel::stepFade (level, false));
    EXPECT_FLOAT_EQ (level, 0.92f);
    ease::animationTimeFactor = factor;
}

TEST_F (ModulatorLayoutTest, OnlySourceTabsHaveAGripAndABypassBox)
{
    auto trackers = makePanel (Kind::tracker);
    for (int page = 0; page < trackers->pageCount(); ++page)
    {
        // A page is a source page when its entry has an id. The grip is then the left 14 px of the
        // tab and the bypass box its right 12 px; without an id both are empty, so no press can
        // hit them.
        const bool source = trackers->entry (page).id.isNotEmpty();
        const auto tab = trackers->tabBounds (page);
        ASSERT_FALSE (tab.isEmpty()) << page;
        EXPECT_EQ (trackers->tabGripArea (page), source ? tab.withWidth (14) : juce::Rectangle<int>()) << page;
        EXPECT_EQ (trackers->tabBypassArea (page), source ? tab.withTrimmedLeft (tab.getWidth() - 12) : juce::Rectangle<int>())
            << page;
    }

    processor.matrix.setSourceBypassed ("track2", true);
    EXPECT_TRUE (trackers->isSourceBypassed (2));
    EXPECT_FALSE (trackers->isSourceBypassed (1));
    EXPECT_FALSE (trackers->isSourceBypassed (5));

    juce::String dragged;
    juce::Image image;
    // The handler writes to locals of this test and is set before the first startSourceDrag. For a
    // page without a source it is not called at all, which leaves the string empty.
    trackers->onStartDrag = [&] (const juce::String& id, juce::Component& from, const juce::Image& picture)
    {
        dragged = id;
        image = picture;
        EXPECT_EQ (&from, trackers.get());
    };
    trackers->startSourceDrag (0);
    EXPECT_TRUE (dragged.isEmpty()) << "PLAY has no source";
    trackers->startSourceDrag (3);
    EXPECT_EQ (dragged, "track3");
    // The picture has the size of the tab but starts at 0, so pixels are addressed without the
    // tab's position in the panel.
    EXPECT_EQ (image.getBounds(), trackers->tabBounds (3).withZeroOrigin());
    EXPECT_TRUE (test::colourNear (image.getPixelAt (2, image.getHeight() / 2), panelAccentOf (*trackers)));
    EXPECT_EQ (image.getPixelAt (2, 0).getAlpha(), 0) << "the first row stays clear";
}
} // namespace brevalon
