// The FX bus lanes: what the series lane and lanes A and B carry, how they
// return into the output (levels, mutes, pans, widths, ducking, dry level and
// chaining) and into the "Dry", "Bus A" and "Bus B" feeds, what the patch
// graph's routes change, and the bus switched off.

#include "tests/engine/effects/BusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using test::BusOutput;
using test::BusRig;
using test::EffectSetting;
namespace bus = test::bus;

constexpr float root2 = 1.41421356f;

// CHORUS with depth 0 and an open tone: a fixed 14 ms delay mixed at -3 dB,
// (x + x[n - 14 ms]) x 0.70710677 at full mix.
const std::vector<EffectSetting> fixedChorus { { "chorus-depth", 0.0f }, { "chorus-mix", 1.0f }, { "chorus-feedback", 0.0f },
                                               { "chorus-width", 0.0f }, { "chorus-tone", 1.0f } };

float fixedChorusOf (const juce::AudioBuffer<float>& x, int c, int k, int delay)
{
    return (x.getSample (c, k) + (k >= delay ? x.getSample (c, k - delay) : 0.0f)) * 0.70710677f;
}

juce::AudioBuffer<float> stereoSines (double left, double right, float amplitude, double rate, int length)
{
    auto buffer = test::sine (left, amplitude, rate, length);
    const auto other = test::sine (right, amplitude, rate, length, 1);
    buffer.copyFrom (1, 0, other, 0, 0, length);
    return buffer;
}

// The largest difference between a buffer's channel and an expected signal.
float deviation (const juce::AudioBuffer<float>& buffer, int c, const std::function<float (int)>& expected)
{
    float largest = 0.0f;
    for (int k = 0; k < buffer.getNumSamples(); ++k)
        largest = std::max (largest, std::abs (buffer.getSample (c, k) - expected (k)));
    return largest;
}

TEST (FxBusLanes, AnEmptyRackReturnsTheDrySignalAndTheVoicesSends)
{
    BusRig rig;
    const auto x = test::sine (375.0, 0.3f, rig.rate, 2048);
    const auto sendsA = test::noise (0.2f, 2048, 2, 3u);
    const auto sendsB = test::noise (0.2f, 2048, 2, 5u);
    const auto result = rig.run (x, &sendsA, &sendsB);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_LT (deviation (result.out, c, [&] (int k) { return x.getSample (c, k) + sendsA.getSample (c, k) + sendsB.getSample (c, k); }), 1.0e-6f);
        EXPECT_EQ (deviation (result.feeds[0], c, [&] (int k) { return x.getSample (c, k); }), 0.0f);
        EXPECT_LT (deviation (result.feeds[1], c, [&] (int k) { return sendsA.getSample (c, k); }), 1.0e-6f);
        EXPECT_LT (deviation (result.feeds[2], c, [&] (int k) { return sendsB.getSample (c, k); }), 1.0e-6f);
        EXPECT_LT (deviation (result.returns[0], c, [&] (int k) { return sendsA.getSample (c, k); }), 1.0e-6f);
        EXPECT_LT (deviation (result.returns[1], c, [&] (int k) { return sendsB.getSample (c, k); }), 1.0e-6f);
    }
    // Lane meters: 2.5 x the RMS over both channels of each lane's return.
    EXPECT_NEAR (rig.laneMeter (0), 2.5 * test::rms (sendsA, 0, 1536, 512), 0.02);
}

TEST (FxBusLanes, WithTheDefaultGraphTheOutputIsTheDrySignalPlusEachLanesReturn)
{
    BusRig rig;
    const int delay = 672; // 14 ms at 48 kHz
    rig.put (0, bus::chorus, bus::laneA, fixedChorus);
    rig.put (1, bus::crush, bus::laneB, { { "crush-bits", 0.3f }, { "crush-rate", 0.6f }, { "crush-mix", 1.0f }, { "crush-tone", 1.0f } });
    const auto x = test::noise (0.4f, 4096);
    const auto result = rig.run (x);

    for (int c = 0; c < 2; ++c)
    {
        // Lane A sends the whole dry signal and returns what its chorus adds.
        EXPECT_LT (deviation (result.returns[0], c, [&] (int k) { return fixedChorusOf (x, c, k, delay) - x.getSample (c, k); }), 1.0e-5f);
        EXPECT_LT (deviation (result.out, c, [&] (int k)
                              { return x.getSample (c, k) + result.returns[0].getSample (c, k) + result.returns[1].getSample (c, k); }),
                   1.0e-5f);
        EXPECT_GT (result.returns[1].getMagnitude (c, 0, 4096), 0.01f); // the crushed lane B adds its own
    }
}

TEST (FxBusLanes, TheGraphsRoutesDecideWhatEachLaneReceivesAndReturns)
{
    const auto x = test::noise (0.4f, 2048);
    const auto sendsA = test::noise (0.1f, 2048, 2, 9u);

    // Without fxser -> fxa lane A receives only the voices' sends: its chorus
    // works on them alone.
    {
        BusRig rig;
        rig.put (0, bus::chorus, bus::laneA, fixedChorus);
        rig.editGraph ([] (Graph& g) { BusRig::removeRoute (g, Graph::fxSeries, Graph::fxLaneA); });
        const auto silentSends = test::silence (2048);
        const auto alone = rig.run (x, &silentSends);
        EXPECT_EQ (test::largestDifference (alone.out, x, 0, 2048), 0.0f);
        EXPECT_EQ (test::peakMagnitude (alone.feeds[1]), 0.0f);

        const auto withSends = rig.run (x, &sendsA);
        for (int c = 0; c < 2; ++c)
            EXPECT_LT (deviation (withSends.returns[0], c, [&] (int k) { return fixedChorusOf (sendsA, c, k, 672); }), 1.0e-5f);
    }
    // Without fxa -> mflt lane A reaches neither the output nor "Bus A".
    {
        BusRig rig;
        rig.put (0, bus::chorus, bus::laneA, fixedChorus);
        rig.editGraph ([] (Graph& g) { BusRig::removeRoute (g, Graph::fxLaneA, Graph::masterFilter); });
        const auto result = rig.run (x, &sendsA);
        EXPECT_LT (test::largestDifference (result.out, x, 0, 2048), 1.0e-6f);
        EXPECT_EQ (test::peakMagnitude (result.feeds[1]), 0.0f);
        EXPECT_EQ (rig.laneMeter (0), 0.0f);
    }
    // Without fxser -> mflt the series lane is absent from the output and "Dry".
    {
        BusRig rig;
        rig.editGraph ([] (Graph& g) { BusRig::removeRoute (g, Graph::fxSeries, Graph::masterFilter); });
        const auto result = rig.run (x, &sendsA);
        for (int c = 0; c < 2; ++c)
            EXPECT_LT (deviation (result.out, c, [&] (int k) { return sendsA.getSample (c, k); }), 1.0e-6f);
        EXPECT_EQ (test::peakMagnitude (result.feeds[0]), 0.0f);
    }
}

TEST (FxBusLanes, WithTheBusOffNoPerSampleEffectSoundsWhileTheSeriesBlockEffectsDo)
{
    BusRig rig;
    // SQUASH at mix 0 is a plain -6 dB gain on the Series lane.
    rig.put (0, fxrack::effect::squash, bus::series, { { "squash-mix", 0.0f }, { "squash-output", 18.0f / 48.0f } });
    rig.put (1, bus::chorus, bus::series, fixedChorus);
    rig.put (2, bus::delay, bus::laneA, { { "delay-time", 0.3f }, { "delay-mix", 1.0f }, { "delay-feedback", 0.5f } });
    rig.put (3, bus::ring, bus::laneB, { { "ring-mix", 1.0f } });
    const auto x = test::noise (0.4f, 2048);
    const auto sendsA = test::noise (0.1f, 2048, 2, 9u);

    const auto on = rig.run (x, &sendsA);
    EXPECT_GT (test::peakMagnitude (on.returns[0]), 0.0f);

    rig.setBus ("fx-bus-on", 0.0f);
    const auto off = rig.run (x, &sendsA);
    const float gain = std::pow (10.0f, -6.0f / 20.0f);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (deviation (off.out, c, [&] (int k) { return gain * x.getSample (c, k); }), 1.0e-6f);
    for (const auto& feed : off.feeds)
        EXPECT_EQ (test::peakMagnitude (feed), 0.0f);
    // The lanes' returns of the last block that ran do not stay behind for the voices.
    for (const auto& lane : off.returns)
        EXPECT_EQ (test::peakMagnitude (lane), 0.0f);
    EXPECT_EQ (rig.laneMeter (0), 0.0f);
    EXPECT_EQ (rig.laneMeter (1), 0.0f);

    // Switched on again, the effects go on from the state they were left in.
    rig.setBus ("fx-bus-on", 1.0f);
    const auto again = rig.run (x, &sendsA);
    EXPECT_GT (test::peakMagnitude (again.returns[0]), 0.0f);
}

// Each case sets bus parameters and gives, per sample, the expected output
// and feeds from the dry signal x and the voices' sends a and b (the lanes
// have no effects, so each lane's return is its send).
TEST (FxBusLanes, LevelsMutesPansWidthsDuckingDryLevelAndChaining)
{
    struct Expected
    {
        float mainL, mainR, busAL, busAR, busBL, busBR, dryL, dryR;
    };
    struct Sample
    {
        float xL, xR, aL, aR, bL, bR;
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        std::function<Expected (const Sample&)> expected;
    };

    const auto plain = [] (const Sample& s, float aL, float aR, float bL, float bR, float dry)
    { return Expected { s.xL * dry + aL + bL, s.xR * dry + aR + bR, aL, aR, bL, bR, s.xL * dry, s.xR * dry }; };

    const std::vector<Case> cases = {
        { "defaults", {}, [&] (const Sample& s) { return plain (s, s.aL, s.aR, s.bL, s.bR, 1.0f); } },
        { "lane A muted", { { "fx-lane-a-mute", 1.0f } }, [&] (const Sample& s) { return plain (s, 0.0f, 0.0f, s.bL, s.bR, 1.0f); } },
        { "lane B at half level", { { "fx-lane-b", 0.5f } },
          [&] (const Sample& s) { return plain (s, s.aL, s.aR, 0.5f * s.bL, 0.5f * s.bR, 1.0f); } },
        { "dry level 0", { { "fx-dry-level", 0.0f } }, [&] (const Sample& s) { return plain (s, s.aL, s.aR, s.bL, s.bR, 0.0f); } },
        { "lane A hard left", { { "fx-lane-a-pan", 0.0f } },
          [&] (const Sample& s)
          {
              auto e = plain (s, s.aL, s.aR, s.bL, s.bR, 1.0f);
              e.mainL = s.xL + root2 * s.aL + s.bL;
              e.mainR = s.xR + s.bR;
              e.busAL = root2 * s.aL;
              e.busAR = 0.0f;
              return e;
          } },
        { "lane B hard right", { { "fx-lane-b-pan", 1.0f } },
          [&] (const Sample& s)
          {
              auto e = plain (s, s.aL, s.aR, s.bL, s.bR, 1.0f);
              e.mainL = s.xL + s.aL;
              e.mainR = s.xR + s.aR + root2 * s.bR;
              e.busBL = 0.0f;
              e.busBR = root2 * s.bR;
              return e;
          } },
        { "lane A width 0 (mono)", { { "fx-lane-a-width", 0.0f } },
          [&] (const Sample& s)
          {
              const float mid = 0.5f * (s.aL + s.aR);
              return plain (s, mid, mid, s.bL, s.bR, 1.0f);
          } },
        { "lane B width 2", { { "fx-lane-b-width", 1.0f } },
          [&] (const Sample& s) { return plain (s, s.aL, s.aR, 1.5f * s.bL - 0.5f * s.bR, 1.5f * s.bR - 0.5f * s.bL, 1.0f); } },
        { "chained, no lane-B node", { { "fx-chain-ab", 1.0f } },
          [&] (const Sample& s)
          {
              // Lane A returns only through "Bus A"; without a node on lane B
              // nothing of it enters lane B.
              auto e = plain (s, s.aL, s.aR, s.bL, s.bR, 1.0f);
              e.mainL = s.xL + s.bL;
              e.mainR = s.xR + s.bR;
              return e;
          } },
        { "ducked fully", { { "fx-duck", 1.0f } },
          [&] (const Sample& s)
          {
              const float u = 1.0f - std::min (1.0f, 2.0f * std::abs (s.xL));
              return plain (s, u * s.aL, u * s.aR, u * s.bL, u * s.bR, 1.0f);
          } },
        { "ducked by half, send 0", { { "fx-duck", 0.5f }, { "fx-send", 0.0f } },
          [&] (const Sample& s)
          {
              const float u = 1.0f - 0.5f * std::min (1.0f, 2.0f * std::abs (s.xL));
              return plain (s, u * s.aL, u * s.aR, u * s.bL, u * s.bR, 1.0f);
          } },
    };

    const int length = 1024;
    const auto x = stereoSines (300.0, 450.0, 0.6f, 48000.0, length);
    const auto a = stereoSines (700.0, 1100.0, 0.2f, 48000.0, length);
    const auto b = test::noise (0.2f, length, 2, 11u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BusRig rig;
        for (const auto& [id, value] : c.settings)
            rig.setBus (id, value);
        const auto result = rig.run (x, &a, &b);
        float largest = 0.0f;
        for (int k = 0; k < length; ++k)
        {
            const Sample s { x.getSample (0, k), x.getSample (1, k), a.getSample (0, k), a.getSample (1, k), b.getSample (0, k), b.getSample (1, k) };
            const auto e = c.expected (s);
            const float got[8] { result.out.getSample (0, k), result.out.getSample (1, k), result.feeds[1].getSample (0, k),
                                 result.feeds[1].getSample (1, k), result.feeds[2].getSample (0, k), result.feeds[2].getSample (1, k),
                                 result.feeds[0].getSample (0, k), result.feeds[0].getSample (1, k) };
            const float want[8] { e.mainL, e.mainR, e.busAL, e.busAR, e.busBL, e.busBR, e.dryL, e.dryR };
            for (int i = 0; i < 8; ++i)
                largest = std::max (largest, std::abs (got[i] - want[i]));
        }
        EXPECT_LT (largest, 2.0e-6f);
    }
}

TEST (FxBusLanes, ChainingCarriesLaneAsPerSampleOutputIntoLaneBAndNothingLater)
{
    const auto x = test::noise (0.4f, 4096);
    // Lane A: the fixed chorus, then a -6 dB block effect. Lane B: a RUIN at
    // mix 0, which passes its input on.
    const auto build = [] (BusRig& rig)
    {
        rig.put (0, bus::chorus, bus::laneA, fixedChorus);
        rig.put (1, bus::ruin, bus::laneB, { { "ruin-mix", 0.0f } });
        rig.put (2, fxrack::effect::squash, bus::laneA, { { "squash-mix", 0.0f }, { "squash-output", 18.0f / 48.0f } });
    };
    const float gain = std::pow (10.0f, -6.0f / 20.0f);

    for (const bool byGraph : { false, true })
    {
        SCOPED_TRACE (byGraph ? "route fxa -> fxb" : "fx-chain-ab");
        BusRig rig;
        build (rig);
        if (byGraph)
            rig.editGraph ([] (Graph& g) { g.add (Graph::fxLaneA, Graph::fxLaneB); });
        else
            rig.setBus ("fx-chain-ab", 1.0f);
        const auto result = rig.run (x);
        for (int c = 0; c < 2; ++c)
        {
            // Lane B returns what lane A's chorus added; lane A's own block effect stays in lane A.
            EXPECT_LT (deviation (result.feeds[2], c, [&] (int k) { return fixedChorusOf (x, c, k, 672) - x.getSample (c, k); }), 1.0e-5f);
            EXPECT_LT (deviation (result.feeds[1], c, [&] (int k) { return gain * fixedChorusOf (x, c, k, 672) - x.getSample (c, k); }), 1.0e-5f);
            // The output hears lane A only through lane B.
            EXPECT_LT (deviation (result.out, c, [&] (int k) { return fixedChorusOf (x, c, k, 672); }), 1.0e-5f);
        }
    }

    // Unchained, lane B receives nothing of lane A.
    BusRig rig;
    build (rig);
    const auto result = rig.run (x);
    EXPECT_LT (test::peakMagnitude (result.feeds[2]), 1.0e-6f);
}

TEST (FxBusLanes, ASlotSwitchedOffGlidesToSilenceOverTheNextBlock)
{
    BusRig rig (48000.0, 256);
    rig.put (0, bus::chorus, bus::series, fixedChorus);
    const auto x = test::noise (0.4f, 512);
    rig.run (x);
    rig.setOn (0, false);
    const auto first = test::noise (0.4f, 256, 2, 13u);
    const auto result = rig.run (first);

    // The delayed signal comes from the previous block (x) and this one.
    juce::AudioBuffer<float> joined (2, 768);
    for (int c = 0; c < 2; ++c)
    {
        joined.copyFrom (c, 0, x, c, 0, 512);
        joined.copyFrom (c, 512, first, c, 0, 256);
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (deviation (result.out, c, [&] (int k)
                              {
                                  const float mix = 1.0f - (float) (k + 1) / 256.0f;
                                  const float dry = first.getSample (c, k);
                                  return dry + mix * (fixedChorusOf (joined, c, 512 + k, 672) - dry);
                              }),
                   1.0e-5f);
    // From the next block on the slot is silent.
    const auto later = rig.run (first);
    EXPECT_LT (test::largestDifference (later.out, first, 0, 256), 1.0e-7f);
}

TEST (FxBusLanes, AMonoOutputRunsChannelZeroOnly)
{
    BusRig rig;
    rig.put (0, bus::ring, bus::series, { { "ring-freq", 0.5f }, { "ring-mix", 1.0f }, { "ring-spread", 1.0f } });
    const auto x = test::noise (0.4f, 1024, 1);
    const auto sendsA = test::noise (0.1f, 1024, 2, 9u);
    const auto result = rig.run (x, &sendsA);
    EXPECT_EQ (result.out.getNumChannels(), 1);
    EXPECT_TRUE (test::allFinite (result.out));
    // The lane's right channel takes the left's values.
    for (int k = 0; k < 1024; ++k)
        ASSERT_EQ (result.feeds[1].getSample (0, k), result.feeds[1].getSample (1, k)) << k;
}
} // namespace
