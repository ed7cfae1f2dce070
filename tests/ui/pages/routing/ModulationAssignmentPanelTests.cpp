// The modulation assignment panel: its rows and geometry, editing by mouse and
// keys on a real processor, the macro polarity chip, dismissal, the rows of a
// long list scrolling inside the editor's canvas, and the destination menu.

#include "../../controls/ControlTestSupport.h"

#include "engine/modulation/ModulationMatrix.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"

#include <gtest/gtest.h>

#include <map>

namespace brevalon
{
namespace
{
    using Panel = ModulationAssignmentPanel;

    // The editor's design canvas, which the panel covers.
    constexpr int canvasWidth = 1236, canvasHeight = 736;

    // The fixture joins a real processor to a panel that reads it. Routes set here go straight to
    // the matrix, so the panel's rows show them only after showSource, rebuildRows or
    // timerCallback has run.
    class AssignmentPanelTest : public test::UiTest
    {
    protected:
        AssignmentPanelTest()
        {
            // The box is centred on the panel's own size, so the expected coordinates hold only at
            // this canvas size.
            panel.setSize (canvasWidth, canvasHeight);
            // The current modifiers are static state in JUCE. They are cleared before and after
            // each test so that a Shift from one gesture can't change the drag rate in another
            // test.
            juce::ModifierKeys::currentModifiers = {};
        }
        ~AssignmentPanelTest() override { juce::ModifierKeys::currentModifiers = {}; }

        void route (const char* source, const char* destination, float amount)
        {
            // A failed ASSERT leaves only this helper, not the test that called it; the streamed
            // ids tell which pair was refused.
            ASSERT_TRUE (processor.matrix.setRouteAmount (source, destination, amount)) << source << " -> " << destination;
        }
        float amountOf (const char* source, const char* destination) { return processor.matrix.getRouteAmount (source, destination); }

        // Worked out afresh on each call, because the box is centred and a change in the number of
        // rows moves every row's position.
        juce::Point<float> centreOfCell (int row, int column) { return panel.cellBounds (row, column).toFloat().getCentre(); }

        // A press on a point, a drag by dy and the release, with the modifiers.
        void dragBy (juce::Point<float> from, float dy, juce::ModifierKeys mods = {})
        {
            test::press (panel, from, mods);
            test::drag (panel, from, from.translated (0.0f, dy), mods);
            test::release (panel, from, from.translated (0.0f, dy), mods);
        }

        // Declared before the panel, which is built on it: members are constructed in this order
        // and destroyed in reverse, so the processor outlives the panel.
        BrevalonProcessor processor;
        Panel panel { processor };
    };

    // A menu's sub-menus by their titles, each as (destination id, enabled).
    std::map<juce::String, std::vector<std::pair<juce::String, bool>>> menuGroups (const juce::PopupMenu& menu)
    {
        std::map<juce::String, std::vector<std::pair<juce::String, bool>>> groups;
        for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        {
            const auto& item = top.getItem();
            EXPECT_NE (item.subMenu, nullptr) << "only groups at the top: " << item.text;
            // EXPECT_NE reports a plain item at the top but doesn't stop the function, so this
            // keeps the null sub-menu from being dereferenced below.
            if (item.subMenu == nullptr)
                continue;
            auto& entries = groups[item.text];
            // Item ids are destination indices plus one, since a JUCE menu returns 0 when it is
            // dismissed; the index into the table is therefore itemID - 1.
            for (juce::PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
                entries.emplace_back (modulationDestinations[it.getItem().itemID - 1], it.getItem().isEnabled);
        }
        return groups;
    }
} // namespace

//==============================================================================
TEST_F (AssignmentPanelTest, RowsAndGeometryFollowTheRouteCount)
{
    struct Case
    {
        // The height is 66 px of frame plus 20 px a row, so three routes give 126. With no routes
        // the box keeps the room of one row: 66 + 20 = 86.
        int routes, boxHeight;
    };
    for (const auto c : { Case { 0, 86 }, Case { 3, 126 } })
    {
        SCOPED_TRACE (c.routes);
        // Both cases share one processor, so the routes of the earlier case have to go before the
        // next count.
        processor.matrix.resetModulationMatrix();
        const char* destinations[] = { "filter1-cutoff", "osc1-level", "pitch" };
        for (int i = 0; i < c.routes; ++i)
            route ("lfo1", destinations[i], 0.25f * (float) (i + 1));
        // Index 4 is lfo1, the source routed just above.
        panel.showSource (4);
        ASSERT_EQ (panel.rowCount(), c.routes);

        const auto box = panel.panelBounds();
        // For three routes this gives l = 618 - 210 = 408 and t = 368 - 63 = 305; for none, t =
        // 368 - 43 = 325.
        const int l = canvasWidth / 2 - 210, t = canvasHeight / 2 - c.boxHeight / 2;
        EXPECT_EQ (box, juce::Rectangle<int> (l, t, 420, c.boxHeight));
        EXPECT_EQ (panel.addButtonBounds(), juce::Rectangle<int> (l + 10, t + c.boxHeight - 32, 400, 22));
        EXPECT_TRUE (panel.polarityChipBounds().isEmpty()) << "lfo1 has no chip";
        EXPECT_TRUE (panel.scrollTrackBounds().isEmpty());
        for (int i = 0; i < c.routes; ++i)
        {
            EXPECT_EQ (panel.rowBounds (i), juce::Rectangle<int> (l + 10, t + 34 + 20 * i, 400, 20));
            for (int j = 0; j < 4; ++j)
            {
                // Four columns of 52 px run from l + 184 to l + 392, exactly where the remove
                // glyph starts, and its 18 px end at the row's right edge, l + 410.
                EXPECT_EQ (panel.cellBounds (i, j), juce::Rectangle<int> (l + 184 + 52 * j, t + 34 + 20 * i, 52, 20));
                EXPECT_EQ (panel.cellAt (panel.cellBounds (i, j).getTopLeft()), (Panel::Cell { i, j }));
                // A rectangle's right and bottom edges are exclusive, so the last pixel that
                // belongs to the cell is one less in both directions.
                EXPECT_EQ (panel.cellAt (panel.cellBounds (i, j).getBottomRight() - juce::Point<int> (1, 1)), (Panel::Cell { i, j }));
            }
            EXPECT_EQ (panel.cellAt ({ l + 392, t + 34 + 20 * i }), Panel::Cell {}) << "the remove glyph is no cell";
            EXPECT_EQ (panel.removeBounds (i), juce::Rectangle<int> (l + 392, t + 34 + 20 * i, 18, 20));
        }
        // An index one past the last row yields an empty rectangle.
        EXPECT_TRUE (panel.rowBounds (c.routes).isEmpty());
    }

    // Three routes: the add button spans T + 94 to T + 116; rows come in
    // destination order with their transfer.
    const int t = panel.panelBounds().getY();
    EXPECT_EQ (panel.addButtonBounds().getY(), t + 94);
    EXPECT_EQ (panel.addButtonBounds().getBottom(), t + 116);
    const auto& rows = panel.getRows();
    // The strict comparison also rules out a destination listed twice.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT (rows[i - 1].destination, rows[i].destination);
    EXPECT_EQ (rows[0].destinationId, modulationDestinations[rows[0].destination]);
    // Only amounts were set above, so these are the transfer values that a route has from the
    // start.
    EXPECT_EQ (rows[0].max, 1.0f);
    EXPECT_EQ (rows[0].curve, 0.5f);
}

TEST_F (AssignmentPanelTest, ShowingDismissingAndTheKeys)
{
    // A JUCE component can hold the keyboard focus only while it is showing, so the panel goes on
    // screen before the focus is checked.
    test::OnScreen screen (panel);
    panel.showSource (modSourceIndex ("env-filter1"));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getSourceId(), "env-filter1");
    // With false, only focus on the panel itself counts, not focus on a child.
    EXPECT_TRUE (panel.hasKeyboardFocus (false));

    for (auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::altModifier })
    {
        // Only a bare Escape is taken. Returning false leaves the key for other handlers, so
        // combinations with a modifier must neither be consumed nor close the panel.
        EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0))) << mods;
        EXPECT_TRUE (panel.isVisible()) << mods;
    }
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    // Dismissal also clears the source to -1, which gives an empty source id.
    EXPECT_EQ (panel.getSource(), -1);
    EXPECT_TRUE (panel.getSourceId().isEmpty());

    // A click inside the box keeps it; one outside dismisses it.
    route ("lfo1", "filter1-cutoff", 0.5f);
    panel.showSource (4);
    // The point lies in the header, above the first row at 34 px, so the click touches no cell and
    // tests only that the box is kept.
    test::click (panel, panel.panelBounds().toFloat().getTopLeft() + juce::Point<float> (60.0f, 20.0f));
    EXPECT_TRUE (panel.isVisible());
    // One pixel up and left of the corner is the nearest diagonal point outside the box.
    test::click (panel, panel.panelBounds().toFloat().getTopLeft() - juce::Point<float> (1.0f, 1.0f));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.rowCount(), 0);

    for (int outside : { -1, 52 })
    {
        // The panel is opened again on each pass, so its closing can come only from the index that
        // names no source.
        panel.showSource (4);
        ASSERT_TRUE (panel.isVisible());
        panel.showSource (outside);
        EXPECT_FALSE (panel.isVisible()) << outside;
        EXPECT_EQ (panel.getSource(), -1) << outside;
        EXPECT_EQ (panel.rowCount(), 0) << outside;
    }
}

TEST_F (AssignmentPanelTest, CellsDragDoubleClickAndRemove)
{
    test::OnScreen screen (panel);
    route ("lfo1", "filter1-cutoff", 0.25f);
    route ("lfo1", "osc1-level", 0.5f);
    panel.showSource (4);
    ASSERT_EQ (panel.rowCount(), 2);
    // The row is looked up, so this test doesn't depend on which of the two destinations comes
    // first.
    const int cutoffRow = panel.getRows()[0].destinationId == "filter1-cutoff" ? 0 : 1;

    // Up by 50 px: 0.006 a pixel, 0.0015 with Shift.
    dragBy (centreOfCell (cutoffRow, 0), -50.0f);
    // Dragging up raises the value: 0.25 + 50 * 0.006 = 0.55.
    EXPECT_NEAR (amountOf ("lfo1", "filter1-cutoff"), 0.55f, 1.0e-5f);
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.25f);
    // The amount was put back behind the panel's back, so the rows are read again for the next
    // drag to start from 0.25.
    panel.rebuildRows();
    dragBy (centreOfCell (cutoffRow, 0), -50.0f, juce::ModifierKeys::shiftModifier);
    // With Shift the same distance adds a quarter as much: 0.25 + 50 * 0.0015 = 0.325.
    EXPECT_NEAR (amountOf ("lfo1", "filter1-cutoff"), 0.325f, 1.0e-5f);

    // MIN may pass MAX; each field keeps the others.
    dragBy (centreOfCell (cutoffRow, 1), -200.0f);
    dragBy (centreOfCell (cutoffRow, 2), 100.0f);
    dragBy (centreOfCell (cutoffRow, 3), -30.0f);
    // From the defaults 0, 1 and 0.5, the drags give MIN 200 * 0.006 = 1.2, held at 1; MAX 1 - 100
    // * 0.006 = 0.4; and curve 0.5 + 30 * 0.006 = 0.68.
    auto transfer = processor.matrix.getRouteTransfer ("lfo1", "filter1-cutoff");
    EXPECT_NEAR (transfer.min, 1.0f, 1.0e-6f) << "clamped to 0..1";
    EXPECT_NEAR (transfer.max, 0.4f, 1.0e-5f);
    EXPECT_NEAR (transfer.curve, 0.68f, 1.0e-5f);

    // Double-clicks put the defaults back; on AMT that removes the route.
    for (int column : { 1, 2, 3 })
        test::doubleClick (panel, centreOfCell (cutoffRow, column));
    // The fourth value is via, which no drag or double-click here touches, so it is still -1.
    EXPECT_EQ (processor.matrix.getRouteTransfer ("lfo1", "filter1-cutoff"), (RouteTransfer { 0.0f, 1.0f, 0.5f, -1 }));
    test::doubleClick (panel, centreOfCell (cutoffRow, 0));
    EXPECT_EQ (amountOf ("lfo1", "filter1-cutoff"), 0.0f);
    // An ASSERT, because the next line indexes row 0.
    ASSERT_EQ (panel.rowCount(), 1);
    EXPECT_EQ (panel.getRows()[0].destinationId, "osc1-level");

    test::click (panel, panel.removeBounds (0).toFloat().getCentre());
    EXPECT_EQ (amountOf ("lfo1", "osc1-level"), 0.0f);
    EXPECT_EQ (panel.rowCount(), 0);
    // Removing the last route empties the list but doesn't dismiss the panel.
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (AssignmentPanelTest, ADragStaysWithItsRouteThroughZeroAndBack)
{
    test::OnScreen screen (panel);
    route ("lfo1", "filter1-cutoff", 0.06f);
    route ("lfo1", "filter1-res", 0.5f);
    panel.showSource (4);
    ASSERT_EQ (panel.rowCount(), 2);
    // The gestures below aim at row 0, so the order is made certain first.
    ASSERT_EQ (panel.getRows()[0].destinationId, "filter1-cutoff");

    const auto from = centreOfCell (0, 0);
    // Press, drag and release are sent one by one here, because the checks in between need the
    // button still held.
    test::press (panel, from);
    // 0.06 - 10 * 0.006 = 0, the amount at which a route would otherwise leave the list.
    test::drag (panel, from, from.translated (0.0f, 10.0f));
    EXPECT_EQ (amountOf ("lfo1", "filter1-cutoff"), 0.0f);
    EXPECT_EQ (panel.rowCount(), 2) << "the dragged route stays listed at 0";
    // The tick can rebuild the rows during a gesture, so it too must keep the route being dragged.
    panel.timerCallback();
    EXPECT_EQ (panel.rowCount(), 2) << "also through the tick";
    // Distance counts from the press, not from the last drag position: 0.06 + 20 * 0.006 = 0.18.
    // Adding to the 0 reached before would give 0.12.
    test::drag (panel, from, from.translated (0.0f, -20.0f));
    test::release (panel, from, from.translated (0.0f, -20.0f));
    EXPECT_NEAR (amountOf ("lfo1", "filter1-cutoff"), 0.18f, 1.0e-5f);
    // Had the row vanished at 0, this route would have moved up into row 0 and could have taken
    // the rest of the drag.
    EXPECT_EQ (amountOf ("lfo1", "filter1-res"), 0.5f) << "the next route is untouched";

    // Released at 0, the route leaves the list.
    test::press (panel, from);
    // 0.18 - 30 * 0.006 = 0 again, but this time the button is let go there.
    test::drag (panel, from, from.translated (0.0f, 30.0f));
    test::release (panel, from, from.translated (0.0f, 30.0f));
    EXPECT_EQ (amountOf ("lfo1", "filter1-cutoff"), 0.0f);
    ASSERT_EQ (panel.rowCount(), 1);
    EXPECT_EQ (panel.getRows()[0].destinationId, "filter1-res");
    EXPECT_EQ (amountOf ("lfo1", "filter1-res"), 0.5f);
}

TEST_F (AssignmentPanelTest, TheMacroPolarityChip)
{
    test::OnScreen screen (panel);
    auto* polarity = processor.parameters.getParameter ("macro3-bipolar");
    ASSERT_NE (polarity, nullptr);
    // The starting state is read rather than assumed, so the test holds whichever polarity is the
    // default. getValue is normalised, so above 0.5 means on.
    const bool before = polarity->getValue() > 0.5f;

    panel.showSource (modSourceIndex ("macro3"));
    const auto chip = panel.polarityChipBounds();
    const auto box = panel.panelBounds();
    EXPECT_EQ (chip, juce::Rectangle<int> (box.getX() + 138, box.getY() + 14, 46, 16));
    test::click (panel, chip.toFloat().getCentre());
    EXPECT_NE (polarity->getValue() > 0.5f, before);
    test::click (panel, chip.toFloat().getCentre());
    EXPECT_EQ (polarity->getValue() > 0.5f, before);

    // Where the chip would be, a source without one changes nothing.
    panel.showSource (4);
    EXPECT_TRUE (panel.polarityChipBounds().isEmpty());
    // The old chip position is still inside the box, so this click must neither dismiss the panel
    // nor reach the macro's parameter.
    test::click (panel, chip.toFloat().getCentre());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (polarity->getValue() > 0.5f, before);
}

TEST_F (AssignmentPanelTest, ThePolarityParametersAreTheMacrosOfTheLayout)
{
    for (int s = 0; s < modulationSourceCount; ++s)
    {
        // Every source is shown in turn, so a chip or parameter left over from the previous source
        // would be caught too.
        panel.showSource (s);
        const juce::String id { modulationSources[s] };
        auto* parameter = panel.polarityParameter();
        if (id.startsWith ("macro"))
        {
            ASSERT_NE (parameter, nullptr) << id;
            // The parameter is tied to its source by name: the source id with "-bipolar" added.
            EXPECT_EQ (parameter->getParameterID(), id + "-bipolar");
            EXPECT_FALSE (panel.polarityChipBounds().isEmpty()) << id;
        }
        else
        {
            EXPECT_EQ (parameter, nullptr) << id;
            EXPECT_TRUE (panel.polarityChipBounds().isEmpty()) << id;
        }
    }
}

TEST_F (AssignmentPanelTest, ALongListScrollsInsideTheCanvas)
{
    test::OnScreen screen (panel);
    for (int d = 0, added = 0; added < 40; ++d)
        if (processor.matrix.setRouteAmount ("lfo2", modulationDestinations[d], 0.3f))
            ++added;
    panel.showSource (modSourceIndex ("lfo2"));
    ASSERT_EQ (panel.rowCount(), 40);

    const auto box = panel.panelBounds();
    EXPECT_TRUE (panel.getLocalBounds().contains (box)) << box.toString();
    // (736 - 66) / 20 rounds down to 33 rows, which makes the box 33 * 20 + 66 = 726 px high,
    // inside the 736 px canvas.
    EXPECT_EQ (panel.visibleRowCount(), (canvasHeight - 66) / 20);
    EXPECT_EQ (box.getHeight(), 20 * panel.visibleRowCount() + 66);
    EXPECT_TRUE (box.contains (panel.addButtonBounds()));
    EXPECT_FALSE (panel.scrollTrackBounds().isEmpty());
    EXPECT_TRUE (box.contains (panel.scrollTrackBounds()));
    // Row 33 exists but is scrolled out of sight, so it has no bounds, like a row that doesn't
    // exist.
    EXPECT_TRUE (panel.rowBounds (panel.visibleRowCount()).isEmpty());
    EXPECT_LE (panel.rowBounds (panel.visibleRowCount() - 1).getBottom(), panel.addButtonBounds().getY());

    const auto inRows = panel.rowBounds (0).toFloat().getCentre();
    test::wheel (panel, inRows, -1.0f);
    EXPECT_EQ (panel.getRowScroll(), 1);
    // Row numbers stay those of the whole list after scrolling, so cellBounds and cellAt must
    // apply the same offset.
    EXPECT_EQ (panel.cellAt (panel.cellBounds (1, 0).getCentre()), (Panel::Cell { 1, 0 }));
    EXPECT_EQ (panel.rowBounds (1).getY(), box.getY() + 34) << "the second row now heads the list";
    for (int i = 0; i < 20; ++i)
        test::wheel (panel, inRows, -1.0f);
    // 21 wheel steps were sent, but the scroll stops at 40 - 33 = 7, where rows 7 to 39 fill the
    // view.
    EXPECT_EQ (panel.getRowScroll(), 40 - panel.visibleRowCount());
    EXPECT_FALSE (panel.rowBounds (39).isEmpty());

    // The last row is edited where it shows; the list shrinks back into view.
    const auto last = panel.getRows()[39].destinationId;
    test::click (panel, panel.removeBounds (39).toFloat().getCentre());
    EXPECT_EQ (processor.matrix.getRouteAmount ("lfo2", last), 0.0f);
    // With 39 rows the furthest scroll is 6, so the old offset of 7 is pulled back and no gap
    // opens at the end.
    EXPECT_EQ (panel.getRowScroll(), 39 - panel.visibleRowCount());
    // A delta of 30 still moves the list by a single row, from 6 to 5: the size of the wheel delta
    // isn't a number of rows.
    test::wheel (panel, inRows, 30.0f);
    EXPECT_EQ (panel.getRowScroll(), 38 - panel.visibleRowCount());
}

TEST_F (AssignmentPanelTest, TheTickFollowsChangesMadeElsewhere)
{
    test::OnScreen screen (panel);
    panel.showSource (4);
    EXPECT_EQ (panel.rowCount(), 0);
    route ("lfo1", "filter1-cutoff", -0.4f);
    // The tick is called directly, so the test needn't wait for a running timer.
    panel.timerCallback();
    ASSERT_EQ (panel.rowCount(), 1);
    EXPECT_EQ (panel.getRows()[0].amount, -0.4f);
    processor.matrix.setRouteTransfer ("lfo1", "filter1-cutoff", { 0.1f, 0.9f, 0.3f, 7 });
    // The row count and amount are unchanged here, so the tick must also notice a change in the
    // transfer alone.
    panel.timerCallback();
    EXPECT_EQ (panel.getRows()[0].via, 7);
    EXPECT_EQ (panel.getRows()[0].curve, 0.3f);
}

//==============================================================================
TEST (AssignmentPanelGroups, PrefixOrderDecidesTheGroup)
{
    struct Case
    {
        const char* id;
        const char* group;
    };
    // Many ids fit more than one prefix. "osc1-fx-send-a" starts like an oscillator but belongs to
    // Routing, and "noise-gate" is Master while "noise-level" is Noise, so the narrower tests must
    // come first.
    const Case cases[] = {
        { "osc1-fx-send-a", "Routing" }, { "sub-fx-send-b", "Routing" }, { "filter2-fx-send-a", "Routing" },
        { "noise3-fx-send-b", "Routing" }, { "fx-send", "Routing" },     { "route-noise-f2", "Routing" },
        { "noise-gate", "Master" },       { "noise-level", "Noise" },     { "fx-slot1-drive", "Effects" },
        { "transient-attack", "Effects" }, { "osc1-level", "Oscillators" }, { "sub-level", "Oscillators" },
        { "filter1-cutoff", "Filters" },          { "filter1-res", "Filters" },           { "filter2-cutoff", "Filters" },
        { "pitch", "Voice" },             { "unison-detune", "Voice" },   { "lfo1-rate", "Modulators" },
        { "macro1", "Modulators" },       { "seq-swing", "Pattern" },     { "groove-amount", "Pattern" },
        { "arp-gate", "Pattern" },        { "level", "Master" },
    };
    for (const auto& c : cases)
    {
        // Guards the table itself: groupOf works from the text of an id, so a misspelt one could
        // still land in the expected group.
        EXPECT_GE (destinationIndex (c.id), 0) << c.id << " is a destination";
        EXPECT_STREQ (ModulationAssignmentPanel::destinationGroups[(size_t) ModulationAssignmentPanel::groupOf (c.id)], c.group) << c.id;
    }
}

TEST_F (AssignmentPanelTest, TheDestinationMenuLeavesOutRefusedPairsAndGreysRoutedOnes)
{
    route ("lfo1", "filter1-cutoff", 0.5f);
    panel.showSource (4);
    const auto groups = menuGroups (panel.destinationMenu());

    std::map<juce::String, bool> items;
    int count = 0;
    juce::StringArray titles;
    for (const auto& [title, entries] : groups)
    {
        titles.add (title);
        EXPECT_FALSE (entries.empty()) << title;
        for (const auto& [id, enabled] : entries)
        {
            EXPECT_EQ (juce::String (Panel::destinationGroups[(size_t) Panel::groupOf (id)]).toUpperCase(), title) << id;
            items[id] = enabled;
            // Counted apart from the map, which would hide a destination offered twice.
            ++count;
        }
    }
    for (const char* own : { "lfo1-rate", "lfo1-phase", "lfo1-delay", "lfo1-rise", "lfo1-smooth", "lfo1-amount" })
        EXPECT_EQ (items.count (own), 0u) << own;
    int refused = 0;
    for (const auto& r : refusedRoutes)
        refused += r.source == 4 ? 1 : 0;
    EXPECT_EQ (count, modulationDestinationCount - refused);
    EXPECT_FALSE (items.at ("filter1-cutoff")) << "already routed";
    EXPECT_TRUE (items.at ("osc1-level"));
    EXPECT_TRUE (items.at ("lfo2-rate"));

    // Sub-menus in the groups' order.
    juce::StringArray inOrder;
    // The map above sorts its titles by name, so the order is read from the menu itself, kept in a
    // variable to outlive the iterator.
    const auto menu = panel.destinationMenu();
    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        inOrder.add (top.getItem().text);
    EXPECT_EQ (inOrder[0], "OSCILLATORS");
    EXPECT_EQ (inOrder[inOrder.size() - 1], "MODULATORS");

    // The chosen destination gets 0.25; a dismissed menu does nothing.
    std::function<void (int)> answer;
    // Replaces the popup with a hook that keeps the callback, so nothing opens and the test
    // chooses when and how the menu is answered.
    panel.showMenu = [&] (juce::PopupMenu, std::function<void (int)> onResult) { answer = std::move (onResult); };
    panel.offerDestinations();
    ASSERT_NE (answer, nullptr);
    // 0 is the result of a dismissed menu, so the one existing route stays alone.
    answer (0);
    EXPECT_EQ (panel.rowCount(), 1);
    // The answer is an item id, hence the index plus one.
    answer (destinationIndex ("osc1-level") + 1);
    EXPECT_EQ (amountOf ("lfo1", "osc1-level"), 0.25f);
    EXPECT_EQ (panel.rowCount(), 2);

    // A menu answered after the panel moved to another source changes nothing.
    panel.offerDestinations();
    // The callback still belongs to the menu offered for lfo1. Neither that source nor the one now
    // shown may receive the route, so both amounts are checked.
    panel.showSource (5);
    answer (destinationIndex ("pitch") + 1);
    EXPECT_EQ (amountOf ("lfo1", "pitch"), 0.0f);
    EXPECT_EQ (amountOf ("lfo2", "pitch"), 0.0f);
}
} // namespace brevalon
