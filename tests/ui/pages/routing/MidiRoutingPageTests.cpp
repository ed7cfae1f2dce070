// The MIDI page: the activity queue drained on every tick (also hidden), lit
// keys and velocity dots, LED meters, the velocity response, the bend range
// typed in, the layout short, tall and with a narrow velocity column.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/routing/MidiRoutingPage.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Feeds a processor directly, through its activity feed, controller values and parameters, and
    // reads back what the page makes of them without an editor. Tests call timerCallback() or
    // tick() by hand after each change; tick() also reports whether anything changed. The page
    // starts at 228 px, a short layout, and tests needing the tall one resize it first.
    class MidiPageTest : public test::UiTest
    {
    protected:
        MidiPageTest()
        {
            processor.editorOpen.store (true);
            page.setSize (964, 228);
        }
        // The current modifiers are static in JUCE, so an Alt held for one test's click would
        // otherwise carry over into the next test.
        ~MidiPageTest() override { juce::ModifierKeys::currentModifiers = {}; }

        // The kind of event follows from the velocity: above 0 pushes a note-on (1), exactly 0 a
        // note-off (0).
        void note (int number, float velocity) { processor.midiActivityFeed.push (velocity > 0.0f ? 1 : 0, number, velocity, true); }
        // Takes the host's 0..1 value, not the parameter's own units.
        void set (const char* id, float normalised) { processor.parameters.getParameter (id)->setValueNotifyingHost (normalised); }

        const RoutingPage::Region& region (int id)
        {
            auto* r = page.regionAtIndex (page.regionIndexOf (id));
            EXPECT_NE (r, nullptr) << id;
            return *r;
        }

        BrevalonProcessor processor;
        // Declared after the processor it refers to, so it is built later and destroyed first.
        MidiRoutingPage page { processor };
    };
} // namespace

TEST_F (MidiPageTest, NotesLightKeysAndLeaveVelocityDotsAndTheQueueIsDrainedWhileThePageIsHidden)
{
    // Hidden: the base timer still ticks the page, which empties the queue.
    ASSERT_FALSE (page.isShowing());
    note (60, 0.02f);
    note (64, 0.8f);
    note (64, 0.0f);
    page.timerCallback();
    EXPECT_EQ (processor.midiActivityFeed.numReady(), 0);
    // The velocity 0.02 is lifted to a level of 0.05 for the key only; its dot keeps the true
    // 0.02, as the check of index 11 shows.
    EXPECT_FLOAT_EQ (page.noteLevel (60), 0.05f) << "a soft note still lights";
    EXPECT_EQ (page.noteLevel (64), 0.0f) << "a note-off clears at once";
    // Three events were pushed but the note-off leaves no dot. Index 0 is the newest, here the 0.8
    // of note 64.
    EXPECT_EQ (page.recentVelocityCountNow(), 2);
    EXPECT_FLOAT_EQ (page.recentVelocity (0), 0.8f);

    // Twelve dots at most: the thirteenth note drops the oldest.
    for (int i = 0; i < 10; ++i)
        note (40 + i, 0.1f + 0.05f * (float) i);
    // Two dots plus these ten make exactly twelve, so the first note's 0.02 is now the oldest, at
    // index 11, and nothing has been dropped yet.
    page.timerCallback();
    EXPECT_EQ (page.recentVelocityCountNow(), 12);
    EXPECT_FLOAT_EQ (page.recentVelocity (11), 0.02f);
    note (90, 0.9f);
    EXPECT_TRUE (page.tick());
    EXPECT_EQ (page.recentVelocityCountNow(), 12);
    EXPECT_FLOAT_EQ (page.recentVelocity (0), 0.9f);
    // The 0.8 moves from index 10 to 11 and the 0.02 falls out.
    EXPECT_FLOAT_EQ (page.recentVelocity (11), 0.8f);
    EXPECT_FALSE (page.tick()) << "nothing new on a short page";

    // Shown, the keys are still lit.
    test::OnScreen screen (page);
    EXPECT_TRUE (page.isShowing());
    EXPECT_FLOAT_EQ (page.noteLevel (60), 0.05f);
}

TEST_F (MidiPageTest, LedsAndTheVelocityResponse)
{
    // 54 px gives 9 segments, 6 px for each. The 4 px case further down still gives 2, so a small
    // meter does not shrink to nothing.
    const int n = MidiRoutingPage::segmentCount (54.0f);
    EXPECT_EQ (n, 9);
    // The threshold itself lights nothing, while a value just above it lights one whole segment.
    // NaN has to count as silence too.
    EXPECT_EQ (MidiRoutingPage::litSegments (0.002f, n), 0);
    EXPECT_EQ (MidiRoutingPage::litSegments (0.0021f, n), 1);
    EXPECT_EQ (MidiRoutingPage::litSegments (1.0f, n), n);
    EXPECT_EQ (MidiRoutingPage::litSegments (std::nanf (""), n), 0);
    EXPECT_EQ (MidiRoutingPage::segmentCount (4.0f), 2);

    struct Case
    {
        float curve, floor, fixed, velocity, response;
    };
    const Case cases[] = {
        { 0.5f, 0.0f, 1.0f, 0.0f, 1.0f },   { 0.5f, 0.0f, 1.0f, 0.6f, 1.0f },   // fixed: flat at the top
        { 0.5f, 0.25f, 0.0f, 0.0f, 0.25f }, { 0.5f, 0.25f, 0.0f, 0.5f, 0.625f }, // floor 0.25, curve 0.5: straight
        { 0.5f, 0.25f, 0.0f, 1.0f, 1.0f },  { 0.0f, 0.0f, 0.0f, 0.125f, 0.5f },  // curve 0: the cube root
        { 1.0f, 0.0f, 0.0f, 0.5f, 0.125f },                                      // curve 1: the cube
    };
    for (const auto& c : cases)
    {
        set ("velocity-curve", c.curve);
        set ("vel-floor", c.floor);
        set ("vel-fixed", c.fixed);
        // The expected values follow floor + (1 - floor) x shaped velocity. With floor 0.25 and a
        // straight curve, velocity 0.5 gives 0.25 + 0.75 x 0.5 = 0.625. Curve 0 turns 0.125 into
        // its cube root 0.5, and curve 1 turns 0.5 into 0.125. Fixed at 1 overrides the velocity,
        // even at 0.
        EXPECT_NEAR (page.responseAt (c.velocity), c.response, 2.0e-3f)
            << "curve " << c.curve << " floor " << c.floor << " fixed " << c.fixed << " at " << c.velocity;
    }
}

TEST_F (MidiPageTest, ControllerValuesShowAsTheyChange)
{
    processor.ccValues[2].store (0.5f);
    EXPECT_TRUE (page.tick());
    EXPECT_FLOAT_EQ (page.controllerValueShown (2), 0.5f);
    processor.ccValues[2].store (0.5005f);
    // The step from 0.5 to 0.5005 is half a thousandth, so the tick reports no change.
    EXPECT_FALSE (page.tick()) << "within a thousandth: no change";
}

TEST_F (MidiPageTest, TheBendRangeTypedInAsTwelveSemitones)
{
    test::OnScreen screen (page);
    const auto& bar = region (MidiRoutingPage::bendRangeBar);
    // Alt with a click opens the text box on the bar in place of setting the value from the
    // pointer.
    test::click (page, bar.area.getCentre(), juce::ModifierKeys::altModifier);
    auto* box = page.getValueEntry();
    ASSERT_NE (box, nullptr);
    box->setText ("12", false);
    box->onReturnKey();
    test::pumpMessages (20);
    // The region is looked up again after the entry. The literal is split because a hex escape
    // takes in all hex digits that follow: unsplit, the 12 would become part of the second byte's
    // escape.
    EXPECT_EQ (RoutingPage::regionValueText (region (MidiRoutingPage::bendRangeBar)), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1" "12 st")));
}

TEST_F (MidiPageTest, LayoutCases)
{
    struct Case
    {
        int width, height;
        bool tall, graph;
    };
    // 318 and 319 px stand on either side of the step to the tall layout. At 80 px wide the
    // controller column takes floor (35.2) = 35 px, which with a 1 px gap leaves the 44 px column.
    const Case cases[] = {
        { 964, 318, false, true },
        { 964, 319, true, true },
        { 964, 456, true, true },
        { 80, 228, false, false },  // velocity column 44 px: vw under 30
        { 964, 80, false, false },  // too short for a 24 px plot
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        page.setSize (c.width, c.height);
        EXPECT_EQ (! page.getInputArea().isEmpty(), c.tall);
        EXPECT_EQ (! page.getKeyboardArea().isEmpty(), c.tall);
        EXPECT_EQ (! page.getVelocityPlot().isEmpty(), c.graph);
        EXPECT_FLOAT_EQ (page.getControllerArea().getWidth(), std::floor (0.44f * (float) c.width));
        // On a tall page the controller area stops at 206 px to make room for the input section;
        // on a short one it takes the full height.
        EXPECT_FLOAT_EQ (page.getControllerArea().getHeight(), c.tall ? 206.0f : (float) c.height);
        // The bars and toggles stay, inside a page of the drawer's height.
        EXPECT_EQ (page.regionCount(), 4 * 2 + 3 + 3);
        for (int i = 0; i < page.regionCount(); ++i)
        {
            const auto area = page.regionAtIndex (i)->area;
            EXPECT_GE (area.getWidth(), 0.0f) << i;
            // Pages lower than 228 px are exempt: there the regions must still exist and have no
            // negative width, but may lie outside the page.
            if (c.height >= 228)
                EXPECT_TRUE (page.getLocalBounds().toFloat().contains (area.getCentre()) || area.isEmpty()) << i;
        }

        // Only a difference is checked, not a step of one, which also holds where the write index
        // wraps round.
        const int before = page.traceWriteIndexNow();
        page.tick();
        EXPECT_EQ (page.traceWriteIndexNow() != before, c.tall) << "traces advance only on a tall page";
    }

    // A tall page records the live bend into its newest trace sample.
    page.setSize (964, 456);
    processor.controllers.pitchBendValue.store (-0.5f);
    EXPECT_TRUE (page.tick());
    // The write index names the sample just written, not the next free place, so it can be read
    // back directly.
    EXPECT_FLOAT_EQ (page.traceSample (0, page.traceWriteIndexNow()), -0.5f);
}

TEST_F (MidiPageTest, EveryBindingIdIsInTheLayoutAndOwnedByThePage)
{
    page.setSize (964, 456);
    const auto owned = page.ownedParameterIds();
    for (const auto& id : MidiRoutingPage::bindingIds())
    {
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        EXPECT_TRUE (owned.contains (id)) << id;
    }
    // Equal sizes close the check the other way: beside the bound ids the page owns no further
    // parameter.
    EXPECT_EQ (owned.size(), MidiRoutingPage::bindingIds().size());
}
} // namespace brevalon
