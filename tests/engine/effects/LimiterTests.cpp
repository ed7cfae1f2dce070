// The output limiter: whatever it is given, at every rate, no output sample
// exceeds the ceiling; its look-ahead is the reported latency; dither is there
// only when switched on, at its level.

#include "engine/effects/Limiter.h"
#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <functional>
#include <numeric>

namespace
{
using namespace brevalon;
using masterchain::LimiterSettings;

struct LimiterRun
{
    juce::AudioBuffer<float> out;
    float reduction = 0.0f; // the last block's gain reduction
};

// Limits a copy of the signal in blocks, as the master chain does.
LimiterRun limit (LimiterState& state, const LimiterSettings& settings, const juce::AudioBuffer<float>& signal,
                  double rate, int blockSize = 512)
{
    LimiterRun run { signal, 0.0f };
    test::inBlocks (run.out, blockSize, [&] (juce::AudioBuffer<float>& block, int n)
    {
        const auto level = masterchain::measureBlock (block, n);
        run.reduction = masterchain::runLimiter (state, settings, block, n, level.peak, rate);
    });
    return run;
}

float decibels (float db) { return std::pow (10.0f, db / 20.0f); }

struct Signal
{
    const char* name;
    std::function<juce::AudioBuffer<float> (double rate, int samples)> make;
};

const Signal hostileSignals[] {
    { "+24 dBFS sine at 100 Hz", [] (double r, int n) { return test::sine (2, n, decibels (24.0f), 100.0, r); } },
    { "+24 dBFS sine at 1 kHz", [] (double r, int n) { return test::sine (2, n, decibels (24.0f), 1000.0, r); } },
    { "+24 dBFS sine near Nyquist", [] (double r, int n) { return test::sine (2, n, decibels (24.0f), 0.47 * r, r, 0.7); } },
    { "+24 dBFS sine at a quarter of the rate, between samples",
      [] (double r, int n) { return test::sine (2, n, decibels (24.0f), 0.25 * r, r, juce::MathConstants<double>::pi / 4.0); } },
    { "full-scale noise", [] (double, int n) { return test::noise (2, n, 1.0f, 99u); } },
    { "+12 dBFS noise", [] (double, int n) { return test::noise (2, n, decibels (12.0f), 7u); } },
    { "impulses of +30 dBFS every 997 samples",
      [] (double, int n)
      {
          juce::AudioBuffer<float> b (2, n);
          b.clear();
          for (int i = 300; i < n; i += 997)
              for (int c = 0; c < 2; ++c)
                  b.setSample (c, i, (i / 997) % 2 == 0 ? 31.6f : -31.6f);
          return b;
      } },
    { "alternating full-scale samples", [] (double, int n)
      {
          juce::AudioBuffer<float> b (2, n);
          for (int i = 0; i < n; ++i)
              for (int c = 0; c < 2; ++c)
                  b.setSample (c, i, i % 2 == 0 ? 1.0f : -1.0f);
          return b;
      } },
    { "silence, then a +24 dBFS square", [] (double r, int n)
      {
          juce::AudioBuffer<float> b (2, n);
          for (int i = 0; i < n; ++i)
              for (int c = 0; c < 2; ++c)
                  b.setSample (c, i, i < n / 3 ? 0.0f : (std::fmod (i * 220.0 / r, 1.0) < 0.5 ? 15.85f : -15.85f));
          return b;
      } },
};

TEST (Limiter, NoOutputSampleExceedsTheCeilingForAnyInputAtAnyRate)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (const auto& signal : hostileSignals)
        {
            for (float ceiling : { 0.975f, 1.0f, 0.5f, 0.0f })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + signal.name + ", ceiling " + juce::String (ceiling));
                LimiterState state;
                state.prepare (rate, 2);
                const auto settings = masterchain::limiterSettings (ceiling, 0.35f, false);
                const auto input = signal.make (rate, (int) (rate * 0.3));
                const auto run = limit (state, settings, input, rate, 333);
                ASSERT_TRUE (test::allFinite (run.out));
                EXPECT_LE (test::peakOf (run.out), decibels (settings.ceilingDb));
                EXPECT_GT (test::peakOf (run.out), 0.5f * decibels (settings.ceilingDb)); // limited, not silenced
            }
        }
    }
}

// The largest value of the band-limited signal between the samples of one
// channel (a long windowed-sinc reconstruction at eight points per sample).
float reconstructedPeak (const juce::AudioBuffer<float>& b, int channel, int start, int count)
{
    constexpr int half = 48;
    float peak = 0.0f;
    for (int i = start; i < start + count; ++i)
    {
        for (int k = 0; k < 8; ++k)
        {
            const double t = i + k / 8.0;
            double sum = 0.0;
            for (int j = i - half; j <= i + half; ++j)
            {
                if (j < 0 || j >= b.getNumSamples())
                    continue;
                const double x = t - j;
                const double sinc = x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
                const double w = 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * x / (half + 1));
                sum += b.getSample (channel, j) * sinc * w;
            }
            peak = std::max (peak, (float) std::abs (sum));
        }
    }
    return peak;
}

// A +6 dBFS tone burst: eight cycles at full level between a fade-in and a
// fade-out of sixteen cycles each (raised cosines, which keep what the burst
// holds near its frequency), after 2000 samples of silence, in 6000 samples.
juce::AudioBuffer<float> toneBurst (double hz, double rate, double phase)
{
    constexpr double fade = 16.0, full = 8.0;
    const double period = rate / hz;
    auto burst = test::sine (2, 6000, decibels (6.0f), hz, rate, phase);
    for (int i = 0; i < 6000; ++i)
    {
        const double cycles = (i - 2000) / period; // into the burst
        const double edge = std::min (cycles, 2.0 * fade + full - cycles);
        const double gain = edge <= 0.0 ? 0.0 : edge >= fade ? 1.0 : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * edge / fade);
        for (int c = 0; c < 2; ++c)
            burst.setSample (c, i, burst.getSample (c, i) * (float) gain);
    }
    return burst;
}

TEST (Limiter, BurstsNearNyquistStayUnderTheCeilingBetweenTheirSamples)
{
    // Between 0.40 and 0.47 of the rate, at phases that put the crests
    // between samples, with a 0 dB ceiling: the output reconstructed at eight
    // times the rate stays under it, and the bursts are limited, not silenced.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int hundredths = 40; hundredths <= 47; ++hundredths)
            for (double phase : { 0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (hundredths) + "/100 of the rate, phase "
                              + juce::String (phase));
                LimiterState state;
                state.prepare (rate, 2);
                const auto run = limit (state, masterchain::limiterSettings (1.0f, 0.35f, false),
                                        toneBurst (hundredths / 100.0 * rate, rate, phase), rate);
                // The burst (the same on both channels), delayed by the limiter's latency.
                const auto peak = reconstructedPeak (run.out, 0, 1950, 700);
                EXPECT_LE (peak, 1.0f);
                EXPECT_GT (peak, decibels (-1.0f));
            }
}

TEST (Limiter, ItsLookAheadIsTheLatencyAndASpikeIsReducedFromLookAheadSamplesBeforeIt)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        LimiterState state;
        state.prepare (rate, 2);
        const int lookahead = masterchain::limiterLookahead (rate);
        EXPECT_EQ (state.lookahead, lookahead);
        EXPECT_EQ (state.delayLength, lookahead + 15);

        // A quiet tone with one spike of +12 dBFS in its middle.
        const int spike = 4000;
        auto input = test::sine (2, 8000, 0.1f, 200.0, rate);
        for (int c = 0; c < 2; ++c)
            input.setSample (c, spike, 4.0f);
        const auto run = limit (state, masterchain::limiterSettings (0.975f, 0.35f, false), input, rate, 256);
        const int exits = spike + lookahead + 15;
        EXPECT_NEAR (run.out.getSample (0, exits), decibels (-0.45f), 1e-3f);

        // Until F samples before the spike leaves, the tone passes unchanged
        // (delayed); from then on it is turned down.
        for (int i = exits - 2 * lookahead; i < exits; ++i)
        {
            const float original = input.getSample (0, i - lookahead - 15);
            if (i < exits - lookahead)
            {
                ASSERT_FLOAT_EQ (run.out.getSample (0, i), original) << i;
            }
            else if (std::abs (original) > 0.01f && i > exits - lookahead + 2)
            {
                ASSERT_LT (std::abs (run.out.getSample (0, i)), std::abs (original)) << i;
            }
        }
    }
}

TEST (Limiter, AFullScaleSquareIsBroughtToTheTruePeakTargetAfterTheLookAheadAndThenLevelled)
{
    const double rate = 48000.0;
    LimiterState state;
    state.prepare (rate, 2);
    juce::AudioBuffer<float> square (2, 48000);
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, (i / 50) % 2 == 0 ? 1.0f : -1.0f);
    const auto run = limit (state, masterchain::limiterSettings (0.975f, 0.35f, false), square, rate);

    const float target = decibels (-0.45f);
    const int latency = state.delayLength;
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (run.out.getSample (0, i), 0.0f);
    // The first periods after the delay reach the true-peak target between
    // their samples (the edges ring above the flat tops)...
    const float early = reconstructedPeak (run.out, 0, latency + 100, 200);
    EXPECT_GT (early, 0.97f * target);
    EXPECT_LT (early, decibels (-0.3f));
    EXPECT_LT (run.out.getMagnitude (0, latency, 300), target);
    // ...and a second later the leveller holds the flat tops about 3 dB below
    // the ceiling.
    EXPECT_NEAR (run.out.getMagnitude (0, 47000, 1000), decibels (-3.0f), 0.02f);
    EXPECT_GT (run.reduction, 0.25f);
}

TEST (Limiter, DitherIsAddedOnlyWhenOnAndAtItsLevel)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();

    LimiterState off;
    off.prepare (rate, 2);
    const auto quiet = limit (off, masterchain::limiterSettings (0.975f, 0.35f, false), silence, rate);
    EXPECT_EQ (test::peakOf (quiet.out), 0.0f);

    LimiterState on;
    on.prepare (rate, 2);
    auto dithered = limit (on, masterchain::limiterSettings (0.975f, 0.35f, true), silence, rate);
    const int latency = on.delayLength;
    EXPECT_EQ (test::firstAbove (dithered.out), latency); // the first dithered sample, through the delay
    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> tail (dithered.out.getArrayOfWritePointers() + c, 1, latency, 48000 - latency);
        EXPECT_LE (test::peakOf (tail), 1.0e-5f);
        EXPECT_GT (test::peakOf (tail), 0.9e-5f);
        // Triangular noise of peak 1e-5 has an RMS of 1e-5 / sqrt(6).
        EXPECT_NEAR (test::rms (tail, 0, 0, tail.getNumSamples()), 1.0e-5 / std::sqrt (6.0), 0.2e-6);
    }
    // The two channels get their own noise.
    EXPECT_NE (dithered.out.getSample (0, latency + 5), dithered.out.getSample (1, latency + 5));
}

TEST (Limiter, ASilentBlockThroughASilentDelayLineIsLeftAsItIsAndTheGainRecoversMeanwhile)
{
    const double rate = 48000.0;
    LimiterState state;
    state.prepare (rate, 2);
    const auto settings = masterchain::limiterSettings (0.975f, 0.35f, false);
    limit (state, settings, test::sine (2, 4800, 4.0f, 500.0, rate), rate);
    ASSERT_LT (state.gain, 0.9f);

    // Silence: first the delay line empties, then whole blocks pass untouched.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    limit (state, settings, silence, rate);
    ASSERT_GE (state.silentRun, state.delayLength);
    auto tiny = silence;
    tiny.setSample (0, 7, 5.0e-9f);
    const auto passed = limit (state, settings, tiny, rate);
    EXPECT_EQ (passed.out.getSample (0, 7), 5.0e-9f);

    // The gain goes on recovering as it would over those samples.
    const float before = state.gain;
    limit (state, settings, silence, rate);
    const float release = std::exp (-1.0f / (settings.releaseSeconds * 48000.0f));
    EXPECT_NEAR (state.gain, std::pow (release, 512.0f) * (before - 1.0f) + 1.0f, 1e-5f);
    EXPECT_NEAR (state.gainReduction.load(), 1.0f - before * state.levellerGain, 0.05f);

    // A loud block after the rest starts from the recovered gain.
    for (int b = 0; b < 200; ++b)
        limit (state, settings, silence, rate);
    EXPECT_NEAR (state.gain, 1.0f, 1e-4f);
}

TEST (Limiter, TheTruePeakFiltersReconstructEveryToneUpToTheirBand)
{
    // The points a quarter, a half and three quarters of the way from 16 to 15
    // samples back (filter taps 31 and 32).
    const auto& taps = masterchain::truePeakTaps();
    for (int p = 0; p < 3; ++p)
    {
        const auto& phase = taps[(size_t) p];
        const double sum = std::accumulate (phase.begin(), phase.end(), 0.0);
        EXPECT_NEAR (sum, 1.0, 1e-6) << p;
        const auto largest = std::max_element (phase.begin(), phase.end()) - phase.begin();
        if (p != 1)
        {
            EXPECT_EQ (largest, p == 0 ? 31 : 32) << p; // the nearer of the two samples
        }

        // Every tone up to 0.47 of the rate comes out at its level (at most
        // 0.07 dB low, 0.1 dB high) and at the point's place.
        const double position = 31.0 + (p + 1) / 4.0;
        for (int thousandths = 1; thousandths <= 470; ++thousandths)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * thousandths / 1000.0;
            std::complex<double> response;
            for (int j = 0; j < LimiterState::truePeakTaps; ++j)
                response += (double) phase[(size_t) j] * std::polar (1.0, -w * (j - position));
            const double level = 20.0 * std::log10 (std::abs (response));
            EXPECT_GT (level, -0.07) << p << " at " << thousandths;
            EXPECT_LT (level, 0.1) << p << " at " << thousandths;
            EXPECT_NEAR (std::arg (response), 0.0, 0.02) << p << " at " << thousandths;
        }
    }
}
} // namespace
