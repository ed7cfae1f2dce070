// The whole block render (filters, feedback, per-note effects, buses) stays
// finite at every sample rate and block size, and a random sweep of the filter
// and effect controls produces no NaN.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/params/ParameterTables.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    using M = Graph::Module;

    // Loads the voice with several sources, three filters, feedback and a four-slot effect list,
    // so one render works them all together. Callers may overwrite single controls afterwards, as
    // the random sweep does.
    void busyPatch (VoiceFixture& fx)
    {
        fx.soloOscillator (0, 1);
        fx.set ("osc2-on", 1.0f);
        fx.set ("osc2-level", 0.6f);
        fx.set ("sub-on", 1.0f);
        fx.set ("sub-level", 0.5f);
        fx.set ("noise-on", 1.0f);
        fx.set ("noise-level", 0.2f);
        const char* filters[] { "filter", "filter2", "filter3" };
        for (int f = 0; f < 3; ++f)
            fx.set (juce::String (filters[f]) + "-on", 1.0f);
        fx.set ("route-osc1-f1", 1.0f);
        fx.set ("route-osc2-f2", 0.7f);
        fx.set ("route-sub-f3", 1.0f);
        fx.set ("route-noise-f3", 0.5f);
        Graph graph;
        graph.add (M::osc1, M::filter1);
        graph.add (M::osc2, M::filter2);
        graph.add (M::osc2, M::fxSeries);
        graph.add (M::sub, M::filter3);
        graph.add (M::noise1, M::filter3);
        graph.add (M::filter1, M::filter2);
        graph.add (M::filter2, M::fxSeries);
        graph.add (M::filter3, M::masterFilter);
        graph.add (M::filter3, M::filter1, 0.9f);
        // With the filter1 to filter2 route above, this closes a loop at 0.9, so a level that
        // grows there is fed back into itself and reaches the finite and peak checks.
        graph.add (M::filter2, M::filter1, 0.9f);
        fx.publishGraph (graph);
        // Each pair is a slot and an effect type. Code that sets effect parameters on this patch
        // has to name the same pairs, such as slot 0 with type 21.
        fx.setNoteFxList ({ { 0, 21 }, { 1, 25 }, { 2, 20 }, { 3, 19 } });
    }
} // namespace

TEST (VoiceRenderRobustness, EverySampleRateAndBlockSize)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (int block : { 1, 7, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            VoiceFixture fx (2, rate);
            busyPatch (fx);
            fx.setChoice ("oversampling", 2, 3);
            for (int k = 0; k < 5; ++k)
            {
                fx.setFxParameter (0, 21, k, 0.9f);
                fx.setFxParameter (1, 25, k, 0.9f);
                fx.setFxParameter (2, 20, k, 0.9f);
                fx.setFxParameter (3, 19, k, 0.9f);
            }
            fx.noteOn (40);
            fx.noteOn (95);
            // 50 ms is 2205 samples at 44100 Hz, less than one block of 4096, and 9600 samples at
            // 192000 Hz, two such blocks and 1408 samples over.
            const int samples = static_cast<int> (rate * 0.05);
            const auto held = fx.renderWithBuses (samples, block);
            fx.noteOff (40);
            fx.noteOff (95);
            const auto released = fx.renderWithBuses (samples, block);
            for (const auto* part : { &held, &released })
            {
                ASSERT_TRUE (allFinite (part->output));
                for (const auto& bus : part->buses)
                    ASSERT_TRUE (allFinite (bus));
                // A feedback loop can run away and still be finite after 50 ms, so the peak is
                // bounded as well.
                EXPECT_LT (peakOf (part->output, 0), 50.0f);
            }
            // Silence would pass the checks above, so the held part must also be audible.
            EXPECT_GT (peakOf (held.output, 0), 0.001f);
        }
}

TEST (VoiceRenderRobustness, RandomFilterAndEffectSettingsGiveNoNaN)
{
    // The fixed seed repeats the same sequence on each run, so a reported trial number can be
    // reproduced. All trials share this generator, so adding or removing a draw changes the
    // settings of everything after it.
    juce::Random random (2024);
    const char* filters[] { "filter", "filter2", "filter3" };
    const int types[] { 1, 8, 12, 18, 19, 20, 21, 22, 23, 24, 25 };
    for (int trial = 0; trial < 12; ++trial)
    {
        VoiceFixture fx;
        busyPatch (fx);
        for (int f = 0; f < 3; ++f)
        {
            const juce::String p (filters[f]);
            fx.set (p + "-type", random.nextFloat());
            fx.set (p + "-slope", random.nextFloat());
            fx.set (p + "-drive", random.nextFloat());
            fx.set (p + "-character", random.nextFloat());
            fx.set (p + "-amount", random.nextFloat());
            fx.set (p + "-env", random.nextFloat());
            // The first filter's resonance and cutoff ids carry no prefix, while the others are
            // named like filter2-res and filter2-cutoff.
            fx.set (f == 0 ? juce::String ("res") : p + "-res", random.nextFloat());
            fx.set (f == 0 ? juce::String ("cutoff") : p + "-cutoff", random.nextFloat());
        }
        fx.set ("oversampling", random.nextFloat());
        std::vector<std::pair<int, int>> list;
        for (int slot = 0; slot < 6; ++slot)
        {
            // The bound 11 is the length of types and must follow it. A type may turn up in
            // several slots, but each slot is listed once.
            const int type = types[random.nextInt (11)];
            list.push_back ({ slot, type });
            for (int k = 0; k < fxrack::parameterCount (type); ++k)
                fx.setFxParameter (slot, type, k, random.nextFloat());
        }
        fx.setNoteFxList (list);
        fx.noteOn (30 + random.nextInt (70));
        // Notes run from 30 to 99 and blocks from 128 to 639 samples, so the last block of the
        // 4800 is usually a partial one.
        const auto out = fx.renderWithBuses (4800, 128 + random.nextInt (512));
        ASSERT_TRUE (allFinite (out.output)) << "trial " << trial;
        for (const auto& bus : out.buses)
            ASSERT_TRUE (allFinite (bus)) << "trial " << trial;
    }
}
} // namespace brevalon::test
