// The external input: captured and metered every block, added to the output
// ahead of the effects, and heard after exactly the reported latency.

#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

TEST (ExternalInput, TheCaptureIsMeteredAsTwiceItsRms)
{
    for (bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono input" : "stereo input");
        auto p = test::makeProcessor();
        auto layout = p->getBusesLayout();
        // The bus layout is settled before prepareToPlay, so the processor is prepared with the
        // input it will capture from.
        layout.inputBuses.getReference (0) = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (p->setBusesLayout (layout));
        p->prepareToPlay (48000.0, 480);

        auto host = test::sine (2, 480, 0.25f, 1000.0, 48000.0);
        if (! mono)
            host.applyGain (1, 0, 480, 0.5f);
        // The host buffer has two channels in both cases; with a mono bus the capture must take
        // channel 0 alone and report 1.
        const int captured = p->captureExternalInput (host, 480);
        EXPECT_EQ (captured, mono ? 1 : 2);

        const double left = test::rms (host, 0, 0, 480), right = test::rms (host, 1, 0, 480);
        // A stereo level comes from the mean of the channels' squares, not the mean of their rms.
        // With 0.2 left and 0.1 right it is 2 * sqrt ((0.04 + 0.01) / 2) = 0.316; mono at 0.2
        // gives 0.4.
        const double expected = mono ? 2.0 * left : 2.0 * std::sqrt ((left * left + right * right) / 2.0);
        EXPECT_NEAR (p->inputLevel.load(), expected, 1e-4);
        for (int c = 0; c < captured; ++c)
            for (int i = 0; i < 480; i += 17)
                EXPECT_EQ (p->externalInput.getSample (c, i), host.getSample (c, i));
    }
}

TEST (ExternalInput, WithoutAnInputBusNothingIsCapturedAndTheLevelIsZero)
{
    auto p = test::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    // A level is put in first, so the 0 below shows that the capture writes it even when there is
    // no input.
    p->inputLevel.store (0.5f);
    auto host = test::sine (2, 256, 0.5f, 440.0, 48000.0);
    EXPECT_EQ (p->captureExternalInput (host, 256), 0);
    EXPECT_EQ (p->inputLevel.load(), 0.0f);
    EXPECT_TRUE (p->externalInput.hasBeenCleared());
}

TEST (ExternalInput, AnImpulseOnTheInputLeavesTheOutputAfterExactlyTheReportedLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 64, 333, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            ChainRig rig (rate, block);
            juce::AudioBuffer<float> input (2, 5000);
            input.clear();
            input.setSample (0, 1000, 0.5f);
            input.setSample (1, 1000, 0.5f);
            const auto out = rig.play (input);
            const int latency = rig.latency();
            // The sum must hold at each block size: the lookahead is asked for by rate, and the
            // other 15 samples are the same at all four rates.
            EXPECT_EQ (latency, masterchain::limiterLookahead (rate) + 15);
            EXPECT_EQ (test::firstAbove (out), 1000 + latency);
            // The master level (its square) and the default output stage's
            // centre of -3 dB per side.
            const float level = test::normalised (rig.p(), "level");
            // With a level of 0.8 the expected peak is 0.5 * 0.64 * 0.7071 = 0.226.
            EXPECT_NEAR (out.getSample (0, 1000 + latency), 0.5f * level * level * 0.70710677f, 1e-3f);
        }
    }
}
} // namespace
