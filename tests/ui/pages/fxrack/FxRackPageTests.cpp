// The FX page built on a processor: what it reads of the rack, its tail
// section's tabs, controls and bus strip, and what it tells the audit.

#include "FxRackTestSupport.h"

#include "../../editor/EditorTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxControlSpecs.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon
{
using test::FxRackPageTest;
using TailTab = FxRackPage::TailTab;

namespace
{
    // Ids of the tail controls whose own visible flag is set, in the page's order. The flag does
    // not depend on the page being on screen, so this also works for a page without a window.
    juce::StringArray visibleTailIds (FxRackPage& page)
    {
        juce::StringArray ids;
        for (const auto& tc : page.getTailControls())
            if (tc.control->isVisible())
                ids.add (tc.control->parameterId());
        return ids;
    }
} // namespace

TEST_F (FxRackPageTest, ConstructionReadsTheRackAndBuildsTheTail)
{
    // The selection falls back to slot 0 when nothing is loaded, while activeSlot reports -1.
    // Callers must not treat the selected slot as one that holds an effect.
    EXPECT_EQ (page->getSelectedSlot(), 0) << "an empty rack";
    EXPECT_EQ (page->activeSlot(), -1);

    setSlot (2, 9, 2);
    setSlot (4, 17, 1);
    // The slots are set first and the page is then built again, so the values checked below come
    // from construction and not from a later timer tick.
    rebuild();
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (page->slotTypeParameter (s), processor->parameters.getParameter ("fx-slot" + juce::String (s + 1)));
        EXPECT_EQ (page->slotLaneParameter (s), processor->parameters.getParameter ("fx-slot" + juce::String (s + 1) + "-lane"));
    }
    // Slot 1 starts on Series, the others on lane A.
    const int types[] { 0, 0, 9, 0, 17, 0 }, lanes[] { 0, 1, 2, 1, 1, 1 };
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (page->lastSeenType (s), types[s]) << s;
        EXPECT_EQ (page->lastSeenLane (s), lanes[s]) << s;
    }
    EXPECT_EQ (page->getSelectedSlot(), 2) << "the first slot that holds an effect";

    // The order is part of the contract: the layout and dimming tests pick controls by index.
    // PLACE has 0 to 5, EQ 6 to 12 and DYN 13 to 18.
    const std::pair<const char*, TailTab> tail[] = {
        { "fx-lane-a-pan", TailTab::place },       { "fx-lane-a-width", TailTab::place },
        { "fx-lane-a-mute", TailTab::place },      { "fx-lane-b-pan", TailTab::place },
        { "fx-lane-b-width", TailTab::place },     { "fx-lane-b-mute", TailTab::place },
        { "eq-low", TailTab::eq },                 { "eq-mid", TailTab::eq },
        { "eq-high", TailTab::eq },                { "multiband-low", TailTab::eq },
        { "multiband-mid", TailTab::eq },          { "multiband-high", TailTab::eq },
        { "eq-mid-freq", TailTab::eq },            { "compressor-threshold", TailTab::dyn },
        { "compressor-ratio", TailTab::dyn },      { "compressor-release", TailTab::dyn },
        { "sidechain-mix", TailTab::dyn },         { "transient-attack", TailTab::dyn },
        { "transient-sustain", TailTab::dyn },
    };
    const auto& controls = page->getTailControls();
    ASSERT_EQ (controls.size(), std::size (tail));
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (controls[i].control->parameterId(), tail[i].first) << i;
        EXPECT_EQ (controls[i].tab, tail[i].second) << i;
        // Controls are direct children of the page, whichever tab they belong to, so switching
        // tabs has to change their visibility one by one.
        EXPECT_EQ (controls[i].control->getParentComponent(), page.get());
    }
    auto& width = *controls[1].control;
    EXPECT_EQ (width.presentation(), ParameterControl::Presentation::knob);
    EXPECT_TRUE (width.captionBelow) << "knob captions go below";
    EXPECT_EQ (width.getCaptionLabel().findColour (juce::Label::textColourId), palette::mutedInk());
    set ("fx-lane-a-width", 1.0f);
    EXPECT_EQ (fxrack::laneAWidthText (processor->parameters), "200%");
}

TEST_F (FxRackPageTest, TheBusStripKeepsThePalettesColoursOfItsBuilding)
{
    auto& pal = palette::get();
    // Copied before the palette is changed below, so these are the colours the strip was built
    // with. The three arrays run in parallel, one entry per fader from left to right.
    const juce::Colour expected[] { pal.traceLight, pal.accentCool, pal.accentDefault,
                                    pal.destructive, pal.modulation, pal.traceLight };
    const char* ids[] { "fx-send", "fx-lane-a", "fx-lane-b", "fx-feedback", "fx-duck", "fx-dry-level" };
    const char* labels[] { "SEND", "BUS A", "BUS B", "FEEDBK", "DUCK", "DRY" };

    // palette::get() hands out shared state by reference, so the old colour is kept here and put
    // back at the end; otherwise later tests would see red.
    const auto cool = pal.accentCool;
    pal.accentCool = juce::Colours::red;
    const auto& faders = page->getBusStrip()->getFaders();
    ASSERT_EQ (faders.size(), 6u);
    for (size_t i = 0; i < faders.size(); ++i)
    {
        EXPECT_EQ (faders[i].colour, expected[i]) << i;
        EXPECT_EQ (faders[i].label, labels[i]);
        EXPECT_EQ (faders[i].parameter, processor->parameters.getParameter (ids[i]));
    }
    pal.accentCool = cool;
}

TEST_F (FxRackPageTest, TailTabsShowTheirOwnControlsAndFadeOnlyOnAChange)
{
    test::OnScreen screen (*page); // stills photograph a page on screen
    auto levels = ease::Levels::shared();
    // The still laid over the tail section (a new one replaces the last).
    // The start time of the still laid over the tail section (a new one
    // replaces the last), -1 when there is none.
    ease::clockMs = &test::ManualClock::read;
    // Finds the still by its bounds, which must equal the tail section's, as the page may hold
    // other stills. The start time tells a new still from the one it replaced.
    const auto stillOver = [&]
    {
        for (auto* child : page->getChildren())
            if (auto* still = dynamic_cast<ease::Still*> (child); still != nullptr && child->getBounds() == page->tailSectionBounds())
                return still->startMs;
        return -1.0;
    };

    EXPECT_EQ (page->getTailTab(), 0);
    EXPECT_TRUE (visibleTailIds (*page).isEmpty());
    EXPECT_TRUE (page->getBusStrip()->isVisible());

    // Pairs of the tab asked for and the tab shown. 7 is clamped to 3 and -1 to 0. The repeated 3
    // and 1 ask for the tab already shown, so four of the six requests cross-fade.
    const std::pair<int, int> requests[] = { { 7, 3 }, { 3, 3 }, { -1, 0 }, { 1, 1 }, { 1, 1 }, { 2, 2 } };
    for (const auto& [asked, shown] : requests)
    {
        const int before = page->getTailTab();
        const double stillBefore = stillOver();
        // Moves the clock before each request so that a new still gets a start time of its own.
        // Without this, a replaced still could not be told from an old one.
        test::ManualClock::nowMs += 10.0;
        page->showTailTab (asked);
        EXPECT_EQ (page->getTailTab(), shown) << asked;
        if (shown != before)
            EXPECT_EQ (stillOver(), test::ManualClock::nowMs) << "a cross-fade, " << asked;
        else
            EXPECT_EQ (stillOver(), stillBefore) << "no cross-fade without a change, " << asked;
        // The bus strip is the content of tab 0, which has no tail controls. The other tabs hide
        // the strip and show their own.
        EXPECT_EQ (page->getBusStrip()->isVisible(), shown == 0);
        for (const auto& tc : page->getTailControls())
            EXPECT_EQ (tc.control->isVisible(), (int) tc.tab == shown) << tc.control->parameterId();
    }

    // The header: four 62 px tabs from R - 286, the power pill at R - 32.
    EXPECT_EQ (page->tailTabRowBounds(), juce::Rectangle<int> (1236 - 286, 78 + 2 + 4, 248, 20));
    // The tabs end at R - 286 + 248 = R - 38, which leaves 6 px before the pill. The pill is 16 px
    // high in a 20 px row, hence the 2 px lower start.
    EXPECT_EQ (page->tailPowerBounds(), juce::Rectangle<int> (1236 - 32, 78 + 2 + 6, 26, 16));
    std::vector<draw::Segment> segments (4);
    // A copy, because layoutSegments consumes the rectangle it is given. 248 px divides evenly, so
    // each tab gets 62 px.
    auto row = page->tailTabRowBounds();
    fxrack::layoutSegments (segments, row);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (segments[(size_t) i].bounds, juce::Rectangle<int> (1236 - 286 + 62 * i, 84, 62, 20));

    // Tabs 0 and 1 share the bus switch, so turning it off affects both the strip and PLACE.
    EXPECT_STREQ (FxRackPage::tailPowerParameterId (0), "fx-bus-on");
    EXPECT_STREQ (FxRackPage::tailPowerParameterId (1), "fx-bus-on");
    EXPECT_STREQ (FxRackPage::tailPowerParameterId (2), "eq-on");
    EXPECT_STREQ (FxRackPage::tailPowerParameterId (3), "dyn-on");
}

TEST_F (FxRackPageTest, TheTailLaysOutItsControlsAndStrip)
{
    // Compact page: the strip is 78 px, the regions 150 px below it.
    const auto& controls = page->getTailControls();
    // The region starts at y 78 + 2 = 80 and is 150 px high. The strip begins 32 px down, below
    // the header, and its height of 114 ends it at y 226, 4 px above the region's foot.
    EXPECT_EQ (page->getBusStrip()->getBounds(), juce::Rectangle<int> (1236 - 290, 78 + 2 + 32, 288, 150 - 36));
    // PLACE: six controls in three columns, two rows from y 111.
    const int x0 = 1236 - 292 + (280 - 168) / 2 + 6;
    EXPECT_EQ (controls[0].control->getBounds(), juce::Rectangle<int> (x0, 111, 56, 56));
    // Index 4 is the second column of the second row (4 = 3 + 1), so it sits one 56 px column
    // across and one 60 px row down.
    EXPECT_EQ (controls[4].control->getBounds(), juce::Rectangle<int> (x0 + 56, 171, 56, 56));
    // The mute switches sit on the knobs' centre line.
    const auto mute = controls[2].control->getBounds();
    // The knob's bounds are relative to its control, so the control's top, 111, is added to get
    // page coordinates.
    const int knobCentre = 111 + controls[0].control->getKnob()->getBounds().getCentreY();
    EXPECT_EQ (mute.getCentreY(), knobCentre);
    EXPECT_EQ (mute.getWidth(), 54);
    // EQ: seven in four columns.
    EXPECT_EQ (controls[6].control->getBounds().getX(), 1236 - 292 + (280 - 224) / 2 + 6);
    // Index 10 is the fifth EQ control (6 + 4) and so the first to wrap into the second row.
    EXPECT_EQ (controls[10].control->getBounds().getY(), 171);
}

TEST_F (FxRackPageTest, TailPowerSwitchesDimTheirTabs)
{
    // Reads the dimmed flag of one tail control by its index: 0 is the first of PLACE, 6 the first
    // of EQ.
    const auto offOf = [&] (int control) { return getFlag (*page->getTailControls()[(size_t) control].control, props::moduleOff); };
    EXPECT_FALSE (offOf (0));
    set ("fx-bus-on", 0.0f);
    // Setting a parameter does not dim anything by itself; the flags follow on this call, which
    // returns true only if it changed one.
    EXPECT_TRUE (page->refreshControlStates());
    EXPECT_TRUE (offOf (0)) << "PLACE";
    EXPECT_TRUE (getFlag (*page->getBusStrip(), props::moduleOff));
    EXPECT_FALSE (page->refreshControlStates()) << "nothing more changed";

    set ("eq-on", 0.0f);
    page->refreshControlStates();
    EXPECT_TRUE (offOf (6)) << "EQ";
    // Both switches go back on before a single refresh, which must bring both tabs back in one
    // pass.
    set ("eq-on", 1.0f);
    set ("fx-bus-on", 1.0f);
    EXPECT_TRUE (page->refreshControlStates());
    EXPECT_FALSE (offOf (0));
    EXPECT_FALSE (offOf (6));
}

TEST_F (FxRackPageTest, ThePageOwnsTheRacksParameters)
{
    const auto ids = page->ownedParameterIds();
    // Each of the six slots counts its type, lane, on and note parameters plus 159 effect
    // parameters, whatever effect it holds. With "fx-chain-ab" and the three tail power switches
    // that makes 6 * 163 + 4 = 982.
    EXPECT_EQ (ids.size(), 6 * (4 + 159) + 1 + 3);
    for (const char* id : { "fx-slot1", "fx-slot6-lane", "fx-slot3-on", "fx-slot2-note", "fx-slot4-drive-mix",
                            "fx-slot6-drift-width", "fx-chain-ab", "fx-bus-on", "eq-on", "dyn-on" })
        EXPECT_TRUE (ids.contains (id)) << id;

    // With its controls and strip, every FX rack and tail parameter is reached.
    juce::Component root;
    root.addChildComponent (*page);
    const auto reached = audit::controlIds (root);
    root.removeChildComponent (page.get());
    juce::StringArray unreached;
    for (const auto& id : audit::registeredIds (*processor))
        if (test::isFxRackParameterId (id) && reached.count (id) == 0)
            unreached.add (id);
    EXPECT_TRUE (unreached.isEmpty()) << unreached.joinIntoString (", ");
    // Rules out a control that reports the placeholder id in place of a real parameter, which the
    // loop above would not notice.
    EXPECT_EQ (reached.count ("<missing>"), 0u);
}

class FxRackPageInTheEditor : public test::EditorTest
{
};

TEST_F (FxRackPageInTheEditor, TheCaptureHookShowsEachTailTab)
{
    auto& e = open();
    auto* page = e.getFxRackPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (e.runCaptureCommand ("page 2"), "ok");
    EXPECT_TRUE (page->isVisible());
    // Each step is a real change of tab, starting from 0, and all four are visited. The run ends
    // on the bus strip, so its return is checked too.
    for (int tab : { 2, 3, 1, 0 })
    {
        EXPECT_EQ (e.runCaptureCommand ("fxtail " + juce::String (tab)), "ok");
        EXPECT_EQ (page->getTailTab(), tab);
        EXPECT_EQ (page->getBusStrip()->isVisible(), tab == 0);
    }
    // An index out of range is still answered with "ok"; the page clamps it to the last tab.
    EXPECT_EQ (e.runCaptureCommand ("fxtail 9"), "ok");
    EXPECT_EQ (page->getTailTab(), 3);
}

TEST_F (FxRackPageInTheEditor, TheAuditFindsNoFxRackParameterUnreached)
{
    auto& e = open();
    const auto registered = audit::registeredIds (*processor);
    // Unlike the page's own test, this walks the whole editor's content, so the page has to be
    // reachable from there even though it was never opened.
    const auto text = audit::reachabilityText (audit::controlIds (e.getContent()), registered);
    int fxIds = 0;
    for (const auto& id : registered)
        if (test::isFxRackParameterId (id))
        {
            ++fxIds;
            // Matches a whole line with its indent and line ends. A bare search for "fx-slot1"
            // would also hit "fx-slot1-lane".
            EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
        }
    // Keeps the loop from passing with nothing to check: more than 6 * 159 = 954 ids must have
    // been tested.
    EXPECT_GT (fxIds, 6 * 159);
}
} // namespace brevalon
