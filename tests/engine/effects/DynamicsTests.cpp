// The transient shaper and the compressor: the shaper moves attack and
// sustain energy the way its amounts say; the compressor's gain reduction on a
// measured step follows threshold and ratio, with its make-up gain; the external
// input ducks the whole signal as "sidechain-mix" says.

#include "engine/effects/Dynamics.h"
#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

// Plucks: a 1 kHz tone that starts at full level every 0.5 s and decays with a
// 150 ms time constant.
juce::AudioBuffer<float> plucks (int samples, double rate)
{
    juce::AudioBuffer<float> b (2, samples);
    const int period = (int) (0.5 * rate);
    for (int i = 0; i < samples; ++i)
    {
        const double t = (i % period) / rate;
        const auto v = (float) (0.5 * std::exp (-t / 0.15) * std::sin (test::twoPi * 1000.0 * t));
        b.setSample (0, i, v);
        b.setSample (1, i, v);
    }
    return b;
}

juce::AudioBuffer<float> shaped (float attackValue, float sustainValue, const juce::AudioBuffer<float>& input)
{
    ChainRig rig (48000.0, 512, false);
    rig.set ("transient-attack", attackValue);
    rig.set ("transient-sustain", sustainValue);
    auto out = input;
    test::inBlocks (out, 512, [&] (juce::AudioBuffer<float>& block, int n) { rig.p().processTransientShaper (block, n); });
    return out;
}

TEST (TransientShaper, AttackAndSustainAmountsMoveTheEnergyTheWayTheyAreSet)
{
    const double rate = 48000.0;
    const auto input = plucks (48000, rate);
    // Energy in the first 5 ms of the second pluck, and 100 to 300 ms into it.
    const auto energies = [&] (const juce::AudioBuffer<float>& b)
    {
        return std::pair { test::rms (b, 0, 24000, 240), test::rms (b, 0, 24000 + 4800, 9600) };
    };
    const auto [attack0, sustain0] = energies (input);

    struct Case { float attack, sustain; int attackDirection, sustainDirection; };
    const Case cases[] { { 1.0f, 0.5f, +1, 0 }, { 0.0f, 0.5f, -1, 0 }, { 0.5f, 1.0f, 0, +1 }, { 0.5f, 0.0f, 0, -1 },
                         { 1.0f, 0.0f, +1, -1 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.attack) + ", " + juce::String (k.sustain));
        const auto [attack, sustain] = energies (shaped (k.attack, k.sustain, input));
        const auto direction = [] (double after, double before)
        { return after > before * 1.02 ? 1 : (after < before * 0.98 ? -1 : 0); };
        if (k.attackDirection != 0)
        {
            EXPECT_EQ (direction (attack, attack0), k.attackDirection);
        }
        if (k.sustainDirection != 0)
        {
            EXPECT_EQ (direction (sustain, sustain0), k.sustainDirection);
        }
    }

    // Centred amounts leave the signal exactly as it was.
    const auto centred = shaped (0.5f, 0.5f, input);
    for (int i = 0; i < 48000; i += 11)
        ASSERT_EQ (centred.getSample (0, i), input.getSample (0, i));
}

TEST (TransientShaper, OnADcInputTheGainTendsToOnePlusTheSustainTermAndStaysWithinItsLimits)
{
    juce::AudioBuffer<float> dc (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            dc.setSample (c, i, 0.5f);
    const auto out = shaped (1.0f, 1.0f, dc);
    EXPECT_NEAR (out.getSample (0, 47999) / 0.5f, 1.0f + 0.8f * 0.5f, 1e-3f);

    // A huge step is held to 2.5 x its level, a deep cut to 0.1 x.
    juce::AudioBuffer<float> step (1, 4800);
    for (int i = 0; i < 4800; ++i)
        step.setSample (0, i, i < 2400 ? 0.0f : 100.0f);
    const auto boosted = shaped (1.0f, 1.0f, step);
    EXPECT_LE (test::peakOf (boosted), 250.0f + 1e-3f);
    EXPECT_GE (test::peakOf (boosted), 240.0f);
    const auto cut = shaped (0.5f, 0.0f, dc);
    EXPECT_NEAR (cut.getSample (0, 47999) / 0.5f, 1.0f - 0.8f * 0.5f, 1e-3f);
}

//==============================================================================
// A DC step: 0.2 s at the low level, then 1 s at the high one; returns the
// settled output level in dB.
float compressedStepDb (float threshold, float ratio, float inputDb)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("compressor-threshold", threshold);
    rig.set ("compressor-ratio", ratio);
    juce::AudioBuffer<float> step (2, 48000 + 9600);
    const float high = std::pow (10.0f, inputDb / 20.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < step.getNumSamples(); ++i)
            step.setSample (c, i, i < 9600 ? 0.001f : high);
    test::inBlocks (step, 480, [&] (juce::AudioBuffer<float>& block, int) { rig.p().processCompressor (block); });
    return 20.0f * std::log10 (step.getSample (0, step.getNumSamples() - 1));
}

TEST (Compressor, TheGainReductionOnAMeasuredStepFollowsThresholdAndRatioWithItsMakeUp)
{
    struct Case { float threshold, ratio, inputDb; };
    const Case cases[] { { 0.5f, 0.25f, -6.0f }, { 0.5f, 1.0f, -6.0f }, { 0.75f, 0.5f, -3.0f }, { 0.0f, 1.0f, -12.0f },
                         { 0.25f, 0.0f, -10.0f }, { 1.0f, 0.25f, 6.0f } };
    for (const auto& k : cases)
    {
        const float t = 48.0f * k.threshold - 48.0f;
        const float r = 1.0f + 19.0f * k.ratio;
        SCOPED_TRACE (juce::String (t) + " dB, ratio " + juce::String (r));
        const float makeUp = std::min ((1.0f - 1.0f / r) * -t * 0.5f, 24.0f);
        const float expected = (k.inputDb > t ? t + (k.inputDb - t) / r : k.inputDb) + makeUp;
        EXPECT_NEAR (compressedStepDb (k.threshold, k.ratio, k.inputDb), expected, 0.05f);
    }
}

TEST (Compressor, TheMakeUpGainAndTheDefaultsAreTheWorkedOnes)
{
    EXPECT_NEAR (masterchain::compressorMakeUpDb (-48.0f, 20.0f), 22.8f, 1e-4f);
    EXPECT_EQ (masterchain::compressorMakeUpDb (-48.0f, 1.0f), 0.0f);
    const auto defaults = masterchain::compressorSettings (1.0f, 0.25f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ (defaults.thresholdDb, 0.0f);
    EXPECT_EQ (defaults.ratio, 5.75f);
    EXPECT_EQ (defaults.releaseMs, 410.0f);
    EXPECT_EQ (defaults.duck, 0.0f);
    EXPECT_NEAR (masterchain::compressorSettings (1.0f, 0.25f, 0.5f, 1.0f, 1.0f).duck, 0.9f, 1e-6f);
    EXPECT_NEAR (masterchain::compressorSettings (1.0f, 0.25f, 0.5f, 1.0f, 5.0f).duck, 0.9f, 1e-6f);

    // At the defaults a signal below 0 dBFS passes unchanged.
    ChainRig rig (48000.0, 480, false);
    auto tone = test::sine (2, 4800, 0.9f, 300.0, 48000.0);
    const auto input = tone;
    test::inBlocks (tone, 480, [&] (juce::AudioBuffer<float>& block, int) { rig.p().processCompressor (block); });
    for (int i = 0; i < 4800; i += 13)
        ASSERT_EQ (tone.getSample (0, i), input.getSample (0, i));
}

TEST (Compressor, AfterEightReleaseTimesOfSilenceItRestsAndItsSwitchTurnsBothStagesOff)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("compressor-threshold", 0.0f);
    rig.set ("compressor-ratio", 1.0f);
    rig.set ("compressor-release", 0.0f); // 20 ms: rests after 170 ms
    auto& state = rig.p().masterCaches.compressor;
    auto loud = test::sine (2, 480, 0.5f, 300.0, 48000.0);
    rig.p().processCompressor (loud);
    juce::AudioBuffer<float> silence (2, 480);
    for (int b = 0; b < 18; ++b)
    {
        silence.clear();
        rig.p().processCompressor (silence);
    }
    EXPECT_EQ (state.silentSamples, 18 * 480); // 480 + 170 ms: the next silent block rests
    // Resting: a tiny signal is left alone (the make-up gain is not applied).
    silence.clear();
    silence.setSample (0, 3, 1.0e-9f);
    rig.p().processCompressor (silence);
    EXPECT_EQ (silence.getSample (0, 3), 1.0e-9f);

    rig.set ("dyn-on", 0.0f);
    rig.set ("transient-attack", 1.0f);
    auto tone = test::sine (2, 480, 0.5f, 300.0, 48000.0);
    const auto input = tone;
    rig.p().processTransientShaper (tone, 480);
    rig.p().processCompressor (tone);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (tone.getSample (0, i), input.getSample (0, i));
}

TEST (Compressor, TheExternalInputDucksTheWholeSignalAsTheSidechainMixSays)
{
    // A tone on the external input, heard through the whole callback: the
    // duck is 0.9 x mix x level, the level twice the input's RMS.
    const auto input = test::sine (2, 48000, 0.25f, 500.0, 48000.0);
    const auto heard = [&] (float mix)
    {
        ChainRig rig (48000.0, 480);
        rig.set ("sidechain-mix", mix);
        const auto out = rig.play (input);
        return test::rms (out, 0, 24000, 24000);
    };
    const double level = 2.0 * 0.25 / std::sqrt (2.0);
    const double dry = heard (0.0f);
    ASSERT_GT (dry, 0.01);
    EXPECT_NEAR (heard (1.0f) / dry, 1.0 - 0.9 * level, 2e-3);
    EXPECT_NEAR (heard (0.5f) / dry, 1.0 - 0.45 * level, 2e-3);
}
} // namespace
