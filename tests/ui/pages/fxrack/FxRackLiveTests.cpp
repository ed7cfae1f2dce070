// The FX page following the rack: controls rebuilt when a slot changes from
// outside, their dimmed and accent state, the "Stereo" card of DELAY, the
// level traces and pictures, and the page timer's rates and animations.

#include "FxRackTestSupport.h"

#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/Graph.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/fxrack/FxControlSpecs.h"
#include "ui/pages/fxrack/FxPictures.h"

namespace brevalon
{
namespace
{
    std::set<int> liveRowsOf (const std::vector<juce::Component*>& controls, std::map<int, int>* counts = nullptr)
    {
        std::set<int> rows;
        for (auto* c : controls)
        {
            rows.insert (c->getY());
            if (counts != nullptr)
                ++(*counts)[c->getY()];
        }
        return rows;
    }

    std::vector<juce::Component*> liveGrid (const FxRackPage& page)
    {
        std::vector<juce::Component*> list;
        for (auto* v : { &page.getEditorSwitches(), &page.getEditorControls() })
            for (auto& c : *v)
                if (c != nullptr)
                    list.push_back (c.get());
        return list;
    }
} // namespace

// A page on the desktop (its timer works only while it shows), with a
// hand-moved clock.
class FxRackLiveTest : public test::FxRackPageTest
{
protected:
    FxRackLiveTest()
    {
        test::ManualClock::nowMs = 1000.0;
        ease::clockMs = &test::ManualClock::read;
        frameRateChoice = 1;
    }
    ~FxRackLiveTest() override
    {
        if (page != nullptr && page->isOnDesktop())
            page->removeFromDesktop();
        frameRateChoice = 1;
    }

    void show (int height)
    {
        page->setSize (pageWidth, height);
        ASSERT_TRUE (test::showOnDesktop (*page, 0));
    }

    // One timer tick, the clock moved by ms first.
    void tick (double ms = 40.0)
    {
        test::ManualClock::nowMs += ms;
        page->timerCallback();
    }

    // The page's pending repaints painted, its own timer kept still.
    void flush()
    {
        page->stopTimer();
        test::pumpMessages (60);
    }
};

TEST_F (FxRackLiveTest, SlotsSetFromTheHostRebuildTheControlsAtTheNextTick)
{
    show (tallHeight);
    setSlot (0, 9);  // DELAY
    setSlot (1, 14); // EQ
    setSlot (2, 1);  // DRIVE
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE (page->getSlotControls (s).empty() || s != 0) << s;
    tick();

    // Three quick knobs per card, the first three of the editor order.
    for (int s = 0; s < 3; ++s)
    {
        const int type = page->slotType (s);
        const auto& controls = page->getSlotControls (s);
        ASSERT_EQ (controls.size(), 3u) << s;
        const auto specs = fxrack::slotControlSpecs (s, type);
        const auto order = fxrack::editorControlOrder (type, 0).first;
        for (size_t j = 0; j < 3; ++j)
        {
            EXPECT_EQ (controls[j]->parameterId(), juce::String (specs[(size_t) order[j]].parameterId)) << s;
            EXPECT_TRUE (controls[j]->isVisible());
            // On a tall page they sit at the card's foot, under the picture.
            EXPECT_EQ (controls[j]->getY(), page->slotBounds (s).getBottom() - 59);
        }
    }
    EXPECT_TRUE (page->getSlotControls (3).empty());

    // The editor shows slot 1 (DELAY): its nine controls after its two switches.
    EXPECT_EQ (page->activeSlot(), 0);
    EXPECT_EQ (page->getEditorControls().size(), 9u);
    EXPECT_EQ (page->getEditorSwitches().size(), 2u);
    std::map<int, int> perRow;
    EXPECT_TRUE (page->getMoreGlyph().isVisible());

    // A rebuild for the same slot keeps the same control objects.
    std::vector<const ParameterControl*> before;
    for (auto& c : page->getEditorControls())
        before.push_back (c.get());
    page->rebuildEditorControls();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (page->getEditorControls()[i].get(), before[i]) << i;

    // EQ's nine knobs lay out 5 + 4 in the 336 px grid.
    page->selectSlot (1);
    tick();
    page->rebuildEditorControls();
    EXPECT_EQ (page->getEditorControls().size(), 9u);
    EXPECT_TRUE (page->getEditorSwitches().empty());
    perRow.clear();
    const auto rows = liveRowsOf (liveGrid (*page), &perRow);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (perRow[*rows.begin()], 5);
    EXPECT_EQ (perRow[*rows.rbegin()], 4);
    EXPECT_EQ (*rows.rbegin() - *rows.begin(), 60);
    EXPECT_FALSE (page->getMoreGlyph().isVisible());

    // Removing every effect clears the editor and hides the glyph.
    for (int s = 0; s < 3; ++s)
        setSlot (s, 0);
    tick();
    EXPECT_TRUE (page->getEditorControls().empty());
    EXPECT_TRUE (page->getSlotControls (0).empty());
    EXPECT_FALSE (page->getMoreGlyph().isVisible());
}

TEST_F (FxRackLiveTest, TheStereoCardOpensForDelayAndClosesForAnotherEffect)
{
    juce::Component root;
    root.setSize (pageWidth, tallHeight);
    Popover popover;
    root.addAndMakeVisible (*page);
    root.addAndMakeVisible (popover);
    page->setBounds (root.getLocalBounds());
    popover.setBounds (root.getLocalBounds());
    ASSERT_TRUE (test::showOnDesktop (root, 0));

    setSlot (0, 9);
    setSlot (1, 4);
    tick();
    auto& glyph = page->getMoreGlyph();
    ASSERT_TRUE (glyph.isVisible());
    glyph.open();
    ASSERT_TRUE (glyph.isOpen());
    auto* card = popover.getContent();
    ASSERT_NE (card, nullptr);
    int knobs = 0;
    for (auto* child : card->getChildren())
        if (auto* control = dynamic_cast<ParameterControl*> (child))
        {
            ++knobs;
            EXPECT_TRUE (getFlag (*control, props::lampRing));
            EXPECT_EQ (colourProperty (*control, props::dialInk).value_or (juce::Colours::black), page->slotAccentColour (0));
        }
    EXPECT_EQ (knobs, 4);

    page->selectSlot (1);
    tick();
    EXPECT_FALSE (glyph.isOpen());
    EXPECT_FALSE (glyph.isVisible());
    EXPECT_EQ (popover.getContent(), nullptr);
    root.removeAllChildren();
}

TEST_F (FxRackLiveTest, DimmingAndAccentsFollowTheSlotsAndTheTailPowerSwitches)
{
    show (tallHeight);
    setSlot (0, 1);
    setSlot (1, 4, 1);
    tick();
    const auto offOf = [] (const juce::Component& c) { return getFlag (c, props::moduleOff); };
    for (auto& c : page->getSlotControls (0))
    {
        EXPECT_FALSE (offOf (*c));
        EXPECT_EQ (panelAccentOf (*c), page->slotAccentColour (0));
        EXPECT_EQ (colourProperty (*c, props::dialInk).value_or (juce::Colours::black), page->slotAccentColour (0));
        EXPECT_TRUE (getFlag (*c, props::lampRing));
    }

    // Slot 1 off; lane A's slot silent with the bus.
    set ("fx-slot1-on", 0.0f);
    set ("fx-bus-on", 0.0f);
    tick();
    for (auto& c : page->getSlotControls (0))
        EXPECT_TRUE (offOf (*c));
    for (auto& c : page->getSlotControls (1))
        EXPECT_TRUE (offOf (*c));
    for (auto& c : page->getEditorControls())
    {
        if (c != nullptr)
        {
            EXPECT_TRUE (offOf (*c));
        }
    }
    EXPECT_TRUE (offOf (*page->getBusStrip()));

    // Each tail tab is dimmed by its own power switch, DYN by "dyn-on" too.
    const auto tabOff = [&] (FxRackPage::TailTab tab)
    {
        bool all = true;
        for (auto& tc : page->getTailControls())
            if (tc.tab == tab)
                all = all && offOf (*tc.control);
        return all;
    };
    const auto tabOn = [&] (FxRackPage::TailTab tab)
    {
        bool none = true;
        for (auto& tc : page->getTailControls())
            if (tc.tab == tab)
                none = none && ! offOf (*tc.control);
        return none;
    };
    set ("fx-bus-on", 1.0f);
    set ("eq-on", 1.0f);
    set ("dyn-on", 0.0f);
    tick();
    EXPECT_TRUE (tabOn (FxRackPage::TailTab::place));
    EXPECT_TRUE (tabOn (FxRackPage::TailTab::eq));
    EXPECT_TRUE (tabOff (FxRackPage::TailTab::dyn));
    set ("dyn-on", 1.0f);
    set ("eq-on", 0.0f);
    tick();
    EXPECT_TRUE (tabOn (FxRackPage::TailTab::dyn));
    EXPECT_TRUE (tabOff (FxRackPage::TailTab::eq));
    EXPECT_FALSE (page->refreshControlStates()); // nothing changed since the tick
}

TEST_F (FxRackLiveTest, QuickKnobsOfANarrowCardStartLeftOfIt)
{
    setSlot (0, 1);
    page->setSize (910, compactHeight);
    page->rebuildSlotControls();
    const auto card = page->slotBounds (0);
    ASSERT_EQ (card.getWidth(), 150);
    const auto& controls = page->getSlotControls (0);
    ASSERT_EQ (controls.size(), 3u);
    EXPECT_EQ (controls[0]->getX(), card.getX() - 9);
    EXPECT_EQ (controls[2]->getX(), card.getX() - 9 + 112);
    EXPECT_EQ (controls[0]->getY(), card.getY() + 19); // compact: under the title row
    EXPECT_EQ (controls[0]->getWidth(), 56);
}

TEST_F (FxRackLiveTest, OnlyChangedOrMovingPicturesAreRepainted)
{
    show (tallHeight);
    setSlot (0, 11); // CONV, still
    setSlot (1, 1);  // DRIVE, moving
    tick();
    tick();
    // Every eased part of the page comes to rest (the easing steps by the
    // clock, at most 100 ms a step).
    for (int i = 0; i < 40; ++i)
    {
        test::ManualClock::nowMs += 100.0;
        test::pumpMessages (10);
    }
    flush();

    const int conv = page->slotTracePaintCount (0), drive = page->slotTracePaintCount (1);
    tick();
    flush();
    EXPECT_EQ (page->slotTracePaintCount (0), conv);
    EXPECT_GT (page->slotTracePaintCount (1), drive);

    // A knob of the still picture repaints it once.
    set ("fx-slot1-convolution-size", 0.9f);
    tick();
    flush();
    EXPECT_GT (page->slotTracePaintCount (0), conv);
    const int afterKnob = page->slotTracePaintCount (0);
    tick();
    flush();
    EXPECT_EQ (page->slotTracePaintCount (0), afterKnob);

    // So does a level.
    processor->meters.levels[12].store (0.3f);
    tick();
    flush();
    EXPECT_GT (page->slotTracePaintCount (0), afterKnob);
}

TEST_F (FxRackLiveTest, TimerRatesGlowAndPulse)
{
    show (compactHeight);
    setSlot (0, 1);
    tick();
    EXPECT_EQ (page->getTimerInterval(), 83);

    // A glow runs the frame rate and ends after 200 ms, back to 83 ms.
    page->startGlow (0);
    EXPECT_EQ (page->getTimerInterval(), 1000 / 60);
    tick (100.0);
    EXPECT_NEAR (page->getGlowLevel(), 0.5f, 1.0e-4f);
    EXPECT_EQ (page->getTimerInterval(), 1000 / 60);
    tick (100.0);
    EXPECT_EQ (page->getGlowLevel(), 0.0f);
    EXPECT_EQ (page->getGlowTarget(), -1);
    EXPECT_EQ (page->getTimerInterval(), 83);

    // A pulse ends after 800 ms (steps of at most 100 ms count).
    set ("fx-slot1-on", 0.0f);
    page->flashSlot (0);
    EXPECT_EQ (page->getPulseTarget(), 0);
    for (int i = 0; i < 7; ++i)
        tick (150.0);
    EXPECT_NEAR (page->getPulseLevel(), 0.125f, 1.0e-4f);
    tick (100.0);
    EXPECT_EQ (page->getPulseLevel(), 0.0f);
    EXPECT_EQ (page->getPulseTarget(), -1);
    EXPECT_EQ (page->getTimerInterval(), 83);

    // Tall: 33 ms, the frame rate while a glow runs, 33 ms again after it.
    page->setSize (pageWidth, tallHeight);
    tick();
    EXPECT_EQ (page->getTimerInterval(), 33);
    frameRateChoice = 2;
    page->startGlow (0);
    EXPECT_EQ (page->getTimerInterval(), 1000 / 120);
    tick (100.0);
    tick (100.0);
    EXPECT_EQ (page->getTimerInterval(), 33);
    tick();
    EXPECT_EQ (page->getTimerInterval(), 33);
}

TEST_F (FxRackLiveTest, TracesTakeTheMetersAndClearOnALayoutSwitch)
{
    show (tallHeight);
    setSlot (0, 1);
    setSlot (1, 4);
    setSlot (2, 9, 1);
    tick();
    processor->meters.levels[12].store (0.5f);
    processor->meters.levels[13].store (2.0f); // clamped
    processor->meters.levels[14].store (0.001f);
    processor->meters.levels[10].store (0.25f);
    processor->meters.levels[11].store (1.0f);
    tick();
    const float half = (20.0f * std::log10 (0.5f) + 48.0f) / 48.0f;
    EXPECT_NEAR (page->traceLevel (0, 119), half, 1.0e-5f);
    EXPECT_EQ (page->traceLevel (0, 118), 0.0f);
    EXPECT_EQ (page->traceLevel (1, 119), 1.0f);
    EXPECT_EQ (page->traceLevel (2, 119), 0.0f); // -60 dB is under the floor
    EXPECT_NEAR (page->traceLevel (6, 119), (20.0f * std::log10 (0.25f) + 48.0f) / 48.0f, 1.0e-5f);
    EXPECT_EQ (page->traceLevel (7, 119), 1.0f);
    EXPECT_NEAR (page->traceLevel (0, 119, 0.5f), half * 0.5f, 1.0e-5f);
    // An empty slot records 0 whatever its meter says.
    processor->meters.levels[15].store (0.7f);
    tick();
    EXPECT_EQ (page->traceLevel (3, 119), 0.0f);
    EXPECT_NEAR (page->traceLevel (0, 118), half, 1.0e-5f); // it scrolled

    // The Series trace follows the last active Series slot.
    EXPECT_EQ (page->seriesTraceSlot(), 1);
    set ("fx-slot2-on", 0.0f);
    EXPECT_EQ (page->seriesTraceSlot(), 0);
    set ("fx-slot1-on", 0.0f);
    EXPECT_EQ (page->seriesTraceSlot(), -1);

    // Compact freezes and clears them; tall again starts from nothing.
    page->setSize (pageWidth, compactHeight);
    for (int ring = 0; ring < 8; ++ring)
        for (int j = 0; j < 120; ++j)
            ASSERT_EQ (page->traceLevel (ring, j), 0.0f) << ring;
    tick();
    EXPECT_EQ (page->traceLevel (6, 119), 0.0f);
    page->setSize (pageWidth, tallHeight);
    tick();
    EXPECT_GT (page->traceLevel (6, 119), 0.0f);
    EXPECT_EQ (page->traceLevel (6, 118), 0.0f);
}

TEST_F (FxRackLiveTest, LevelsComeFromTheProcessorWhileItRenders)
{
    show (tallHeight);
    processor->setNonRealtime (true);
    setSlot (0, 1); // DRIVE on Series
    Graph graph;
    graph.buildDefault (processor->parameters);
    processor->publishPatchGraph (graph);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        midi.clear();
    }
    const float level = processor->meters.levels[12].load();
    ASSERT_GT (level, 0.01f);
    tick();
    EXPECT_NEAR (page->traceLevel (0, 119),
                 juce::jlimit (0.0f, 1.0f, (std::max (20.0f * std::log10 (std::min (level, 1.0f)), -48.0f) + 48.0f) / 48.0f),
                 1.0e-5f);
}

class FxRackLiveInTheEditor : public test::EditorTest
{
};

TEST_F (FxRackLiveInTheEditor, TheTallPageAndAnUndoThatChangesASlot)
{
    auto& e = open();
    auto* page = e.getFxRackPage();
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (test::showOnDesktop (e, juce::ComponentPeer::windowHasTitleBar)) << "the window did not show";
    auto* slot = processor->parameters.getParameter ("fx-slot1");
    slot->setValueNotifyingHost (test::typeValue (9));
    EXPECT_EQ (e.runCaptureCommand ("raise 1"), "ok");
    EXPECT_EQ (e.runCaptureCommand ("page 2"), "ok");
    page->timerCallback();
    EXPECT_GT (page->getHeight(), 318);
    EXPECT_EQ (page->getSlotControls (0).size(), 3u);
    EXPECT_EQ (page->getEditorControls().size(), 9u);
    EXPECT_FALSE (page->slotTraceBounds (0).isEmpty());

    // An edit on the page, then undone in the editor: the next tick rebuilds.
    tick (1 + BrevalonEditor::settleTicksAfterChange);
    page->chooseSlotEffect (0, 14);
    tick (1 + BrevalonEditor::settleTicksAfterChange);
    page->timerCallback();
    EXPECT_EQ (page->getSlotControls (0)[0]->parameterId(), "fx-slot1-eq-sub");
    e.undo();
    EXPECT_EQ (page->slotType (0), 9);
    page->timerCallback();
    ASSERT_EQ (page->getSlotControls (0).size(), 3u);
    EXPECT_EQ (page->getSlotControls (0)[0]->parameterId(), "fx-slot1-delay-time");
    EXPECT_EQ (page->getEditorControls().size(), 9u);
}
} // namespace brevalon
