// The modulation matrix page: the route list and its layout, editing routes by
// mouse, typed values and commands, the via menu, grips, scrolling, following
// the selected source, and the hovered route the controls read.

#include "../../controls/ControlTestSupport.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/FaderStack.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/pages/routing/ModRoutingPage.h"
#include "ui/shared/HoveredRoute.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevalon
{
namespace
{
    using Page = ModRoutingPage;

    // A page large enough for 20 route rows: the table's rows get H - 74 px.
    constexpr int pageWidth = 1200, pageHeight = 560;

    // Holds a processor and a matrix page for tests that build routes through route(), let the
    // page take them up with tick(), and then act by mouse or by region command. With the timer
    // stopped a test decides when the page notices an outside change. Pointer sensitivity, hovered
    // route and modifiers live outside the fixture, so they are set to a known state here or
    // cleared afterwards.
    class MatrixPageTest : public test::UiTest
    {
    protected:
        MatrixPageTest()
        {
            DragPointer::applySensitivity (1);
            hoveredRoute.clear();
            processor.selectedModSource = -1;
            page.stopTimer();
            page.setSize (pageWidth, pageHeight);
        }
        ~MatrixPageTest() override
        {
            juce::ModifierKeys::currentModifiers = {};
            hoveredRoute.clear();
        }

        void route (const char* source, const char* destination, float amount)
        {
            // A failed assertion leaves only this helper, not the calling test, so the message
            // names the route that could not be set.
            ASSERT_TRUE (processor.matrix.setRouteAmount (source, destination, amount)) << source << " -> " << destination;
        }

        // A tick as the timer gives it.
        void tick() { page.timerCallback(); }

        const RoutingPage::Region& region (int id)
        {
            auto* r = page.regionAtIndex (page.regionIndexOf (id));
            EXPECT_NE (r, nullptr) << "region " << id;
            // Stands in for a missing region, so a wrong id is reported as a failed expectation
            // and the caller still gets a valid reference.
            static RoutingPage::Region none;
            return r != nullptr ? *r : none;
        }

        juce::Point<float> centreOf (int id) { return region (id).area.getCentre(); }
        // A point at a fraction of a bar's width (bars with their text inside
        // map the pointer from 1.5 px inside their left edge).
        juce::Point<float> onBar (int id, float v)
        {
            const auto a = region (id).area;
            // The inset applies at both ends, hence 3 px less width. On a bar 54 px wide, v = 0.5
            // gives 1.5 + 0.5 x 51 = 27 px, the exact middle.
            return { a.getX() + 1.5f + v * (a.getWidth() - 3.0f), a.getCentreY() };
        }

        // Types into the box that a test has opened before, normally by an Alt-click, and confirms
        // with Return. Messages are pumped before it returns, so the caller can read the result at
        // once.
        void commit (const juce::String& text)
        {
            auto* box = page.getValueEntry();
            ASSERT_NE (box, nullptr);
            box->setText (text, false);
            box->onReturnKey();
            test::pumpMessages (20);
        }

        float amountOf (const char* source, const char* destination) { return processor.matrix.getRouteAmount (source, destination); }
        RouteTransfer transferOf (const char* source, const char* destination)
        {
            return processor.matrix.getRouteTransfer (source, destination);
        }

        BrevalonProcessor processor;
        Page page { processor };
    };

    int sourceOf (const char* id)
    {
        return modSourceIndex (id);
    }
} // namespace

//==============================================================================
TEST_F (MatrixPageTest, RowsComeInSourceThenDestinationOrderAndFilter)
{
    // The last source and destination of the tables are entered first, so rows listed in order of
    // entry would fail the checks below.
    const auto lastSource = modulationSources[modulationSourceCount - 1];
    const auto lastDestination = modulationDestinations[modulationDestinationCount - 1];
    route (lastSource, lastDestination, 0.3f);
    route ("lfo2", "filter1-cutoff", -0.4f);
    route ("modenv1", "osc1-level", 0.5f);
    route ("lfo2", "osc1-level", 0.2f);
    tick();

    const auto& rows = page.getRows();
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].source, sourceOf ("modenv1"));
    EXPECT_EQ (rows[1].source, sourceOf ("lfo2"));
    EXPECT_LT (rows[1].destination, rows[2].destination) << "destinations in table order";
    EXPECT_EQ (rows.back().source, modulationSourceCount - 1);
    EXPECT_EQ (rows.back().destinationId, lastDestination);
    // The sum -0.4 + 0.2 holds whichever of the two destinations comes first in the table, so the
    // test does not depend on that order.
    EXPECT_FLOAT_EQ (rows[1].amount + rows[2].amount, -0.2f);
    EXPECT_EQ (page.getSourceList(), (std::vector<int> { sourceOf ("modenv1"), sourceOf ("lfo2"), modulationSourceCount - 1 }));
    EXPECT_EQ (page.totalRouteCount(), 4);
    EXPECT_EQ (page.routeCountOf (sourceOf ("lfo2")), 2);
    EXPECT_EQ (page.routeCountOf (52), 0);
    EXPECT_TRUE (page.showsSourceColumn());

    // One source; a filter source without routes is listed alone.
    page.handleRegionCommand (Page::sourceChipBase + sourceOf ("lfo2"));
    EXPECT_EQ (page.shownSource(), sourceOf ("lfo2"));
    EXPECT_EQ (page.getRows().size(), 2u);
    EXPECT_FALSE (page.showsSourceColumn());
    page.handleRegionCommand (Page::sourceChipBase + sourceOf ("velocity"));
    EXPECT_TRUE (page.getRows().empty());
    // The chosen source has to stay in the list although it has no route, or its own chip would
    // vanish on being selected.
    EXPECT_NE (std::find (page.getSourceList().begin(), page.getSourceList().end(), sourceOf ("velocity")), page.getSourceList().end());
    page.handleRegionCommand (Page::allSourcesChip);
    EXPECT_EQ (page.shownSource(), -1);
    EXPECT_EQ (page.getRows().size(), 4u);
}

TEST_F (MatrixPageTest, AnEmptyMatrixShowsTheMeterStripUnderTheGlobalRow)
{
    tick();
    EXPECT_TRUE (page.getRows().empty());
    EXPECT_TRUE (page.getSourceList().empty());
    EXPECT_EQ (page.getMeterSources().size(), 41u);
    EXPECT_EQ (page.getMeterSources().front().label, "L1");
    const auto strip = page.getMeterStripArea();
    ASSERT_FALSE (strip.isEmpty());
    // The GLOBAL row ends 6 + 18 + 16 + 24 px down; rows start 4 px lower, the strip 6 px below that.
    EXPECT_FLOAT_EQ (strip.getY(), 6.0f + 18.0f + 16.0f + 24.0f + 4.0f + 6.0f);
    // The ids of the four GLOBAL bars follow one another, so one loop from the amount bar reaches
    // them all.
    for (int id = Page::globalAmountBar; id < Page::globalAmountBar + 4; ++id)
    {
        const auto& r = region (id);
        EXPECT_NE (r.binding, nullptr);
        EXPECT_TRUE (r.textInside && r.plain && r.centredText);
        EXPECT_EQ (r.format, (int) ValueFormat::bipolarPercent);
    }
}

namespace
{
    // One size of the page with one set of routes. A case uses either routes or sources and leaves
    // the other at 0; check then looks at the finished layout.
    struct LayoutCase
    {
        const char* name;
        int width, height;
        int routes;   // lfo1 onto that many destinations
        int sources;  // that many sources with one route each (replaces routes)
        std::function<void (const Page&)> check;
    };
} // namespace

TEST_F (MatrixPageTest, LayoutCases)
{
    const LayoutCase cases[] = {
        { "25 routes, 20 slots", pageWidth, pageHeight, 25, 0,
          [] (const Page& p)
          {
              EXPECT_EQ (p.getVisibleRows(), 20);
              EXPECT_EQ (p.getRowAreas().size(), 20u);
              EXPECT_TRUE (p.getMeterStripArea().isEmpty()) << "fewer than three free slots";
          } },
        { "3 sources in 300 px", pageWidth, 354, 0, 3,
          [] (const Page& p)
          {
              // The list height is the page height less 54 px: 354 - 54 = 300, shared by three
              // sources.
              EXPECT_FLOAT_EQ (p.getSourceRowHeight(), 100.0f);
              ASSERT_EQ (p.getSourceTraceAreas().size(), 3u);
              for (const auto& t : p.getSourceTraceAreas())
                  EXPECT_GT (t.getHeight(), 18.0f);
          } },
        { "20 sources in 300 px", pageWidth, 354, 0, 20,
          [] (const Page& p)
          {
              // An even share would be 300 / 20 = 15 px. The rows stop shrinking at 21 px instead,
              // 14 whole ones fit, and the traces are given up.
              EXPECT_FLOAT_EQ (p.getSourceRowHeight(), 21.0f);
              EXPECT_EQ (p.getSourceVisibleRows(), 14);
              for (const auto& t : p.getSourceTraceAreas())
                  EXPECT_TRUE (t.isEmpty());
          } },
        { "a 400 px table", 877, pageHeight, 3, 0,
          [] (const Page& p)
          {
              // Twelve edges bound eleven cells, indexed 0 to 10 in the checks that follow.
              ASSERT_EQ (p.getColumnEdges().size(), 12u);
              EXPECT_FLOAT_EQ (p.getColumnEdges().back() - p.getColumnEdges().front(), 400.0f);
              // Cells are addressed by position: 2 is the grip, 5 the first value column, 7 MAX, 8
              // CURVE, 9 VIA and 10 remove. A column that finds no room keeps its index with zero
              // width, so these positions hold at any table width.
              const auto c = p.columnCells (100.0f, 22.0f);
              EXPECT_EQ (c[8].getWidth(), 0.0f) << "no CURVE cell";
              EXPECT_FLOAT_EQ (c[5].getWidth(), 54.0f) << "the value columns keep 54 px";
              EXPECT_FLOAT_EQ (c[4].getWidth(), 150.0f);
              // Nothing of the rows lies past the table (over the detail panel),
              // and a cell without width holds no region.
              const float right = p.getColumnEdges().back();
              for (const auto& cell : c)
                  EXPECT_LE (cell.getRight(), right);
              EXPECT_EQ (c[7].getWidth(), 0.0f) << "MAX starts past the table";
              // No cell lies over another: VIA and remove give way to AMOUNT
              // and MIN.
              for (size_t i = 1; i < c.size(); ++i)
                  if (c[i].getWidth() > 0.0f)
                      for (size_t j = 0; j < i; ++j)
                          EXPECT_FALSE (c[i].intersects (c[j])) << "cells " << j << " and " << i;
              EXPECT_EQ (c[9].getWidth(), 0.0f) << "no VIA cell";
              EXPECT_EQ (c[10].getWidth(), 0.0f) << "no remove cell";
              // The regions are what the mouse hits, so they are checked as well as the cells: one
              // reaching past the table would take clicks meant for the detail panel.
              for (int i = 0; i < p.regionCount(); ++i)
              {
                  const auto* r = p.regionAtIndex (i);
                  EXPECT_LE (r->area.getRight(), right) << r->id;
                  EXPECT_GT (r->area.getWidth(), 0.0f) << r->id;
                  EXPECT_LT (r->area.getRight(), p.getDetailArea().getX()) << r->id;
              }
          } },
        { "a table under 120 px", 150 + 1 + 140 + 1 + 300, pageHeight, 3, 0,
          [] (const Page& p)
          {
              EXPECT_TRUE (p.getColumnEdges().empty());
              // The cells are still returned, all of them empty, so callers need no separate case
              // for a table without columns.
              for (const auto& c : p.columnCells (100.0f, 22.0f))
                  EXPECT_TRUE (c.isEmpty());
              EXPECT_EQ (p.getRowAreas().size(), 3u) << "rows without cells";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases share one page and processor, so the routes of the case before are cleared
        // first. The revisions are bumped along with the reset to mark the matrix as changed for
        // the next tick.
        processor.matrix.resetModulationMatrix();
        processor.revisions.bumpBoth();
        // Consecutive table entries from 100 on give a different destination for each route, so
        // none replaces another.
        for (int i = 0; i < c.routes; ++i)
            route ("lfo1", modulationDestinations[100 + i], 0.5f);
        for (int s = 0; s < c.sources; ++s)
            route (modulationSources[s], "osc1-level", 0.5f);
        // The size is set before the tick, so the rows are taken up and laid out for the case's
        // own dimensions.
        page.setSize (c.width, c.height);
        tick();
        c.check (page);
    }
}

TEST_F (MatrixPageTest, ScrollClampsAndFollowsTheFilterIntoView)
{
    for (int i = 0; i < 25; ++i)
        route ("lfo1", modulationDestinations[100 + i], 0.25f);
    tick();
    page.mouseWheelMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()), { 0.0f, -1.0f, false, false, false });
    EXPECT_EQ (page.getRowScroll(), 1);
    // Ten notches of -0.1 count as a whole row each, as only the direction matters. From 1 the
    // scroll reaches 25 - 20 = 5 after four of them, and the other six have no effect.
    for (int i = 0; i < 10; ++i)
        page.mouseWheelMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()), { 0.0f, -0.1f, false, false, false });
    EXPECT_EQ (page.getRowScroll(), 5) << "at most rows - visible";
    page.mouseWheelMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()), { 0.0f, 0.0f, false, false, false });
    EXPECT_EQ (page.getRowScroll(), 5) << "no vertical delta, no scroll";

    // Removing routes clamps the scroll.
    for (int i = 0; i < 10; ++i)
        processor.matrix.setRouteAmount ("lfo1", modulationDestinations[100 + i], 0.0f);
    tick();
    // The 15 routes left fit the 20 slots, so no scroll is possible any more.
    EXPECT_EQ (page.getRowScroll(), 0);

    // The list scrolls a filtered source into view: track2 behind 29 sources.
    for (int s = 0; s < 31; ++s)
        route (modulationSources[s], "osc2-level", 0.3f);
    // The list is now 300 - 54 = 246 px high and shows 11 rows of 21 px. With 29 sources ahead of
    // it, track2 is out of sight until the list scrolls.
    page.setSize (pageWidth, 300);
    tick();
    // Choosing the filter by command, as a selection from elsewhere would, means that no click
    // could have brought the chip into view beforehand.
    page.handleRegionCommand (Page::sourceChipBase + sourceOf ("track2"));
    const auto& list = page.getSourceList();
    const auto at = (int) (std::find (list.begin(), list.end(), sourceOf ("track2")) - list.begin());
    EXPECT_GE (at, page.getSourceScroll());
    EXPECT_LT (at, page.getSourceScroll() + page.getSourceVisibleRows());
    EXPECT_NE (page.findRegion (Page::sourceChipBase + sourceOf ("track2")), nullptr) << "its chip is shown";

    // The wheel over the SOURCE panel moves only the source list.
    const int rowScroll = page.getRowScroll(), sourceScroll = page.getSourceScroll();
    page.mouseWheelMove (test::mouseAt (page, page.getSourceArea().getCentre()), { 0.0f, 1.0f, false, false, false });
    // A positive delta scrolls back by one. The list was scrolled down just before, so there is
    // room to move.
    EXPECT_EQ (page.getSourceScroll(), sourceScroll - 1);
    EXPECT_EQ (page.getRowScroll(), rowScroll);
}

TEST_F (MatrixPageTest, TheSourceListTrackScrollsToThePointer)
{
    for (int s = 0; s < 30; ++s)
        route (modulationSources[s], "osc2-level", 0.3f);
    // 10 rows of 21 px fit: the list is H - 54 px high.
    page.setSize (pageWidth, 54 + 215);
    tick();
    ASSERT_EQ (page.getSourceList().size(), 30u);
    ASSERT_EQ (page.getSourceVisibleRows(), 10);
    const auto track = page.getSourceScrollArea();
    test::OnScreen screen (page);
    test::press (page, track.getCentre());
    // The middle of the track stands for row 15 of 30, and the window of 10 rows is centred on it
    // by starting 5 rows earlier.
    EXPECT_EQ (page.getSourceScroll(), 10) << "15 - 5";
    test::drag (page, track.getCentre(), { track.getCentreX(), track.getY() });
    // At the top edge the same sum gives 0 - 5, which is held at 0.
    EXPECT_EQ (page.getSourceScroll(), 0);
    test::release (page, track.getCentre(), { track.getCentreX(), track.getY() });
}

//==============================================================================
TEST_F (MatrixPageTest, RouteBarsByDragTypedValueAndReset)
{
    route ("lfo1", "osc1-level", 0.5f);
    tick();
    test::OnScreen screen (page);
    // These ids belong to the first row; row k adds k to each, as the loop over the formats does
    // at the end.
    const int amount = Page::amountBarBase, min = Page::minBarBase, max = Page::maxBarBase, curve = Page::curveBarBase;
    EXPECT_EQ (region (amount).format, (int) ValueFormat::bipolarPercent);

    // AMOUNT: a click at 3/4 of the bar is +0.5, then a drag to the centre 0.
    test::press (page, onBar (amount, 0.75f));
    // The bar covers -1..1, so the fraction 0.75 means 0.75 x 2 - 1 = 0.5.
    EXPECT_NEAR (amountOf ("lfo1", "osc1-level"), 0.5f, 1.0e-4f);
    test::drag (page, onBar (amount, 0.75f), onBar (amount, 0.5f));
    EXPECT_NEAR (amountOf ("lfo1", "osc1-level"), 0.0f, 1.0e-4f);
    test::release (page, onBar (amount, 0.75f), onBar (amount, 0.5f));
    tick();
    // The amount 0 normally means no route. A row edited down to 0 on the page is kept, so it does
    // not disappear under the pointer.
    EXPECT_EQ (page.getRows().size(), 1u) << "a route dragged to 0 stays listed";

    test::click (page, onBar (amount, 0.3f), juce::ModifierKeys::altModifier);
    commit ("+25%");
    // The per cent sign is optional: this entry carries one, while the plain 20 typed for MIN
    // below is read as 0.2 just the same.
    EXPECT_NEAR (amountOf ("lfo1", "osc1-level"), 0.25f, 1.0e-5f);
    test::click (page, onBar (min, 0.5f), juce::ModifierKeys::altModifier);
    commit ("20");
    EXPECT_NEAR (transferOf ("lfo1", "osc1-level").min, 0.2f, 1.0e-5f);
    test::click (page, onBar (max, 0.5f));
    // A plain click sets the value from the pointer's position. The wider tolerance allows for
    // positions being off by a fraction of a pixel.
    EXPECT_NEAR (transferOf ("lfo1", "osc1-level").max, 0.5f, 0.01f);
    test::click (page, onBar (curve, 0.5f), juce::ModifierKeys::altModifier);
    commit ("+40");
    // CURVE is typed on a scale of -100..100 around the straight line but stored as 0..1: +40
    // becomes (0.4 + 1) / 2 = 0.7.
    EXPECT_NEAR (transferOf ("lfo1", "osc1-level").curve, 0.7f, 1.0e-5f);
    EXPECT_NEAR (transferOf ("lfo1", "osc1-level").min, 0.2f, 1.0e-5f) << "one field at a time";
    tick();

    // Reset by double-click and Ctrl-click.
    test::doubleClick (page, onBar (max, 0.2f));
    // A reset goes to the value that leaves the route unshaped: 1 for MAX, 0 for MIN, 0.5 for
    // CURVE. The amount goes to 0, and even then the row stays listed.
    EXPECT_EQ (transferOf ("lfo1", "osc1-level").max, 1.0f);
    test::click (page, onBar (min, 0.8f), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (transferOf ("lfo1", "osc1-level").min, 0.0f);
    test::doubleClick (page, onBar (curve, 0.9f));
    EXPECT_EQ (transferOf ("lfo1", "osc1-level").curve, 0.5f);
    test::doubleClick (page, onBar (amount, 0.9f));
    EXPECT_EQ (amountOf ("lfo1", "osc1-level"), 0.0f);
    tick();
    EXPECT_EQ (page.getRows().size(), 1u);

    // The pitch destinations show semitones.
    route ("lfo1", "pitch", 0.5f);
    route ("lfo1", "osc1-pitch", 0.5f);
    tick();
    for (int k = 0; k < (int) page.getRows().size(); ++k)
    {
        const auto& row = page.getRows()[(size_t) k];
        // The global pitch destination is matched by its whole id and has a format of its own. The
        // suffix with its hyphen does not match it, but covers the oscillator pitches.
        const int expected = row.destinationId == "pitch"               ? (int) ValueFormat::pitchOctave
                             : row.destinationId.endsWith ("-pitch") ? (int) ValueFormat::pitch
                                                                     : (int) ValueFormat::bipolarPercent;
        EXPECT_EQ (region (amount + k).format, expected) << row.destinationId;
    }
}

namespace
{
    // One source and what its polarity switch has to do. run gets the page after the route from
    // that source has become the only row, so slot 0 is the one to act on.
    struct CommandCase
    {
        const char* name;
        const char* source;
        std::function<void (MatrixPageTest&, BrevalonProcessor&, Page&)> run;
    };
} // namespace

TEST_F (MatrixPageTest, CommandsOnTheRows)
{
    route ("lfo1", "osc1-level", 0.5f);
    tick();
    test::OnScreen screen (page);

    // Bypass: toggled, the route kept.
    test::click (page, centreOf (Page::bypassCellBase));
    EXPECT_TRUE (processor.matrix.isRouteBypassed ("lfo1", "osc1-level"));
    test::click (page, centreOf (Page::bypassCellBase));
    EXPECT_FALSE (processor.matrix.isRouteBypassed ("lfo1", "osc1-level"));
    // Having been toggled here, the route is marked as kept, so it remains listed by more than its
    // amount alone.
    EXPECT_TRUE (page.isKeptRoute (sourceOf ("lfo1"), page.getRows()[0].destination));

    // Polarity: lfo1 made unipolar by its switch, in one gesture.
    auto& lfoSwitch = *processor.parameters.getParameter ("lfo1-unipolar");
    {
        // Watches the switch's change gestures. Exactly one has begun by the time the count is
        // read, before the second click, and a balanced count means that it was also ended.
        test::GestureCounter g (lfoSwitch);
        ASSERT_TRUE (processor.isModSourceBipolar (sourceOf ("lfo1")));
        test::click (page, centreOf (Page::polarityCellBase));
        EXPECT_EQ (lfoSwitch.getValue(), 1.0f);
        // No tick lies between the click and this check: the command itself has to bring the rows
        // up to date.
        EXPECT_FALSE (page.getRows()[0].bipolar);
        EXPECT_EQ (g.begins, 1);
        EXPECT_TRUE (g.balanced());
        test::click (page, centreOf (Page::polarityCellBase));
        EXPECT_EQ (lfoSwitch.getValue(), 0.0f);
    }

    // The source cell asks the owner to show the source; without owner nothing.
    test::click (page, centreOf (Page::sourceCellBase));
    juce::String shown;
    page.onShowSource = [&shown] (const juce::String& id) { shown = id; };
    test::click (page, centreOf (Page::sourceCellBase));
    EXPECT_EQ (shown, "lfo1");

    // Remove: gone for good.
    test::click (page, centreOf (Page::removeChipBase));
    EXPECT_EQ (amountOf ("lfo1", "osc1-level"), 0.0f);
    // Removing differs from setting the amount to 0: the row is no longer kept and goes at once.
    // The tick after it makes sure that it does not come back.
    EXPECT_TRUE (page.getRows().empty());
    tick();
    EXPECT_TRUE (page.getRows().empty());

    // The other polarity switches.
    const CommandCase cases[] = {
        { "track2", "track2",
          [] (MatrixPageTest&, BrevalonProcessor& p, Page& pg)
          {
              auto& sw = *p.parameters.getParameter ("track2-unipolar");
              test::GestureCounter g (sw);
              const float before = sw.getValue();
              pg.handleRegionCommand (Page::polarityCellBase);
              EXPECT_NE (sw.getValue(), before);
              EXPECT_EQ (g.begins, 1);
              EXPECT_TRUE (g.balanced());
          } },
        { "macro3", "macro3",
          [] (MatrixPageTest&, BrevalonProcessor& p, Page& pg)
          {
              auto& sw = *p.parameters.getParameter ("macro3-bipolar");
              const float before = sw.getValue();
              pg.handleRegionCommand (Page::polarityCellBase);
              EXPECT_NE (sw.getValue(), before) << "through the processor's macro polarity";
              // The macro switch works the opposite way to the LFO and track ones: on means
              // bipolar. Where it was off before, the source has to report bipolar now.
              EXPECT_EQ (p.isModSourceBipolar (modSourceIndex ("macro3")), before < 0.5f);
          } },
        { "velocity", "velocity",
          [] (MatrixPageTest&, BrevalonProcessor& p, Page& pg)
          {
              // The whole state is compared as text, so a change to any parameter would be
              // noticed, not just to one the test thought of.
              const auto stateBefore = p.parameters.copyState().toXmlString();
              pg.handleRegionCommand (Page::polarityCellBase);
              EXPECT_EQ (p.parameters.copyState().toXmlString(), stateBefore) << "no switch, nothing";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.matrix.resetModulationMatrix();
        route (c.source, "osc2-level", 0.5f);
        // The rows are rebuilt and laid out directly instead of by a tick, so slot 0 belongs to
        // the new route before the command names it.
        page.rebuildRows();
        page.resized();
        c.run (*this, processor, page);
    }
}

TEST_F (MatrixPageTest, TheViaMenuStoresTheChosenSourceOnTheRouteItWasOpenedFor)
{
    route ("lfo1", "osc1-level", 0.5f);
    route ("lfo1", "osc2-level", 0.4f);
    tick();

    juce::PopupMenu shownMenu;
    std::function<void (int)> choose;
    // Replaces the display of the menu: the test keeps the menu and its callback, and can make the
    // choice later, after the list has changed.
    page.showMenu = [&] (juce::PopupMenu m, std::function<void (int)> f)
    {
        shownMenu = std::move (m);
        choose = std::move (f);
    };
    // Slot 1 holds the route to osc2-level at this moment.
    page.handleRegionCommand (Page::viaChipBase + 1);
    ASSERT_NE (choose, nullptr);
    int items = 0;
    bool noneTicked = false, lfo1Listed = false;
    for (juce::PopupMenu::MenuItemIterator it (shownMenu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        ++items;
        noneTicked |= item.itemID == 1 && item.isTicked;
        // Item ids are the source index plus 2, because 0 means dismissed and 1 is None. A source
        // cannot be its own via, so lfo1 has to be absent for its own route.
        lfo1Listed |= item.itemID == sourceOf ("lfo1") + 2;
    }
    EXPECT_EQ (items, 52) << "None and 51 sources";
    EXPECT_TRUE (noneTicked);
    EXPECT_FALSE (lfo1Listed);

    // The list moves before the choice: the route the menu was opened for is
    // still the one that takes it.
    route ("lfo1", "osc1-pitch", 0.3f); // now in slot 1, before osc2-level
    tick();
    ASSERT_EQ (page.getRows()[1].destinationId, "osc1-pitch");
    choose (sourceOf ("modwheel") + 2);
    // The item chosen was 13 + 2 = 15, and the route stores the index 13 again. The value -1 on
    // the other route means no via.
    EXPECT_EQ (transferOf ("lfo1", "osc2-level").via, 13);
    EXPECT_EQ (transferOf ("lfo1", "osc1-pitch").via, -1);
    tick();
    // The route to osc2-level has moved to slot 2, so the chip is looked for there. A chip without
    // a via shows the plain word and stays off.
    EXPECT_EQ (region (Page::viaChipBase + 2).caption, "MODWHEEL");
    EXPECT_TRUE (region (Page::viaChipBase + 2).on);
    EXPECT_EQ (region (Page::viaChipBase + 1).caption, "VIA");

    // A route no longer listed: the menu does nothing.
    page.handleRegionCommand (Page::viaChipBase);
    ASSERT_NE (choose, nullptr);
    // A copy, because the tick below rebuilds the row list that a reference would point into.
    const auto opened = page.getRows()[0];
    processor.matrix.setRouteAmount (modulationSources[opened.source], opened.destinationId, 0.0f);
    tick();
    // Read after the removal has been taken up, so that only what the late choice does could move
    // it.
    const auto revision = processor.revisions.routeRevision.load();
    choose (sourceOf ("velocity") + 2);
    EXPECT_EQ (processor.revisions.routeRevision.load(), revision);
    choose (0); // dismissed
    EXPECT_EQ (processor.revisions.routeRevision.load(), revision);
}

TEST_F (MatrixPageTest, AnOpenBoxOrADragStaysWithItsRoute)
{
    route ("lfo1", "osc1-level", 0.5f);
    route ("lfo1", "osc2-level", 0.4f);
    route ("lfo1", "osc3-level", 0.3f);
    tick();
    test::OnScreen screen (page);

    // The box opens on the second row; the first route goes meanwhile.
    test::click (page, onBar (Page::amountBarBase + 1, 0.5f), juce::ModifierKeys::altModifier);
    ASSERT_NE (page.getValueEntry(), nullptr);
    // The row being edited moves from slot 1 to slot 0, and osc3-level takes its old slot. A box
    // tied to its slot would now write to the wrong route.
    processor.matrix.setRouteAmount ("lfo1", "osc1-level", 0.0f);
    tick();
    ASSERT_NE (page.getValueEntry(), nullptr);
    commit ("-50%");
    EXPECT_NEAR (amountOf ("lfo1", "osc2-level"), -0.5f, 1.0e-5f);
    EXPECT_NEAR (amountOf ("lfo1", "osc3-level"), 0.3f, 1.0e-6f) << "the route now in that slot is untouched";

    // The box's route is removed elsewhere: the box closes.
    test::click (page, onBar (Page::amountBarBase + 1, 0.5f), juce::ModifierKeys::altModifier);
    ASSERT_NE (page.getValueEntry(), nullptr);
    processor.matrix.setRouteAmount ("lfo1", "osc3-level", 0.0f);
    tick();
    // With its route gone the box has nothing left to write to, so the tick has to close it
    // without storing anything.
    EXPECT_EQ (page.getValueEntry(), nullptr);

    // A drag on the MIN bar of osc2-level while a route is added before it.
    test::press (page, onBar (Page::minBarBase, 0.2f));
    route ("lfo1", "osc1-level", 0.6f);
    tick();
    // The slot under the pointer belongs to osc1-level since the tick. The drag began on
    // osc2-level, so the value goes there and the newcomer keeps its MIN of 0.
    test::drag (page, onBar (Page::minBarBase, 0.2f), onBar (Page::minBarBase, 0.6f));
    test::release (page, onBar (Page::minBarBase, 0.2f), onBar (Page::minBarBase, 0.6f));
    EXPECT_NEAR (transferOf ("lfo1", "osc2-level").min, 0.6f, 0.01f);
    EXPECT_EQ (transferOf ("lfo1", "osc1-level").min, 0.0f);
}

TEST_F (MatrixPageTest, GripsStartOneSourceDragPastThreePixels)
{
    route ("lfo2", "osc1-level", 0.5f);
    tick();
    test::OnScreen screen (page);
    int drags = 0;
    juce::String dragged;
    juce::Image image;
    page.onStartDrag = [&] (const juce::String& id, juce::Component& from, const juce::Image& picture)
    {
        ++drags;
        dragged = id;
        image = picture;
        EXPECT_EQ (&from, &page);
    };
    // Cell 2 of the first row is the grip. The cells are asked for 1 px below the top of the row
    // and 22 px high, and gripRowAt confirms that the point is on it.
    const auto grip = page.columnCells (page.getRowAreas()[0].getY() + 1.0f, 22.0f)[2].getCentre();
    EXPECT_EQ (page.gripRowAt (grip), 0);
    test::press (page, grip);
    test::drag (page, grip, grip.translated (2.0f, 0.0f));
    // A travel of 2 px is still a click; the next move, at 4 px, passes the limit.
    EXPECT_EQ (drags, 0);
    test::drag (page, grip, grip.translated (4.0f, 0.0f));
    test::drag (page, grip, grip.translated (30.0f, 5.0f));
    test::release (page, grip, grip.translated (30.0f, 5.0f));
    // Moving on to 30 px belongs to the drag already started, so the callback must not be called
    // again.
    EXPECT_EQ (drags, 1);
    EXPECT_EQ (dragged, "lfo2");
    EXPECT_EQ (image.getWidth(), 56);
    EXPECT_EQ (image.getHeight(), 18);
    EXPECT_EQ (amountOf ("lfo2", "osc1-level"), 0.5f) << "a grip changes nothing";
}

TEST_F (MatrixPageTest, FollowsTheSelectedSourceOnlyWhileListingOne)
{
    route ("lfo1", "osc1-level", 0.5f);
    route ("lfo3", "osc1-level", 0.5f);
    tick();
    processor.selectedModSource = sourceOf ("lfo3");
    tick();
    // The unfiltered list is a choice of its own, so a selection made elsewhere must not narrow
    // it.
    EXPECT_EQ (page.shownSource(), -1) << "all sources stay listed";

    page.handleRegionCommand (Page::sourceChipBase + sourceOf ("lfo1"));
    EXPECT_EQ (page.shownSource(), sourceOf ("lfo1"));
    processor.selectedModSource = sourceOf ("macro2");
    tick();
    EXPECT_EQ (page.shownSource(), sourceOf ("macro2"));
    // The page follows to a source without routes too and then shows an empty table, rather than
    // staying with the old source.
    EXPECT_TRUE (page.getRows().empty());
}

TEST_F (MatrixPageTest, HoveringShowsTheRouteToTheControlsWithoutTouchingARevision)
{
    route ("lfo1", "filter1-cutoff", 0.5f);
    route ("lfo2", "filter1-cutoff", -0.3f);
    route ("lfo2", "osc1-level", 0.2f);
    tick();

    // The page and two kinds of control share one parent here, so the hover can be followed from
    // the row to the controls that show it.
    juce::Component root;
    root.setSize (pageWidth, pageHeight + 200);
    root.addAndMakeVisible (page);
    ControlSpec spec;
    // The parameter is called cutoff while the matrix calls the destination filter1-cutoff, so the
    // routes reach both controls only through the mapping between the two ids.
    spec.parameterId = "cutoff";
    spec.label = "Cutoff";
    ParameterControl control (processor.parameters, spec);
    control.setBounds (10, pageHeight + 10, 64, 66);
    root.addAndMakeVisible (control);
    FaderStack faders (processor.parameters, { { "cutoff", "C", "Cutoff", false } });
    faders.setBounds (100, pageHeight + 10, 40, 120);
    root.addAndMakeVisible (faders);
    styled (root);
    test::OnScreen screen (root);

    // The revisions are noted before any hovering: a hover is a matter of display and must not
    // look like an edit to those who watch them.
    const auto routeRevision = processor.revisions.routeRevision.load();
    const auto modulationRevision = processor.revisions.modulationRevision.load();
    const auto stateRevision = processor.revisions.stateRevision.load();

    // Gives the source of the first route marked as hovered, or an empty string if none is, so
    // both controls can be compared with one expected value.
    const auto hoveredSourceOf = [] (const std::vector<IncomingModRoute>& routes)
    {
        for (const auto& r : routes)
            if (r.hovered)
                return r.source;
        return juce::String();
    };

    // A pointer position far off every component, so the control itself is not hovered and any
    // mark comes from the matrix row.
    const juce::Point<int> nowhere (-10000, -10000);
    for (int k = 0; k < 3; ++k)
    {
        const auto& row = page.getRows()[(size_t) k];
        page.mouseMove (test::mouseAt (page, page.getRowAreas()[(size_t) k].getCentre()));
        EXPECT_EQ (hoveredRoute.source, modulationSources[row.source]);
        EXPECT_EQ (hoveredRoute.destination, row.destinationId);
        tick();
        control.refresh (nowhere);
        faders.update();
        // Only rows that lead to the cutoff may mark a route on the controls. The row to
        // osc1-level has to leave both without a mark, although a route is hovered.
        const auto expected = row.destinationId == "filter1-cutoff" ? juce::String (modulationSources[row.source]) : juce::String();
        EXPECT_EQ (hoveredSourceOf (control.getIncomingRoutes()), expected) << k;
        EXPECT_EQ (hoveredSourceOf (faders.fader (0).routes), expected) << k;
    }
    EXPECT_EQ (processor.revisions.routeRevision.load(), routeRevision);
    EXPECT_EQ (processor.revisions.modulationRevision.load(), modulationRevision);
    EXPECT_EQ (processor.revisions.stateRevision.load(), stateRevision);

    // Off the rows, and when the page hides, nothing is hovered.
    page.mouseMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()));
    // The move goes from a row to the detail panel within the same page, so no mouse exit helps:
    // the page has to notice that the pointer left the rows.
    page.mouseMove (test::mouseAt (page, page.getDetailArea().getCentre()));
    EXPECT_TRUE (hoveredRoute.source.isEmpty());
    page.mouseMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()));
    EXPECT_FALSE (hoveredRoute.source.isEmpty());
    page.setVisible (false);
    // Hiding the page itself clears the hover at once, without a tick.
    EXPECT_TRUE (hoveredRoute.source.isEmpty());
    EXPECT_TRUE (hoveredRoute.destination.isEmpty());

    // Hidden with its parent: cleared at the next tick.
    page.setVisible (true);
    page.mouseMove (test::mouseAt (page, page.getRowAreas()[0].getCentre()));
    EXPECT_FALSE (hoveredRoute.source.isEmpty());
    // Here the page's own visible flag stays set and only its parent is hidden, so the clearing is
    // left to the tick.
    root.setVisible (false);
    tick();
    EXPECT_TRUE (hoveredRoute.source.isEmpty());
    // The page belongs to the fixture and outlives this parent, which does not own it, so it is
    // taken out before the parent goes.
    root.removeChildComponent (&page);
}

TEST_F (MatrixPageTest, ADestroyedPageLeavesNoHoveredRoute)
{
    route ("lfo1", "osc1-level", 0.5f);
    {
        // A second page in its own scope, so that its destructor runs before the check. Setting
        // its size is enough to give it rows; no tick is needed.
        Page other (processor);
        other.setSize (pageWidth, pageHeight);
        other.mouseMove (test::mouseAt (other, other.getRowAreas()[0].getCentre()));
        EXPECT_EQ (hoveredRoute.source, "lfo1");
    }
    EXPECT_TRUE (hoveredRoute.source.isEmpty());

    // A page that never wrote it leaves another's hover alone.
    hoveredRoute.set ("lfo2", "osc1-level");
    {
        // This page is destroyed without having been hovered. Its destructor may clear only a
        // route that it set itself, so the one set above must survive.
        Page quiet (processor);
    }
    EXPECT_EQ (hoveredRoute.source, "lfo2");
}

TEST_F (MatrixPageTest, TheGlobalAndPolarityIdsAreParametersThePageOwns)
{
    const auto owned = page.ownedParameterIds();
    for (const auto& id : Page::globalParameterIds())
    {
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        EXPECT_TRUE (owned.contains (id)) << id;
    }
    const auto polarity = Page::polarityParameterIds();
    // The highest numbers looked up below, lfo6, track4 and macro8, account for these: 6 + 4 + 8 =
    // 18.
    EXPECT_EQ (polarity.size(), 18);
    for (const auto& id : polarity)
    {
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        EXPECT_TRUE (owned.contains (id)) << id;
    }
    // An output of the lookup. It starts as false, so the true after lfo6 has been written by the
    // call, and the false after macro8 shows that it is written both ways.
    bool onMeansUnipolar = false;
    EXPECT_EQ (page.polarityParameterFor (sourceOf ("lfo6"), onMeansUnipolar), processor.parameters.getParameter ("lfo6-unipolar"));
    EXPECT_TRUE (onMeansUnipolar);
    EXPECT_EQ (page.polarityParameterFor (sourceOf ("track4"), onMeansUnipolar), processor.parameters.getParameter ("track4-unipolar"));
    EXPECT_EQ (page.polarityParameterFor (sourceOf ("macro8"), onMeansUnipolar), processor.parameters.getParameter ("macro8-bipolar"));
    EXPECT_FALSE (onMeansUnipolar);
    // A source without a switch gives null, which is how its polarity cell comes to do nothing.
    EXPECT_EQ (page.polarityParameterFor (sourceOf ("velocity"), onMeansUnipolar), nullptr);

    // The image is made without a page and has the same 56 x 18 size that a grip hands to its
    // drag.
    const auto image = Page::makeSourceDragImage (sourceOf ("lfo1"));
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 56, 18));
}
} // namespace brevalon
