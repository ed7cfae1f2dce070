// The post filter: every model at every slope and oversampling factor filters
// the output and stays stable at full resonance; the slope steepens the
// response; the dry path of the mix is delayed by the oversampling latency; its
// coefficients are limited below the rate and ramp over 16 samples.

#include "engine/effects/PostFilter.h"
#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

// Indexed by the oversampling choice and used only in trace messages; the factors behind the
// choices are 1, 2 and 4.
constexpr const char* oversamplingNames[] { "Off", "2x", "4x" };

// A rig without the external input bus, because these tests call the filter stage directly instead
// of going through the callback.
struct FilterRig : ChainRig
{
    explicit FilterRig (double rate = 48000.0) : ChainRig (rate, 480, false) { set ("filter4-on", 1.0f); }

    void model (int m, int slope = 0, int oversampling = 0)
    {
        // Each count has to match the number of choices of its parameter, since the index is
        // turned into a slot's middle: slope 3 of 4 becomes 3.5 / 4 = 0.875.
        setChoice ("filter4-type", m, filterModelCount);
        setChoice ("filter4-slope", slope, 4);
        setChoice ("oversampling", oversampling, 3);
    }

    // The signal is a copy, but the filter's state stays in the rig between calls. Tests that need
    // a clean start reset the post filter themselves.
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> signal)
    {
        test::inBlocks (signal, 480, [this] (juce::AudioBuffer<float>& block, int n) { p().processPostFilter (block, n); });
        return signal;
    }
};

TEST (PostFilter, EveryModelSlopeAndOversamplingFiltersTheOutputAndStaysStableAtFullResonance)
{
    // One rig serves all the combinations, so the post filter is reset before each; otherwise the
    // ringing of one model would be measured as that of the next.
    FilterRig rig;
    rig.set ("filter4-cutoff", 0.55f);
    rig.set ("filter4-res", 1.0f);
    rig.set ("filter4-character", 1.0f);
    constexpr int excited = 2400;
    auto excitation = test::noise (2, excited, 0.5f, 5u);
    // A burst of 2400 samples followed by 0.4 s of silence, in which a stable filter has to ring
    // out.
    juce::AudioBuffer<float> signal (2, excited + 19200);
    signal.clear();
    for (int c = 0; c < 2; ++c)
        signal.copyFrom (c, 0, excitation, c, 0, excited);

    for (int m = 0; m < filterModelCount; ++m)
    {
        // A model with its own cascade length ignores the slope: two slopes show it.
        for (int slope : filterModels[(size_t) m].stages == 0 ? std::vector<int> { 0, 1, 2, 3 } : std::vector<int> { 0, 3 })
        {
            for (int oversampling = 0; oversampling < 3; ++oversampling)
            {
                // The lower amount is tried only without oversampling, which keeps the number of
                // combinations down.
                for (float amount : oversampling == 0 ? std::vector<float> { 0.5f, 1.0f } : std::vector<float> { 1.0f })
                {
                    SCOPED_TRACE (juce::String (filterModels[(size_t) m].name) + ", slope " + juce::String (slope) + ", "
                                  + oversamplingNames[oversampling] + ", amount " + juce::String (amount));
                    rig.p().postFilter.reset();
                    rig.model (m, slope, oversampling);
                    rig.set ("filter4-amount", amount);
                    auto out = rig.run (signal);
                    ASSERT_TRUE (test::allFinite (out));
                    // A loose bound, meant to catch runaway growth at full resonance and not to
                    // fix a level.
                    EXPECT_LT (test::peakOf (out), 40.0f);

                    // It changed the sound...
                    double difference = 0.0;
                    // Only the burst is compared, because the input after it is silent and would
                    // dilute the average.
                    for (int i = 0; i < excited; ++i)
                        difference += std::abs (out.getSample (0, i) - signal.getSample (0, i));
                    EXPECT_GT (difference / excited, 0.005);

                    // ...and its ringing dies away after the input stops.
                    juce::AudioBuffer<float> tail (out.getArrayOfWritePointers(), 2, signal.getNumSamples() - 2048, 2048);
                    // The tail is the last 2048 samples, starting about 0.36 s after the burst
                    // ends. The bound is relative to the output's own peak because the models
                    // differ in level.
                    EXPECT_LT (test::peakOf (tail), 0.02f * test::peakOf (out));
                }
            }
        }
    }
}

TEST (PostFilter, TheSlopeSteepensTheLowPassAndThePassBandStays)
{
    const double rate = 48000.0;
    // Inverts a cutoff scale of 20 Hz * 900^x, which runs from 20 Hz to 18 kHz: 1 kHz is x = ln 50
    // / ln 900, about 0.575.
    const float cutoff = std::log (1000.0f / 20.0f) / std::log (900.0f); // 1 kHz
    double previous = 0.0;
    for (int slope = 0; slope < 4; ++slope)
    {
        SCOPED_TRACE (slope);
        FilterRig rig;
        rig.model (0, slope);
        rig.set ("filter4-cutoff", cutoff);
        const auto low = rig.run (test::sine (2, 9600, 0.25f, 100.0, rate));
        EXPECT_NEAR (test::toDb (test::rms (low, 0, 4800, 4800) / (0.25 / std::sqrt (2.0))), 0.0, 0.5);

        // Clears what the 100 Hz tone left in the filter, so the second tone is measured from the
        // same start.
        rig.p().postFilter.reset();
        const auto high = rig.run (test::sine (2, 9600, 0.25f, 8000.0, rate));
        const double db = test::toDb (test::rms (high, 0, 4800, 4800) / (0.25 / std::sqrt (2.0)));
        // Three octaves at 12 dB make about 36 dB per stage. The first slope must reach 30 and
        // each further one add at least 20, which leaves a margin for the real curve.
        EXPECT_LT (db, slope == 0 ? -30.0 : previous - 20.0); // three octaves up: about 12 dB per octave and stage
        previous = db;
    }
}

TEST (PostFilter, AtZeroMixTheDrySignalIsDelayedByTheOversamplingLatency)
{
    const auto input = test::noise (2, 4800, 0.5f, 11u);
    for (int oversampling = 0; oversampling < 3; ++oversampling)
    {
        for (int m : { 0, 18, 42 }) // LP, an inter-stage model, Vowel
        {
            SCOPED_TRACE (juce::String (filterModels[(size_t) m].name) + ", " + oversamplingNames[oversampling]);
            FilterRig rig;
            rig.model (m, 1, oversampling);
            // At zero mix only the dry path is heard, so the output must be the input itself,
            // merely shifted.
            rig.set ("filter4-mix", 0.0f);
            const auto out = rig.run (input);
            const int factor = oversampling == 0 ? 1 : (oversampling == 1 ? 2 : 4);
            // The 2 belongs to slope index 1 set above, so the two have to change together.
            const int stages = filters::stageCount (m, 2);
            const int delay = filters::oversamplingLatency (m, stages, factor);
            // No delay without oversampling or for model 42. Model 18 has 7 samples for each of
            // its stages plus one more, and model 0 has 14. The expected delay is the same at 2x
            // and 4x.
            EXPECT_EQ (delay, oversampling == 0 || m == 42 ? 0 : (m == 18 ? 7 * (stages + 1) : 14));
            // The match is exact, and the samples before the delay has passed must be zero.
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (out.getSample (1, i), i < delay ? 0.0f : input.getSample (1, i - delay)) << i;
        }
    }
}

TEST (PostFilter, ItsCoefficientsStayBelowTheRateAndRampOverSixteenSamples)
{
    // Cutoff 1.0 is 18 kHz; at 32 kHz its coefficient is taken at 14.4 kHz.
    FilterRig slow (32000.0);
    slow.model (0);
    slow.set ("filter4-cutoff", 1.0f);
    slow.run (test::sine (2, 480, 0.1f, 100.0, 32000.0));
    // 14.4 kHz is 0.45 of the rate. The full 18 kHz would lie above half of 32 kHz, where the
    // tangent turns negative, so the coefficient has to be limited first.
    EXPECT_FLOAT_EQ (slow.p().postFilter.filter.main.g, (float) std::tan (juce::MathConstants<double>::pi * 14400.0 / 32000.0));
    // The remembered cutoff is the one asked for, before the limit is applied.
    EXPECT_FLOAT_EQ (slow.p().postFilter.lastCutoff, 18000.0f);

    // A new cutoff reaches its coefficient over the next 16 samples.
    FilterRig rig;
    rig.model (0);
    rig.set ("filter4-cutoff", 0.3f);
    rig.run (test::sine (2, 480, 0.1f, 100.0, 48000.0));
    // A reference to the live filter, so the loop below reads the coefficient anew after each
    // sample, while before keeps a copy of the old value.
    const auto& main = rig.p().postFilter.filter.main;
    const float before = main.g;
    rig.set ("filter4-cutoff", 0.6f);
    const float after = (float) std::tan (juce::MathConstants<double>::pi * filters::cutoffHz (0.6f) / 48000.0);
    std::vector<float> path;
    auto block = test::sine (2, 1, 0.1f, 100.0, 48000.0);
    for (int i = 0; i < 32; ++i)
    {
        // One sample per call makes the ramp visible step by step. The block is filtered over and
        // over, which does not matter because only the coefficient is read.
        rig.p().processPostFilter (block, 1);
        path.push_back (main.g);
    }
    // Looks for exact equality: the ramp has to land on the target itself and not merely come
    // close.
    const auto reached = std::find_if (path.begin(), path.end(), [after] (float g) { return g == after; });
    ASSERT_NE (reached, path.end());
    const auto steps = reached - path.begin();
    // If the renewal comes with the first sample, the 16th step is index 15; if it comes 16
    // samples later, the ramp ends at index 31.
    EXPECT_GE (steps, 15);
    EXPECT_LE (steps, 31); // the renewal comes within 16 samples, then 16 steps
    // Halfway through the ramp the value must lie strictly between old and new, which rules out a
    // jump.
    EXPECT_GT (path[(size_t) steps - 8], before);
    EXPECT_LT (path[(size_t) steps - 8], after);
}

TEST (PostFilter, SwitchedOffItFreezesItsStateAndOnlyTwoChannelsAreFiltered)
{
    FilterRig rig;
    rig.model (0);
    rig.set ("filter4-cutoff", 0.3f);
    rig.run (test::noise (2, 960, 0.5f));
    const float integrator = rig.p().postFilter.filter.stages[0].s1[0];
    // The state has to be non-zero, or finding it unchanged later would prove nothing.
    ASSERT_NE (integrator, 0.0f);

    rig.set ("filter4-on", 0.0f);
    // The third channel is there to show that the filter leaves channels beyond the first two
    // alone, even when it is on.
    const auto input = test::noise (3, 960, 0.5f, 3u);
    const auto off = rig.run (input);
    for (int i = 0; i < 960; i += 7)
        ASSERT_EQ (off.getSample (0, i), input.getSample (0, i));
    EXPECT_EQ (rig.p().postFilter.filter.stages[0].s1[0], integrator);

    rig.set ("filter4-on", 1.0f);
    const auto on = rig.run (input);
    EXPECT_NE (on.getSample (0, 100), input.getSample (0, 100));
    for (int i = 0; i < 960; i += 7)
        ASSERT_EQ (on.getSample (2, i), input.getSample (2, i));
}

TEST (PostFilter, ARoutedModulatorMovesTheCutoffSampleBySample)
{
    // These rigs go through the whole callback with the input bus enabled, so that the modulation
    // runs along with the filter.
    ChainRig rig (48000.0, 480);
    rig.set ("filter4-on", 1.0f);
    rig.set ("filter4-cutoff", 0.3f);
    const auto input = test::noise (2, 9600, 0.2f, 21u);
    const auto still = rig.play (input);

    ChainRig moved (48000.0, 480);
    moved.set ("filter4-on", 1.0f);
    moved.set ("filter4-cutoff", 0.3f);
    moved.set ("lfo1-rate", 1.0f);
    // An assertion, because with the route refused both rigs would play the same and the level
    // check would mislead.
    ASSERT_TRUE (moved.p().matrix.setRouteAmount ("lfo1", "filter4-cutoff", 0.6f));
    const auto out = moved.play (input);
    EXPECT_TRUE (moved.p().globalDestinationFlags[(size_t) moved.p().masterCaches.destinations.filterCutoff]);
    // Both runs get the same noise and settings apart from the LFO's rate and route, so the higher
    // level has to come from the moving cutoff.
    EXPECT_GT (test::rms (out, 0, 4800, 4800), 1.2 * test::rms (still, 0, 4800, 4800));
}
} // namespace
