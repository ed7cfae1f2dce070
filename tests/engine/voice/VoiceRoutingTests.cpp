// How a voice routes its sources through the patch graph: the direct share, the
// bus gain (0.2 once for sources, 0.04 for filter outputs on a bus), feedback
// between filters and from the bus returns through tanh, the output channel
// layouts and the stereo stage.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon::test
{
namespace
{
    // 1024 samples are four blocks of 256, which the activity check at the end relies on.
    constexpr int length = 1024;

    // One centred sine oscillator, no filter routes, a neutral stereo stage.
    void plainPatch (VoiceFixture& fx)
    {
        // With every filter route at 0 the whole source is left for the direct path. Width and
        // balance are neutral at 0.5, decorrelation at 0.
        fx.soloOscillator (0);
        for (const char* source : { "osc1", "osc2", "osc3", "noise", "noise2", "noise3", "sub" })
            for (int f = 1; f <= 3; ++f)
                fx.set ("route-" + juce::String (source) + "-f" + juce::String (f), 0.0f);
        fx.set ("voice-stereo-width", 0.5f);
        fx.set ("voice-stereo-balance", 0.5f);
        fx.set ("voice-stereo-decorrelation", 0.0f);
        fx.set ("osc1-fx-send-a", 0.0f);
        fx.set ("osc1-fx-send-b", 0.0f);
    }

    // The series-lane output of the plain patch without a graph: 0.2 x the source.
    juce::AudioBuffer<float> reference()
    {
        // Each call uses a new fixture and the same note as the tests, so the oscillator starts
        // alike and outputs can be compared sample by sample.
        VoiceFixture fx;
        plainPatch (fx);
        fx.noteOn (69);
        return fx.renderWithBuses (length).output;
    }

    VoiceFixture::Rendered renderGraph (VoiceFixture& fx, const Graph& graph, int outputChannels = 2, int busChannels = 2)
    {
        fx.publishGraph (graph);
        fx.noteOn (69);
        // renderWithBuses takes the bus channels before the output channels, the reverse of this
        // helper's own parameters.
        return fx.renderWithBuses (length, 256, busChannels, outputChannels);
    }

    void expectScaled (const juce::AudioBuffer<float>& actual, int channel, const juce::AudioBuffer<float>& ref, float scale,
                       const char* what)
    {
        SCOPED_TRACE (what);
        // A silent reference would match any silent output. A failure here leaves only this
        // helper, and the calling test goes on.
        ASSERT_GT (peakOf (ref, 0), 0.1f);
        float worst = 0.0f;
        // Compares with the left reference channel whichever channel is tested, which works
        // because the reference source is centred. Keeping the worst error gives one failure
        // instead of up to 1024.
        for (int n = 0; n < length; ++n)
            worst = std::max (worst, std::abs (actual.getSample (channel, n) - scale * ref.getSample (0, n)));
        EXPECT_LT (worst, 1.0e-6f);
    }

    using M = Graph::Module;
} // namespace

TEST (VoiceRouting, WithoutAGraphASourceReachesTheSeriesLaneAtTheBusGain)
{
    const auto ref = reference();
    // The sine has a peak of 1, and 1024 samples hold about nine cycles of 440 Hz, so the peak
    // found is close to the bus gain itself.
    EXPECT_NEAR (peakOf (ref, 0), 0.2f, 0.002f);
    EXPECT_NEAR (peakOf (ref, 1), 0.2f, 0.002f);
}

TEST (VoiceRouting, TheDirectShareIsWhatTheFilterRoutesLeave)
{
    const auto ref = reference();
    struct Case
    {
        float f1, f2, share;
    };
    // The share is 1 minus the sum of the routes, but not below 0: 0.6 leaves 0.4, while 0.6 + 0.5
    // = 1.1 leaves nothing.
    for (const auto& c : { Case { 0.6f, 0.0f, 0.4f }, Case { 0.6f, 0.5f, 0.0f }, Case { 0.0f, 0.0f, 1.0f } })
    {
        VoiceFixture fx;
        plainPatch (fx);
        fx.set ("route-osc1-f1", c.f1);
        fx.set ("route-osc1-f2", c.f2);
        Graph graph;
        graph.add (M::osc1, M::filter1);
        graph.add (M::osc1, M::filter2);
        graph.add (M::osc1, M::fxSeries);
        // The filters have no way out, so only the direct share is heard.
        const auto out = renderGraph (fx, graph);
        expectScaled (out.output, 0, ref, c.share, "series lane");
    }
}

TEST (VoiceRouting, SourcesReachTheBusesAtPointTwoAndFilterOutputsAtPointZeroFour)
{
    const auto ref = reference(); // 0.2 x the source s
    VoiceFixture fx;
    plainPatch (fx);
    fx.set ("route-osc1-f1", 0.5f);
    fx.set ("osc1-fx-send-b", 0.25f);
    Graph graph;
    graph.add (M::osc1, M::filter1);      // 0.5 s into the filter (x 0.2)
    graph.add (M::osc1, M::masterFilter); // the direct share 0.5 s onto the master bus
    graph.add (M::filter1, M::fxLaneA);
    graph.add (M::filter1, M::fxSeries);
    const auto out = renderGraph (fx, graph);

    // The scales are relative to the reference of 0.2 s. The filter output is 0.2 x 0.5 s = 0.1 s,
    // half the reference, and reaches the series lane without a second bus gain. On lane A it is
    // multiplied by 0.2 again, giving 0.02 s, a tenth of the reference.
    expectScaled (out.output, 0, ref, 0.5f, "filter to the series lane: 0.2 x 0.5 s");
    expectScaled (out.buses[0], 0, ref, 0.5f, "source direct to the master bus: 0.2 x 0.5 s");
    expectScaled (out.buses[2], 0, ref, 0.1f, "filter to lane A: 0.04 x 0.5 s");
    // The send is taken from the full source, not from the direct share: 0.2 x 0.25 s = 0.05 s is
    // a quarter of the reference.
    expectScaled (out.buses[3], 0, ref, 0.25f, "source send B: 0.2 x 0.25 s");
    EXPECT_EQ (peakOf (out.buses[1], 0), 0.0f) << "nothing routes to the output";
}

TEST (VoiceRouting, FeedbackBetweenFiltersPassesTanhOfTheLastOutput)
{
    const auto ref = reference();
    VoiceFixture fx;
    plainPatch (fx);
    fx.set ("route-osc1-f2", 1.0f);
    Graph graph;
    graph.add (M::osc1, M::filter2);
    graph.add (M::filter2, M::fxSeries);
    graph.add (M::filter2, M::filter1, 0.5f); // backward: feedback
    graph.add (M::filter1, M::fxSeries);
    const auto out = renderGraph (fx, graph);

    // Filter 1 runs before filter 2 and hears filter 2's previous output.
    float worst = 0.0f;
    // Starts at 1 because each expected value needs the sample before it.
    for (int n = 1; n < length; ++n)
    {
        // The first term is filter 2's output, the second is filter 1, which hears only the
        // feedback. With both samples at 0.2 the sum is 0.2 + tanh (0.16), about 0.359.
        const float expected = ref.getSample (0, n) + std::tanh (0.5f * ref.getSample (0, n - 1) * 1.6f);
        worst = std::max (worst, std::abs (out.output.getSample (0, n) - expected));
    }
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (VoiceRouting, BusReturnsFeedTheFiltersThroughTanh)
{
    const auto ref = reference();
    {
        SCOPED_TRACE ("series return on a route that closes a loop: scaled by the route amount");
        VoiceFixture fx;
        plainPatch (fx);
        fx.returns[0].setSize (1, length); // mono: feeds both channels
        fx.returns[0].clear();
        for (int n = 0; n < length; ++n)
            fx.returns[0].setSample (0, n, 0.25f);
        Graph graph;
        graph.add (M::osc1, M::fxSeries);
        // This route and the next one form the loop series lane, filter 1, series lane, so the
        // amount of 0.5 applies: tanh (0.5 x 0.25 x 1.6) = tanh (0.2), about 0.197 on top of the
        // source.
        graph.add (M::fxSeries, M::filter1, 0.5f);
        graph.add (M::filter1, M::fxSeries);
        const auto out = renderGraph (fx, graph);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < length; n += 97)
                EXPECT_NEAR (out.output.getSample (ch, n), ref.getSample (0, n) + std::tanh (0.5f * 0.25f * 1.6f), 1.0e-6f);
    }
    {
        SCOPED_TRACE ("lane A return on a route without a loop: unscaled");
        VoiceFixture fx;
        plainPatch (fx);
        // Returns and buses are numbered differently: lane A is returns[1] here but buses[2] among
        // the rendered buses.
        fx.returns[1].setSize (2, length);
        fx.returns[1].clear();
        for (int n = 0; n < length; ++n)
        {
            fx.returns[1].setSample (0, n, 0.25f);
            fx.returns[1].setSample (1, n, -0.5f);
        }
        Graph graph;
        graph.add (M::osc1, M::fxSeries);
        graph.add (M::fxLaneA, M::filter1, 0.3f);
        graph.add (M::filter1, M::output);
        const auto out = renderGraph (fx, graph);
        // The amount of 0.3 does not appear, since the route closes no loop. The left side is 0.2
        // x tanh (0.4), about 0.076, where 0.2 is the gain onto the output bus.
        EXPECT_NEAR (out.buses[1].getSample (0, 500), 0.2f * std::tanh (0.25f * 1.6f), 1.0e-6f);
        EXPECT_NEAR (out.buses[1].getSample (1, 500), 0.2f * std::tanh (-0.5f * 1.6f), 1.0e-6f);
        expectScaled (out.output, 0, ref, 1.0f, "the series lane is untouched");
    }
}

TEST (VoiceRouting, OutputChannelLayouts)
{
    VoiceFixture fx;
    plainPatch (fx);
    fx.set ("osc1-pan", 0.0f); // hard left: L = sqrt 2 s, R = 0
    const auto stereo = [&]
    {
        VoiceFixture ref;
        plainPatch (ref);
        ref.set ("osc1-pan", 0.0f);
        ref.noteOn (69);
        return ref.renderWithBuses (length).output;
    }();
    // Hard left gives 0.2 x sqrt 2, about 0.283. The limit of 0.25 lies above the centred peak of
    // 0.2, so it shows that the pan took effect.
    ASSERT_GT (peakOf (stereo, 0), 0.25f);
    ASSERT_EQ (peakOf (stereo, 1), 0.0f);

    for (int channels : { 1, 4 })
    {
        SCOPED_TRACE (channels);
        VoiceFixture v;
        plainPatch (v);
        v.set ("osc1-pan", 0.0f);
        v.noteOn (69);
        const auto out = v.renderWithBuses (length, 256, 2, channels).output;
        for (int n = 0; n < length; n += 31)
        {
            // One channel carries the average of left and right. With four, the first pair stays
            // stereo and the other two each carry that average, here half of the left signal.
            const float mono = (stereo.getSample (0, n) + stereo.getSample (1, n)) * 0.5f;
            if (channels == 1)
            {
                EXPECT_NEAR (out.getSample (0, n), mono, 1.0e-6f);
            }
            else
            {
                EXPECT_NEAR (out.getSample (0, n), stereo.getSample (0, n), 1.0e-6f);
                EXPECT_NEAR (out.getSample (1, n), stereo.getSample (1, n), 1.0e-6f);
                EXPECT_NEAR (out.getSample (2, n), mono, 1.0e-6f);
                EXPECT_NEAR (out.getSample (3, n), mono, 1.0e-6f);
            }
        }
    }

    // A one-channel bus takes the left value only.
    Graph graph;
    graph.add (M::osc1, M::masterFilter);
    // No note has been played on fx until now, so its oscillator starts like the one behind the
    // stereo reference. Averaging the sides would give half the expected level, as the right side
    // is silent.
    const auto out = renderGraph (fx, graph, 2, 1);
    ASSERT_EQ (out.buses[0].getNumChannels(), 1);
    for (int n = 0; n < length; n += 31)
        EXPECT_NEAR (out.buses[0].getSample (0, n), stereo.getSample (0, n), 1.0e-6f);
}

TEST (VoiceRouting, StereoStageWidthBalanceAndDecorrelation)
{
    // A new fixture for each setting starts the same note afresh, so the renders differ only in
    // the stereo stage.
    const auto renderWith = [] (float width, float balance, float decorrelation)
    {
        VoiceFixture fx;
        plainPatch (fx);
        fx.set ("osc1-pan", 0.25f);
        fx.set ("voice-stereo-width", width);
        fx.set ("voice-stereo-balance", balance);
        fx.set ("voice-stereo-decorrelation", decorrelation);
        fx.noteOn (69);
        return fx.renderWithBuses (length).output;
    };
    const auto neutral = renderWith (0.5f, 0.5f, 0.0f);
    // The sides must differ clearly, or swapping or averaging them would go unnoticed below.
    ASSERT_GT (peakOf (neutral, 0), 1.5f * peakOf (neutral, 1)) << "a left-leaning source";

    const auto mono = renderWith (0.0f, 0.5f, 0.0f);
    const auto right = renderWith (0.5f, 1.0f, 0.0f);
    const auto decorrelated = renderWith (0.5f, 0.5f, 1.0f);
    // Starts at 1 because decorrelation reads the previous sample of the opposite channel.
    for (int n = 1; n < length; n += 7)
    {
        const float l = neutral.getSample (0, n);
        const float r = neutral.getSample (1, n);
        EXPECT_NEAR (mono.getSample (0, n), (l + r) * 0.5f, 1.0e-6f);
        EXPECT_NEAR (mono.getSample (1, n), (l + r) * 0.5f, 1.0e-6f);
        // Full balance to the right silences the left exactly and leaves the right at its neutral
        // level, without a boost.
        EXPECT_EQ (right.getSample (0, n), 0.0f);
        EXPECT_NEAR (right.getSample (1, n), r, 1.0e-6f);
        // At full decorrelation each side moves a quarter of the way to the other side's previous
        // sample: 0.2 against 0.1 gives 0.2 - 0.025 = 0.175.
        EXPECT_NEAR (decorrelated.getSample (0, n), l + (neutral.getSample (1, n - 1) - l) * 0.25f, 1.0e-6f);
        EXPECT_NEAR (decorrelated.getSample (1, n), r + (neutral.getSample (0, n - 1) - r) * 0.25f, 1.0e-6f);
    }
}

TEST (VoiceRouting, SourceGainsAndActivity)
{
    const auto ref = reference();
    VoiceFixture fx;
    plainPatch (fx);
    std::array<float, 20> gains {};
    gains.fill (1.0f);
    gains[0] = 0.5f;  // osc1 left
    gains[7] = -1.0f; // osc1 right, inverted
    // The context keeps a pointer into this array, so it has to stay alive until the render is
    // done.
    fx.context.sourceGains = gains.data();
    fx.noteOn (69);
    const auto out = fx.renderWithBuses (length).output;
    for (int n = 0; n < length; n += 13)
    {
        EXPECT_NEAR (out.getSample (0, n), 0.5f * ref.getSample (0, n), 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, n), -ref.getSample (1, n), 1.0e-6f);
    }
    // Activity adds up the peak of each block before the bus gain of 0.2, which would bring the
    // sum down to 0.8. A block of 256 samples holds more than two cycles, so each one reaches a
    // peak near 1.
    EXPECT_NEAR (fx.sourceActivity[0].load(), 4.0f * 1.0f, 0.05f) << "four blocks of peak 1";
    EXPECT_EQ (fx.sourceActivity[1].load(), 0.0f);
}
} // namespace brevalon::test
