// The source cards of the standing panel: their control tables against the
// parameter layout, the page groups and layouts, the noise and sub value texts
// and picture, and the cards driven by the mouse on a hosted processor.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/CrossModMatrix.h"
#include "ui/pages/sources/MorphField.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon
{
namespace
{
    // Builds the cards on the parameters of a real processor rather than on a bare tree. Each test
    // gets its own fixture object, so values set in one test do not reach the next.
    class SourceCardTest : public test::UiTest
    {
    protected:
        // The id must be in the layout. The check names a missing one in the log before the
        // pointer is turned into a reference.
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* p = processor.parameters.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        void set (const juce::String& id, float value)
        {
            parameter (id).setValueNotifyingHost (value);
            // Changes wait in the followers until they are delivered. Doing it here lets a test
            // look at the controls right after set(), without running the message loop.
            ParameterFollower::deliverPendingChanges();
        }

        // Every id the control specification record names that the layout lacks.
        juce::StringArray missing (const ControlSpec& spec)
        {
            return specs::missingParameterIds (spec, processor.parameters);
        }

        // Reads the ids from the controls a card has built, in their order, where specIds() below
        // reads them from the table.
        juce::StringArray idsOf (const std::vector<ParameterControl*>& controls)
        {
            juce::StringArray ids;
            for (auto* c : controls)
                ids.add (c->parameterId());
            return ids;
        }

        // Static, so that the layout lambdas, which capture nothing, can call it. The bounds are
        // relative to the parent component.
        static juce::Rectangle<int> boundsOf (const juce::Component& c) { return c.getBounds(); }

        BrevalonProcessor processor;
    };

    // Takes juce::String entries so that ids put together from a prefix can be listed. The call's
    // parentheses also keep the commas of the list from splitting the arguments of EXPECT_EQ.
    juce::StringArray names (std::initializer_list<juce::String> list)
    {
        juce::StringArray out;
        for (const auto& s : list)
            out.add (s);
        return out;
    }

    juce::StringArray specIds (const std::vector<ControlSpec>& specs)
    {
        juce::StringArray ids;
        for (const auto& s : specs)
            ids.add (s.parameterId);
        return ids;
    }
} // namespace

TEST_F (SourceCardTest, OscillatorTablesForEachOscillator)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto spec = specs::oscCard (n);
        const auto p = "osc" + juce::String (n);
        EXPECT_STREQ (spec.title, ("OSC " + juce::String (n)).toRawUTF8());
        EXPECT_STREQ (spec.powerId, (p + "-on").toRawUTF8());
        EXPECT_EQ (specIds (spec.mixControls), names ({ p + "-level", p + "-pan", p + "-phase", p + "-filter-mix" }));

        // The full table in order: 17 ids for oscillators 1 and 3. Oscillator 2 has one more, its
        // hard sync at index 4, right after "-split", so that it ends up with the tone controls.
        juce::StringArray expected;
        for (const char* s : { "-filter-cutoff", "-start", "-polarity", "-split", "-unison", "-spread", "-unison-random",
                               "-curve", "-width", "-jitter", "-pitch-env", "-pitch-env-attack", "-pitch-env-decay",
                               "-pitch-env-curve", "-fixed", "-morph-rate", "-morph-width" })
            expected.add (p + s);
        if (n == 2)
            expected.insert (4, "osc2-hard-sync");
        EXPECT_EQ (specIds (spec.controls), expected) << n;

        for (const auto& c : spec.controls)
        {
            const juce::String id (c.parameterId);
            EXPECT_TRUE (c.bottomRow || (c.kind != 1 && c.kind != 4)) << id << ": round dials become knobs";
            // These four depend on the unison choice. In a mask, bit k switches the control off
            // for choice k, so the mask 1 means off at choice 0 and live at the other seven.
            const bool unisonGated = id == p + "-spread" || id == p + "-unison-random" || id == p + "-curve" || id == p + "-width";
            if (unisonGated)
            {
                EXPECT_STREQ (c.gateParameterId, (p + "-unison").toRawUTF8()) << id;
                EXPECT_EQ (c.gateCount, 8) << id;
                EXPECT_EQ (c.moduleOffMask, 1) << id;
            }
            // Compared as an equality, so it also fails when any other control is moved to the
            // bottom row.
            EXPECT_EQ (c.bottomRow, id == p + "-curve" || id == p + "-width" || id == p + "-fixed")
                << id;
        }
        // Rate and width are read by their place at the end of the table, so a control added after
        // them would break the checks below.
        const auto& rate = spec.controls[spec.controls.size() - 2];
        const auto& width = spec.controls.back();
        // 0x7FFF sets bits 0 to 14; with bits 17 and 18 only 15 and 16 of the 19 choices stay
        // clear, and those are the live ones. In the width mask 0x3FF sets bits 0 to 9, and bits
        // 14 and 18 are added.
        EXPECT_EQ (rate.moduleOffMask, 0x7FFF | (1 << 17) | (1 << 18)) << "rate lives for AM and Ring only";
        EXPECT_EQ (width.moduleOffMask, 0x3FF | (1 << 14) | (1 << 18)) << "width lives for 10..13 and 15..17";
        EXPECT_EQ (rate.gateCount, 19);
        EXPECT_STREQ (rate.gateParameterId, spec.morphTypeId);

        ASSERT_EQ (spec.sends.size(), 3u);
        for (int k = 1; k <= 3; ++k)
        {
            // Sends are numbered from 1 in their ids and labels but indexed from 0: k = 2 on
            // oscillator 1 is sends[1] with "route-osc1-f2".
            const auto& send = spec.sends[(size_t) k - 1];
            EXPECT_STREQ (send.parameterId, ("route-" + p + "-f" + juce::String (k)).toRawUTF8());
            EXPECT_STREQ (send.label, ("F" + juce::String (k)).toRawUTF8());
            EXPECT_STREQ (send.title, ("Send to Filter " + juce::String (k)).toRawUTF8());
            EXPECT_FALSE (send.centred);
        }
    }
}

TEST_F (SourceCardTest, EveryTableIdIsInTheLayout)
{
    // Compares the joined list with an empty text instead of testing for emptiness, so a failure
    // prints the ids that are missing.
    const auto expectAllThere = [this] (const ControlSpec& spec, const juce::String& where)
    { EXPECT_EQ (missing (spec).joinIntoString (", "), "") << where; };

    for (int n = 1; n <= 3; ++n)
    {
        const auto spec = specs::oscCard (n);
        for (const auto& c : spec.mixControls)
            expectAllThere (c, "osc card " + juce::String (n));
        for (const auto& c : spec.controls)
            expectAllThere (c, "osc card " + juce::String (n));
        for (const auto& f : spec.sends)
            EXPECT_NE (processor.parameters.getParameter (f.parameterId), nullptr) << f.parameterId;
        EXPECT_NE (processor.parameters.getParameter (spec.powerId), nullptr);
        // The picture's ids are kept apart from the control tables, so the loops above do not
        // cover them.
        for (const char* id : { spec.display.waveId, spec.display.positionId, spec.display.phaseId, spec.display.pitchId,
                                spec.display.fixedId, spec.display.jitterId, spec.display.morphTypeId,
                                spec.display.morphAmountId, spec.morphTypeId, spec.morphAmountId })
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;

        const auto noise = specs::noiseSource (n);
        EXPECT_NE (processor.parameters.getParameter (noise.powerId), nullptr) << noise.powerId;
        expectAllThere (noise.selector, "noise " + juce::String (n));
        for (const auto& c : noise.controls)
            expectAllThere (c, "noise " + juce::String (n));
        for (const auto& c : noise.secondControls)
            expectAllThere (c, "noise " + juce::String (n));
    }

    const auto sub = specs::subCard();
    expectAllThere (sub.wave, "sub");
    expectAllThere (sub.level, "sub");
    expectAllThere (sub.start, "sub");
    // The wave, level and start specs are single fields outside these two lists, which is why they
    // are checked one by one above.
    for (const auto* list : { &sub.mixControls, &sub.uniControls })
        for (const auto& c : *list)
            expectAllThere (c, "sub");
    for (const auto& f : sub.sends)
        EXPECT_NE (processor.parameters.getParameter (f.parameterId), nullptr) << f.parameterId;
    // Compares function addresses: the selector must take its stops from noiseCatalogue itself,
    // not from another function with the same result.
    EXPECT_EQ (specs::noiseSource (1).selector.stopsProvider, &noiseCatalogue);
}

TEST_F (SourceCardTest, PageGroupsFollowTheTable)
{
    for (int n = 1; n <= 3; ++n)
    {
        standing::OscCard card (processor.parameters, n);
        const auto p = "osc" + juce::String (n);
        const auto& groups = card.getPageGroups();
        ASSERT_EQ (groups.size(), 4u) << n;

        // The order matters, since the layout test reaches the knobs by index: hard sync has to be
        // knob 4 of this group.
        juce::StringArray tone { p + "-filter-cutoff", p + "-start", p + "-polarity", p + "-split" };
        if (n == 2)
            tone.add ("osc2-hard-sync");
        EXPECT_EQ (idsOf (groups[0].knobs), tone);
        // In the table "-curve" and "-width" stand between the random and jitter controls. They
        // are marked for the bottom row, so the group moves them to its second list and jitter
        // closes up.
        EXPECT_EQ (idsOf (groups[1].knobs), names ({ p + "-unison", p + "-spread", p + "-unison-random", p + "-jitter" }));
        EXPECT_EQ (idsOf (groups[1].bottomControls), names ({ p + "-curve", p + "-width" }));
        EXPECT_EQ (idsOf (groups[2].knobs),
                   names ({ p + "-pitch-env", p + "-pitch-env-attack", p + "-pitch-env-decay", p + "-pitch-env-curve" }));
        EXPECT_EQ (idsOf (groups[2].bottomControls), names ({ p + "-fixed" }));
        EXPECT_EQ (idsOf (groups[3].knobs), names ({ p + "-morph-rate", p + "-morph-width" }));
        // Only card 2 has a fifth tone control that goes to the bottom row; the four others fill
        // the knob grid.
        EXPECT_EQ (standing::OscCard::bottomRowOf (groups[0]).size(), n == 2 ? 1u : 0u);
        EXPECT_EQ (card.getRingControl().parameterId(), "ring-level");
        // The card counts oscillators from 1, the matrix from 0.
        EXPECT_EQ (card.getCrossMod().getOscillator(), n - 1);
        EXPECT_EQ (card.getMixControls().front()->knobSize, 48);
    }
}

TEST_F (SourceCardTest, Layouts)
{
    struct Case
    {
        const char* what;
        int n, page, width, height;
        // Each case brings its own checks, run after the card has its size and page. The pages 2,
        // 3 and 5 used below show the page groups 0, 1 and 3, so a group's index is its page less
        // 2.
        std::function<void (standing::OscCard&)> check;
    };
    const Case cases[] = {
        { "X-MOD at 325 x 178", 1, 1, 325, 178,
          [] (standing::OscCard& c)
          {
              EXPECT_EQ (c.crossModWellBounds(), juce::Rectangle<int> (6, 54, 255, 120));
              EXPECT_EQ (boundsOf (c.getCrossMod()), juce::Rectangle<int> (16, 60, 235, 108));
              // The ring control starts where the well ends, 6 + 255 = 261, and ends at 261 + 58 =
              // 319, 6 px before the card's edge.
              EXPECT_EQ (boundsOf (c.getRingControl()), juce::Rectangle<int> (261, 82, 58, 64));
              EXPECT_TRUE (c.getCrossMod().isVisible());
              EXPECT_TRUE (c.getRingControl().isVisible());
              EXPECT_FALSE (c.getWaterfall().isVisible());
              EXPECT_FALSE (c.getMorphField().isVisible());
              EXPECT_FALSE (c.getSends().isVisible());
          } },
        { "WAVE at 325 x 178", 1, 0, 325, 178,
          [] (standing::OscCard& c)
          {
              // Two columns of 72 px, at 175 and 247, end at 319 as on the X-MOD page. The morph
              // field starts at 150, right below the waterfall (52 + 98).
              EXPECT_EQ (boundsOf (*c.getMixControls()[0]), juce::Rectangle<int> (175, 54, 72, 64));
              EXPECT_EQ (boundsOf (c.getSends()), juce::Rectangle<int> (247, 56, 72, 60));
              EXPECT_EQ (boundsOf (c.getWaterfall()), juce::Rectangle<int> (2, 52, 172, 98));
              EXPECT_EQ (boundsOf (c.getMorphField()), juce::Rectangle<int> (4, 150, 168, 24));
              EXPECT_TRUE (c.getMorphField().isVisible());
              EXPECT_FALSE (c.getCrossMod().isVisible());
          } },
        { "osc 2 TONE: H.Sync in the bottom row, no morph field", 2, 2, 325, 178,
          [] (standing::OscCard& c)
          {
              const auto& tone = c.getPageGroups()[0];
              // The first four knobs fill two columns and two rows, and the fifth goes to the
              // strip at y = 150. The morph field would lie in the same place (4, 150, 168 x 24),
              // so it has to be hidden on this page of oscillator 2.
              EXPECT_EQ (boundsOf (*tone.knobs[4]), juce::Rectangle<int> (6, 150, 164, 26));
              EXPECT_EQ (boundsOf (*tone.knobs[0]), juce::Rectangle<int> (175, 56, 72, 56));
              EXPECT_EQ (boundsOf (*tone.knobs[3]), juce::Rectangle<int> (247, 116, 72, 56));
              EXPECT_TRUE (tone.knobs[4]->isVisible());
              EXPECT_FALSE (c.getMorphField().isVisible());
          } },
        { "osc 1 TONE keeps its morph field", 1, 2, 325, 178,
          [] (standing::OscCard& c) { EXPECT_TRUE (c.getMorphField().isVisible()); } },
        { "MORPH: two knobs in one row, centred", 3, 5, 325, 178,
          [] (standing::OscCard& c)
          {
              // A single row is centred between the two rows of the grid: (56 + 116) / 2 = 86.
              EXPECT_EQ (boundsOf (*c.getPageGroups()[3].knobs[1]), juce::Rectangle<int> (247, 86, 72, 56));
              EXPECT_TRUE (c.getMorphField().isVisible());
          } },
        { "UNI under 161 px: the bottom row has no width", 1, 3, 150, 178,
          [] (standing::OscCard& c)
          {
              // The card is too narrow for the left part, so the width must stop at 0 and not turn
              // negative.
              for (auto* b : c.getPageGroups()[1].bottomControls)
                  EXPECT_EQ (b->getWidth(), 0);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        standing::OscCard card (processor.parameters, c.n);
        card.setSize (c.width, c.height);
        card.selectPage (c.page);
        // A page that was not taken would make every rectangle below misleading, so the test ends
        // here in that case.
        ASSERT_EQ (card.getCurrentPage(), c.page);
        c.check (card);
    }

    // The sub and noise cards in the fourth column (254 x 178, 254 x 176).
    standing::SubCard sub (processor.parameters);
    sub.setSize (254, 178);
    EXPECT_EQ (boundsOf (sub.getWaveSelector()), juce::Rectangle<int> (4, 26, 246, 26));
    EXPECT_EQ (boundsOf (sub.getLevelControl()), juce::Rectangle<int> (139, 54, 54, 64));
    EXPECT_EQ (boundsOf (sub.getSends()), juce::Rectangle<int> (193, 56, 55, 60));
    EXPECT_EQ (boundsOf (sub.getStartControl()), juce::Rectangle<int> (6, 101, 60, 73));
    // The start control and these two stand side by side in steps of 60 px: 6, 66, 126.
    EXPECT_EQ (boundsOf (*sub.getUniControls()[4]), juce::Rectangle<int> (66, 101, 60, 73));
    EXPECT_EQ (boundsOf (*sub.getUniControls()[5]), juce::Rectangle<int> (126, 101, 60, 73));
    EXPECT_TRUE (sub.getSends().isVisible());
    // Hidden, yet its bounds were checked above: the card lays out the controls of the page that
    // is not shown as well.
    EXPECT_FALSE (sub.getStartControl().isVisible());

    standing::NoiseCard noise (processor.parameters);
    noise.setSize (254, 176);
    for (int i = 0; i < 3; ++i)
    {
        const auto& s = noise.source (i);
        // The three sources lie on top of each other, each filling the whole card. Which one is
        // seen depends only on the visibility of its holder, and a new card shows the first.
        EXPECT_EQ (boundsOf (*s.holder), juce::Rectangle<int> (0, 0, 254, 176));
        EXPECT_EQ (boundsOf (*s.switches[0]), juce::Rectangle<int> (16, 120, 101, 26));
        EXPECT_EQ (boundsOf (*s.switches[1]), juce::Rectangle<int> (137, 120, 101, 26));
        EXPECT_EQ (boundsOf (*s.typeSelector), juce::Rectangle<int> (4, 144, 246, 26));
        EXPECT_EQ (s.knobs[0]->getY(), 32);
        EXPECT_EQ (s.holder->isVisible(), i == 0);
    }

    // The panel as the editor places it: 1232 px wide, 324 px cards.
    StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    // Cards of 324 px with 2 px between them make steps of 326. The fourth column starts at 3 x
    // 326 = 978 and its 254 px reach the panel's edge at 1232.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ (boundsOf (*panel.oscCard (n)), juce::Rectangle<int> ((n - 1) * 326, 2, 324, 178));
    EXPECT_EQ (boundsOf (panel.getSubCard()), juce::Rectangle<int> (978, 2, 254, 178));
    EXPECT_EQ (boundsOf (panel.getNoiseCard()), juce::Rectangle<int> (978, 182, 254, 176));
    // Numbers outside 1 to 3 give a null pointer, so callers with an unchecked number have to test
    // the result.
    EXPECT_EQ (panel.oscCard (0), nullptr);
    EXPECT_EQ (panel.oscCard (4), nullptr);
}

TEST_F (SourceCardTest, ValueTextsAndTheSubPicture)
{
    // Aims at the middle of one of 35 equal steps, away from the borders. Type 27 gives 27.5 / 35
    // = 0.786, which is index 27 both by cutting 0.786 x 35 and by rounding 0.786 x 34.
    const auto typeValue = [] (int t) { return ((float) t + 0.5f) / 35.0f; };
    struct Case
    {
        const char* what;
        int n;
        float type, freq;
        juce::String expected;
    };
    // The knob covers 64 semitones either way around the type's base frequency, which it gives at
    // 0.5. Pink at 1 is 500 x 2^(64/12), about 20159 Hz; Cave Rumble at 0 is 53 / 40.3, about 1.31
    // Hz. The decimals shrink as the value grows: two, one, then none. The last case checks that a
    // type value of 1 stays on the last type.
    const Case frequencyCases[] = {
        { "White is flat", 1, typeValue (0), 0.8f, "FLAT" },
        { "Geiger is flat", 2, typeValue (27), 0.1f, "FLAT" },
        { "Pink at 0.5", 1, typeValue (1), 0.5f, "500.0 HZ" },
        { "Pink at 1", 3, typeValue (1), 1.0f, juce::String (juce::roundToInt (500.0 * std::pow (2.0, 64.0 / 12.0))) + " HZ" },
        { "Cave Rumble at 0", 2, typeValue (33), 0.0f, juce::String (53.0 * std::pow (2.0, -64.0 / 12.0), 2) + " HZ" },
        { "a type value of 1 is Bass Drone", 1, 1.0f, 0.5f, "55.00 HZ" },
    };
    for (const auto& c : frequencyCases)
    {
        // The ids of source 1 carry no number ("noise-type"), those of source 2 do
        // ("noise2-type"), so the prefix cannot simply be built from n.
        const auto q = noisePrefix (c.n);
        set (q + "-type", c.type);
        set (q + "-freq", c.freq);
        EXPECT_EQ (noiseFrequencyText (c.n, processor.parameters), c.expected) << c.what;
    }
    EXPECT_TRUE (noiseFrequencyText (2, processor.parameters).endsWith (" HZ"));

    set ("noise2-sync", 1.0f);
    set ("noise2-rate", 1.0f);
    EXPECT_EQ (noiseRateText (2, processor.parameters), "1/64");
    set ("noise2-rate", 0.0f);
    EXPECT_EQ (noiseRateText (2, processor.parameters), "8 bar");
    // Set without notifying anyone, as the text is worked out straight from the parameters. Below
    // 0.5 the sync counts as off and there is no note value to show.
    parameter ("noise2-sync").setValue (0.499f);
    EXPECT_EQ (noiseRateText (2, processor.parameters), "") << "sync just below 0.5";

    // The Freq control shows the text and follows the type.
    standing::NoiseCard noise (processor.parameters);
    noise.setSize (254, 176);
    set ("noise-type", typeValue (1));
    set ("noise-freq", 0.5f);
    auto& freq = *noise.source (0).knobs[1];
    // The text depends on the type as well as on the control's own parameter, so the label is
    // refreshed by hand after each change. The upper case takes the letter case of the label out
    // of the comparison.
    freq.refresh ({});
    EXPECT_EQ (freq.getValueLabel().getText().toUpperCase(), "500.0 HZ");
    set ("noise-type", typeValue (0));
    freq.refresh ({});
    EXPECT_EQ (freq.getValueLabel().getText().toUpperCase(), "FLAT");

    // The sub picture: wave 5 for 1, and in the accent only while "sub-on".
    standing::SubCard sub (processor.parameters);
    sub.setSize (254, 178);
    set ("sub-wave", 1.0f);
    EXPECT_EQ (sub.shownWave(), 5);
    set ("sub-wave", 0.0f);
    EXPECT_EQ (sub.shownWave(), 0);
    // At a quarter of the cycle; wave 9 does not exist and gives silence, not a neighbouring wave.
    EXPECT_FLOAT_EQ (subWaveShape (5, 0.25f), -0.5f);
    EXPECT_FLOAT_EQ (subWaveShape (3, 0.25f), softSaturate (1.0f));
    EXPECT_FLOAT_EQ (subWaveShape (9, 0.25f), 0.0f);

    // Paints anew on each call and counts within the picture only, so the accent in the header or
    // on the controls does not add to the result.
    const auto accentPixels = [&]
    {
        const auto image = test::paintComponent (sub);
        return test::countPixelsNear (image, palette::get().accent, 30, standing::SubCard::pictureBounds());
    };
    set ("sub-on", 1.0f);
    // The card takes up the switch through the message loop, so the picture is counted only after
    // it has run.
    test::pumpMessages (30);
    EXPECT_GT (accentPixels(), 20);
    set ("sub-on", 0.0f);
    test::pumpMessages (30);
    EXPECT_EQ (accentPixels(), 0) << "a switched-off sub draws its wave muted";
}

TEST_F (SourceCardTest, NoiseSourcesSwitchAndDimOneByOne)
{
    for (const char* id : { "noise-on", "noise2-on", "noise3-on" })
        set (id, 1.0f);
    // All three sources start switched on, whatever their defaults, so that the single change
    // below is the only difference between them.
    test::pumpMessages (30);
    standing::NoiseCard card (processor.parameters);
    styled (card);
    card.setSize (254, 176);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (card.tabMarker (i)) << i;

    set ("noise2-on", 0.0f);
    test::pumpMessages (30);
    // Each source carries the flag on its own holder. Setting it on the card would dim the two
    // sources that are still on.
    EXPECT_FALSE (getFlag (*card.source (0).holder, props::moduleOff));
    EXPECT_TRUE (getFlag (*card.source (1).holder, props::moduleOff));
    EXPECT_FALSE (getFlag (*card.source (2).holder, props::moduleOff));
    EXPECT_FALSE (getFlag (card, props::moduleOff)) << "only the source dims";
    EXPECT_FALSE (card.tabMarker (1)) << "its tab loses the dot";
    EXPECT_TRUE (card.tabMarker (0));

    // Page 2 by its tab: the header shows and toggles source 2.
    card.mouseDown (test::mouseAt (card, card.tabBounds (1).getCentre().toFloat()));
    EXPECT_EQ (card.getCurrentPage(), 1);
    EXPECT_EQ (card.getTitle(), "NOISE 2");
    EXPECT_TRUE (card.source (1).holder->isVisible());
    EXPECT_FALSE (card.source (0).holder->isVisible());
    // The power state is that of the source whose page is shown: "noise2-on" was set to 0 above,
    // while sources 1 and 3 are still on.
    EXPECT_FALSE (card.isPowerOn());

    // Created after the set() calls, so it counts only the click. One begin with a matching end is
    // what a host needs to record the click as a single change.
    test::GestureCounter gestures (parameter ("noise2-on"));
    card.mouseDown (test::mouseAt (card, { 12.0f, 12.0f }));
    test::pumpMessages (30);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());
    EXPECT_GT (parameter ("noise2-on").getValue(), 0.5f);
    EXPECT_FALSE (getFlag (*card.source (1).holder, props::moduleOff));
    EXPECT_GT (parameter ("noise-on").getValue(), 0.5f) << "source 1 untouched";
}

TEST_F (SourceCardTest, OscillatorCardsByMouse)
{
    juce::Component root;
    root.setSize (1000, 200);
    styled (root);
    // Declared after root, so the cards are destroyed before the component that holds them.
    std::vector<std::unique_ptr<standing::OscCard>> cards;
    for (int n = 1; n <= 3; ++n)
    {
        cards.push_back (std::make_unique<standing::OscCard> (processor.parameters, n));
        root.addAndMakeVisible (*cards.back());
        cards.back()->setBounds ((n - 1) * 326, 0, 324, 178);
    }
    auto& card1 = *cards[0];
    auto& card2 = *cards[1];

    // Page tabs.
    for (int page : { 1, 5, 0 })
    {
        // The pages end with 0, the one that shows the sends, which the next step clicks.
        card1.mouseDown (test::mouseAt (card1, card1.tabBounds (page).getCentre().toFloat()));
        EXPECT_EQ (card1.getCurrentPage(), page);
    }

    // A send moved while the oscillator is off flashes the header.
    set ("osc1-on", 0.0f);
    test::pumpMessages (30);
    EXPECT_TRUE (getFlag (card1, props::moduleOff));
    // The level before the click, so the 1 found afterwards must come from the moved send.
    EXPECT_FLOAT_EQ (card1.getFlashLevel(), 0.0f);
    {
        test::GestureCounter gestures (parameter ("route-osc1-f2"));
        auto& sends = card1.getSends();
        // Tracks count from 0, so track 1 is F2 and belongs to "route-osc1-f2".
        const auto at = sends.trackBounds (1).getCentre();
        sends.mouseDown (test::mouseAt (sends, at));
        sends.mouseUp (test::mouseAt (sends, at));
        EXPECT_FLOAT_EQ (card1.getFlashLevel(), 1.0f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_TRUE (gestures.balanced());
    }
    set ("osc1-on", 1.0f);
    test::pumpMessages (30);

    // "ring-level" is one parameter on all three cards.
    set ("ring-level", 0.8f);
    // Attached after the value was set, so only the reset is counted.
    test::GestureCounter ringGestures (parameter ("ring-level"));
    card1.getRingControl().resetToDefault();
    // The reset is made on card 1 alone; the knobs of the other two cards follow once the pending
    // changes are delivered.
    ParameterFollower::deliverPendingChanges();
    EXPECT_EQ (ringGestures.begins, 1);
    EXPECT_TRUE (ringGestures.balanced());
    const double shown = card1.getRingControl().getKnob()->getValue();
    for (auto& c : cards)
        EXPECT_DOUBLE_EQ (c->getRingControl().getKnob()->getValue(), shown);
    // Without a real change the equal knobs above would prove nothing.
    EXPECT_NE (parameter ("ring-level").getValue(), 0.8f);

    // Card 2's X-MOD source zone writes its own source and nothing else.
    card2.selectPage (1);
    // One counter for each parameter of the matrix, held by pointer so that they stay in place
    // while the vector grows.
    std::vector<std::unique_ptr<test::GestureCounter>> xmod;
    const auto ids = card2.getCrossMod().ownedParameterIds();
    for (const auto& id : ids)
        xmod.push_back (std::make_unique<test::GestureCounter> (parameter (id)));
    auto& grid = card2.getCrossMod();
    const auto zone = grid.zoneBounds (CrossModMatrix::sourceZone).getCentre().toFloat();
    // Pressed and released at the same point, so this is a click without a drag.
    grid.mouseDown (test::mouseAt (grid, zone));
    grid.mouseUp (test::mouseAt (grid, zone));
    for (int k = 0; k < ids.size(); ++k)
    {
        // The source parameter gets exactly one gesture and the others none, so a click that also
        // touched a neighbour's value would be named here.
        EXPECT_EQ (xmod[(size_t) k]->begins, ids[k] == "osc2-xmod-source" ? 1 : 0) << ids[k];
        EXPECT_TRUE (xmod[(size_t) k]->balanced()) << ids[k];
    }
    // Oscillators count from 0 here, so index 1 is the oscillator of card 2.
    EXPECT_EQ (grid.sourceOf (1), 2);
}
} // namespace brevalon
