// The modulator panels' entry tables, their pages, page selection and the
// controls each page is built with.

#include "ModulatorTestSupport.h"

#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/ZoneEditor.h"

namespace brevalon
{
namespace
{
    using Entry = ModulatorPanel::Entry;
    using Kind = test::ModulatorTest::Kind;

    // Keeps table order and repeats, so one comparison of the joined titles checks names, order
    // and page count together.
    juce::StringArray titlesOf (const std::vector<Entry>& entries)
    {
        juce::StringArray titles;
        for (const auto& e : entries)
            titles.add (e.title);
        return titles;
    }

    // Order matters to the callers: they compare the joined ids with a fixed sequence, so swapping
    // two controls in a table shows up as a failure.
    juce::StringArray idsOf (const std::vector<ControlSpec>& specs)
    {
        juce::StringArray ids;
        for (const auto& s : specs)
            ids.add (s.parameterId);
        return ids;
    }

    // Every parameter id an entry names: its three control lists and its watched ids.
    juce::StringArray everyId (const Entry& e)
    {
        // An id named twice, for instance as a control and as a watched id, is added twice. Two
        // lists from equal entries still compare equal because the order of collection is fixed.
        juce::StringArray ids;
        for (const auto* list : { &e.controls, &e.extraControls, &e.modeControls })
        {
            ids.addArray (idsOf (*list));
            // A gate is optional. A null pointer means the control has none and must be skipped
            // before a string is made from it.
            for (const auto& s : *list)
                if (s.gateParameterId != nullptr)
                    ids.add (s.gateParameterId);
        }
        for (const auto& id : e.watchedIds)
            ids.add (id);
        return ids;
    }

    // Calls the three builders afresh on each use, so a caller owns its copies and can't disturb
    // another test.
    std::vector<std::vector<Entry>> allTables()
    {
        return { specs::lfoEntries(), specs::trackerEntries(), specs::envelopeEntries() };
    }

    // Adds nothing to the shared fixture; it gives these tests a suite name of their own. The
    // table tests above the panel ones use plain TEST under another suite name, since GoogleTest
    // does not allow TEST and TEST_F to share one.
    class ModulatorPanelTest : public test::ModulatorTest
    {
    };
} // namespace

TEST (ModulatorEntries, PagesComeInTheirOrder)
{
    EXPECT_EQ (titlesOf (specs::lfoEntries()).joinIntoString (","), "LFO 1,LFO 2,LFO 3,LFO 4,LFO 5,LFO 6");
    EXPECT_EQ (titlesOf (specs::trackerEntries()).joinIntoString (","), "PLAY,TRK 1,TRK 2,TRK 3,TRK 4,KEY,ZONES");
    // Nineteen pages: the three oscillators, the sub, three filters, three
    // noises, eight mod envelopes and the master envelope.
    EXPECT_EQ (titlesOf (specs::envelopeEntries()).joinIntoString (","),
               "OSC 1,OSC 2,OSC 3,SUB,FILTER 1,FILTER 2,FILTER 3,NOISE 1,NOISE 2,NOISE 3,"
               "ENV 1,ENV 2,ENV 3,ENV 4,ENV 5,ENV 6,ENV 7,ENV 8,MASTER");
    // Pins the offset of the mod envelopes: ten pages come before ENV 1, so ENV n sits at index 9
    // + n and ENV 3 at 12.
    EXPECT_EQ (specs::envelopeEntries()[12].title, "ENV 3");
}

TEST (ModulatorEntries, EveryPageIdIsItsSourceAtTheSourceIndexOfThePage)
{
    // Pages that publish no modulation source. A new page of that kind has to be listed here, or
    // the loop below will expect it to have a source.
    const juce::StringArray sourceless { "PLAY", "KEY", "ZONES", "MASTER" };
    int sources = 0;
    for (const auto& table : allTables())
    {
        for (const auto& e : table)
        {
            // The index comes from the entry, and for pages with a source it is checked below
            // against the position of the entry's id in modulationSources. The two must agree, or
            // a page would publish a different source from the one its id names.
            const int index = ModulatorPanel::sourceIndexOf (e);
            if (sourceless.contains (e.title))
            {
                EXPECT_TRUE (e.id.isEmpty()) << e.title;
                EXPECT_EQ (index, -1) << e.title;
                continue;
            }
            ++sources;
            EXPECT_EQ (modulationIndex (e.id, modulationSources), index) << e.title << " " << e.id;
        }
    }
    // Six LFOs, four trackers and the nineteen envelope pages less MASTER. The count also shows
    // that the loop did not pass by visiting too few entries.
    EXPECT_EQ (sources, 6 + 4 + 18);
    // Page index and source index differ: NOISE 2 is page 8 but source 41, and SUB is page 3 but
    // source 46.
    EXPECT_EQ (ModulatorPanel::sourceIndexOf (specs::envelopeEntries()[8]), 41) << "NOISE 2 is env-noise2";
    EXPECT_EQ (ModulatorPanel::sourceIndexOf (specs::envelopeEntries()[3]), 46) << "SUB is env-sub";

    // A default entry must be usable as it stands: it has no source, one side column cell, and -1
    // in the two fields checked last. The one-page panel further down is built from such an entry
    // with just a title set.
    const Entry blank;
    EXPECT_EQ (ModulatorPanel::sourceIndexOf (blank), -1);
    EXPECT_EQ (blank.sideColumnCells, 1);
    EXPECT_EQ (blank.controlCells, -1);
    EXPECT_EQ (blank.pairStartControl, -1);
}

TEST (ModulatorEntries, OnlyTheModEnvelopesHaveATrigger)
{
    for (const auto& e : specs::envelopeEntries())
    {
        // A negative envelope number has no row in envelopeIdTable, so the entry must be skipped
        // before the lookup.
        if (e.envelope < 0)
            continue;
        // Column 0 is a prefix to which suffixes are added; the other columns used below hold
        // complete ids. On the SUB page, prefix "sub-amp" gives "sub-amp-mode".
        const auto p = juce::String (envelopeIdTable[e.envelope][0]);
        // Rows 0 to 7 are the mod envelopes, the ones with a second mode control for the trigger.
        const bool modEnvelope = e.envelope < 8;
        EXPECT_EQ (idsOf (e.modeControls).joinIntoString (","), modEnvelope ? p + "-mode," + p + "-trigger" : p + "-mode")
            << e.title;
        // The seven ids follow the knob order: delay, attack, hold, decay, sustain, release, key
        // tracking. Delay, hold and key tracking are built from the prefix, the other four are
        // read whole from columns 1 to 4.
        EXPECT_EQ (idsOf (e.controls).joinIntoString (","),
                   p + "-delay," + envelopeIdTable[e.envelope][1] + "," + p + "-hold," + envelopeIdTable[e.envelope][2] + ","
                       + envelopeIdTable[e.envelope][3] + "," + envelopeIdTable[e.envelope][4] + "," + p + "-keytrack")
            << e.title;
        // The number of watched ids is the same with or without a trigger.
        EXPECT_EQ (e.watchedIds.size(), 11u) << e.title;
        EXPECT_EQ (e.separatorAbove, e.title == "ENV 1") << e.title;
    }
}

TEST (ModulatorEntries, TwoCallsGiveEqualIndependentLists)
{
    // Left non-const because it is changed below, to show that neither a new call nor the second
    // list sees the change.
    auto first = specs::envelopeEntries();
    const auto second = specs::envelopeEntries();
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].title, second[i].title);
        EXPECT_EQ (first[i].id, second[i].id);
        EXPECT_EQ (everyId (first[i]), everyId (second[i]));
        EXPECT_EQ (first[i].groupCaption, second[i].groupCaption);
        EXPECT_EQ (first[i].memberLabel, second[i].memberLabel);
    }
    first[0].title = "changed";
    first[0].controls.clear();
    EXPECT_EQ (specs::envelopeEntries()[0].title, "OSC 1");
    EXPECT_EQ (second[0].controls.size(), 7u);

    // A moved-from record is left empty.
    auto moved = std::move (first[1]);
    EXPECT_EQ (moved.title, "OSC 2");
    EXPECT_TRUE (first[1].controls.empty());
}

TEST_F (ModulatorPanelTest, EveryIdTheTablesNameIsInTheLayout)
{
    int checked = 0;
    for (const auto& table : allTables())
        for (const auto& e : table)
            for (const auto& id : everyId (e))
            {
                // Checks each id against the processor's parameters, so a misspelt or removed id
                // fails here with its page title.
                EXPECT_NE (parameter (id), nullptr) << e.title << ": " << id;
                ++checked;
            }
    // A lower bound rather than an exact count: adding controls doesn't break it, yet empty tables
    // can't let the loops pass unnoticed.
    EXPECT_GT (checked, 300);
}

// Page selection on the envelope panel (19 pages) and the tracker panel, with
// the selected source each choice publishes.
TEST_F (ModulatorPanelTest, PageSelection)
{
    auto envelopes = makePanel (Kind::envelope);
    auto& panel = *envelopes;
    ASSERT_EQ (panel.pageCount(), 19);
    EXPECT_EQ (panel.currentPage(), 0);

    struct Case
    {
        int select;
        bool notify;
        int expectedPage;
        int expectedSource; // -1: unchanged
    };
    // A value that no case below expects, so the first rows can show that nothing was published.
    processor.selectedModSource.store (99);
    // The rows run in order on one panel and each starts from the state the last one left. Rows
    // two and three expect page 18 because row one selected it, and row five needs row four to
    // have made page 12 current silently.
    const Case cases[] = {
        { 18, true, 18, -1 },  // MASTER: no source
        { 19, true, 18, -1 },  // the page count: ignored
        { -1, true, 18, -1 },  // negative: ignored
        { 12, false, 12, -1 }, // ENV 3 without notify
        { 12, true, 12, 2 },   // the current page again, with notify: published
        { 10, true, 10, 0 },   // ENV 1
        { 14, true, 14, 33 },  // ENV 5 is e 4: 4 + 29
        { 0, true, 0, 43 },    // OSC 1 is e 14
        { 3, true, 3, 46 },    // SUB
    };
    for (const auto& c : cases)
    {
        // Read before the selection, so that -1 in the table can mean "same as before" whatever
        // the earlier rows published.
        const int before = processor.selectedModSource.load();
        panel.selectPage (c.select, c.notify);
        EXPECT_EQ (panel.currentPage(), c.expectedPage) << c.select;
        EXPECT_EQ (processor.selectedModSource.load(), c.expectedSource < 0 ? before : c.expectedSource) << c.select;
    }

    // By id: the current page answers true without a change, an unknown id false.
    EXPECT_TRUE (panel.selectPageById ("env-sub"));
    EXPECT_EQ (panel.currentPage(), 3);
    // A real source id, but one that belongs to the LFO panel: the lookup covers this panel's own
    // entries.
    EXPECT_FALSE (panel.selectPageById ("lfo1"));
    EXPECT_FALSE (panel.selectPageById (""));
    EXPECT_EQ (panel.currentPage(), 3);
    // Selecting by id publishes as well. NOISE 2 is e 12, and 12 + 29 gives 41.
    EXPECT_TRUE (panel.selectPageById ("env-noise2"));
    EXPECT_EQ (panel.currentPage(), 8);
    EXPECT_EQ (processor.selectedModSource.load(), 41);

    // With no entries even page 0 is out of range, so both ways of selecting must return without
    // touching a page.
    auto empty = makeModulatorPanel (processor, {});
    EXPECT_FALSE (empty->selectPageById ("lfo1"));
    empty->selectPage (0, true);
    EXPECT_EQ (empty->pageCount(), 0);

    // LFOs publish 3 + n, trackers 28 + n; PLAY, KEY and ZONES nothing.
    auto lfos = makePanel (Kind::lfo);
    // n counts from one here: page 2 is LFO 3, which publishes 3 + 3 = 6.
    lfos->selectPage (2, true);
    EXPECT_EQ (processor.selectedModSource.load(), 6);
    auto trackers = makePanel (Kind::tracker);
    // PLAY takes page 0, so page 4 is TRK 4 and publishes 28 + 4 = 32. That value must then
    // survive the three pages without a source.
    trackers->selectPage (4, true);
    EXPECT_EQ (processor.selectedModSource.load(), 32);
    for (int page : { 0, 5, 6 })
    {
        trackers->selectPage (page, true);
        EXPECT_EQ (processor.selectedModSource.load(), 32) << page;
    }
}

TEST_F (ModulatorPanelTest, GroupsRememberTheirMemberAndShowTheSelector)
{
    auto envelopes = makePanel (Kind::envelope);
    auto& panel = *envelopes;
    auto& selector = panel.getMemberSelector();

    panel.selectPage (pageTitled (panel, "ENV 3"), true);
    EXPECT_EQ (panel.currentPage(), 12);
    EXPECT_EQ (selector.getSegments().joinIntoString (","), "1,2,3,4,5,6,7,8");
    // Segments count from zero while their labels count from one, so ENV 3 is segment 2.
    EXPECT_EQ (selector.getSelected(), 2);
    EXPECT_TRUE (selector.isVisible());
    EXPECT_EQ (selector.colour, panelAccentOf (panel));

    panel.selectPage (pageTitled (panel, "SUB"), true);
    EXPECT_TRUE (selector.getSegments().isEmpty());
    EXPECT_FALSE (selector.isVisible());

    // The selector's choice shows that member of the current group.
    panel.selectPage (pageTitled (panel, "FILTER 1"), true);
    // Calls the handler directly, as a click would. Segment 2 is the third filter, e 10, so the
    // source becomes 10 + 29 = 39.
    selector.onSelect (2);
    EXPECT_EQ (panel.entry (panel.currentPage()).title, "FILTER 3");
    EXPECT_EQ (processor.selectedModSource.load(), 39);
    // FILTER 1 is page 4, so adding 3 without a range check would land on page 7, NOISE 1. The
    // choice must be dropped instead of running into the next group.
    selector.onSelect (3); // FILTER has three members
    EXPECT_EQ (panel.entry (panel.currentPage()).title, "FILTER 3");

    // MASTER has no group; the master page shows no selector.
    panel.selectPage (18, false);
    EXPECT_FALSE (selector.isVisible());
}

TEST_F (ModulatorPanelTest, TheFirstPageHidesWhileCurrentAndWhileNot)
{
    auto trackers = makePanel (Kind::tracker);
    auto& panel = *trackers;
    ASSERT_EQ (panel.currentPage(), 0);

    // Hidden while current: the first visible page takes over and PLAY comes
    // back when it shows again.
    panel.setPageHidden (0, true);
    EXPECT_TRUE (panel.isPageHidden (0));
    EXPECT_EQ (panel.currentPage(), 1);
    panel.setPageHidden (0, false);
    EXPECT_FALSE (panel.isPageHidden (0));
    EXPECT_EQ (panel.currentPage(), 0);

    // Hidden while another page is current: that page stays, also afterwards.
    panel.selectPage (5, false);
    panel.setPageHidden (0, true);
    EXPECT_EQ (panel.currentPage(), 5);
    panel.setPageHidden (0, false);
    EXPECT_EQ (panel.currentPage(), 5);

    // Only the first page is ever hidden.
    panel.setPageHidden (3, true);
    EXPECT_FALSE (panel.isPageHidden (3));

    // A panel of one page keeps it current: there is no other page to show.
    std::vector<Entry> one (1);
    one[0].title = "ONLY";
    auto single = makeModulatorPanel (processor, std::move (one));
    single->setPageHidden (0, true);
    // Being hidden and being current are separate states: here the page is both.
    EXPECT_TRUE (single->isPageHidden (0));
    EXPECT_EQ (single->currentPage(), 0);
    single->setPageHidden (0, false);
    EXPECT_EQ (single->currentPage(), 0);
}

// Each page's children show only while the page is current.
TEST_F (ModulatorPanelTest, OnlyTheCurrentPagesChildrenShow)
{
    auto trackers = makePanel (Kind::tracker);
    auto& panel = *trackers;
    // Returns how many of a page's children are visible and how many it has, over the three
    // control lists and the two optional components. It reads each child's own visible flag, so
    // the panel needn't be on screen.
    const auto shownOf = [&panel] (int index)
    {
        const auto& p = panel.page (index);
        int shown = 0, all = 0;
        for (const auto* list : { &p.controls, &p.extraControls, &p.modeControls })
            for (const auto& c : *list)
            {
                ++all;
                shown += c->isVisible() ? 1 : 0;
            }
        // The two pointers have different types and the braced list needs one, hence the casts to
        // the common base. A page may lack either component, so null is skipped and not counted.
        for (const juce::Component* c : { static_cast<const juce::Component*> (p.zoneEditor.get()),
                                          static_cast<const juce::Component*> (p.custom.get()) })
            if (c != nullptr)
            {
                ++all;
                shown += c->isVisible() ? 1 : 0;
            }
        return std::pair { shown, all };
    };

    // One page of each make-up: the play page, a tracker, the key page and the zone editor.
    for (int current : { 0, 2, 5, 6 })
    {
        panel.selectPage (current, false);
        for (int i = 0; i < panel.pageCount(); ++i)
        {
            const auto [shown, all] = shownOf (i);
            // Comparing with the full count catches a page that shows just some of its children. A
            // page without children would pass either way, which is why the contents are checked
            // separately below.
            EXPECT_EQ (shown, i == current ? all : 0) << "page " << i << " while " << current << " is current";
        }
    }

    // PLAY holds the play page, ZONES only a zone editor, KEY seven side controls.
    EXPECT_NE (dynamic_cast<PlayPage*> (panel.page (0).custom.get()), nullptr);
    EXPECT_TRUE (panel.page (0).controls.empty());
    EXPECT_NE (panel.page (6).zoneEditor, nullptr);
    // A total of one proves that the zone editor is the page's sole child.
    EXPECT_EQ (shownOf (6).second, 1);
    EXPECT_EQ (panel.page (5).extraControls.size(), 7u);
    EXPECT_TRUE (panel.page (5).controls.empty());
    // A tracker's Source, Level and FOLD are side controls, their captions untouched.
    EXPECT_EQ (panel.page (1).extraControls.size(), 3u);
    EXPECT_TRUE (panel.page (1).controls.empty());
}

TEST_F (ModulatorPanelTest, EnvelopePagesHaveSevenKnobsAndSquareSelectors)
{
    auto envelopes = makePanel (Kind::envelope);
    const auto& p = envelopes->page (pageTitled (*envelopes, "ENV 2"));
    ASSERT_EQ (p.controls.size(), 7u);
    const char* labels[] = { "DELAY", "ATTACK", "HOLD", "DECAY", "SUSTAIN", "RELEASE", "KEY" };
    for (size_t i = 0; i < p.controls.size(); ++i)
    {
        auto& control = *p.controls[i];
        EXPECT_NE (control.getKnob(), nullptr) << i;
        EXPECT_TRUE (control.captionBelow) << i;
        EXPECT_EQ (control.getCaptionLabel().findColour (juce::Label::textColourId), palette::mutedInk()) << i;
        // The stored text may be in mixed case, so it is raised to capitals before the comparison.
        EXPECT_EQ (control.getCaptionLabel().getText().toUpperCase(), labels[i]);
    }
    // Mode and trigger, as ENV 2 is a mod envelope. SUB, checked below, has the mode selector
    // alone.
    ASSERT_EQ (p.modeControls.size(), 2u);
    for (const auto& selector : p.modeControls)
        EXPECT_TRUE (getFlag (*selector, props::squareCorners));

    const auto& sub = envelopes->page (pageTitled (*envelopes, "SUB"));
    ASSERT_EQ (sub.modeControls.size(), 1u);
    EXPECT_EQ (sub.modeControls[0]->parameterId(), "sub-amp-mode");

    // The tracker pages' mode column is empty; their selectors are not squared.
    auto trackers = makePanel (Kind::tracker);
    EXPECT_FALSE (getFlag (*trackers->page (1).extraControls[0], props::squareCorners));
}

TEST_F (ModulatorPanelTest, TheLfoShapeSelectorShowsNamesInTheirOwnCaseFromTheShapeCatalogue)
{
    auto lfos = makePanel (Kind::lfo);
    // Pages count from zero, so page 2 is LFO 3 and its parameter ids begin with "lfo3-".
    const auto& p = lfos->page (2);
    ASSERT_EQ (p.modeControls.size(), 4u);
    auto& shape = *p.modeControls[0];
    EXPECT_EQ (shape.parameterId(), "lfo3-wave");
    EXPECT_TRUE (getFlag (shape, props::squareCorners));
    EXPECT_EQ (displayCase (&shape.getValueLabel(), "Sine"), "Sine") << "plain case";
    // Must stop the test on null, since the next line hands the stepper on.
    ASSERT_NE (shape.getStepper(), nullptr);
    EXPECT_EQ (displayCase (shape.getStepper(), "Sine"), "Sine") << "the row stepper's text";
    EXPECT_EQ (displayCase (&shape.getCaptionLabel(), "Shape"), "SHAPE") << "its caption in capitals";
    // The neighbouring selector still shows capitals, so plain case is set for the shape control
    // and not for the whole column.
    EXPECT_EQ (displayCase (&p.modeControls[1]->getValueLabel(), "Free"), "FREE");

    const auto catalogue = shapeCatalogue();
    // Flattens the groups in catalogue order. The comparison with the stop names covers order as
    // well as count, because a stop's position decides which name is shown for it.
    juce::StringArray listed;
    for (const auto& group : catalogue.groups)
        listed.addArray (group.labels);
    EXPECT_EQ (listed.size(), 72);
    EXPECT_EQ (shape.getStopNames(), listed);
    ASSERT_EQ (p.controls.size(), 6u);
    EXPECT_EQ (p.controls[3]->parameterId(), "lfo3-delay");
}

TEST_F (ModulatorPanelTest, AResetCallbackRunsAfterTheControlResetItsParameterAsOneGesture)
{
    ControlSpec spec;
    spec.parameterId = "modenv1-attack";
    spec.label = "Attack";
    // Built straight from a spec without a panel, so nothing else reacts to the reset.
    ParameterControl control (processor.parameters, spec);
    set ("modenv1-attack", 0.9f);
    // Created after the value is set, so that a gesture from that change can't be counted.
    test::GestureCounter gestures (*parameter ("modenv1-attack"));
    // Outside the 0 to 1 range of a normalised parameter value, so a callback that did not run
    // can't look like a match.
    float seen = -1.0f;
    // Reads the parameter at the moment of the call. It sees the default only if the control wrote
    // the value before calling back, which is the order being checked.
    control.onReset = [&] { seen = value ("modenv1-attack"); };
    control.resetToDefault();
    EXPECT_FLOAT_EQ (seen, parameter ("modenv1-attack")->getDefaultValue());
    // One begin with a matching end lets a host record the reset as a single change.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());
}
} // namespace brevalon
