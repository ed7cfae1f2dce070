/*
 * Exercises the helpers around an effect slot: control-value mappings, effect and parameter
 * lookup, the pre-delay, the two-channel filter runner and the reset of a bus plan's slot
 * settings. The mappings and lookups are compared with worked values, including out-of-range and
 * NaN input. The pre-delay and filter tests push audio blocks through objects that keep a ring
 * position or filter state between calls, so the order of blocks within a test matters. Each test
 * builds its own slots, filters or plan, so no state passes from one test to the next.
 */
#include "engine/voice/dsp/SlotHelpers.h"

#include "engine/effects/FxBusPlan.h"
#include "engine/effects/FxSlotState.h"
#include "engine/params/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace brevalon;

TEST (SlotHelpers, ValueMappings)
{
    // The midpoint is geometric, not arithmetic: 20 x (20000 / 20)^0.5 = 20 x 31.6228 = 632.456.
    EXPECT_NEAR (mapExponential (0.5f, 20.0f, 20000.0f), 632.456f, 0.01f);
    EXPECT_FLOAT_EQ (mapExponential (-1.0f, 20.0f, 20000.0f), 20.0f);
    EXPECT_FLOAT_EQ (mapExponential (3.0f, 20.0f, 20000.0f), 20000.0f);
    // NaN fails every ordered comparison, so an ordinary clamp can let it through; the mapping has
    // to land on the lower bound instead.
    EXPECT_FLOAT_EQ (mapExponential (NAN, 20.0f, 20000.0f), 20.0f);

    EXPECT_FLOAT_EQ (kernels::lerpClamped (0.25f, 2.0f, 6.0f), 3.0f);
    EXPECT_FLOAT_EQ (kernels::lerpClamped (-1.0f, 2.0f, 6.0f), 2.0f);
    EXPECT_FLOAT_EQ (kernels::lerpClamped (2.0f, 2.0f, 6.0f), 6.0f);

    // Gains are scaled so that centre is unity, compared exactly: a centred signal must not change
    // level at all. The price is a gain of sqrt (2), about 3 dB, on the louder side at either end.
    const auto centre = kernels::equalPowerPan (0.0f);
    EXPECT_EQ (centre.left, 1.0f);
    EXPECT_EQ (centre.right, 1.0f);

    const auto left = kernels::equalPowerPan (-1.0f);
    EXPECT_FLOAT_EQ (left.left, std::sqrt (2.0f));
    EXPECT_NEAR (left.right, 0.0f, 1.0e-6f);

    const auto right = kernels::equalPowerPan (1.0f);
    EXPECT_NEAR (right.left, 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (right.right, std::sqrt (2.0f));

    // The squared gains add up to 2 at any position, as with 1 + 1 at centre and 2 + 0 at hard
    // left. The 5.0 shows that positions past the end are clamped, not wrapped round the pan
    // curve.
    for (auto p : { -0.7f, -0.2f, 0.4f, 0.99f, 5.0f })
    {
        const auto g = kernels::equalPowerPan (p);
        EXPECT_NEAR (g.left * g.left + g.right * g.right, 2.0f, 1.0e-5f) << p;
    }
    EXPECT_FLOAT_EQ (kernels::equalPowerPan (5.0f).right, std::sqrt (2.0f));

    const float bound = 0.7f;
    EXPECT_EQ (params::valueOr (&bound, 0.1f), 0.7f);
    EXPECT_EQ (params::valueOr (nullptr, 0.1f), 0.1f);
    // A null pointer means no bound value and selects the fallback. A bound value wins over the
    // fallback even when they disagree, and the switch threshold is exclusive: 0.7 is on, exactly
    // 0.5 is off.
    EXPECT_TRUE (params::switchOr (&bound, false));
    const float half = 0.5f;
    EXPECT_FALSE (params::switchOr (&half, true));
    EXPECT_TRUE (params::switchOr (nullptr, true));
    EXPECT_FALSE (params::switchOr (nullptr, false));
}

TEST (SlotHelpers, EffectFromValue)
{
    // The expected types follow from 26 equal bands: 0.5 x 26 = 13, and 0.999 x 26 = 25.97 gives
    // 25. A value of 1.0 would reach 26, one past the last type, so it is held at 25; NaN falls to
    // type 0.
    const std::pair<float, int> cases[] { { 1.0f, 25 }, { 0.999f, 25 }, { 0.5f, 13 }, { 0.0f, 0 },
                                          { -0.2f, 0 }, { 7.0f, 25 },   { NAN, 0 },    { INFINITY, 25 } };
    for (const auto& [v, type] : cases)
        EXPECT_EQ (fxrack::effectFromValue (v), type) << v;

    // Every stored choice value reads back as its own type.
    for (int t = 0; t < 26; ++t)
        EXPECT_EQ (fxrack::effectFromValue ((static_cast<float> (t) + 0.5f) / 26.0f), t) << t;
}

TEST (SlotHelpers, SlotParameterIds)
{
    // Arguments are slot, effect type and parameter index. The slot counts from 0 while the name
    // counts from 1, so slot 5 reads "fx-slot6".
    EXPECT_STREQ (fxrack::slotParameterId (0, 1, 0), "fx-slot1-drive");
    EXPECT_STREQ (fxrack::slotParameterId (5, 25, 4), "fx-slot6-drift-width");
    EXPECT_STREQ (fxrack::slotParameterId (2, 9, 0), "fx-slot3-delay-time");
    EXPECT_STREQ (fxrack::slotParameterId (1, 9, 19), "fx-slot2-delay-lo-cut");
    EXPECT_STREQ (fxrack::slotParameterId (3, 3, 1), "fx-slot4-comb-feedback");

    const struct
    {
        // Type 0 has no parameters, so even index 0 is outside. The rest step past one limit at a
        // time: parameter index, slot (0 to 5) and type (up to 25).
        int slot, type, i;
    } outside[] { { 0, 0, 0 }, { 0, 1, 9 }, { 0, 1, -1 }, { 6, 1, 0 }, { -1, 1, 0 }, { 0, 26, 0 }, { 0, -2, 0 } };
    for (const auto& c : outside)
        EXPECT_EQ (fxrack::slotParameterId (c.slot, c.type, c.i), nullptr) << c.slot << " " << c.type << " " << c.i;

    // Every valid address names "fx-slotN-" followed by the effect's own parameter.
    int total = 0;
    for (int slot = 0; slot < 6; ++slot)
        for (int type = 1; type < 26; ++type)
            for (int i = 0; i < fxrack::parameterCount (type); ++i)
            {
                const auto* id = fxrack::slotParameterId (slot, type, i);
                // Stops the test here on null, because building a std::string from a null pointer
                // below would be undefined behaviour.
                ASSERT_NE (id, nullptr);
                EXPECT_EQ (std::string (id), "fx-slot" + std::to_string (slot + 1) + "-"
                                                 + fxrack::effectParameters[type].parameter[i]);
                ++total;
            }
    // The 25 effects have 159 parameters between them, giving 954 ids over six slots. Adding or
    // removing an effect parameter changes this total.
    EXPECT_EQ (total, 6 * 159);
}

namespace
{
// Each sample's value tells where it came from: channel 1 runs 100 above channel 0, and the value
// climbs by 1 per sample. A misplaced read or swapped channels therefore shows up directly in the
// numbers.
juce::AudioBuffer<float> ramp (int channels, int samples, float start)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, start + static_cast<float> (i) + 100.0f * static_cast<float> (ch));
    return b;
}

// A slot whose pre-delay ring holds `length` samples of two channels.
std::unique_ptr<FxSlotState> slotWithPreDelay (int length)
{
    auto slot = std::make_unique<FxSlotState>();
    if (length > 0)
        slot->rings[FxSlotState::preDelayRing].setSize (2, length);
    return slot;
}

int preDelayPosition (const FxSlotState& slot)
{
    return slot.rings[FxSlotState::preDelayRing].writePosition;
}
} // namespace

TEST (SlotHelpers, PreDelayWithoutDelayOrLowCutOnlyFillsTheRing)
{
    auto slot = slotWithPreDelay (16);
    auto buffer = ramp (2, 5, 1.0f);
    const auto before = buffer;

    // Even with nothing to do to the audio, the input must enter the ring and the write position
    // must advance, so that a delay switched on later finds real history behind it.
    fxrack::preDelay (*slot, buffer, 5, 0, 0.0f);

    const auto& ring = slot->rings[FxSlotState::preDelayRing].buffer;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (buffer.getSample (ch, i), before.getSample (ch, i));
            EXPECT_EQ (ring.getSample (ch, i), before.getSample (ch, i));
        }
    EXPECT_EQ (preDelayPosition (*slot), 5);
}

TEST (SlotHelpers, PreDelayDelaysAcrossBlocksAndWrapsTheRing)
{
    auto slot = slotWithPreDelay (8);

    // 20 samples in blocks of 7, delayed by 3: output n is input n - 3.
    std::vector<float> out[2];
    for (int block = 0; block < 3; ++block)
    {
        // The start value continues the ramp from block to block (1, 8, 15), so the three blocks
        // form one unbroken signal.
        auto buffer = ramp (2, 7, 1.0f + 7.0f * static_cast<float> (block));
        // The last call processes 6 of the buffer's 7 samples, making 7 + 7 + 6 = 20. The write
        // position must follow the count passed in, not the buffer length.
        fxrack::preDelay (*slot, buffer, block == 2 ? 6 : 7, 3, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < (block == 2 ? 6 : 7); ++i)
                out[ch].push_back (buffer.getSample (ch, i));
    }

    ASSERT_EQ (out[0].size(), 20u);
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t n = 0; n < 20; ++n)
        {
            // The first three outputs are the ring's initial silence. After that, n = 10 on
            // channel 1 expects 7 + 1 + 100 = 108, a sample written in the block before.
            const auto expected = n < 3 ? 0.0f : static_cast<float> (n - 3) + 1.0f + 100.0f * static_cast<float> (ch);
            EXPECT_EQ (out[ch][n], expected) << ch << " " << n;
        }
    EXPECT_EQ (preDelayPosition (*slot), 20 % 8);

    // A delay beyond the ring reads the oldest sample (length - 1 back).
    auto small = slotWithPreDelay (4);
    auto buffer = ramp (1, 8, 1.0f);
    // The delay of 100 is cut to 3 for this ring of 4, so sample 3 returns the ramp's first value,
    // 1, and sample 7 returns 5.
    fxrack::preDelay (*small, buffer, 8, 100, 0.0f);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ (buffer.getSample (0, i), static_cast<float> (i - 3) + 1.0f);
}

TEST (SlotHelpers, PreDelayLowCutAndEdgeCases)
{
    auto slot = slotWithPreDelay (32);
    juce::AudioBuffer<float> dc (2, 2000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 1.0f, 2000);

    // The low cut subtracts a one-pole average of the signal. With coefficient 0.05 the average of
    // this constant 1 is 0.05 after one sample, leaving 0.95; it then climbs towards 1 and the
    // output dies away. The average is what preDelayLowCut holds for each channel.
    fxrack::preDelay (*slot, dc, 2000, 0, 0.05f);
    EXPECT_FLOAT_EQ (dc.getSample (0, 0), 0.95f);
    EXPECT_LT (std::abs (dc.getSample (0, 1999)), 1.0e-6f);
    EXPECT_LT (std::abs (dc.getSample (1, 1999)), 1.0e-6f);
    EXPECT_GT (slot->preDelayLowCut[0], 0.99f);

    // A mono buffer runs channel 0 only; a cleared buffer is marked used.
    auto mono = slotWithPreDelay (8);
    juce::AudioBuffer<float> one (1, 4);
    one.clear();
    ASSERT_TRUE (one.hasBeenCleared());
    fxrack::preDelay (*mono, one, 4, 2, 0.0f);
    // JUCE keeps a "cleared" flag and skips work on buffers that carry it. If it stayed set after
    // delayed audio was written, a later clear() would leave that audio in place.
    EXPECT_FALSE (one.hasBeenCleared());
    EXPECT_EQ (preDelayPosition (*mono), 4);

    // Nothing happens without channels, with a ring shorter than 2 or unprepared.
    juce::AudioBuffer<float> none;
    fxrack::preDelay (*mono, none, 4, 2, 0.0f);
    EXPECT_EQ (preDelayPosition (*mono), 4);

    auto tiny = slotWithPreDelay (1);
    auto buffer = ramp (2, 4, 1.0f);
    fxrack::preDelay (*tiny, buffer, 4, 1, 0.5f);
    // The low cut of 0.5 is skipped along with the delay, so the ramp keeps its 1 + 3 = 4.
    EXPECT_EQ (buffer.getSample (0, 3), 4.0f);

    auto unprepared = slotWithPreDelay (0);
    fxrack::preDelay (*unprepared, buffer, 4, 1, 0.0f);
    EXPECT_EQ (buffer.getSample (1, 3), 104.0f);

    // More samples than the buffer holds are limited to the buffer.
    auto longer = slotWithPreDelay (16);
    auto shortBuffer = ramp (2, 3, 1.0f);
    fxrack::preDelay (*longer, shortBuffer, 50, 1, 0.0f);
    EXPECT_EQ (preDelayPosition (*longer), 3);
}

TEST (SlotHelpers, RunFilterPairMatchesJuceAndFlushesTinyState)
{
    constexpr double sr = 48000.0;
    auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (sr, 800.0);
    auto highPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (sr, 300.0);

    // The reference filters share the coefficients but hold their own state, so they can run
    // sample by sample beside the pair under test.
    juce::dsp::IIR::Filter<float> a (lowPass), b (highPass), refA (lowPass), refB (highPass);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, std::sin (0.05f * static_cast<float> (i * (ch + 1))));
    // A copy is needed because the pair filters in place and the references must see the original
    // signal.
    const auto input = buffer;

    masterchain::runFilterPair (a, b, buffer);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), refA.processSample (input.getSample (0, i)));
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), refB.processSample (input.getSample (1, i)));
    }

    // After a long silence the decayed state is exactly zero, so the output is too.
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    for (int block = 0; block < 8; ++block)
    {
        // The previous pass left the filters' decaying tail in the buffer; without this clear it
        // would be fed back in as input.
        silence.clear();
        masterchain::runFilterPair (a, b, silence);
    }
    EXPECT_FALSE (silence.hasBeenCleared());
    silence.clear();
    // This overload takes the sample count explicitly. Exact zeros are expected, so the stored
    // state must really be zero: a tiny remainder would still give a non-zero output.
    masterchain::runFilterPair (silence, 16, a, b);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (silence.getSample (0, i), 0.0f);
        EXPECT_EQ (silence.getSample (1, i), 0.0f);
    }

    // A mono buffer runs the first filter only; a filter without coefficients
    // leaves its channel alone.
    juce::dsp::IIR::Filter<float> empty, second (highPass);
    // A default-constructed JUCE filter already has coefficients, so the null case has to be set
    // by hand.
    empty.coefficients = nullptr;
    juce::AudioBuffer<float> mono (1, 8);
    mono.clear();
    mono.setSample (0, 0, 1.0f);
    masterchain::runFilterPair (empty, second, mono);
    EXPECT_EQ (mono.getSample (0, 0), 1.0f);

    juce::dsp::IIR::Filter<float> first (lowPass), untouched (highPass), fresh (highPass);
    mono.setSample (0, 1, 0.5f);
    masterchain::runFilterPair (first, untouched, mono);
    EXPECT_NE (mono.getSample (0, 1), 0.5f);
    // Equal first outputs show that the second filter's state is still as new after the mono run.
    EXPECT_EQ (untouched.processSample (1.0f), fresh.processSample (1.0f));
}

TEST (FxBusPlan, ResetGivesEverySlotItsDefaults)
{
    FxBusPlan plan;
    // Fills the slots with a non-zero pattern first, so a field the reset forgets shows up as
    // 0x5a5a5a5a instead of passing as zero.
    for (auto& slot : plan.slots)
        std::memset (static_cast<void*> (&slot), 0x5a, sizeof (slot));

    plan.resetSlotSettings();

    // Field index: value (floats unless marked int); every other field is 0.
    struct Default
    {
        // Position in 4-byte words from the start of the settings struct, so inserting or moving a
        // field shifts the entries after it.
        int index;
        bool isInt;
        float value;
    };
    const Default defaults[] { { 7, false, 0.25f },   { 8, false, 1.0f },   { 9, false, 1.0f },   { 10, true, 4 },
                               { 11, false, 0.15f },  { 17, true, 4 },      { 18, true, 1 },      { 19, true, 1 },
                               { 20, false, 1.0f },   { 21, false, 1.0f },  { 35, false, 1.0f },  { 40, true, 1 },
                               { 41, false, 1000.0f }, { 42, false, 0.7f }, { 49, false, 1.0f },  { 64, false, 1.0f } };

    for (const auto& slot : plan.slots)
    {
        uint32_t words[65];
        // Ties the table to the layout: the struct must be exactly 65 four-byte words, or this
        // stops compiling.
        static_assert (sizeof (words) == sizeof (slot));
        std::memcpy (words, &slot, sizeof (words));

        for (int i = 0; i < 65; ++i)
        {
            uint32_t expected = 0;
            for (const auto& d : defaults)
            {
                if (d.index != i)
                    continue;
                // The comparison is on raw bits, so the type matters: integer 1 is 0x00000001,
                // while float 1.0 is 0x3f800000.
                if (d.isInt)
                    expected = static_cast<uint32_t> (d.value);
                else
                    std::memcpy (&expected, &d.value, sizeof (expected));
            }
            EXPECT_EQ (words[i], expected) << "field " << i;
        }
    }

    // The named fields sit at their numbers.
    EXPECT_EQ (offsetof (FxBusSlotSettings, phaserStages), 10u * 4u);
    // Words 39 and 48 are absent from the defaults table, so filterModel and preDelaySamples must
    // reset to 0.
    EXPECT_EQ (offsetof (FxBusSlotSettings, filterModel), 39u * 4u);
    EXPECT_EQ (offsetof (FxBusSlotSettings, preDelaySamples), 48u * 4u);
    EXPECT_EQ (offsetof (FxBusSlotSettings, resonatorDamping), 64u * 4u);
}
