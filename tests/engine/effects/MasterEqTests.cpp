// The master EQ and multiband gains: each band's gain shows in the measured
// response of the output; flat bands and long silence leave the stage idle, and
// it starts again from cleared filters.

#include "engine/effects/MasterEq.h"
#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

// The gain (dB) of the master EQ stage at a frequency, measured with a sine.
double responseDb (ChainRig& rig, double hz)
{
    auto tone = test::sine (2, 24000, 0.1f, hz, rig.rate);
    test::inBlocks (tone, 480, [&] (juce::AudioBuffer<float>& block, int n) { rig.p().processMasterEq (block, n); });
    return test::toDb (test::rms (tone, 0, 12000, 12000) / (0.1 / std::sqrt (2.0)));
}

struct Setting
{
    const char* id;
    float value;
};

TEST (MasterEq, EachBandsGainShowsInTheMeasuredResponse)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        double lowDb, midDb, highDb; // at 30 Hz, the mid frequency and 16 kHz
    };
    const Case cases[] {
        { "defaults are flat", {}, 0.0, 0.0, 0.0 },
        { "EQ off: its gains count for nothing", { { "eq-low", 1.0f }, { "eq-high", 0.0f } }, 0.0, 0.0, 0.0 },
        { "multiband low +6 dB", { { "multiband-low", 1.0f } }, 6.0, 0.0, 0.0 },
        { "multiband mid -6 dB", { { "multiband-mid", 0.0f } }, 0.0, -6.0, 0.0 },
        { "EQ low +12 dB", { { "eq-on", 1.0f }, { "eq-low", 1.0f } }, 12.0, 0.0, 0.0 },
        { "EQ mid +12 dB at 200 Hz", { { "eq-on", 1.0f }, { "eq-mid", 1.0f }, { "eq-mid-freq", 0.0f } }, 0.0, 12.0, 0.0 },
        { "EQ high and multiband high together: -18 dB",
          { { "eq-on", 1.0f }, { "eq-high", 0.0f }, { "multiband-high", 0.0f } }, 0.0, 0.0, -18.0 },
        { "all three", { { "eq-on", 1.0f }, { "eq-low", 0.25f }, { "eq-mid", 0.75f }, { "multiband-high", 0.75f } },
          -6.0, 6.0, 3.0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        ChainRig rig (48000.0, 480, false);
        float midValue = 0.5f;
        for (const auto& s : k.settings)
        {
            rig.set (s.id, s.value);
            if (juce::String (s.id) == "eq-mid-freq")
                midValue = s.value;
        }
        const double midHz = 200.0 * std::pow (40.0, midValue);
        EXPECT_NEAR (responseDb (rig, 30.0), k.lowDb, 0.6);
        EXPECT_NEAR (responseDb (rig, midHz), k.midDb, 0.3);
        EXPECT_NEAR (responseDb (rig, 16000.0), k.highDb, 0.6);
    }
}

TEST (MasterEq, FlatBandsLeaveTheSignalBitForBit)
{
    EXPECT_TRUE (std::abs (masterchain::masterBandGain (false, 1.0f, 0.5f)) < 0.01f);
    EXPECT_NEAR (masterchain::masterBandGain (true, 0.0f, 0.0f), -18.0f, 1e-5f);
    EXPECT_FLOAT_EQ (masterchain::masterMidFrequency (1.0f), 8000.0f);

    // 0.005 dB in one band (as a multiband value just off centre) still counts as flat.
    ChainRig rig (48000.0, 480, false);
    rig.set ("multiband-low", 0.5f + 0.005f / 12.0f);
    auto tone = test::sine (2, 4800, 0.3f, 100.0, 48000.0);
    const auto input = tone;
    test::inBlocks (tone, 480, [&] (juce::AudioBuffer<float>& block, int n) { rig.p().processMasterEq (block, n); });
    for (int i = 0; i < 4800; i += 3)
        ASSERT_EQ (tone.getSample (0, i), input.getSample (0, i));
    EXPECT_TRUE (rig.p().masterCaches.eq.needsReset);
}

TEST (MasterEq, AfterAQuarterSecondOfSilenceItRestsAndStartsAgainFromClearedFilters)
{
    ChainRig rig (48000.0, 480, false);
    rig.set ("multiband-low", 1.0f);
    auto& p = rig.p();

    auto tone = test::sine (2, 4800, 0.3f, 60.0, 48000.0);
    test::inBlocks (tone, 480, [&] (juce::AudioBuffer<float>& block, int n) { p.processMasterEq (block, n); });
    EXPECT_FALSE (p.masterCaches.eq.needsReset);

    // 0.25 s of silence plus one block: the filters still ring out; one more
    // block and the stage rests.
    juce::AudioBuffer<float> silence (2, 480);
    for (int b = 0; b < 26; ++b)
    {
        silence.clear();
        p.processMasterEq (silence, 480);
        EXPECT_FALSE (p.masterCaches.eq.needsReset) << b;
    }
    silence.clear();
    p.processMasterEq (silence, 480);
    EXPECT_TRUE (p.masterCaches.eq.needsReset);

    // The next loud block sounds as through a freshly prepared EQ.
    ChainRig fresh (48000.0, 480, false);
    fresh.set ("multiband-low", 1.0f);
    auto again = test::sine (2, 480, 0.3f, 60.0, 48000.0);
    auto reference = again;
    p.processMasterEq (again, 480);
    fresh.p().processMasterEq (reference, 480);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (again.getSample (0, i), reference.getSample (0, i)) << i;
}
} // namespace
