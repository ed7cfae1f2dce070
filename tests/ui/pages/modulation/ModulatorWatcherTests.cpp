// The watchers, sync switches, grids and texts of the curve pages and the LFO
// settings card, on a hosted processor.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Shapes.h"
#include "engine/params/ParameterTables.h"
#include "ui/controls/Card.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/Popover.h"
#include "ui/controls/SwitchStack.h"
#include "ui/pages/modulation/ShapeCurveModels.h"

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // Searches the page's three control lists in turn and returns the first match, or nullptr if
    // the id is in none of them. The page keeps ownership, so the pointer is good only while the
    // panel lives.
    ParameterControl* controlFor (ModulatorPanel::Page& page, const juce::String& id)
    {
        for (auto* list : { &page.controls, &page.extraControls, &page.modeControls })
            for (auto& control : *list)
                if (control->parameterId() == id)
                    return control.get();
        return nullptr;
    }

    // Refreshes the control before reading its label, since the panel's timer is stopped and a
    // parameter write alone may not have reached the text yet.
    juce::String shownText (ParameterControl& control)
    {
        control.refresh ({});
        return control.getValueLabel().getText();
    }

    // Enters a value as a user would: opens the entry field, fills it without sending a change
    // message, and calls the return handler directly, so no keyboard focus is needed.
    void type (ParameterControl& control, const juce::String& text)
    {
        control.openTypedValue ({});
        ASSERT_NE (control.getValueEntry(), nullptr);
        control.getValueEntry()->setText (text, false);
        control.getValueEntry()->onReturnKey();
    }

    // A press on a switch stack's row, delivered straight to the stack.
    void pressRow (SwitchStack& stack, int row)
    {
        const auto p = stack.rowBounds (row).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        stack.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, &stack, &stack, now, p, now, 1, false });
    }

    // An editor's overlay and the panel in it.
    struct Window : juce::Component
    {
        // The panel is held by reference and belongs to the caller, so it must outlive the window.
        // The size is set after both children are added, so that resized() gives the popover the
        // full area.
        explicit Window (ModulatorPanel& p) : panel (p)
        {
            addAndMakeVisible (panel);
            addAndMakeVisible (popover);
            setSize (700, 500);
        }
        // Detaches the borrowed panel while the popover member still exists, as members are
        // destroyed after this body has run.
        ~Window() override { removeChildComponent (&panel); }
        void resized() override { popover.setBounds (getLocalBounds()); }
        ModulatorPanel& panel;
        Popover popover;
    };
} // namespace

class ModulatorWatcherTest : public test::ModulatorTest
{
};

TEST_F (ModulatorWatcherTest, APresetPickedWithTheShapeSelectorReplacesTheCurve)
{
    auto panel = makePanel (Kind::lfo);
    auto& page = panel->page (0);
    auto* selector = controlFor (page, "lfo1-wave");
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (selector->onPressed, nullptr);

    // Wave numbers list the computed shapes first and the presets after them, so the preset
    // table's index is the wave number less the computed count.
    const auto& row = shapes::presets[40 - shapes::computedCount];
    // A preset names its rate as text. The matching row in the division table is needed to work
    // out the parameter value expected below.
    int division = -1;
    for (int d = 0; d < (int) tempoDivisions.size(); ++d)
        if (juce::String (tempoDivisions[(size_t) d].name) == row.rate)
            division = d;
    ASSERT_GE (division, 0);

    set ("lfo1-sync", 0.0f);
    set ("lfo1-rate", 0.1f);
    // Sync, rate and polarity all start away from what the preset wants, so that each write it
    // makes is visible.
    set ("lfo1-unipolar", row.unipolar != 0 ? 0.0f : 1.0f);
    test::GestureCounter sync (*parameter ("lfo1-sync")), rate (*parameter ("lfo1-rate")), polarity (*parameter ("lfo1-unipolar"));
    selector->onPressed();
    // The press has to come before the change, as it is what marks the change as a user's pick.
    // 40.5 / 72 is the middle of choice 40, clear of the borders with its neighbours.
    set ("lfo1-wave", 40.5f / 72.0f);

    const auto drawn = processor.curveStore.lfoShape (0);
    const auto preset = presetShapeNodes (40);
    ASSERT_EQ (drawn.size(), preset.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE (shapes::sameNode (drawn[i], preset[i])) << i;
    EXPECT_EQ (value ("lfo1-sync"), 1.0f);
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", ((float) division + 0.5f) / 24.0f));
    EXPECT_EQ (value ("lfo1-unipolar"), row.unipolar != 0 ? 1.0f : 0.0f);
    for (auto* counter : { &sync, &rate, &polarity })
    {
        EXPECT_EQ (counter->begins, 1);
        EXPECT_TRUE (counter->balanced());
    }

    // A computed shape only replaces the nodes.
    set ("lfo1-sync", 0.0f);
    // Sync and rate are moved off the preset's values again, so a shape that wrote them would be
    // caught.
    set ("lfo1-rate", 0.1f);
    selector->onPressed();
    set ("lfo1-wave", 5.5f / 72.0f);
    EXPECT_EQ (processor.curveStore.lfoShape (0).size(), presetShapeNodes (5).size());
    EXPECT_EQ (value ("lfo1-sync"), 0.0f);
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", 0.1f));

    // Without a press (automation, a patch load) the drawn shape stays.
    const auto before = processor.curveStore.lfoShape (0);
    // The same wave value as in the first part, but with no press before it: neither the nodes nor
    // the sync switch may follow.
    set ("lfo1-wave", 40.5f / 72.0f);
    EXPECT_EQ (processor.curveStore.lfoShape (0).size(), before.size());
    EXPECT_EQ (value ("lfo1-sync"), 0.0f);
}

TEST_F (ModulatorWatcherTest, SyncedRateAndRiseShowAndTakeDivisions)
{
    auto panel = makePanel (Kind::lfo);
    auto& page = panel->page (0);
    auto* rate = page.controls.front().get();
    ASSERT_EQ (rate->parameterId(), "lfo1-rate");

    set ("lfo1-sync", 0.0f);
    // The parameter value is the same in both halves of the test; just the sync switch decides
    // whether it reads as a rate or as division row 11, \"1/4\".
    set ("lfo1-rate", 11.5f / 24.0f);
    const auto own = shownText (*rate);
    EXPECT_NE (own, "1/4");
    type (*rate, "1/4");
    EXPECT_NE (value ("lfo1-rate"), held ("lfo1-rate", 11.5f / 24.0f)) << "free: the parameter's own reading";

    set ("lfo1-sync", 1.0f);
    set ("lfo1-rate", 11.5f / 24.0f);
    EXPECT_EQ (shownText (*rate), "1/4");
    // Typed text may vary in case and spacing, and a dotted note may end in \"d\" or in a dot.
    // Each entry lands in the middle of its row: \"1/8d\" is row 12, so 12.5 / 24, about 0.521.
    const std::pair<const char*, int> typed[] { { "1/8d", 12 }, { "2 bars", 4 }, { "1 / 4", 11 }, { "1/4.", 9 } };
    for (const auto& [text, row] : typed)
    {
        SCOPED_TRACE (text);
        test::GestureCounter gestures (*parameter ("lfo1-rate"));
        type (*rate, text);
        EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", ((float) row + 0.5f) / 24.0f));
        EXPECT_TRUE (gestures.balanced());
    }

    auto lfo2 = makePanel (Kind::lfo);
    auto* rise = controlFor (lfo2->page (1), "lfo2-rise");
    ASSERT_NE (rise, nullptr);
    // The rise follows its own sync switch and its own scale: 0.5 reads as \"4 BAR\", whereas on
    // the rate's 24 rows 0.5 would be row 12, the dotted eighth.
    set ("lfo2-rise", 0.5f);
    set ("lfo2-rise-sync", 0.0f);
    EXPECT_NE (shownText (*rise), "4 BAR");
    set ("lfo2-rise-sync", 1.0f);
    EXPECT_EQ (shownText (*rise), "4 BAR");
}

TEST_F (ModulatorWatcherTest, EnvelopeTimesShowDivisionsWhileSynced)
{
    auto panel = makePanel (Kind::envelope);
    auto& page = panel->page (pageTitled (*panel, "ENV 1"));
    auto* attack = controlFor (page, "modenv1-attack");
    auto* sustain = controlFor (page, "modenv1-sustain");
    ASSERT_NE (attack, nullptr);
    ASSERT_NE (sustain, nullptr);
    // The same 12.5 / 24 means a dotted eighth on an LFO rate, because envelope times run through
    // the division table backwards.
    set ("modenv1-attack", 12.5f / 24.0f);
    set ("modenv1-sync", 0.0f);
    EXPECT_NE (shownText (*attack), "1/4");
    set ("modenv1-sync", 1.0f);
    EXPECT_EQ (shownText (*attack), "1/4") << "row 23 - 12";
    // Sustain is a level, not a time, so the sync switch must not turn its text into a division.
    EXPECT_NE (shownText (*sustain), "1/4");
    ASSERT_EQ (page.curveKnobs.size(), 3u);
    EXPECT_EQ (page.curveKnobs[2]->parameterId(), "modenv1-curve-release");
    ASSERT_NE (page.gridStepper, nullptr);
    EXPECT_TRUE (page.gridStepper->envelopeMode);
    panel->selectPage (pageTitled (*panel, "ENV 1"), false);
    EXPECT_TRUE (page.gridStepper->isSynced());
}

TEST_F (ModulatorWatcherTest, SyncSwitchesConvertAsOneGestureEach)
{
    // LFO: 2 Hz free becomes "1/4" at 120 BPM.
    auto lfos = makePanel (Kind::lfo, { 0, 0, 618, 406 });
    // The stacks are found by position, so the id is asserted before use. The panel is 406 px high
    // because short panels hide the rise and voice stacks pressed further down.
    auto& stack = *lfos->page (0).switchStacks[2];
    ASSERT_EQ (stack.entries.front().parameterId, "lfo1-sync");
    set ("lfo1-sync", 0.0f);
    set ("lfo1-rate", std::log (200.0f) / std::log (6000.0f));
    test::GestureCounter sync (*parameter ("lfo1-sync")), rate (*parameter ("lfo1-rate"));
    // One press both flips the switch and converts the rate. The free value stands for 2 Hz, a 0.5
    // s period, which becomes row 11 of the divisions.
    pressRow (stack, 0);
    EXPECT_EQ (value ("lfo1-sync"), 1.0f);
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", 11.5f / 24.0f));
    EXPECT_EQ (sync.begins, 1);
    // Sync and rate are separate parameters, so each must have its own single, closed gesture for
    // the host to record.
    EXPECT_EQ (rate.begins, 1);
    EXPECT_TRUE (sync.balanced() && rate.balanced());

    // Envelope: 0.5 s free becomes "1/4".
    auto envelopes = makePanel (Kind::envelope);
    auto& envStack = *envelopes->page (pageTitled (*envelopes, "ENV 1")).switchStacks[1];
    ASSERT_EQ (envStack.entries.front().parameterId, "modenv1-sync");
    set ("modenv1-sync", 0.0f);
    set ("modenv1-attack", curves::secondsToNormalised (0.5f));
    test::GestureCounter attack (*parameter ("modenv1-attack"));
    pressRow (envStack, 0);
    EXPECT_EQ (value ("modenv1-sync"), 1.0f);
    EXPECT_FLOAT_EQ (value ("modenv1-attack"), held ("modenv1-attack", 12.5f / 24.0f));
    EXPECT_EQ (attack.begins, 1);
    EXPECT_TRUE (attack.balanced());

    // The other switches only flip their parameter.
    const std::pair<size_t, const char*> others[] { { 3, "lfo1-unipolar" }, { 4, "lfo1-rise-sync" }, { 5, "lfo1-voice" } };
    for (const auto& [slot, id] : others)
    {
        auto& s = *lfos->page (0).switchStacks[slot];
        EXPECT_EQ (s.entries.front().parameterId, id);
        EXPECT_TRUE ((bool) s.getProperties()["flatFields"]);
        // Starts from off, so that one press must leave the switch at 1.
        set (id, 0.0f);
        test::GestureCounter g (*parameter (id));
        pressRow (s, 0);
        EXPECT_EQ (value (id), 1.0f) << id;
        EXPECT_EQ (g.begins, 1);
        EXPECT_TRUE (g.balanced());
    }
}

TEST_F (ModulatorWatcherTest, EveryIdTheBuildersFormIsInTheLayout)
{
    juce::StringArray missing;
    // Collects the unknown ids instead of failing at the first, so that one run reports the whole
    // list.
    const auto check = [&] (const juce::String& id)
    {
        if (parameter (id) == nullptr)
            missing.add (id);
    };
    for (int e = 0; e < envelopeCount; ++e)
    {
        // The first column of the table is the id prefix to which the envelope suffixes are added.
        const juce::String p = envelopeIdTable[e][0];
        for (const char* suffix : { "-sync", "-curve-attack", "-curve-decay", "-curve-release" })
            check (p + suffix);
    }
    for (const char* id : { "env-grid", "env-grid-down", "env-snap" })
        check (id);
    for (int n = 1; n <= 6; ++n)
    {
        const juce::String L = "lfo" + juce::String (n);
        for (const char* suffix : { "-wave", "-rate", "-sync", "-phase", "-delay", "-rise", "-smooth", "-amount", "-unipolar",
                                    "-direction", "-grid", "-grid-down", "-levels", "-rise-sync", "-voice", "-snap", "-trigger" })
            check (L + suffix);
    }
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString (", ");

    // Each switch stack, grid stepper and the panel name what they drive.
    auto lfos = makePanel (Kind::lfo);
    EXPECT_EQ (lfos->page (2).switchStacks[4]->ownedParameterIds(), juce::StringArray { "lfo3-rise-sync" });
    EXPECT_EQ (lfos->page (2).gridStepper->ownedParameterIds(), juce::StringArray ({ "lfo3-grid", "lfo3-grid-down" }));
    // The LFO panel answers for the ids of its pages, including those not shown: LFO 6 is listed
    // while another page is current.
    EXPECT_TRUE (lfos->ownedParameterIds().contains ("lfo6-snap"));
    auto envelopes = makePanel (Kind::envelope);
    // The envelope pages share one snap parameter, so the panel lists it once.
    EXPECT_EQ (envelopes->ownedParameterIds(), juce::StringArray { "env-snap" });
}

TEST_F (ModulatorWatcherTest, TheSettingsCardOfShortPanels)
{
    auto panel = makePanel (Kind::lfo, { 0, 0, 618, 300 });
    // Declared after the panel so that it is destroyed first and can still detach it.
    Window window (*panel);
    panel->selectPage (2, false);
    // Page 2 is LFO 3. The order here is also the order in which the card must show the controls,
    // as the walk below compares the two lists in sequence.
    EXPECT_EQ (panel->lfoPopoverIds (2), juce::StringArray ({ "lfo3-rise-sync", "lfo3-voice", "lfo3-grid", "lfo3-grid-down" }));

    auto card = panel->buildLfoPopover();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getTitle(), "LFO 3");
    juce::StringArray ids;
    for (const auto& row : card->getRows())
        for (const auto& cell : row)
        {
            // Visits a cell's component and its children at any depth, since the parameter owner
            // may be nested inside a wrapper. It is a std::function because it calls itself.
            std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
            {
                if (auto* owner = dynamic_cast<audit::OwnsParameters*> (&c))
                    ids.addArray (owner->ownedParameterIds());
                for (auto* child : c.getChildren())
                    walk (*child);
            };
            walk (*cell.component);
        }
    EXPECT_EQ (ids, juce::StringArray ({ "lfo3-rise-sync", "lfo3-voice", "lfo3-grid", "lfo3-grid-down" }));

    auto& glyph = panel->getMoreGlyph();
    EXPECT_TRUE (glyph.isVisible());
    // At 300 px the card stands in for the rise switch, so the page's own stack is hidden.
    EXPECT_FALSE (panel->page (2).switchStacks[4]->isVisible());
    glyph.open();
    ASSERT_TRUE (window.popover.isShowing (&glyph));

    // 300 px is below the 318 px limit and 320 px above it, so this one resize moves the controls
    // from the card back onto the page while the card is open.
    panel->setSize (618, 320);
    EXPECT_FALSE (window.popover.isShowing (&glyph)) << "growing past 318 px dismisses the card";
    EXPECT_FALSE (glyph.isVisible());
    EXPECT_TRUE (panel->page (2).switchStacks[4]->isVisible());
    EXPECT_TRUE (panel->page (2).switchStacks[5]->isVisible());
    EXPECT_TRUE (panel->page (2).gridStepper->isVisible());

    // Shrinking again has to restore the glyph and hide the stack, so the layout depends on the
    // current height and not on what was shown before.
    panel->setSize (618, 300);
    EXPECT_TRUE (glyph.isVisible());
    EXPECT_FALSE (panel->page (2).switchStacks[4]->isVisible());

    auto trackers = makePanel (Kind::tracker, { 0, 0, 1236, 230 });
    // The height is 230 px, well under the limit, so it is the kind of page and not the size that
    // keeps the glyph away.
    EXPECT_FALSE (trackers->getMoreGlyph().isVisible());
    EXPECT_TRUE (trackers->lfoPopoverIds (1).isEmpty());
    auto envelopes = makePanel (Kind::envelope);
    EXPECT_FALSE (envelopes->getMoreGlyph().isVisible());
    EXPECT_FALSE (envelopes->isLfoPage (0));
}
} // namespace brevalon
