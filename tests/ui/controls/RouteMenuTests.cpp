/*
 * Builds the route menus for destinations and sources and checks them without opening a window
 * where possible, by reading their items and passing result ids to onResult as a choice would.
 * Item ids carry the action and the row: 1 removes all, 100 and up go to a source, 300 and up
 * invert, and 1000 and up belong to the caller's extra items. Rows are custom components that edit
 * the modulation matrix directly, so their effect is read back from the matrix or from rendered
 * audio. The last tests open real menus and check when they are dismissed.
 */
#include "ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/ComponentProps.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Three lists with one entry per item, so an index found in one holds for the others.
    // Separators are kept and show up as empty texts.
    struct MenuItems
    {
        juce::StringArray texts;
        std::vector<int> ids;
        // Copies, submenus included, so they can be read after a temporary menu has gone.
        std::vector<juce::PopupMenu::Item> items;
    };

    MenuItems itemsOf (const juce::PopupMenu& menu)
    {
        MenuItems m;
        // The false keeps the iterator out of submenus; tests read those by a further call on the
        // item's subMenu.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            m.texts.add (it.getItem().text);
            m.ids.push_back (it.getItem().itemID);
            m.items.push_back (it.getItem());
        }
        return m;
    }

    // The pointers belong to the menu's items, so the menu must outlive the list. Sizing the rows
    // stands in for the layout an open menu would do, which the mouse positions need.
    std::vector<ModRouteRowItem*> rowItemsOf (const juce::PopupMenu& menu)
    {
        std::vector<ModRouteRowItem*> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (auto* row = dynamic_cast<ModRouteRowItem*> (it.getItem().customComponent.get()))
            {
                row->setSize (396, 24);
                rows.push_back (row);
            }
        return rows;
    }

    // A press, drag and release on a row at design-unit positions.
    juce::Point<float> unit (float x, float y)
    {
        // Tests give positions in the row's design units; events need pixels.
        return { x * ModRouteRowItem::scale, y * ModRouteRowItem::scale };
    }
} // namespace

class RouteMenuTest : public test::UiTest
{
protected:
    RouteMenuTest() { processor.selectedModSource = -1; }
    BrevalonProcessor processor;
    // Refers to the processor's own matrix, so it must be declared after the processor. Routes set
    // here are the ones the menus read and edit.
    ModulationMatrix& matrix = processor.matrix;
};

TEST_F (RouteMenuTest, DestinationMenusListTheLiveRoutes)
{
    EXPECT_TRUE (buildModDestinationRouteMenu (processor, "filter1-cutoff").isEmpty()) << "no routes, no menu";

    matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.3f);
    auto one = buildModDestinationRouteMenu (processor, "filter1-cutoff");
    const auto single = itemsOf (one.menu);
    // Heading, route, separator, action. With a single route Invert is a direct item with id 300,
    // and there is no need for a Remove all.
    EXPECT_EQ (single.texts, (juce::StringArray { "SOURCE", "LFO1", "", "Invert" }));
    EXPECT_EQ (single.ids.back(), 300);
    EXPECT_FALSE (single.texts.contains ("Remove all"));
    EXPECT_FALSE (single.texts.contains ("Go to source")) << "only while the source hook is set";

    // Rows are ordered by size of depth, ignoring the sign, so -0.7 comes before 0.3 although it
    // was set later.
    matrix.setRouteAmount ("macro2", "filter1-cutoff", -0.7f);
    juce::Component owner, control, elsewhere;
    // The hook is set on the owner and found from the control through its parent. The component
    // named elsewhere has no such parent, so it gets no Go to source.
    owner.addChildComponent (control);
    juce::String shown;
    showSourceHook().set (owner, [&] (const juce::String& id) { shown = id; });
    EXPECT_FALSE (itemsOf (buildModDestinationRouteMenu (processor, "filter1-cutoff", &elsewhere).menu).texts.contains ("Go to source"))
        << "only where the asking control's own editor has the hook";
    auto two = buildModDestinationRouteMenu (processor, "filter1-cutoff", &control);
    const auto items = itemsOf (two.menu);
    EXPECT_EQ (items.texts, (juce::StringArray { "SOURCE", "MACRO2", "LFO1", "", "Invert", "Remove all", "Go to source" }));
    // With two routes Invert becomes a submenu with one entry per row, in the same order as the
    // rows.
    ASSERT_NE (items.items[4].subMenu, nullptr);
    EXPECT_EQ (itemsOf (*items.items[4].subMenu).texts, (juce::StringArray { "MACRO2", "LFO1" }));
    const auto goTo = itemsOf (*items.items[6].subMenu);
    EXPECT_EQ (goTo.texts, (juce::StringArray { "MACRO2", "LFO1" }));
    EXPECT_EQ (goTo.ids, (std::vector<int> { 100, 101 }));
    EXPECT_EQ (goTo.items[1].colour, modSourceColourFor ("lfo1", false));

    // 101 is 100 plus row 1, which is lfo1.
    two.onResult (101);
    EXPECT_EQ (shown, "lfo1");
    two.onResult (300); // invert row 0: macro2
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("macro2", "filter1-cutoff"), 0.7f);
    // Remove all sets every listed route to zero, which is how the matrix expresses that there is
    // no route.
    two.onResult (1);
    EXPECT_EQ (matrix.getRouteAmount ("macro2", "filter1-cutoff"), 0.0f);
    EXPECT_EQ (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.0f);
    // The hook captures a local by reference, so it has to be cleared before this test's variables
    // go.
    showSourceHook().clear();
}

// A result acts on the route its row was made for, by source and destination,
// even when the live routes have moved since the menu opened.
TEST_F (RouteMenuTest, ResultsActOnTheRoutesTheMenuWasOpenedFor)
{
    matrix.setRouteAmount ("lfo1", "osc1-level", 0.9f);
    matrix.setRouteAmount ("lfo2", "osc1-level", 0.4f);
    auto menu = buildModDestinationRouteMenu (processor, "osc1-level");
    // Rows: lfo1, lfo2 (larger depth first). Now the routes change under the menu.
    matrix.setRouteAmount ("lfo1", "osc1-level", 0.0f);
    // Stronger than the others, lfo3 would head a list read now. It was not there when the menu
    // was built, so neither result below may touch it.
    matrix.setRouteAmount ("lfo3", "osc1-level", 0.95f);
    menu.onResult (301); // invert the second row: lfo2
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo2", "osc1-level"), -0.4f);
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo3", "osc1-level"), 0.95f) << "a route that was not listed is untouched";
    // Goes by the remembered list: lfo2 is zeroed, while lfo3 keeps its 0.95.
    menu.onResult (1);
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo3", "osc1-level"), 0.95f);
    EXPECT_EQ (matrix.getRouteAmount ("lfo2", "osc1-level"), 0.0f);
}

TEST_F (RouteMenuTest, SourceMenusAndTheCallersExtraItems)
{
    // With no routes the source menu still gives one disabled line, unlike a destination menu,
    // which is empty.
    const auto none = itemsOf (buildModSourceRouteMenu (processor, "lfo1", {}).menu);
    EXPECT_EQ (none.texts, juce::StringArray { "LFO1: no destinations" });
    EXPECT_FALSE (none.items[0].isEnabled);

    matrix.setRouteAmount ("lfo1", "osc2-level", 0.2f);
    matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
    int chosen = 0;
    ModRouteMenuExtra extra;
    extra.title = "Copy to";
    // The ids 7, 8 and 9 are deliberately unlike the positions, to show which of the two reaches
    // onChoose.
    extra.menu.addItem (7, "LFO 2");
    extra.menu.addItem (8, "LFO 3");
    extra.menu.addSeparator();
    extra.menu.addItem (9, "LFO 4");
    extra.onChoose = [&] (int position) { chosen = position; };
    auto menu = buildModSourceRouteMenu (processor, "lfo1", std::move (extra));
    const auto items = itemsOf (menu.menu);
    EXPECT_EQ (items.texts[0], "LFO1 TO");
    // The expected order comes from the destination table itself, so the check holds whichever
    // comes first there. The depths 0.2 and 0.5 play no part, unlike in a destination menu.
    const bool cutoffFirst = modulationIndex ("filter1-cutoff", modulationDestinations) < modulationIndex ("osc2-level", modulationDestinations);
    EXPECT_EQ (items.texts[cutoffFirst ? 1 : 2], "FILTER 1 CUTOFF") << "in destination order";
    EXPECT_EQ (items.texts[cutoffFirst ? 2 : 1], "OSC 2 LEVEL");
    EXPECT_TRUE (items.texts.contains ("Copy to"));
    EXPECT_FALSE (items.texts.contains ("Go to source"));
    const auto copies = itemsOf (*items.items.back().subMenu);
    // Extra items are renumbered as 1000 plus their position: LFO 2 is 1, LFO 3 is 2, the
    // separator is 3 and LFO 4 is 4.
    EXPECT_EQ (copies.ids.back(), 1004);
    menu.onResult (1004);
    EXPECT_EQ (chosen, 4) << "the 1-based position, separators counted";

    // No source: only the extra part.
    ModRouteMenuExtra onlyExtra;
    onlyExtra.title = "Copy to";
    onlyExtra.menu.addItem (1, "LFO 2");
    EXPECT_EQ (itemsOf (buildModSourceRouteMenu (processor, {}, std::move (onlyExtra)).menu).texts, juce::StringArray { "Copy to" });
    // Neither a source nor extra items leaves nothing to show.
    EXPECT_TRUE (buildModSourceRouteMenu (processor, {}, {}).isEmpty());
}

TEST_F (RouteMenuTest, RowsEditDepthRangeBypassAndRemoval)
{
    matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.3f);
    auto menu = buildModDestinationRouteMenu (processor, "filter1-cutoff");
    auto rows = rowItemsOf (menu.menu);
    ASSERT_EQ (rows.size(), 1u);
    auto& row = *rows[0];

    // Depth: 39 units per 1; a drag that lands near zero stops at +0.01.
    row.mouseDown (test::mouseAt (row, unit (150, 10)));
    // The drag takes 0.3 down to about 0.0026. Zero would mean removing the route, so a drag stops
    // at 0.01 instead, on the side of the sign held at the press.
    row.mouseDrag (test::dragEvent (row, unit (150 - 0.3f * 39.0f + 0.1f, 10), unit (150, 10)));
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.01f);
    // Measured from the press and not from the drag before: 0.3 - 0.8 = -0.5.
    row.mouseDrag (test::dragEvent (row, unit (150 - 0.8f * 39.0f, 10), unit (150, 10)));
    EXPECT_NEAR (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), -0.5f, 1.0e-4f);
    row.mouseUp (test::mouseAt (row, unit (150, 10)));
    // A new press takes -0.5 as its starting depth, which the next two drags build on.
    row.mouseDown (test::mouseAt (row, unit (150, 10)));
    // 39 units would add 1, but with Shift they add 0.25, giving -0.25.
    row.mouseDrag (test::dragEvent (row, unit (150 + 39.0f, 10), unit (150, 10), juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), -0.25f, 1.0e-4f) << "Shift: four times finer";
    // With Shift a full 1 takes 156 units. These 77.5 add about 0.497, leaving -0.003, which is
    // held at -0.01.
    row.mouseDrag (test::dragEvent (row, unit (150 + 0.5f * 39.0f * 4.0f - 0.5f, 10), unit (150, 10), juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), -0.01f) << "negative at the press: -0.01";
    row.mouseUp (test::mouseAt (row, unit (150, 10)));

    // Range: the nearer end follows; half-way takes the minimum.
    matrix.setRouteTransfer ("lfo1", "filter1-cutoff", { 0.2f, 0.8f, 0.5f, -1 });
    // The press alone moves an end, before any drag. It lands on 0.5, equally far from 0.2 and
    // 0.8, and the tie goes to the minimum.
    row.mouseDown (test::mouseAt (row, unit (255, 10)));
    EXPECT_NEAR (matrix.getRouteTransfer ("lfo1", "filter1-cutoff").min, 0.5f, 1.0e-4f);
    // The end picked at the press stays picked, even though the maximum at 0.8 is nearer by now.
    // The value is held at 1.
    row.mouseDrag (test::dragEvent (row, unit (280, 10), unit (255, 10)));
    EXPECT_NEAR (matrix.getRouteTransfer ("lfo1", "filter1-cutoff").min, 1.0f, 1.0e-4f) << "the minimum may pass the maximum";
    row.mouseUp (test::mouseAt (row, unit (280, 10)));
    // A double click puts the range back to the full 0 to 1.
    row.mouseDoubleClick (test::mouseAt (row, unit (250, 10)));
    EXPECT_EQ (matrix.getRouteTransfer ("lfo1", "filter1-cutoff").min, 0.0f);
    EXPECT_EQ (matrix.getRouteTransfer ("lfo1", "filter1-cutoff").max, 1.0f);

    // Each press here flips the bypass; the amount is left for the depth control.
    row.mouseDown (test::mouseAt (row, unit (297, 10)));
    EXPECT_TRUE (matrix.isRouteBypassed ("lfo1", "filter1-cutoff"));
    row.mouseDown (test::mouseAt (row, unit (297, 10)));
    EXPECT_FALSE (matrix.isRouteBypassed ("lfo1", "filter1-cutoff"));

    row.mouseDown (test::mouseAt (row, unit (320, 10)));
    EXPECT_EQ (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.0f) << "the cross removes the route";
    // The row stays in the open menu after its route is gone, so it has to refuse further edits
    // itself.
    row.mouseDown (test::mouseAt (row, unit (297, 10)));
    EXPECT_FALSE (matrix.isRouteBypassed ("lfo1", "filter1-cutoff")) << "a removed route ignores clicks";
    styled (row);
    test::paintComponent (row); // struck through, in the open menu
}

// Edits from a menu reach the audio: a render before and after differs.
TEST_F (RouteMenuTest, MenuEditsReachTheAudio)
{
    processor.setNonRealtime (true);
    // A low cutoff keeps the plain sound quiet, leaving plenty of room for the route to raise its
    // energy.
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.1f);
    const auto render = [this]
    {
        // Preparing before each render starts them all alike, so differences in energy come from
        // the routes. The previous note is never released, and this is also what keeps it from
        // adding to the next render.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        double energy = 0.0;
        for (int block = 0; block < 16; ++block)
        {
            juce::MidiBuffer midi;
            // One note at full velocity, which also gives the velocity route its full source
            // value. The 16 blocks cover 8192 samples, about 0.17 seconds.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            for (int i = 0; i < 512; ++i)
                energy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return energy;
    };
    render(); // the first render after a parameter change still glides to it
    const double plain = render();
    ASSERT_GT (plain, 0.0);
    // Sets the yardstick: repeated renders agree within 5 percent, the tolerance used again after
    // the route is removed.
    ASSERT_NEAR (render(), plain, 0.05 * plain) << "renders from a prepare sound alike";
    matrix.setRouteAmount ("velocity", "filter1-cutoff", 0.8f);
    const double opened = render();
    EXPECT_GT (opened, 10.0 * plain) << "the route opens the filter";

    auto menu = buildModDestinationRouteMenu (processor, "filter1-cutoff");
    // Turns the depth from 0.8 to -0.8.
    menu.onResult (300); // invert
    const double inverted = render();
    EXPECT_LT (inverted, 0.5 * opened) << "inverted, it opens the filter no more";

    // The menu built before the inversion still serves, as its row is bound to the route and not
    // to the depth it had.
    auto rows = rowItemsOf (menu.menu);
    ASSERT_EQ (rows.size(), 1u);
    rows[0]->mouseDown (test::mouseAt (*rows[0], unit (320, 10)));
    const double removed = render();
    EXPECT_NEAR (removed, plain, 0.05 * plain) << "removed: as before the route";
}

// Callbacks do nothing once the component they were opened on is gone, and an
// editor dismisses the route menus still open on it when it closes.
TEST_F (RouteMenuTest, GuardsAndDismissal)
{
    int calls = 0;
    auto anchor = std::make_unique<juce::Component>();
    // The guard watches the anchor without owning it, so the callback can outlive the anchor and
    // then does nothing.
    const auto guarded = guardedMenuResult (*anchor, [&] (int) { ++calls; });
    guarded (300);
    EXPECT_EQ (calls, 1);
    anchor.reset();
    guarded (300);
    EXPECT_EQ (calls, 1);

    matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.3f);
    juce::Component editor, otherEditor;
    juce::Component control, otherControl;
    editor.setSize (300, 200);
    editor.addAndMakeVisible (control);
    otherEditor.addAndMakeVisible (otherControl);
    control.setBounds (10, 10, 50, 50);
    // Real menus are opened from here on, so the editor is put on screen first.
    test::OnScreen screen (editor);
    showModDestinationRouteMenu (control, &processor, "filter1-cutoff");
    EXPECT_EQ (openModRouteMenuCount(), 1);
    dismissModRouteMenus (otherEditor);
    EXPECT_EQ (openModRouteMenuCount(), 1) << "not this editor's menu";
    dismissModRouteMenus (editor);
    // Dismissal completes through the message loop, so the count is read after pumping it.
    test::pumpMessages (50);
    EXPECT_EQ (openModRouteMenuCount(), 0);
    EXPECT_FLOAT_EQ (matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.3f) << "dismissed: nothing done";
}

TEST_F (RouteMenuTest, TheEditorsDestructorDismissesItsMenus)
{
    // A destination without routes gives an empty menu, so one is set for the right click to have
    // something to open.
    matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.3f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    ControlSpec spec;
    spec.parameterId = "cutoff";
    spec.label = "Cutoff";
    // The test owns the knob; adding it to the editor does not hand it over. It outlives the
    // editor below, so the dismissal cannot come from the knob's own destruction.
    auto knob = std::make_unique<ParameterControl> (processor.parameters, spec);
    editor->addAndMakeVisible (*knob);
    knob->setBounds (20, 20, 64, 66);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    test::pumpMessages (30);
    // Calls the handler directly, in place of a real right click.
    knob->getKnob()->onRightClick();
    EXPECT_EQ (openModRouteMenuCount(), 1);
    // The editor goes first, with its menu still open and the knob alive. Pumping afterwards lets
    // any pending menu callback run while both components are gone.
    editor.reset();
    knob.reset();
    test::pumpMessages (50);
    EXPECT_EQ (openModRouteMenuCount(), 0);
}
} // namespace brevalon
