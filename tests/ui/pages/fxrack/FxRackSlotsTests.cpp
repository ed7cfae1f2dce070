// The FX page's slot cards, inline palette and signal diagram: the geometry
// they share, the hit test, and what the mouse does to the rack.

#include "FxRackTestSupport.h"

#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/ModulationMatrix.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon
{
using Part = FxRackPage::Part;

namespace
{
    // The page's own handlers, as a press, drag steps and release deliver them.
    void slotsClick (FxRackPage& page, juce::Point<int> at)
    {
        // Press and release share one event whose current and press points are the same, so the
        // page sees no travel and treats it as a click.
        const auto e = test::dragEvent (page, at.toFloat(), at.toFloat());
        page.mouseDown (e);
        page.mouseUp (e);
    }

    void slotsDrag (FxRackPage& page, juce::Point<int> from, std::initializer_list<juce::Point<int>> steps)
    {
        // Each event carries its own position plus the press point, which lets the page measure
        // travel from where the press began rather than from the previous step.
        page.mouseDown (test::dragEvent (page, from.toFloat(), from.toFloat()));
        juce::Point<int> last = from;
        for (auto p : steps)
        {
            page.mouseDrag (test::dragEvent (page, p.toFloat(), from.toFloat()));
            last = p;
        }
        // The release lands on the last step, so the final entry in steps is the drop point. With
        // no steps it falls back to the press point.
        page.mouseUp (test::dragEvent (page, last.toFloat(), from.toFloat()));
    }

    juce::String slotsDestination (int slot, int parameter)
    {
        // The matrix addresses routes by destination name, so the zero-based slot and parameter
        // are turned into an index into the name table.
        return modulationDestinations[fxSlotDestinationIndex (slot, parameter)];
    }
} // namespace

// A page on a processor, inside a root that also holds the editor's kind of
// selection panel.
class FxRackSlotsTest : public test::FxRackPageTest
{
protected:
    // The base constructor has already built the page, and root and panel exist by the time this
    // body runs, so mounting here is possible.
    FxRackSlotsTest() { mount(); }
    ~FxRackSlotsTest() override
    {
        // The page belongs to the base class and outlives root and panel, so the children are
        // detached while all three still exist.
        root.removeAllChildren();
    }

    void mount()
    {
        // Clearing first lets this run again after a rebuild. The panel is added after the page,
        // so it lies in front and covers the whole root.
        root.removeAllChildren();
        root.setSize (pageWidth, tallHeight);
        root.addAndMakeVisible (*page);
        root.addAndMakeVisible (panel);
        panel.setBounds (root.getLocalBounds());
    }

    FxRackPage& remount (int height)
    {
        // This destroys the old page, so a reference from an earlier remount dangles afterwards.
        // Take the returned one. The rebuild keeps the old size, which is why the height is set
        // after it.
        rebuild();
        page->setSize (pageWidth, height);
        mount();
        return *page;
    }

    // STRING per note, DRIVE and DELAY on Series, CHORUS and REVERB on lane A,
    // FILTER on lane B.
    void sixSlots()
    {
        // The note switch stays off here, yet STRING still counts as per note. The tests below
        // rely on that for its wide badge, its fixed lane and the ordering rule.
        setSlot (0, 21);
        setSlot (1, 1);
        setSlot (2, 9);
        setSlot (3, 4, 1);
        setSlot (4, 10, 1);
        setSlot (5, 17, 2);
    }

    int type (int slot) { return page->slotType (slot); }

    // Offsets count from the card's top left. Tests write 204 - n for controls placed from the
    // right edge, which fits the 204 px cards but not slot 5, which is 206 px wide.
    juce::Point<int> cardPoint (int slot, int dx, int dy) { return page->slotBounds (slot).getTopLeft() + juce::Point<int> (dx, dy); }

    juce::Component root;
    SelectionPanel panel;
};

// Checks how page height and an occupied rack decide the layout. The strip stays at 78 px up to
// 318 px, or at 406 px while the rack is empty. In the taller occupied rows it is the height minus
// 148: 319 gives 171 and 406 gives 258.
TEST_F (FxRackSlotsTest, OneTableOfPageGeometry)
{
    struct Case
    {
        int height;
        bool empty;
        int strip, editorWidth, signalWidth;
    };
    for (const auto& c : { Case { 230, true, 78, 0, 0 }, Case { 230, false, 78, 348, 592 }, Case { 318, false, 78, 348, 592 },
                           Case { 319, false, 171, 348, 592 }, Case { 406, true, 78, 0, 0 }, Case { 406, false, 258, 348, 592 } })
    {
        // One occupied slot is enough to swap the inline palette for the editor and signal
        // regions. Type 0 empties the slot again for the next row.
        setSlot (3, c.empty ? 0 : 9);
        auto& p = remount (c.height);
        SCOPED_TRACE (juce::String (c.height) + (c.empty ? " empty" : " occupied"));
        EXPECT_EQ (p.stripHeight(), c.strip);
        EXPECT_EQ (p.slotBounds (0), juce::Rectangle<int> (0, 0, 204, c.strip));
        // Slot 5 starts at 5 * 206 = 1030, a 204 px card plus a 2 px gap for each one before it,
        // and runs to the page edge at 1236.
        EXPECT_EQ (p.slotBounds (5), juce::Rectangle<int> (1030, 0, 206, c.strip)) << "slot 5 takes the rest";
        EXPECT_EQ (p.regionBounds (0).getWidth(), c.editorWidth);
        // The tail keeps its place whether or not the rack is empty. Across an occupied page the
        // regions add up as 348 + 2 + 592 + 2 + 292 = 1236.
        EXPECT_EQ (p.regionBounds (1), juce::Rectangle<int> (944, c.strip + 2, 292, c.height - c.strip - 2));
        EXPECT_EQ (p.regionBounds (2).getWidth(), c.signalWidth);
        EXPECT_EQ (p.paletteArea().isEmpty(), ! c.empty) << "the palette only for an empty rack";
        EXPECT_EQ (p.paletteItems().size(), c.empty ? fxrack::perNoteEffectList().size() + fxrack::mixEffectList().size() : 0u);
        EXPECT_EQ (p.slotTraceBounds (3).isEmpty(), c.strip == 78);
    }

    // The inline palette's items lie inside their groups, which share the area.
    setSlot (3, 0);
    // The palette takes the place of both the editor and the signal region: 348 + 2 + 592 = 942
    // wide, starting at 78 + 2 = 80 and filling the remaining 150 px of 230.
    auto& p = remount (compactHeight);
    const auto area = p.paletteArea();
    EXPECT_EQ (area, juce::Rectangle<int> (0, 80, 942, 150));
    EXPECT_EQ (p.paletteGroupBounds (0).getRight() + 2, p.paletteGroupBounds (1).getX());
    EXPECT_EQ (p.paletteGroupBounds (1).getRight(), area.getRight());
    for (const auto& item : p.paletteItems())
        EXPECT_TRUE (p.paletteGroupBounds (item.perNote ? 0 : 1).contains (item.bounds)) << item.effect;
}

TEST_F (FxRackSlotsTest, DiagramCasesAsOneTable)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<std::pair<int, int>> slots; // effect, lane
        // The width expected of each slot box. It may be negative: the layout reports -25 on the
        // narrow page instead of clamping, and the checks below treat zero or less as no room.
        int nodeWidth;
    };
    const std::vector<Case> cases {
        { "one per lane sized as four a row", pageWidth, compactHeight, { { 9, 0 }, { 4, 1 }, { 17, 2 } }, 94 },
        { "five on Series", pageWidth, compactHeight, { { 9, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 13, 0 } }, 72 },
        { "too narrow", 760, compactHeight, { { 9, 0 }, { 4, 1 } }, -25 },
        { "tall", pageWidth, tallHeight, { { 9, 0 }, { 4, 1 }, { 17, 2 } }, 94 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All six slots are cleared first because the cases share one processor, and a longer case
        // would otherwise leave effects behind for a shorter one.
        for (int s = 0; s < 6; ++s)
            setSlot (s, 0);
        for (size_t s = 0; s < c.slots.size(); ++s)
            setSlot ((int) s, c.slots[s].first, c.slots[s].second);
        // The new page is not mounted in root. Layout and painting need no parent, and the size
        // can then differ from the fixture's.
        rebuild();
        page->setSize (c.width, c.height);
        const auto layout = page->routingLayout();
        ASSERT_EQ (layout.nodes.size(), c.slots.size());
        for (const auto& node : layout.nodes)
        {
            EXPECT_EQ (node.bounds.getWidth(), c.nodeWidth);
            // The cases fill slots from 0 without gaps, so a node's slot number is also its index
            // in the case's list.
            EXPECT_EQ (node.lane, c.slots[(size_t) node.slot].second);
            // Dividing by 4 compares the centres in 4 px steps, so a rounding difference of a
            // pixel passes unless it crosses a step.
            EXPECT_EQ (node.bounds.getCentreY() / 4, layout.trackBounds[(size_t) node.lane].getCentreY() / 4);
        }
        for (int r = 0; r < 3; ++r)
        {
            const bool used = std::any_of (c.slots.begin(), c.slots.end(), [r] (auto s) { return s.second == r; });
            EXPECT_EQ (layout.rowEmpty[(size_t) r], ! used) << r;
            // A placeholder marks a row without effects, but it needs the same room as a box, so
            // the narrow page has none even in its empty row.
            EXPECT_EQ (layout.placeholderBounds[(size_t) r].isEmpty(), used || c.nodeWidth <= 0) << r;
            // Trace space only above 318 px, and only where it fits.
            EXPECT_EQ (layout.traceBounds[(size_t) r].isEmpty(), c.height <= 318 || c.width < pageWidth) << r;
        }
        EXPECT_EQ (layout.chainBounds.getRight(), layout.trackBounds[1].getRight()) << "the chain box ends lane A";
        EXPECT_TRUE (layout.trackBounds[1].contains (layout.chainBounds.getCentre()) || c.nodeWidth <= 0);

        // Painting never draws a box of no width, nor trips on one.
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        juce::Graphics g (image);
        // There is no expectation on the pixels. The paint passes by completing, which matters
        // most for the case with negative widths.
        page->paintEntireComponent (g, false);
    }
    EXPECT_EQ (page->getHeight(), tallHeight);

    // The bus switch decides whether the lane slots live.
    setSlot (0, 9, 0);
    // These writes reach the page from the last case without a rebuild, so activity has to follow
    // the parameters as they are now.
    setSlot (1, 4, 1);
    setSlot (2, 17, 2);
    EXPECT_TRUE (page->isSlotActive (1));
    set ("fx-bus-on", 0.0f);
    // Series does not depend on the bus switch, so slot 0 stays active while the slots on lanes A
    // and B go silent.
    EXPECT_TRUE (page->isSlotActive (0));
    EXPECT_FALSE (page->isSlotActive (1));
    EXPECT_FALSE (page->isSlotActive (2));
}

TEST_F (FxRackSlotsTest, EndBoxesAreLitWhenTheHostEnablesTheirOutputs)
{
    // An empty rack would show the inline palette in place of the diagram, so one effect is needed
    // for the end boxes to appear.
    setSlot (0, 9);
    auto& p = remount (compactHeight);
    // Paints the whole page into a fresh image and samples one pixel 4 px inside the end box,
    // clear of its outline, as a brightness from 0 to 1.
    const auto endFill = [&] (int row)
    {
        juce::Image image (juce::Image::ARGB, pageWidth, compactHeight, true);
        {
            // The inner scope ends the graphics context before the pixel is read, so all drawing
            // has reached the image.
            juce::Graphics g (image);
            p.paintEntireComponent (g, false);
        }
        const auto box = p.routingLayout().endBounds[(size_t) row];
        return image.getPixelAt (box.getX() + 4, box.getY() + 4).getPerceivedBrightness();
    };
    for (int bus = 1; bus <= 3; ++bus)
        ASSERT_NE (processor->getBus (false, bus), nullptr) << bus;

    std::array<float, 3> off {}, on {};
    // The outputs change under a living page, so the boxes must take their state from the
    // processor when they paint. The dark state is measured first as the baseline.
    for (int bus = 1; bus <= 3; ++bus)
        processor->getBus (false, bus)->enable (false);
    for (int r = 0; r < 3; ++r)
        off[(size_t) r] = endFill (r);
    for (int bus = 1; bus <= 3; ++bus)
        ASSERT_TRUE (processor->getBus (false, bus)->enable (true)) << bus;
    for (int r = 0; r < 3; ++r)
    {
        on[(size_t) r] = endFill (r);
        // The margin of 0.03 asks for a visible change in the fill, not a rounding difference.
        EXPECT_GT (on[(size_t) r], off[(size_t) r] + 0.03f) << r;
    }
}

// Sends one point per part through partAt and compares both part and index. The index means
// different things: a slot for card parts and signal boxes, a tab number for tail tabs, and a
// position in the item list for the palette.
TEST_F (FxRackSlotsTest, OneHitTestOverEveryPart)
{
    sixSlots();
    // Clearing slot 5 gives the table an empty card while the other five stay occupied.
    setSlot (5, 0);
    auto& p = remount (compactHeight);
    const auto layout = p.routingLayout();
    const auto chain = layout.chainBounds;
    const auto node = layout.nodes[1].bounds;
    const auto tabs = p.tailTabRowBounds();
    const auto power = p.tailPowerBounds();

    struct Case
    {
        const char* name;
        juce::Point<int> at;
        FxRackPage::Hit hit;
    };
    // Several targets overlap, so the order of the tests inside partAt matters: x = 204 - 60 = 144
    // lies in both triangles and goes to the previous one. An empty card answers as a title row
    // all over, which is what lets one click open the palette. Tail tabs are 62 px apart, so the
    // third begins at 124.
    const Case cases[] = {
        { "power", cardPoint (2, 204 - 20, 10), { Part::power, 2 } },
        { "remove", cardPoint (2, 204 - 40, 10), { Part::remove, 2 } },
        { "previous", cardPoint (2, 204 - 66, 10), { Part::previousEffect, 2 } },
        { "previous wins where it overlaps next", cardPoint (2, 204 - 60, 10), { Part::previousEffect, 2 } },
        { "next", cardPoint (2, 204 - 54, 10), { Part::nextEffect, 2 } },
        { "lane badge, grown", cardPoint (2, 15, 3), { Part::lane, 2 } },
        { "grip", cardPoint (2, 8, 12), { Part::grip, 2 } },
        { "title row", cardPoint (2, 80, 10), { Part::titleRow, 2 } },
        { "rest of the card", cardPoint (2, 80, 50), { Part::card, 2 } },
        { "an empty card", cardPoint (5, 100, 60), { Part::titleRow, 5 } },
        { "between cards", cardPoint (2, -1, 40), {} },
        { "chain box", chain.getCentre(), { Part::chainLink, 0 } },
        { "chain box grown", chain.getTopLeft() - juce::Point<int> (2, 2), { Part::chainLink, 0 } },
        { "slot box", node.getCentre(), { Part::signalNode, layout.nodes[1].slot } },
        { "signal area elsewhere", p.signalArea().getTopLeft() + juce::Point<int> (1, 1), {} },
        { "tail power", power.getCentre(), { Part::tailPower, 0 } },
        { "tail power grown", power.getTopLeft() - juce::Point<int> (3, 3), { Part::tailPower, 0 } },
        { "first tail tab", tabs.getTopLeft() + juce::Point<int> (1, 5), { Part::tailTab, 0 } },
        { "third tail tab", tabs.getTopLeft() + juce::Point<int> (62 * 2 + 1, 5), { Part::tailTab, 2 } },
        { "last tail tab", tabs.getTopRight() + juce::Point<int> (-1, 5), { Part::tailTab, 3 } },
        { "slot editor", p.regionBounds (0).getCentre(), {} },
    };
    for (const auto& c : cases)
    {
        const auto hit = p.partAt (c.at);
        EXPECT_EQ ((int) hit.part, (int) c.hit.part) << c.name;
        EXPECT_EQ (hit.index, c.hit.index) << c.name;
    }

    // The badge of a per-note slot is 30 px wide.
    EXPECT_EQ (p.partAt (cardPoint (0, 44, 10)).part, Part::lane);
    // The same offset of 44 px falls inside STRING's badge on slot 0 but past the narrower lane
    // badge of DRIVE, where the title row begins.
    EXPECT_EQ (p.partAt (cardPoint (1, 44, 10)).part, Part::titleRow);

    // The inline palette of an empty rack.
    for (int s = 0; s < 6; ++s)
        setSlot (s, 0);
    // The page behind p is gone from here on, so the palette checks use the new reference.
    auto& empty = remount (compactHeight);
    const auto items = empty.paletteItems();
    ASSERT_FALSE (items.empty());
    for (size_t i : { (size_t) 0, items.size() / 2, items.size() - 1 })
    {
        const auto hit = empty.partAt (items[i].bounds.getCentre());
        EXPECT_EQ (hit.part, Part::paletteItem);
        // The index is the item's place in paletteItems, not its effect number, so the same effect
        // can be told apart in the two groups.
        EXPECT_EQ (hit.index, (int) i);
    }
    EXPECT_EQ (empty.partAt (empty.paletteArea().getTopLeft()).part, Part::none);
}

TEST_F (FxRackSlotsTest, AnEmptyCardOpensThePaletteWithGroupsByTheOrderingRule)
{
    setSlot (0, 1); // DRIVE, note switch off: a mix slot
    auto& p = remount (compactHeight);
    // An empty card needs no earlier selection: a single click selects it and opens the palette.
    slotsClick (p, cardPoint (2, 100, 50));
    EXPECT_EQ (p.getSelectedSlot(), 2);
    EXPECT_EQ (p.getPaletteSlot(), 2);
    EXPECT_TRUE (p.isPaletteOpen());
    EXPECT_TRUE (panel.isOpen());

    // A press while it is open only closes it.
    slotsClick (p, cardPoint (0, 204 - 20, 10));
    // The handlers are called directly, past the panel lying over the page, so the page itself
    // must swallow this press and its release.
    EXPECT_FALSE (p.isPaletteOpen());
    EXPECT_TRUE (p.isSlotOn (0)) << "the power switch under the press was not touched";

    // Collects the labels a slot may choose in one group, 0 for per note and 1 for mix. Labels and
    // enabled flags are parallel lists. The groups are fetched on each call, so later setSlot
    // writes show up.
    const auto enabledOf = [&] (int slot, int group)
    {
        const auto groups = p.paletteGroups (slot);
        juce::StringArray on;
        for (int i = 0; i < groups[(size_t) group].labels.size(); ++i)
            if (groups[(size_t) group].enabled[(size_t) i])
                on.add (groups[(size_t) group].labels[i]);
        return on;
    };
    EXPECT_EQ (p.paletteGroups (1)[0].heading, "PER NOTE");
    EXPECT_EQ (p.paletteGroups (1)[1].heading, "MIX");
    // Per-note slots must come before mix slots. DRIVE in slot 1 is a mix slot here, so slot 2 can
    // offer mix effects alone.
    EXPECT_TRUE (enabledOf (1, 0).isEmpty()) << "DRIVE without its note switch before slot 2";
    EXPECT_EQ (enabledOf (1, 1).size(), (int) fxrack::mixEffectList().size());

    setSlot (0, 0);
    setSlot (1, 21); // STRING in slot 2
    // The rule also looks forward: a mix effect in slot 1 would stand before STRING in slot 2, so
    // the whole mix group is disabled there.
    EXPECT_TRUE (enabledOf (0, 1).isEmpty()) << "a per-note slot after slot 1";
    EXPECT_TRUE (enabledOf (0, 0).contains ("String"));
    EXPECT_TRUE (enabledOf (2, 0).contains ("Sub"));
    EXPECT_FALSE (enabledOf (2, 0).contains ("String")) << "STRING and DRIFT only in the first two slots";
    EXPECT_FALSE (enabledOf (2, 0).contains ("Drift"));

    // A first click on another occupied card only selects it; a second click
    // on its title row opens the palette.
    setSlot (3, 9);
    // This click lands on the title row, yet slot 4 was not selected before, so it selects without
    // opening. The two clicks on slot 2 show both steps in turn.
    slotsClick (p, cardPoint (3, 100, 10));
    EXPECT_EQ (p.getSelectedSlot(), 3);
    EXPECT_FALSE (p.isPaletteOpen());
    slotsClick (p, cardPoint (1, 100, 10));
    EXPECT_EQ (p.getSelectedSlot(), 1);
    EXPECT_FALSE (p.isPaletteOpen());
    slotsClick (p, cardPoint (1, 100, 10));
    EXPECT_EQ (p.getPaletteSlot(), 1);
    EXPECT_TRUE (p.isPaletteOpen());
}

TEST_F (FxRackSlotsTest, ChoosingWritesEffectLaneAndOnAsGestures)
{
    auto& p = remount (compactHeight);
    // Parameter names count slots from 1 while the page counts from 0, so these counters watch
    // slot 0.
    test::GestureCounter effect (parameter ("fx-slot1")), lane (parameter ("fx-slot1-lane")), on (parameter ("fx-slot1-on")),
        note (parameter ("fx-slot1-note"));

    // The inline palette fills slot 1; its PER NOTE items choose per note.
    const auto items = p.paletteItems();
    // The group must be part of the search, because effect 18 alone does not say whether it is to
    // run per note.
    const auto ring = std::find_if (items.begin(), items.end(), [] (auto& i) { return i.perNote && i.effect == 18; });
    ASSERT_NE (ring, items.end());
    slotsClick (p, ring->bounds.getCentre());
    EXPECT_EQ (type (0), 18);
    EXPECT_TRUE (p.isSlotPerNote (0));
    EXPECT_EQ (p.slotLane (0), 0);
    EXPECT_TRUE (p.isSlotOn (0));
    for (auto* counter : { &effect, &lane, &on, &note })
    {
        EXPECT_TRUE (counter->balanced());
        // Balance alone could also hold for a parameter that was not touched, so each one must
        // have begun a gesture too.
        EXPECT_GT (counter->begins, 0);
    }
    EXPECT_GT (p.getGlowLevel(), 0.0f);
    EXPECT_EQ (p.getGlowTarget(), 0);

    // The same effect with the same per-note state only selects the slot.
    for (auto* counter : { &effect, &lane, &on, &note })
        counter->reset();
    // The slot already holds effect 18 per note, so a repeat must write nothing and leave no
    // automation or undo steps in the host.
    p.setSlotEffect (0, 18, true);
    for (auto* counter : { &effect, &lane, &on, &note })
        EXPECT_EQ (counter->changes, 0);

    // Choosing keeps the per-note state where the new effect allows it.
    p.chooseSlotEffect (0, 8);
    EXPECT_EQ (type (0), 8);
    EXPECT_TRUE (p.isSlotPerNote (0));
    p.chooseSlotEffect (0, 9);
    EXPECT_EQ (type (0), 9);
    EXPECT_FALSE (p.isSlotPerNote (0));
    EXPECT_TRUE (effect.balanced() && lane.balanced() && on.balanced() && note.balanced());

    // A slot outside 0..5 is refused everywhere.
    for (int s : { -1, 6 })
    {
        p.setSlotEffect (s, 9, false);
        p.stepSlotEffect (s, 1);
        p.clearSlot (s);
        p.placeEffect (s, 9);
        p.moveSlot (s, 2);
        p.openPalette (s);
        p.setSlotLane (s, 1);
        EXPECT_FALSE (p.isSlotActive (s));
    }
    EXPECT_FALSE (p.isPaletteOpen());
}

TEST_F (FxRackSlotsTest, TheTrianglesStepThroughTheListSkippingStringAndDriftLater)
{
    // Slots 1, 3 and 4 are per note and slot 5 is mix, so the starting rack already obeys the
    // ordering rule and steps are not refused for that reason.
    setSlot (0, 8, 0, true, true);  // CRUSH per note
    setSlot (2, 8, 0, true, true);
    setSlot (3, 20, 0, true, true); // SHIFT per note
    setSlot (4, 9);                 // DELAY
    auto& p = remount (compactHeight);
    const auto next = [&] (int slot) { slotsClick (p, cardPoint (slot, 204 - 54, 10)); };
    const auto previous = [&] (int slot) { slotsClick (p, cardPoint (slot, 204 - 66, 10)); };

    // The list order is not numeric: DRIFT (25) follows CRUSH (8), and DRIVE (1) comes after it.
    // Slot 1 may hold DRIFT, so the step stops there, while slot 3 passes over it.
    next (0);
    EXPECT_EQ (type (0), 25) << "CRUSH, then DRIFT in slot 1";
    next (2);
    EXPECT_EQ (type (2), 1) << "DRIFT is skipped in slot 3";
    EXPECT_TRUE (p.isSlotPerNote (2)) << "DRIVE stays per note";
    next (3);
    EXPECT_EQ (type (3), 23) << "SHIFT, STRING skipped, SUB";
    previous (3);
    EXPECT_EQ (type (3), 20);
    previous (2);
    EXPECT_EQ (type (2), 8) << "back past DRIFT to CRUSH";

    const auto& mix = fxrack::mixEffectList();
    const auto at = std::find (mix.begin(), mix.end(), 9) - mix.begin();
    next (4);
    // The expected neighbour is looked up in the mix list, and the modulo covers DELAY being its
    // last entry, where the step wraps to the first.
    EXPECT_EQ (type (4), mix[(size_t) (at + 1) % mix.size()]);
    EXPECT_FALSE (p.isSlotPerNote (4));
}

TEST_F (FxRackSlotsTest, PowerRemoveLanesTailPowerAndTheChain)
{
    sixSlots();
    auto& p = remount (compactHeight);

    slotsClick (p, cardPoint (2, 204 - 20, 10));
    EXPECT_FALSE (p.isSlotOn (2));
    // Using the power switch also selects its slot, unlike the cross further down.
    EXPECT_EQ (p.getSelectedSlot(), 2);
    slotsClick (p, cardPoint (2, 204 - 20, 10));
    EXPECT_TRUE (p.isSlotOn (2));

    // Lanes cycle Series, A, B; a per-note slot's badge does not cycle.
    for (int expected : { 1, 2, 0 })
    {
        slotsClick (p, cardPoint (1, 22, 10));
        EXPECT_EQ (p.slotLane (1), expected);
    }
    slotsClick (p, cardPoint (0, 22, 10));
    EXPECT_EQ (p.slotLane (0), 0) << "STRING runs in the voices";
    // The refusal holds for a direct call as well as for the badge, so no path can put a per-note
    // slot on a bus.
    p.setSlotLane (0, 2);
    EXPECT_EQ (p.slotLane (0), 0);

    // The cross removes the effect and leaves the selection.
    p.selectSlot (4);
    // Another slot is selected beforehand so that a change of selection would show. The removed
    // slot stays as a gap: later effects do not close up.
    slotsClick (p, cardPoint (1, 204 - 40, 10));
    EXPECT_EQ (type (1), 0);
    EXPECT_FALSE (p.isSlotOn (1));
    EXPECT_EQ (p.getSelectedSlot(), 4);

    // The tail's power switch and tabs.
    test::GestureCounter bus (parameter ("fx-bus-on"));
    slotsClick (p, p.tailPowerBounds().getCentre());
    EXPECT_LT (value ("fx-bus-on"), 0.5f);
    EXPECT_TRUE (bus.balanced());
    // Targets of 0 and up are slots, and -2 stands for the tail's bus switch.
    EXPECT_EQ (p.getGlowTarget(), -2);
    slotsClick (p, p.tailTabRowBounds().getTopLeft() + juce::Point<int> (62 * 2 + 5, 5));
    EXPECT_EQ (p.getTailTab(), 2);
    const bool eqOn = value ("eq-on") > 0.5f;
    slotsClick (p, p.tailPowerBounds().getCentre());
    EXPECT_NE (value ("eq-on") > 0.5f, eqOn) << "the EQ tab's own switch";
    // One power button serves whichever tab is showing. The bus value must still be off, which
    // proves the click went to the EQ switch instead.
    EXPECT_LT (value ("fx-bus-on"), 0.5f);

    // The chain box toggles "fx-chain-ab".
    const float chained = value ("fx-chain-ab");
    slotsClick (p, p.routingLayout().chainBounds.getCentre());
    EXPECT_NE (value ("fx-chain-ab") > 0.5f, chained > 0.5f);
}

// Follows a rack of empty, ROTARY, DELAY, CHORUS, REVERB and FILTER through a click-sized drag, a
// move, a refused move and two drops on lane rows. Each step starts from the rack the previous one
// left.
TEST_F (FxRackSlotsTest, DragsMoveSlotsWithTheirRoutesAndChangeLanes)
{
    sixSlots();
    setSlot (0, 0);
    setSlot (1, 2); // ROTARY in slot 2
    set ("fx-slot2-rotary-speed", 0.8f);
    auto& p = remount (compactHeight);
    auto& matrix = processor->matrix;
    // One route sits on the slot that will be dragged and one on a slot that will be shifted, so
    // both kinds of relocation are checked.
    ASSERT_TRUE (matrix.setRouteAmount ("lfo1", slotsDestination (1, 2), 0.4f));
    ASSERT_TRUE (matrix.setRouteAmount ("macro2", slotsDestination (3, 0), -0.5f));

    // Under 4 px a drag is a click.
    const auto grip = cardPoint (1, 8, 12);
    slotsDrag (p, grip, { grip + juce::Point<int> (3, 0) });
    EXPECT_FALSE (p.isDragging());
    EXPECT_EQ (type (1), 2);
    EXPECT_EQ (p.getSelectedSlot(), 1);

    // Slot 2 dropped on slot 5: slots 3 to 5 move one place left, routes too.
    test::GestureCounter rate (parameter ("fx-slot5-rotary-speed")), moved (parameter ("fx-slot2"));
    // The first step travels 10 px to start the drag, and the second is the drop point. Slots 2 to
    // 5 go from 2, 9, 4, 10 to 9, 4, 10, 2, while slots 1 and 6 stay put.
    slotsDrag (p, grip, { grip + juce::Point<int> (10, 0), cardPoint (4, 30, 40) });
    EXPECT_EQ (type (1), 9);
    EXPECT_EQ (type (2), 4);
    EXPECT_EQ (type (3), 10);
    EXPECT_EQ (type (4), 2);
    EXPECT_EQ (type (5), 17);
    // CHORUS brings lane A with it from slot 4 to slot 3, so the lane belongs to the effect and
    // not to the place.
    EXPECT_EQ (p.slotLane (2), 1);
    EXPECT_FLOAT_EQ (value ("fx-slot5-rotary-speed"), 0.8f);
    EXPECT_EQ (p.getSelectedSlot(), 4);
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo1", slotsDestination (4, 2)), 0.4f);
    // The source's old destination must be cleared, or DELAY, now in slot 2, would inherit
    // ROTARY's modulation.
    EXPECT_EQ (matrix.getRouteAmount ("lfo1", slotsDestination (1, 2)), 0.0f);
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("macro2", slotsDestination (2, 0)), -0.5f);
    EXPECT_TRUE (rate.balanced()) << "every write of a move is a gesture";
    EXPECT_GT (rate.begins, 0);
    EXPECT_TRUE (moved.balanced());

    // A mix slot in front of a per-note slot is refused.
    setSlot (0, 23); // SUB in slot 1
    // The summary is taken by value before the drag, so it still holds the old order when the two
    // are compared.
    const auto before = p.rackSummary();
    slotsDrag (p, cardPoint (2, 8, 12), { cardPoint (2, 30, 12), cardPoint (0, 20, 40) });
    EXPECT_EQ (p.rackSummary().effect, before.effect);

    // A drop on the BUS B row sets lane B without moving the slot; a per-note
    // slot stays on Series.
    slotsDrag (p, cardPoint (1, 8, 12), { cardPoint (1, 30, 12), p.dropTargetBounds (2).getCentre() });
    EXPECT_EQ (type (1), 9);
    EXPECT_EQ (p.slotLane (1), 2);
    slotsDrag (p, cardPoint (0, 8, 12), { cardPoint (0, 30, 12), p.dropTargetBounds (1).getCentre() });
    EXPECT_EQ (type (0), 23);
    EXPECT_EQ (p.slotLane (0), 0);
    EXPECT_FALSE (p.isDragging());
    // No drop lane may remain after the release, and -1 means none.
    EXPECT_EQ (p.getDropLane(), -1);
}

TEST_F (FxRackSlotsTest, FlashingPointsAtTheSwitchThatSilencesAControl)
{
    sixSlots();
    auto& p = remount (compactHeight);
    set ("fx-bus-on", 0.0f);
    p.showTailTab (2);

    // A lane slot that is on but silent because its bus is off.
    p.flashSlot (3);
    EXPECT_EQ (p.getTailTab(), 0);
    EXPECT_EQ (p.getPulseTarget(), -2);
    EXPECT_FLOAT_EQ (p.getPulseLevel(), 1.0f);
    EXPECT_FALSE (p.isTargetLive (3));
    EXPECT_FALSE (p.isTargetLive (-2));
    p.showTailTab (1);
    p.flashSlot (3);
    EXPECT_EQ (p.getTailTab(), 1) << "PLACE stays";

    // A slot switched off itself pulses its own switch.
    set ("fx-slot2-on", 0.0f);
    // With the slot itself off, its own index becomes the target, and this value of 1 is what the
    // loop below expects to find unchanged.
    p.flashSlot (1);
    EXPECT_EQ (p.getPulseTarget(), 1);

    // Nothing for a live slot, an empty rack's -1 or a number outside.
    set ("fx-bus-on", 1.0f);
    for (int target : { 3, -1, 6, -3 })
    {
        p.flashSlot (target);
        EXPECT_EQ (p.getPulseTarget(), 1) << target;
    }
    EXPECT_TRUE (p.isTargetLive (-1));
}

// Uses the full editor, so page heights and the selection panel are the editor's own and not the
// fixture's stand-alone root.
class FxRackSlotsInTheEditor : public test::EditorTest
{
};

TEST_F (FxRackSlotsInTheEditor, ACompactAndATallPageAndThePaletteInTheEditorsPanel)
{
    auto& e = open();
    auto* page = e.getFxRackPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (e.runCaptureCommand ("page 2"), "ok");
    EXPECT_LE (page->getHeight(), 318);
    EXPECT_EQ (page->stripHeight(), 78);

    // A click on an empty card opens the palette in the editor's panel.
    const auto card = page->slotBounds (2);
    slotsClick (*page, card.getCentre());
    // The panel is looked up from the page, and checking that it lies inside the editor shows that
    // the page found the editor's panel.
    auto* panel = SelectionPanel::forComponent (*page);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (e.isParentOf (panel));
    EXPECT_TRUE (panel->isOpen());
    EXPECT_TRUE (page->isPaletteOpen());
    page->closePalette();

    // The rack must be occupied before the page is raised: an empty one keeps its 78 px strip even
    // at full height, and the last check would fail.
    processor->parameters.getParameter ("fx-slot1")->setValueNotifyingHost (test::typeValue (9));
    EXPECT_EQ (e.runCaptureCommand ("raise 1"), "ok");
    EXPECT_GT (page->getHeight(), 318);
    EXPECT_GT (page->stripHeight(), 78);
}
} // namespace brevalon
