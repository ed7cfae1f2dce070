// The output stage: trim, width, balance, pan with its -3 dB centre, mono,
// gate and DC blocker, each run through the processor's stage with its
// parameters set as a host sets them.

#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

// Runs the output stage on a copy of the input in blocks of 480.
juce::AudioBuffer<float> outputStage (ChainRig& rig, juce::AudioBuffer<float> input)
{
    // The blocks are views into input, which was taken by value, so the caller's buffer stays
    // unchanged for comparison. The rig keeps its smoothing and filter state from one call to the
    // next.
    test::inBlocks (input, 480, [&] (juce::AudioBuffer<float>& block, int n) { rig.p().processOutputStage (block, n); });
    return input;
}

// A stereo buffer whose left and right channels are different sines.
juce::AudioBuffer<float> wideSignal (int samples)
{
    // Different frequencies and levels on the two sides make both the mid and the side non-zero,
    // so a mistake in either shows.
    auto b = test::sine (2, samples, 0.4f, 440.0, 48000.0);
    const auto right = test::sine (1, samples, 0.2f, 660.0, 48000.0);
    b.copyFrom (1, 0, right, 0, 0, samples);
    return b;
}

TEST (OutputStage, AtItsDefaultsAStereoSignalLosesThreeDecibelsAndAMonoOneNothing)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("dc-block", 0.0f); // the DC blocker would shape the waveform slightly
    const auto input = wideSignal (4800);
    const auto out = outputStage (rig, input);
    // The centred pan scales each side by cos(pi / 4) = sin(pi / 4) = 0.7071, which is the 3 dB
    // lost.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; i += 7)
            ASSERT_NEAR (out.getSample (c, i), 0.70710677f * input.getSample (c, i), 1e-6f);

    const auto mono = test::sine (1, 4800, 0.4f, 440.0, 48000.0);
    const auto monoOut = outputStage (rig, mono);
    // Compared without tolerance: a single channel gets no pan loss, and the default trim must
    // leave its samples exactly as they are.
    for (int i = 0; i < 4800; i += 7)
        ASSERT_EQ (monoOut.getSample (0, i), mono.getSample (0, i));
}

TEST (OutputStage, WidthBalancePanAndMonoFollowTheMidSideMatrix)
{
    struct Case
    {
        const char* name;
        float width, balance, pan;
        bool mono;
    };
    // 0.5 is the neutral setting of width, balance and pan, so each row moves only what its name
    // says.
    const Case cases[] {
        { "width 0 gives mono", 0.0f, 0.5f, 0.5f, false },
        { "width 1 doubles the side", 1.0f, 0.5f, 0.5f, false },
        { "balance 0 keeps only the side", 0.5f, 0.0f, 0.5f, false },
        { "balance 1 doubles the mid", 0.5f, 1.0f, 0.5f, false },
        { "hard left", 0.5f, 0.5f, 0.0f, false },
        { "hard right", 0.5f, 0.5f, 1.0f, false },
        { "a quarter left", 0.5f, 0.5f, 0.375f, false },
        { "mono", 0.5f, 0.5f, 0.5f, true },
        { "mono with balance 0 is silent", 0.5f, 0.0f, 0.5f, true },
    };
    const auto input = wideSignal (2400);
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // A new rig per case keeps the smoothed values of one case from running into the next.
        ChainRig rig (48000.0, 480, false);
        rig.set ("dc-block", 0.0f);
        rig.set ("stereo-width", k.width);
        rig.set ("ms-balance", k.balance);
        rig.set ("stereo-pan", k.pan);
        rig.set ("output-mono", k.mono ? 1.0f : 0.0f);
        const auto out = outputStage (rig, input);

        // The pan is mapped to -1..1 and then to an angle from 0 to pi / 2. Pan 0 gives gains of 1
        // and 0, and pan 0.375 gives about 0.83 left and 0.56 right.
        const float t = (2.0f * k.pan - 1.0f + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        for (int i = 0; i < 2400; i += 5)
        {
            const float l = input.getSample (0, i), r = input.getSample (1, i);
            // With l = 0.4 and r = 0.2 the mid is 0.3 and the side 0.1. Width 1 doubles the side,
            // giving 0.5 and 0.1 before the pan, while width 0 leaves 0.3 on both.
            const float m = (l + r) * 0.5f * 2.0f * k.balance;
            const float s = (l - r) * 0.5f * 2.0f * k.width;
            ASSERT_NEAR (out.getSample (0, i), (k.mono ? m : m + s) * std::cos (t), 1e-5f) << i;
            ASSERT_NEAR (out.getSample (1, i), (k.mono ? m : m - s) * std::sin (t), 1e-5f) << i;
        }
        // Equal channels also need a centred pan, which all the rows selected here have. A mono
        // row panned to one side would fail this check.
        if (k.width == 0.0f || k.mono)
        {
            for (int i = 0; i < 2400; i += 5)
                ASSERT_NEAR (out.getSample (0, i), out.getSample (1, i), 1e-6f);
        }
    }
}

TEST (OutputStage, TheTrimRampsOver20MillisecondsFromItsLastValue)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("dc-block", 0.0f);
    rig.set ("stereo-width", 0.5f);
    // A constant input makes the output a direct picture of the gain curve, and a single channel
    // keeps the pan out of it.
    juce::AudioBuffer<float> ones (1, 480 * 4);
    for (int i = 0; i < ones.getNumSamples(); ++i)
        ones.setSample (0, i, 0.01f);

    // The first value is taken at once.
    auto out = outputStage (rig, ones);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.01f);

    // +24 dB is reached 960 samples (20 ms) later, along a ramp.
    rig.set ("output-trim", 1.0f);
    // The same rig goes on, so the ramp starts from the gain of 1 reached above.
    out = outputStage (rig, ones);
    // 24 dB is a factor of about 15.85, so the target is about 0.158.
    const float full = 0.01f * std::pow (10.0f, 24.0f / 20.0f);
    // Sample 100 lies early in the ramp and must still be under half the target, which a jump
    // would fail. Samples 1000 and 1919 lie past its end at 960 and must hold the target.
    EXPECT_LT (out.getSample (0, 100), 0.5f * full);
    EXPECT_GT (out.getSample (0, 500), out.getSample (0, 400));
    EXPECT_NEAR (out.getSample (0, 1000), full, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 1919), full, 1e-5f);
}

TEST (OutputStage, TheGateSilencesSamplesBelowItsThreshold)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("dc-block", 0.0f);
    rig.set ("noise-gate", 1.0f);
    juce::AudioBuffer<float> ramp (1, 480);
    for (int i = 0; i < 480; ++i)
        ramp.setSample (0, i, (float) i / 480.0f * 0.3f);
    const auto out = outputStage (rig, ramp);
    // Worked out in float, because the comparison below is exact and the ramp crosses the
    // threshold near sample 240. Each sample is judged by itself: below the threshold it is 0,
    // otherwise it is unchanged.
    const float threshold = 0.0002f * 750.00006f; // about 0.15
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (out.getSample (0, i), ramp.getSample (0, i) < threshold ? 0.0f : ramp.getSample (0, i)) << i;
}

TEST (OutputStage, TheDcBlockerLetsADcInputDecayToZero)
{
    ChainRig rig (48000.0, 480, false);
    juce::AudioBuffer<float> dc (2, 48000 * 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < dc.getNumSamples(); ++i)
            dc.setSample (c, i, 0.5f);
    // The blocker is left at its default here, which is on.
    const auto out = outputStage (rig, dc);
    EXPECT_NEAR (out.getSample (0, 0), 0.5f * 0.70710677f, 1e-6f); // the step passes
    EXPECT_LT (std::abs (out.getSample (0, 48000)), 0.5f * 0.70710677f * 0.01f); // a 5 Hz high-pass: e^-31 after 1 s
    EXPECT_LT (out.getMagnitude (0, 96000 - 480, 480), 1.0e-6f);

    rig.set ("dc-block", 0.0f);
    // The control run: with the blocker off the same input keeps its level to the last sample, so
    // the decay above was the blocker's work.
    const auto kept = outputStage (rig, dc);
    EXPECT_NEAR (kept.getSample (1, 96000 - 1), 0.5f * 0.70710677f, 1e-6f);
}
} // namespace
