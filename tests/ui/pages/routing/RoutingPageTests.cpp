// The routing page base: mouse editing of value bars, chips and toggles as host
// gestures, typed values, relayout, the dropping of modulation sources, the
// timer and the painting of regions.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/RoutingPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace brevalon
{
namespace
{
    // The region ids of the test page.
    enum Id
    {
        // The ids start at 1, clear of the -1 that the base gives for a region without an id or
        // for no region. Lookups, commands and value writes are checked by these ids, so they must
        // differ from each other within one layout.
        cutoffBar = 1,
        panBar,
        chip,
        command,
        resBar,
        typedBar,
        lowerCandidate,
        upperCandidate
    };

    // A page whose layout a test writes, recording what the base tells it.
    class TestPage : public RoutingPage
    {
    public:
        using RoutingPage::RoutingPage;

        using RoutingPage::addChipRegion;
        using RoutingPage::addCommandRegion;
        using RoutingPage::addParameterRegion;
        using RoutingPage::addToggleRegion;
        using RoutingPage::addValueRegion;
        using RoutingPage::bindingFor;
        using RoutingPage::findRegion;
        using RoutingPage::setCentredText;
        using RoutingPage::setPlain;
        using RoutingPage::setShownValue;
        using RoutingPage::setTextInside;

        // Run by layoutRegions each time the page lays itself out. Assigning a new function
        // changes nothing until the next resized() call, so the tests call that after swapping it
        // or after changing a variable it reads.
        std::function<void (TestPage&, juce::Rectangle<float>)> layout;
        std::vector<int> commands;
        // Holds each call of setRegionValue in order, the refused ones too, so a test can see what
        // the base offered and not just what was kept.
        std::vector<std::pair<int, float>> values;
        // The ids whose values the page takes itself.
        std::vector<int> takes;
        std::vector<int> defaultsAsked;
        // The answer of regionDefaultValue for any region; 0.5 is the centre of the pan bar.
        float ownDefault = 0.5f;
        int ticks = 0;
        // The answer of tick(); true asks the base for a repaint even when no shown value has
        // moved.
        bool tickAsks = false;
        int paints = 0;

    protected:
        void layoutRegions (const juce::Rectangle<float>& area) override
        {
            // The page exists before a test or the fixture has given it a layout, and calling an
            // empty std::function throws.
            if (layout != nullptr)
                layout (*this, area);
        }
        void paintContent (juce::Graphics&) override { ++paints; }
        void handleRegionCommand (int id) override { commands.push_back (id); }
        bool setRegionValue (int id, float value) override
        {
            // Recorded before the decision below, so a refused write still leaves an entry.
            values.emplace_back (id, value);
            if (std::find (takes.begin(), takes.end(), id) == takes.end())
                return false;
            // The base does not store the value by itself here: a page that accepts a write has to
            // put it into its region, or findRegion would still give the old one.
            setShownValue (id, value);
            return true;
        }
        float regionDefaultValue (int id) override
        {
            defaultsAsked.push_back (id);
            return ownDefault;
        }
        bool tick() override
        {
            ++ticks;
            return tickAsks;
        }
    };

    // Value bars 200 px wide: a percent readout of 34 px leaves a bar of 166 px
    // and an active width of 163 px from x + 1.5.
    constexpr float barX = 10.0f, barWidth = 200.0f, activeWidth = 163.0f;

    // The order of the calls fixes the indices: cutoff bar 0, pan bar 1, chip 2, toggle 3, command
    // 4, res bar 5, typed bar 6. Tests read regions by these numbers, so a new region belongs at
    // the end, and the expected count of 7 changes with it. The cutoff parameter has two bars on
    // purpose, one with a percent readout and one with the parameter's own text.
    void standardLayout (TestPage& page, juce::Rectangle<float>)
    {
        page.addParameterRegion ({ barX, 10, barWidth, 20 }, page.bindingFor ("cutoff"), {}, cutoffBar, ValueFormat::percent);
        page.addValueRegion ({ barX, 40, barWidth, 20 }, 0.25f, {}, panBar, ValueFormat::pan);
        page.addChipRegion ({ 240, 10, 60, 20 }, "Chip", chip, false, {});
        page.addToggleRegion ({ 240, 40, 60, 20 }, "On", page.bindingFor ("osc1-on"), {});
        page.addCommandRegion ({ 240, 70, 60, 20 }, command);
        page.addParameterRegion ({ barX, 70, barWidth, 20 }, page.bindingFor ("res"), {}, resBar, ValueFormat::percent);
        page.addParameterRegion ({ barX, 100, barWidth, 20 }, page.bindingFor ("cutoff"), {}, typedBar, ValueFormat::parameterText);
    }

    // Owns a processor and a page laid out by standardLayout at 320 by 140, and gives the helpers
    // that turn bar values into mouse points and expected parameter values. Tests with another
    // layout replace page.layout and call resized().
    class RoutingPageTest : public test::UiTest
    {
    protected:
        RoutingPageTest()
        {
            // A static setting that outlives a single test. The expected drag values below are
            // worked out in pixels for sensitivity 1, so it is set again for each test.
            DragPointer::applySensitivity (1);
            // Set before setSize, because the resize is what runs the layout; the other way round
            // the page would start without regions.
            page.layout = standardLayout;
            page.setSize (320, 140);
        }
        // The current modifiers are global in JUCE, so a Ctrl, Alt or Shift used by one test would
        // otherwise still be held in the next.
        ~RoutingPageTest() override { juce::ModifierKeys::currentModifiers = {}; }

        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        // The value a bound bar shows for a pointer value: the parameter's
        // range snaps it.
        static float snapped (juce::RangedAudioParameter& p, float v)
        {
            // Clamps first, since a drag can run past either end, then goes to the parameter's own
            // units, snaps there and comes back. Comparing with the raw pointer value would fail
            // for a parameter whose range has steps.
            const auto& range = p.getNormalisableRange();
            return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));
        }

        // Takes the top of a 20 px high bar and a value, and gives the point at half its height.
        // For v = 0.25 the x is 10 + 1.5 + 0.25 * 163 = 52.25.
        static juce::Point<float> onBar (float y, float v) { return { barX + 1.5f + v * activeWidth, y + 10.0f }; }

        // Commits a text in the open value box.
        void commit (const juce::String& text)
        {
            // A failed ASSERT leaves just this helper, not the calling test. Setting the text
            // sends no change message, and the return key handler is then called directly, so the
            // box must not be used after the messages have been pumped.
            auto* box = page.getValueEntry();
            ASSERT_NE (box, nullptr);
            box->setText (text, false);
            box->onReturnKey();
            test::pumpMessages (20); // the box closes
        }

        // The source component is null: these drags are told apart by their text and position
        // alone.
        static juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& text, juce::Point<int> at)
        {
            return { juce::var (text), nullptr, at };
        }

        // Declared before the page, which takes a reference to it, so that it is built first and
        // destroyed last.
        BrevalonProcessor processor;
        TestPage page { processor };
    };

} // namespace

//==============================================================================
TEST_F (RoutingPageTest, ClickAtEitherEndThenDragRelativeWithShiftAndWithinOneBarWidth)
{
    test::OnScreen screen (page);
    auto& cutoff = parameter ("cutoff");
    // Starting from 0.5 makes both end clicks real changes. The counter is created after this
    // write, so the write is not counted.
    cutoff.setValueNotifyingHost (0.5f);
    test::GestureCounter g (cutoff);

    // The active part runs from 11.5 to 174.5. This click at 10.5 and the next one at 175 lie just
    // outside it but still on the bar, so they have to clamp to exactly 0 and 1.
    test::click (page, { barX + 0.5f, 20.0f });
    EXPECT_EQ (cutoff.getValue(), 0.0f);
    test::click (page, { barX + 165.0f, 20.0f });
    EXPECT_EQ (cutoff.getValue(), 1.0f);

    // Press at 0.25 of the bar, then drag 100 px with Shift: a tenth of it.
    const auto start = onBar (10.0f, 0.25f);
    test::press (page, start);
    EXPECT_NEAR (cutoff.getValue(), snapped (cutoff, 0.25f), 1.0e-6f);
    // With Shift the 100 px count as 10, so the value moves by 10 / 163, about 0.061, from 0.25 to
    // about 0.311 before snapping.
    test::drag (page, start, start.translated (100.0f, 0.0f), juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (cutoff.getValue(), snapped (cutoff, 0.25f + 10.0f / activeWidth), 1.0e-4f);
    test::release (page, start, start.translated (100.0f, 0.0f));

    // Far to the right, then back: the pointer went no further than one bar
    // width, so coming back 200 px leaves the value near its start.
    test::press (page, start);
    // The 400 px are held at one active width, 163 px. Going back 200 px then leaves 163 - 200 =
    // -37 px from the start, which gives 0.25 - 37 / 163, about 0.023. Without that limit the
    // pointer would still be 200 px to the right and the bar would stay at 1.
    test::drag (page, start, start.translated (400.0f, 0.0f));
    EXPECT_EQ (cutoff.getValue(), 1.0f);
    test::drag (page, start, start.translated (200.0f, 0.0f));
    EXPECT_NEAR (cutoff.getValue(), snapped (cutoff, 0.25f + (activeWidth - 200.0f) / activeWidth), 1.0e-4f);
    test::release (page, start, start.translated (200.0f, 0.0f));

    EXPECT_EQ (g.begins, g.changes) << "one gesture for each change";
    EXPECT_EQ (g.ends, g.changes);
    EXPECT_EQ (g.changes, 7); // two clicks, two presses, three drag steps
    EXPECT_TRUE (g.balanced()) << g.changesOutsideGesture << " changes outside a gesture";
    EXPECT_EQ (page.dragIndexNow(), -1);
}

TEST_F (RoutingPageTest, TypedValuesResetAndTheValuesThePageHolds)
{
    test::OnScreen screen (page);
    auto& cutoff = parameter ("cutoff");
    test::GestureCounter g (cutoff);
    // The page has to accept writes to the pan bar here, or the typed values would be recorded
    // without being shown by its region.
    page.takes = { panBar };

    // Alt-click on the pan bar at 0.25 opens the box over it with L50.
    test::click (page, onBar (40.0f, 0.5f), juce::ModifierKeys::altModifier);
    ASSERT_NE (page.getValueEntry(), nullptr);
    // The click lands at the middle of the bar, yet the text comes from the held value: 0.25 is
    // half way from the centre to the left end, hence L50.
    EXPECT_EQ (page.getValueEntry()->getText(), "L50");
    EXPECT_EQ (page.getValueEntry()->getBounds(), juce::Rectangle<int> (10, 40, 200, 20));
    EXPECT_EQ (page.getValueEntryRegionId(), (int) panBar);
    EXPECT_TRUE (page.values.empty()) << "opening the box changes nothing";
    commit ("C");
    EXPECT_EQ (page.findRegion (panBar)->value, 0.5f);
    test::click (page, onBar (40.0f, 0.5f), juce::ModifierKeys::altModifier);
    commit ("30r");
    // Pan text counts 100 steps from the centre to each end: 30r is 0.5 + 30 / 200 = 0.65, and 50l
    // below is 0.5 - 50 / 200 = 0.25. The letter may follow the number and be in lower case.
    EXPECT_NEAR (page.findRegion (panBar)->value, 0.65f, 1.0e-6f);
    test::click (page, onBar (40.0f, 0.5f), juce::ModifierKeys::altModifier);
    commit ("50l");
    EXPECT_NEAR (page.findRegion (panBar)->value, 0.25f, 1.0e-6f);

    // A number that is not finite reaches neither the parameter nor the page.
    page.values.clear();
    // The last text looks like an ordinary number but is too large for a double and becomes
    // infinite, so a check of the letters alone would not stop it. Each text goes to a percent
    // bar, a parameter-text bar and the bar held by the page, as these read their texts
    // differently.
    for (const char* bad : { "nan", "inf", "1e999" })
    {
        test::click (page, onBar (10.0f, 0.5f), juce::ModifierKeys::altModifier);
        commit (bad);
        test::click (page, onBar (100.0f, 0.5f), juce::ModifierKeys::altModifier);
        commit (bad);
        test::click (page, onBar (40.0f, 0.5f), juce::ModifierKeys::altModifier);
        commit (bad);
    }
    EXPECT_EQ (g.changes, 0);
    // The page may be given a finite value for such a text; what must not arrive is one that is
    // not finite.
    for (const auto& [id, v] : page.values)
        EXPECT_TRUE (std::isfinite (v)) << "region " << id;
    EXPECT_TRUE (std::isfinite (page.findRegion (panBar)->value));
    EXPECT_TRUE (std::isfinite (cutoff.getValue()));

    // The percent bar reads a percentage; the parameter-text bar the
    // parameter's own text, which is also what its box opens with.
    test::click (page, onBar (10.0f, 0.5f), juce::ModifierKeys::altModifier);
    commit ("40");
    EXPECT_NEAR (cutoff.getValue(), snapped (cutoff, 0.4f), 1.0e-6f);
    test::click (page, onBar (100.0f, 0.5f), juce::ModifierKeys::altModifier);
    EXPECT_EQ (page.getValueEntry()->getText(), parameterValueText (cutoff));
    // The wanted text is made by the parameter itself from 0.7, and texts are compared afterwards,
    // because the text may be rounded and need not lead back to exactly 0.7.
    const auto target = cutoff.getText (0.7f, 64);
    commit (target);
    EXPECT_EQ (cutoff.getCurrentValueAsText(), target);

    // Ctrl-click and double-click reset: a bound bar to its default; a bar the
    // page holds asks the page, whatever setRegionValue answers.
    test::click (page, onBar (10.0f, 0.9f), juce::ModifierKeys::ctrlModifier);
    // The click is at 0.9 of the bar, so a plain press would have put the value there instead of
    // at the default.
    EXPECT_EQ (cutoff.getValue(), cutoff.getDefaultValue());
    // Moves the parameter away before the double-click, so that the reset has something to do, and
    // clears the counter after this write, which is not part of the gesture under test.
    cutoff.setValueNotifyingHost (0.2f);
    g.reset();
    test::doubleClick (page, onBar (10.0f, 0.6f));
    EXPECT_EQ (cutoff.getValue(), cutoff.getDefaultValue());
    EXPECT_TRUE (g.balanced());
    EXPECT_EQ (g.begins, g.changes);

    // From here setRegionValue answers false. The base must still ask for the default and offer it
    // once, as the recorded 0.5 shows.
    page.takes.clear();
    page.values.clear();
    test::click (page, onBar (40.0f, 0.9f), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (page.defaultsAsked, std::vector<int> { panBar });
    ASSERT_EQ (page.values.size(), 1u);
    // The cast makes the pair one of int and float, the type the page records.
    EXPECT_EQ (page.values[0], std::make_pair ((int) panBar, 0.5f));
}

TEST_F (RoutingPageTest, ChipsCommandsAndTogglesAsGestures)
{
    test::OnScreen screen (page);
    // The second point lies below the right-hand column and to the right of the bars, so no region
    // is there.
    const juce::Point<float> chipAt { 270, 20 }, outside { 270, 120 };

    // Released outside: no command; back inside before release: the command.
    test::press (page, chipAt);
    // The press is remembered as an index while the button is down. Leaving the region clears just
    // the inside flag, so that coming back can still give the command.
    EXPECT_EQ (page.pressIndexNow(), page.regionIndexOf (chip));
    test::drag (page, chipAt, outside);
    EXPECT_FALSE (page.isPressInside());
    test::release (page, chipAt, outside);
    EXPECT_TRUE (page.commands.empty());
    test::press (page, chipAt);
    test::drag (page, chipAt, outside);
    test::drag (page, chipAt, chipAt);
    EXPECT_TRUE (page.isPressInside());
    test::release (page, chipAt, chipAt);
    test::click (page, { 270, 80 });
    // The abandoned first press is missing from the list, and the command region, which draws no
    // chip, reports in the same way on a click.
    EXPECT_EQ (page.commands, (std::vector<int> { chip, command }));
    EXPECT_EQ (page.pressIndexNow(), -1);

    // A toggle flips between exactly 0 and 1, each as one gesture.
    auto& on = parameter ("osc1-on");
    // Starts the toggle at on, before the counter exists, so the first click must give 0 and the
    // second 1.
    on.setValueNotifyingHost (1.0f);
    test::GestureCounter g (on);
    test::click (page, { 270, 50 });
    EXPECT_EQ (on.getValue(), 0.0f);
    test::click (page, { 270, 50 });
    EXPECT_EQ (on.getValue(), 1.0f);
    EXPECT_EQ (g.begins, 2);
    EXPECT_EQ (g.changes, 2);
    EXPECT_TRUE (g.balanced());
    EXPECT_EQ (page.commands.size(), 2u) << "a bound toggle sends no command";

    // Its lit state follows an automation change at the next timer callback.
    on.setValueNotifyingHost (0.0f);
    // Called directly so the test need not wait for the timer. The region pointer taken next is
    // still read after the second callback, which works because the timer updates regions in
    // place; a relayout in between could leave it dangling.
    page.timerCallback();
    const auto* toggle = page.regionAtIndex (3);
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->kind, (int) RoutingPage::toggleRegion);
    EXPECT_FALSE (toggle->on);
    on.setValueNotifyingHost (1.0f);
    page.timerCallback();
    EXPECT_TRUE (toggle->on);
}

TEST_F (RoutingPageTest, RegionBuildersAndLookups)
{
    const auto& p = palette::get();
    ASSERT_EQ (page.regionCount(), 7);
    EXPECT_EQ (page.regionAtIndex (0)->colour, p.accentWarm) << "a value region's default colour";
    EXPECT_EQ (page.regionAtIndex (2)->colour, p.accentDefault) << "a chip's";
    EXPECT_EQ (page.regionAtIndex (3)->colour, p.accentCool) << "a toggle's";
    // Toggles carry no id, so they are reached by index or position and a search for -1 must not
    // find one.
    EXPECT_EQ (page.regionAtIndex (3)->id, -1);
    EXPECT_EQ (page.regionIdAt (7), -1);
    EXPECT_EQ (page.regionIndexOf (-1), -1) << "toggles are not found by id";
    EXPECT_EQ (page.findRegion (99), nullptr);
    // Areas include their left and top edges but not the right one: x = 10 hits the bar and x =
    // 210 does not.
    EXPECT_EQ (page.regionAt ({ barX + barWidth, 20.0f }), -1) << "the right edge is outside";
    EXPECT_EQ (page.regionAt ({ barX, 10.0f }), 0);

    // Unknown parameters: value 0, no text, no writes, no drop target.
    auto* missing = page.bindingFor ("no-such-parameter");
    // A binding is handed out even when the processor has no such parameter, so layout code can
    // use the result without a null check.
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing, page.bindingFor ("no-such-parameter")) << "one binding per id";
    EXPECT_EQ (missing->getParameter(), nullptr);
    EXPECT_EQ (missing->value(), 0.0f);
    EXPECT_TRUE (missing->valueText().isEmpty());
    missing->setValue (0.7f);
    EXPECT_TRUE (missing->getDestination().isEmpty());

    EXPECT_EQ (page.bindingFor ("cutoff")->getDestination(), "filter1-cutoff");
    const auto owned = page.ownedParameterIds();
    for (const char* id : { "cutoff", "osc1-on", "res", "no-such-parameter" })
        EXPECT_TRUE (owned.contains (id)) << id;
    // Counts bindings, not regions: cutoff has two bars but one entry, and the unknown id is
    // listed although no region uses it.
    EXPECT_EQ (owned.size(), 4);
}

TEST_F (RoutingPageTest, RelayoutKeepsEachStateOnItsRegionId)
{
    test::OnScreen screen (page);
    bool insertFirst = false, dropPan = false;
    // The two flags are read at each layout. insertFirst puts a region in front, which raises the
    // later indices by one, and moves the bars down 2 px. State kept by index alone would then
    // point at the wrong region.
    page.layout = [&] (TestPage& p, juce::Rectangle<float> area)
    {
        if (insertFirst)
            p.addCommandRegion ({ 0, 130, 5, 5 }, 77);
        const float shift = insertFirst ? 2.0f : 0.0f;
        p.addParameterRegion ({ barX, 10 + shift, barWidth, 20 }, p.bindingFor ("cutoff"), {}, cutoffBar, ValueFormat::percent);
        if (! dropPan)
            p.addValueRegion ({ barX, 40 + shift, barWidth, 20 }, 0.25f, {}, panBar, ValueFormat::pan);
        p.addChipRegion ({ 240, 10, 60, 20 }, "Chip", chip, false, {});
        juce::ignoreUnused (area);
    };
    page.resized();

    // The box open over the pan bar, the chip hovered.
    test::click (page, onBar (40.0f, 0.5f), juce::ModifierKeys::altModifier);
    ASSERT_NE (page.getValueEntry(), nullptr);
    page.mouseMove (test::mouseAt (page, { 270, 20 }));
    EXPECT_EQ (page.hoveredRegionId(), (int) chip);
    EXPECT_EQ (page.hoverIndexNow(), 2);
    insertFirst = true;
    page.resized();
    EXPECT_EQ (page.hoverIndexNow(), page.regionIndexOf (chip));
    // The chip was third, at index 2, and the added region in front makes it 3; the hover has
    // moved with its id.
    EXPECT_EQ (page.hoverIndexNow(), 3);
    ASSERT_NE (page.getValueEntry(), nullptr);
    EXPECT_EQ (page.getValueEntry()->getBounds(), juce::Rectangle<int> (10, 42, 200, 20)) << "the box follows its region";

    // A drag on the cutoff bar and a press on the chip keep their regions too.
    insertFirst = false;
    page.resized();
    test::press (page, onBar (10.0f, 0.3f));
    EXPECT_EQ (page.dragIndexNow(), 0);
    EXPECT_EQ (page.hoveredRegionId(), -1) << "nothing is hovered while a value drag runs";
    insertFirst = true;
    page.resized();
    // The layout changed while the button was down. The drag must stay on the cutoff bar, now at
    // index 1, rather than on the new region at 0.
    EXPECT_EQ (page.dragIndexNow(), page.regionIndexOf (cutoffBar));
    test::release (page, onBar (10.0f, 0.3f), onBar (10.0f, 0.3f));

    insertFirst = false;
    page.resized();
    test::press (page, { 270, 20 });
    insertFirst = true;
    page.resized();
    // The same for a press that has not been released: the later release has to act on the chip.
    EXPECT_EQ (page.pressIndexNow(), page.regionIndexOf (chip));
    test::release (page, { 270, 20 }, { 270, 20 });

    // The region of the open box goes: so does the box.
    dropPan = true;
    page.resized();
    EXPECT_EQ (page.getValueEntry(), nullptr);
    EXPECT_EQ (page.getValueEntryRegionId(), -1);

    // A page of no size has no regions and ignores clicks.
    page.setSize (0, 140);
    EXPECT_EQ (page.regionCount(), 0);
    page.commands.clear();
    // The handlers are called directly, since a page without width cannot be hit by a real click.
    page.mouseDown (test::mouseAt (page, { 270, 20 }));
    page.mouseUp (test::mouseAt (page, { 270, 20 }));
    EXPECT_TRUE (page.commands.empty());
    EXPECT_EQ (page.pressIndexNow(), -1);
}

TEST_F (RoutingPageTest, DroppedSourcesAddTheirRouteToTheLastCandidateAndSelectTheSource)
{
    page.layout = [] (TestPage& p, juce::Rectangle<float>)
    {
        // The first two bars share the strip from x = 60 to 110. The point at x = 80 is in both,
        // the one at x = 30 in the lower one alone, and this is how the test tells the two search
        // orders apart.
        p.addParameterRegion ({ 10, 10, 100, 20 }, p.bindingFor ("cutoff"), {}, lowerCandidate, ValueFormat::percent);
        p.addParameterRegion ({ 60, 10, 100, 20 }, p.bindingFor ("res"), {}, upperCandidate, ValueFormat::percent);
        p.addParameterRegion ({ 10, 40, 100, 20 }, p.bindingFor ("lfo1-rate"), {}, resBar, ValueFormat::percent);
        p.addValueRegion ({ 10, 70, 100, 20 }, 0.5f, {}, panBar, ValueFormat::pan);
    };
    page.resized();
    auto& matrix = processor.matrix;
    // No source is selected at first, so each selection seen below must come from a drop.
    processor.selectedModSource = -1;

    EXPECT_FALSE (page.isInterestedInDragSource (dragOf ("", { 80, 20 })));
    EXPECT_TRUE (page.isInterestedInDragSource (dragOf ("lfo2", { 300, 300 }))) << "anywhere on a page with a candidate";

    // Overlapping candidates: the drop goes to the later one, a click to the
    // earlier one.
    page.itemDragEnter (dragOf ("lfo2", { 80, 20 }));
    EXPECT_EQ (page.dropIndexNow(), 1);
    page.itemDragMove (dragOf ("lfo2", { 80, 80 }));
    EXPECT_EQ (page.dropIndexNow(), -1) << "a bar the page holds is no candidate";
    page.itemDragMove (dragOf ("lfo2", { 30, 20 }));
    EXPECT_EQ (page.dropIndexNow(), 0);
    page.itemDragExit (dragOf ("lfo2", { 30, 20 }));
    EXPECT_EQ (page.dropIndexNow(), -1);
    // Dropped after an exit, with no target marked: the drop finds its target from its own
    // position. The new route starts at an amount of 0.5.
    page.itemDropped (dragOf ("lfo2", { 80, 20 }));
    const auto resDestination = page.bindingFor ("res")->getDestination();
    ASSERT_TRUE (resDestination.isNotEmpty());
    EXPECT_EQ (matrix.getRouteAmount ("lfo2", resDestination), 0.5f);
    EXPECT_EQ (matrix.getRouteAmount ("lfo2", page.bindingFor ("cutoff")->getDestination()), 0.0f);
    EXPECT_EQ (processor.selectedModSource.load(), 5);
    EXPECT_EQ (page.dropIndexNow(), -1);
    // The same point as the drop, but a click looks from the first region on and finds index 0,
    // where the drop took index 1.
    EXPECT_EQ (page.regionAt ({ 80, 20 }), 0);

    // A pair the matrix refuses adds nothing but still selects the source.
    page.itemDropped (dragOf ("lfo1", { 30, 50 }));
    const auto rateDestination = page.bindingFor ("lfo1-rate")->getDestination();
    // The rate bar does have a destination, so the missing route comes from the matrix refusing
    // this pair and not from a bar that takes no drops.
    ASSERT_TRUE (rateDestination.isNotEmpty());
    EXPECT_EQ (matrix.getRouteAmount ("lfo1", rateDestination), 0.0f);
    EXPECT_EQ (processor.selectedModSource.load(), 4);

    // A text that is no source changes nothing.
    const auto revision = processor.revisions.routeRevision.load();
    // The unchanged revision shows that the matrix was not touched at all, which an unchanged
    // amount would not prove.
    page.itemDropped (dragOf ("banana", { 30, 20 }));
    EXPECT_EQ (processor.revisions.routeRevision.load(), revision);
    EXPECT_EQ (processor.selectedModSource.load(), 4);
    EXPECT_EQ (matrix.countSourceRoutes ("lfo2"), 1);

    // A page without candidates wants no drag.
    page.layout = [] (TestPage& p, juce::Rectangle<float>)
    { p.addParameterRegion ({ 10, 10, 100, 20 }, p.bindingFor ("voice-mono"), {}, cutoffBar, ValueFormat::percent); };
    page.resized();
    // The bar is bound to a real parameter, but that alone does not make it a candidate.
    EXPECT_FALSE (page.isInterestedInDragSource (dragOf ("lfo2", { 30, 20 })));
}

TEST_F (RoutingPageTest, TheTimerRepaintsOnlyWhenAShownValueMovedAndTicksWhileHidden)
{
    // 41 ms is about 24 callbacks a second.
    EXPECT_EQ (RoutingPage::timerIntervalMs(), 41);
    EXPECT_TRUE (page.isTimerRunning());
    EXPECT_EQ (page.getTimerInterval(), 41);

    // Hidden: only tick.
    page.stopTimer();
    // The page's own timer is stopped, so ticks counts just the calls made by the test.
    page.timerCallback();
    EXPECT_EQ (page.ticks, 1);

    ASSERT_TRUE (test::showOnDesktop (page, 0));
    const auto tick = [&] { page.timerCallback(); };
    test::paintsAfter (page.paints, tick, false); // the first look takes every value
    EXPECT_EQ (test::paintsAfter (page.paints, tick, false), 0) << "nothing moved";

    auto& cutoff = parameter ("cutoff");
    // The write and the callback run inside the measured step, so the paints counted are those
    // caused by the timer noticing the new value.
    EXPECT_GT (test::paintsAfter (page.paints, [&] { cutoff.setValueNotifyingHost (0.123f); tick(); }, true), 0);
    EXPECT_EQ (test::paintsAfter (page.paints, [&] { cutoff.setValueNotifyingHost (cutoff.getValue() + 0.00005f); tick(); }, false), 0)
        << "a move under 1e-4 is not shown";

    // No value moves here, so the repaint can come just from the answer of tick().
    page.tickAsks = true;
    EXPECT_GT (test::paintsAfter (page.paints, tick, true), 0);
    page.tickAsks = false;

    page.setVisible (false);
    const int ticks = page.ticks;
    page.timerCallback();
    EXPECT_EQ (page.ticks, ticks + 1);
    page.removeFromDesktop();
}

//==============================================================================
namespace
{
    // One way to build a single region, with a name that appears in the failure message.
    struct PaintCase
    {
        const char* name;
        std::function<void (TestPage&, juce::Rectangle<float>)> layout;
    };
} // namespace

TEST_F (RoutingPageTest, RegionsPaintOnlyInsideTheirArea)
{
    // Leaves a margin on all four sides of the 320 by 140 page, so paint that spills over any edge
    // falls within the picture and is seen.
    const juce::Rectangle<float> area { 20, 20, 120, 22 };
    const auto bound = [] (TestPage& p) { return p.bindingFor ("cutoff"); };
    // Well away from both ends, so the bound bar has a real fill to draw.
    parameter ("cutoff").setValueNotifyingHost (0.7f);
    const PaintCase cases[] = {
        { "bar", [&] (TestPage& p, auto) { p.addParameterRegion (area, bound (p), {}, 1, ValueFormat::percent); } },
        { "bipolar bar", [&] (TestPage& p, auto) { p.addValueRegion (area, 0.8f, {}, 1, ValueFormat::pan); } },
        { "text inside", [&] (TestPage& p, auto) { p.setTextInside (p.addValueRegion (area, 0.2f, {}, 1, ValueFormat::bipolarPercent)); } },
        { "plain", [&] (TestPage& p, auto) { p.setPlain (p.addValueRegion (area, 0.6f, {}, 1, ValueFormat::percent)); } },
        { "slim", [&] (TestPage& p, auto)
          {
              // The add methods return the index of the new region, which setPlain and
              // setTextInside take; here both are applied to the same one.
              const int i = p.addValueRegion (area, 0.3f, {}, 1, ValueFormat::pitch);
              p.setPlain (i);
              p.setTextInside (i);
          } },
        { "chip on", [&] (TestPage& p, auto) { p.addChipRegion (area, "Chip", 1, true, {}); } },
        { "chip off", [&] (TestPage& p, auto) { p.addChipRegion (area, "Chip", 1, false, {}); } },
        { "toggle", [&] (TestPage& p, auto) { p.addToggleRegion (area, "On", p.bindingFor ("osc1-on"), {}); } },
        { "command", [&] (TestPage& p, auto) { p.addCommandRegion (area, 1); } },
    };
    for (const auto& c : cases)
    {
        page.layout = c.layout;
        page.resized();
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = test::paintComponent (page, scale);
            // The allowed area is scaled with the picture and rounded outwards: at 2 it is 40, 40,
            // 240 by 44.
            EXPECT_TRUE (test::nothingOutside (image, (area * scale).getSmallestIntegerContainer())) << c.name << " at " << scale;
        }
    }
}

TEST_F (RoutingPageTest, BarFillsAtRestAndAway)
{
    // The page is made exactly this size below, so region and picture coordinates agree; the
    // active width is 97 px.
    const juce::Rectangle<float> area { 0, 0, 100, 20 }; // format none: the bar fills the area
    float shown = 0.5f;
    int format = ValueFormat::pan;
    page.layout = [&] (TestPage& pg, auto) { pg.addValueRegion (area, shown, juce::Colours::red, 1, format); };
    page.setSize (100, 20);

    const auto redPixels = [&]
    {
        // Lays the region out again, as shown and format are read just then; without it the
        // picture would show the earlier value.
        page.resized();
        const auto image = test::paintComponent (page);
        return test::countPixelsNear (image, juce::Colours::red, 60, { 0, 3, 100, 14 });
    };
    EXPECT_EQ (redPixels(), 0) << "a bipolar value at the centre shows only the centre line";
    // Moves the value 0.4 px off the centre, to about 0.504, which is too little for a fill.
    shown = 0.5f + 0.4f / 97.0f; // a fill of at most 0.5 px
    EXPECT_EQ (redPixels(), 0);
    shown = 0.2f;
    // The fill from 0.2 to the centre is 0.3 * 97, about 29 px wide. Over the 14 rows counted that
    // is up to about 400 pixels, so 200 leaves room for rounded or blended edges.
    EXPECT_GT (redPixels(), 200) << "left of the centre";

    format = ValueFormat::none;
    shown = 0.001f;
    EXPECT_EQ (redPixels(), 0) << "a unipolar value of 0.001 draws no fill";
    // ... but the thumb at x1 + 1.
    const auto image = test::paintComponent (page);
    // Compares a pixel at the left end, where the thumb stands for a value near 0, with the empty
    // middle of the bar. The low value must stay visible although it has no fill.
    EXPECT_GT (test::colourDistance (image.getPixelAt (2, 10), image.getPixelAt (50, 10)), 30);
}
} // namespace brevalon
