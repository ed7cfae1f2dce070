// The ControlSpec rows of the 25 effects, their slot forms, editor
// orders and texts.

#include "../../controls/ControlTestSupport.h"

#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/fxrack/FxControlSpecs.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Checks the control descriptions that the effect rack builds for each slot and effect type,
    // along with the orders and texts derived from them. Slot rows are compared with the real
    // parameter tree of a processor, so a misspelled id fails here. The text tests write
    // normalised values and a display tempo into that processor, then call the text functions on
    // the same tree. Slot arguments count from 0 while parameter ids count from 1, so slot 2 owns
    // the "fx-slot3-" ids.
    class FxControlSpecsTest : public test::UiTest
    {
    protected:
        // Takes a normalised value from 0 to 1, not Hz, percent or a choice index. The id must
        // exist, because the parameter pointer is used without a check.
        void set (const juce::String& id, float v) { processor.parameters.getParameter (id)->setValueNotifyingHost (v); }

        BrevalonProcessor processor;
        // Declared after the processor because it binds to that object's tree, and members are
        // initialised in declaration order.
        juce::AudioProcessorValueTreeState& tree = processor.parameters;
    };

    // Turns parameter indices into labels so that an order can be compared as readable text.
    // Indices are not range checked here; the first test is what proves that the orders stay
    // within the specs.
    juce::StringArray captionsAt (int type, const std::vector<int>& indices)
    {
        const auto specs = fxrack::effectControlSpecs (type);
        juce::StringArray captions;
        for (int i : indices)
            captions.add (specs[(size_t) i].label);
        return captions;
    }
} // namespace

TEST_F (FxControlSpecsTest, EverySlotsSpecsNameItsParametersAndTheOrdersStayInside)
{
    for (int slot = 0; slot < 6; ++slot)
        for (int type = 1; type <= 25; ++type)
        {
            const auto specs = fxrack::slotControlSpecs (slot, type);
            const int count = fxrack::parameterCount (type);
            // Asserted rather than expected, since the spec loop and the index bounds below rely
            // on this count.
            ASSERT_EQ ((int) specs.size(), count) << slot << " " << type;
            ASSERT_EQ ((int) fxrack::effectControlSpecs (type).size(), count) << "one spec per parameter, " << type;
            for (const auto& spec : specs)
            {
                ASSERT_NE (tree.getParameter (spec.parameterId), nullptr) << spec.parameterId;
                EXPECT_TRUE (juce::String (spec.parameterId).startsWith ("fx-slot" + juce::String (slot + 1) + "-"));
                EXPECT_TRUE (specs::missingParameterIds (spec, tree).isEmpty()) << spec.parameterId;
            }
            // Modes 7 and -1 are no real choices; they show that an unexpected mode still yields
            // only valid indices.
            for (int mode : { 0, 1, 2, 7, -1 })
            {
                const auto order = fxrack::editorControlOrder (type, mode);
                for (const auto* list : { &order.first, &order.second })
                    for (int i : *list)
                        EXPECT_TRUE (i >= 0 && i < count) << type << " mode " << mode << " index " << i;
            }
        }

    // Types run from 1 to 25, so both neighbours of that range must give no rows.
    EXPECT_TRUE (fxrack::effectControlSpecs (0).empty());
    EXPECT_TRUE (fxrack::effectControlSpecs (26).empty());
    EXPECT_TRUE (fxrack::slotControlSpecs (0, 0).empty());

    const auto delay = fxrack::slotControlSpecs (2, 9);
    EXPECT_STREQ (delay[0].steppedPartnerId, "fx-slot3-delay-sync");
    EXPECT_STREQ (delay[0].syncParameterId, "fx-slot3-delay-sync");
    EXPECT_EQ (delay[0].steppedCount, 16);
    EXPECT_EQ (delay[0].valueTextProvider, &fxrack::delayTimeText3);
    EXPECT_EQ (delay[0].textParser, &fxrack::tempoDivisionFromText);
    const auto shift = fxrack::slotControlSpecs (5, 20);
    EXPECT_EQ (shift[0].valueTextProvider, &fxrack::shiftFrequencyText6);
    EXPECT_STREQ (shift[0].syncParameterId, "fx-slot6-shift-range");
    // A slot index past 5 still produces rows, with the text function taken from the last slot.
    EXPECT_EQ (fxrack::slotControlSpecs (7, 9)[0].valueTextProvider, &fxrack::delayTimeText6) << "slot clamped";
    EXPECT_STREQ (fxrack::slotControlSpecs (7, 9)[0].parameterId, "");
}

TEST_F (FxControlSpecsTest, EditorOrders)
{
    // Each row holds type, mode, then the captions of the first and second list. The mode matters
    // for DELAY, whose last three captions change with it; mode 5 falls back to the order of mode
    // 0. A lone "," stands for two entries with empty labels, joined by one separator.
    const std::tuple<int, int, const char*, const char*> cases[] = {
        { 3, 0, "Shift,Mix,Comb FB,Blur,Gate,Tilt", "" },
        { 5, 0, "Rate,Depth,Mix,Feedbk,Width,Polarity", "" },
        { 12, 0, "Drive,Mode,Mix,Bias,Tone", "" },
        { 13, 0, "Shift,Fine,Mix,Feedbk,Grain,Spread,Tone", "" },
        { 16, 0, "Thresh,Ratio,Mix,Attack,Release,Output", "" },
        { 19, 0, "Freq,Spread,Mix,Res,Tilt", "" },
        { 20, 0, "Freq,Mix,Range,Spread,Feedbk", "" },
        { 9, 0, "Time,Feedbk,Mix,Pre,Width,Mode,Hi Cut,Bits,Diffuse", "," },
        { 9, 1, "Time,Feedbk,Mix,Pre,Width,Mode,Wow,Sat,Damp", "," },
        { 9, 2, "Time,Feedbk,Mix,Pre,Width,Mode,Clock,Sat,Noise", "," },
        { 9, 5, "Time,Feedbk,Mix,Pre,Width,Mode,Hi Cut,Bits,Diffuse", "," },
        { 1, 0, "Drive,Type,Mix,Tone,Output,Bias,Lo Cut,Sag,Stereo", "" },
        { 23, 0, "-1 Oct,-2 Oct,Mix,Shape,Track", "" },
    };
    for (const auto& [type, mode, first, second] : cases)
    {
        const auto order = fxrack::editorControlOrder (type, mode);
        EXPECT_EQ (captionsAt (type, order.first).joinIntoString (","), first) << type << " mode " << mode;
        EXPECT_EQ (captionsAt (type, order.second).joinIntoString (","), second) << type;
    }
    // DELAY's switches are Sync and Ping Pong; the BBD group lists Sat eighth.
    EXPECT_EQ (fxrack::editorControlOrder (9, 0).second, (std::vector<int> { 3, 4 }));
    // Comparing captions cannot tell two parameters with the same label apart, so the index behind
    // Sat is pinned to 12 in both modes that show it.
    EXPECT_EQ (fxrack::editorControlOrder (9, 2).first[7], 12);
    EXPECT_EQ (fxrack::editorControlOrder (9, 1).first[7], 12);

    for (int type : { 3, 5, 12, 13, 16, 19, 20 })
        EXPECT_EQ (fxrack::explicitControlOrder (type), fxrack::editorControlOrder (type, 0).first);
    // Types 1 and 9 do have an editor order, as the table above shows, but it does not come from
    // the explicit list.
    for (int type : { 0, 1, 9, 25, 26 })
        EXPECT_TRUE (fxrack::explicitControlOrder (type).empty()) << type;
}

TEST_F (FxControlSpecsTest, TextsAndTypedDivisions)
{
    // A typed division becomes the middle of its step among 16: "1/4." is step 10, so (10 + 0.5) /
    // 16 = 0.65625. Outer spaces, letter case and a trailing "bar" are tolerated, and -1 marks
    // text that names no known division.
    const std::pair<const char*, float> typed[] = {
        { "1/4.", 0.65625f }, { "1/4d", 0.65625f }, { " 1/4D ", 0.65625f }, { "2/1 bar", 0.96875f },
        { "1/32", 0.03125f }, { "1/16t", 1.5f / 16.0f }, { "3/8", -1.0f }, { "", -1.0f }, { "fast", -1.0f },
    };
    for (const auto& [text, v] : typed)
        EXPECT_FLOAT_EQ (fxrack::tempoDivisionFromText (text), v) << text;

    // DELAY in slot 2: sync off shows the control's own text.
    set ("fx-slot2-delay-sync", 0.0f);
    // The middle of step 5, which is 1/8.
    set ("fx-slot2-delay-time", 5.5f / 16.0f);
    EXPECT_EQ (fxrack::delayTimeText2 (tree), "");
    set ("fx-slot2-delay-sync", 1.0f);
    // At 120 BPM a quarter note lasts 500 ms, so 1/8 lasts 250 ms.
    processor.transport.displayTempo.store (120.0);
    EXPECT_EQ (fxrack::delayTimeText2 (tree), "1/8  250 ms");
    EXPECT_EQ (fxrack::delayTimeText (1, tree), "1/8  250 ms");
    processor.transport.displayTempo.store (1.0);
    const auto atOne = fxrack::delayTimeText2 (tree);
    EXPECT_EQ (atOne, "1/8  30000 ms");
    processor.transport.displayTempo.store (0.0);
    EXPECT_EQ (fxrack::delayTimeText2 (tree), atOne) << "0 BPM reads as 1 BPM";
    // The top value would land on step 16, one past the end, so it has to be held at step 15: 2/1
    // is eight quarters, 4000 ms.
    set ("fx-slot2-delay-time", 1.0f);
    processor.transport.displayTempo.store (120.0);
    EXPECT_EQ (fxrack::delayTimeText2 (tree), "2/1  4000 ms");
    test::ProductParameterHolder plain;
    plain.tree.getParameter ("fx-slot1-delay-sync")->setValueNotifyingHost (1.0f);
    plain.tree.getParameter ("fx-slot1-delay-time")->setValueNotifyingHost (0.0f);
    // 1/32 is an eighth of 500 ms, and 62.5 is shown rounded up to 63.
    EXPECT_EQ (fxrack::delayTimeText1 (plain.tree), "1/32  63 ms") << "120 BPM without the processor";

    // SHIFT in slot 4: 40 Hz and 1 kHz spans.
    set ("fx-slot4-shift-range", 0.0f);
    // The value maps linearly around 0.5: 0.65625 gives (2 x 0.65625 - 1) x 40 = 12.5 Hz. 0.5006
    // is only 0.048 Hz, which must print as plain zero without a plus sign.
    const std::pair<float, const char*> shifts[] = { { 0.5f, "0.0 Hz" }, { 1.0f, "+40.0 Hz" }, { 0.0f, "-40.0 Hz" },
                                                     { 0.65625f, "+12.5 Hz" }, { 0.5006f, "0.0 Hz" } };
    for (const auto& [v, text] : shifts)
    {
        set ("fx-slot4-shift-freq", v);
        EXPECT_EQ (fxrack::shiftFrequencyText4 (tree), text) << v;
    }
    set ("fx-slot4-shift-range", 1.0f);
    set ("fx-slot4-shift-freq", 0.0f);
    EXPECT_EQ (fxrack::shiftFrequencyText (3, tree), "-1000.0 Hz");

    // The width text is the normalised value times 200, so the middle position reads as 100%.
    set ("fx-lane-a-width", 0.0f);
    EXPECT_EQ (fxrack::laneAWidthText (tree), "0%");
    set ("fx-lane-b-width", 1.0f);
    EXPECT_EQ (fxrack::laneBWidthText (tree), "200%");
    set ("fx-lane-b-width", 0.5f);
    EXPECT_EQ (fxrack::laneBWidthText (tree), "100%");
    // Lookups outside the tables: an unknown id and slot indices 9 and -1 must return without
    // reading a parameter that does not exist.
    EXPECT_EQ (fxrack::laneWidthText (tree, "no-such-width"), "");
    EXPECT_EQ (fxrack::delayTimeText (9, tree), "");
    EXPECT_EQ (fxrack::shiftFrequencyText (-1, tree), "");
}

TEST_F (FxControlSpecsTest, NormalisingTouchesOnlyKnobsAndSteppedKnobs)
{
    for (int kind = 0; kind <= 7; ++kind)
    {
        // The flag starts as true so that clearing it is visible. Kinds 0 and 3 lose it and become
        // compact; the other kinds must come back unchanged.
        ControlSpec spec { .kind = kind, .styleFlag = true };
        fxrack::normaliseSpec (spec);
        const bool knob = kind == 0 || kind == 3;
        EXPECT_EQ (spec.styleFlag, ! knob) << kind;
        EXPECT_EQ (spec.compact, knob) << kind;
    }
}
} // namespace brevalon
