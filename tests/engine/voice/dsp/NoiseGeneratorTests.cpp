#include "engine/voice/dsp/NoiseGenerator.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace brevalon;

namespace
{
const int burstTypes[] { 6, 7, 8, 9, 10, 11, 12, 13, 14, 29, 30, 31, 32 };

// Output limit of each type: the unclipped types' own bounds, 1 for the rest.
float limitOf (int type)
{
    switch (type)
    {
        case 1: return 2.7f;   // Pink: 2.7 x a one-pole of the input
        case 17: return 0.55f; // Tape Hiss
        default: return 1.0f;  // White, Brown (tanh), Violet and every clipped type
    }
}

struct NoiseRun
{
    float peak = 0.0f;
    bool finite = true;
    int nonZero = 0;
};

// Runs one channel of a type, restarting its burst every burstEvery samples
// the way a noise source does.
NoiseRun runType (int type, float ratio, float sr, float polarity, int length, int burstEvery)
{
    NoiseChannel ch;
    ch.seed = 2024u + static_cast<uint32_t> (type);
    ch.polarity = polarity;
    ch.ratio = ratio;
    const auto burst = noise::burstSettings (type);
    test::TestNoise white;
    white.state += static_cast<uint32_t> (type);

    NoiseRun run;
    for (int n = 0; n < length; ++n)
    {
        if (burst.d1 > 0.0f)
        {
            if (n % burstEvery == 0)
                noise::startBurst (ch, burst, sr);
            else
                noise::decayBurst (ch);
        }

        const auto y = noise::generate (type, white.next(), ch, sr);
        run.finite = run.finite && std::isfinite (y);
        run.peak = std::max (run.peak, std::abs (y));
        run.nonZero += y != 0.0f ? 1 : 0;
    }
    return run;
}

// Frequency of the largest spectral peak within +-window Hz of near, refined
// by a parabola through the log power of the three top bins.
double peakNear (const std::vector<double>& power, double near, double window, double binHz)
{
    const auto lo = static_cast<std::size_t> ((near - window) / binHz);
    const auto hi = static_cast<std::size_t> ((near + window) / binHz);
    auto best = lo;
    for (auto k = lo; k <= hi; ++k)
        if (power[k] > power[best])
            best = k;

    const auto a = std::log (power[best - 1]), b = std::log (power[best]), c = std::log (power[best + 1]);
    const auto offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double> (best) + offset) * binHz;
}
} // namespace

TEST (NoiseGenerator, EveryTypeIsFiniteAndWithinItsLimits)
{
    for (int type = 0; type < noiseTypeCount; ++type)
    {
        // A second at 44.1 kHz with ratio 1: every type makes some sound.
        const auto normal = runType (type, 1.0f, 44100.0f, -1.0f, 44100, 11025);
        EXPECT_TRUE (normal.finite) << type;
        EXPECT_LE (normal.peak, limitOf (type)) << type;
        EXPECT_GT (normal.nonZero, 0) << type;

        // The extremes of the frequency ratio and the sample rate.
        for (auto ratio : { 0.002f, 1.0f, 512.0f })
            for (auto sr : { 44100.0f, 192000.0f })
                for (auto polarity : { -1.0f, 1.0f })
                {
                    const auto run = runType (type, ratio, sr, polarity, 6000, 2000);
                    EXPECT_TRUE (run.finite) << type << " ratio " << ratio << " at " << sr;
                    EXPECT_LE (run.peak, limitOf (type)) << type << " ratio " << ratio << " at " << sr;
                }
    }

    // Clamped type numbers behave as the ends of the table.
    NoiseChannel a, b;
    EXPECT_EQ (noise::generate (-3, 0.4f, a, 44100.0f), noise::generate (0, 0.4f, b, 44100.0f));
    NoiseChannel c, d;
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ (noise::generate (99, 0.4f, c, 44100.0f), noise::generate (34, 0.4f, d, 44100.0f));
}

TEST (NoiseGenerator, BurstTypesAreSilentBeforeTheFirstBurst)
{
    for (int type : burstTypes)
    {
        NoiseChannel ch;
        ch.seed = 99u;
        ch.polarity = 1.0f;
        test::TestNoise white;
        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ (noise::generate (type, white.next(), ch, 48000.0f), 0.0f) << type << " at " << n;
    }
}

TEST (NoiseGenerator, BurstTableAndEnvelopes)
{
    const auto closed = noise::burstSettings (6);
    EXPECT_FLOAT_EQ (closed.d1, 0.0018f);
    EXPECT_FLOAT_EQ (closed.d2, 0.07f);
    EXPECT_FLOAT_EQ (closed.d3, 0.55f);
    EXPECT_FLOAT_EQ (closed.m, 0.34f);

    const auto gong = noise::burstSettings (32);
    EXPECT_FLOAT_EQ (gong.d1, 0.09f);
    EXPECT_FLOAT_EQ (gong.d3, 22.0f);
    EXPECT_FLOAT_EQ (gong.m, 0.82f);

    for (int type = 0; type < noiseTypeCount; ++type)
    {
        const auto s = noise::burstSettings (type);
        const auto listed = std::find (std::begin (burstTypes), std::end (burstTypes), type) != std::end (burstTypes);
        EXPECT_EQ (s.d1 > 0.0f, listed) << type;
        if (! listed)
        {
            EXPECT_TRUE (s.d2 == 0.0f && s.d3 == 0.0f && s.m == 0.0f) << type;
        }
    }
    EXPECT_EQ (noise::burstSettings (-1).d1, 0.0f);
    EXPECT_EQ (noise::burstSettings (77).d1, 0.0f);

    NoiseChannel ch;
    ch.burstCounter = 12.0f;
    noise::startBurst (ch, closed, 48000.0f);
    EXPECT_EQ (ch.e1, 1.0f);
    EXPECT_EQ (ch.e3, 1.0f);
    EXPECT_FLOAT_EQ (ch.c1, std::exp (-1.0f / (48000.0f * 0.0018f)));
    EXPECT_FLOAT_EQ (ch.c3, std::exp (-1.0f / (48000.0f * 0.55f)));
    EXPECT_FLOAT_EQ (ch.bodyMix, 0.34f);
    EXPECT_EQ (ch.burstCounter, 0.0f);

    noise::decayBurst (ch);
    EXPECT_FLOAT_EQ (ch.e2, ch.c2);
}

TEST (NoiseGenerator, WhiteVioletAndTheRandomSteps)
{
    NoiseChannel ch;
    test::TestNoise white;
    for (int n = 0; n < 100; ++n)
    {
        const auto w = white.next();
        EXPECT_EQ (noise::generate (0, w, ch, 44100.0f), w);
    }

    NoiseChannel violet;
    EXPECT_FLOAT_EQ (noise::generate (4, 0.6f, violet, 44100.0f), 0.3f);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ (noise::generate (4, 0.6f, violet, 44100.0f), 0.0f);

    // The generator's own random numbers: seed x 1664525 + 1013904223, then
    // (seed >> 8) / 16777215. A rate above the sample rate always steps.
    NoiseChannel stepper;
    stepper.seed = 0u;
    const auto y = noise::randomStep (stepper, 100000.0f, 44100.0f);
    const uint32_t first = 1013904223u;
    const uint32_t second = first * 1664525u + 1013904223u;
    EXPECT_EQ (stepper.seed, second);
    EXPECT_FLOAT_EQ (stepper.stepTarget, static_cast<float> (second >> 8) / 16777215.0f);
    EXPECT_FLOAT_EQ (y, stepper.stepTarget); // the smoother is fully open at that rate
}

TEST (NoiseGenerator, ImpulseRate)
{
    NoiseChannel ch;
    ch.seed = 5u;
    int clicks = 0;
    for (int n = 0; n < 441000; ++n)
        clicks += noise::impulses (ch, 55.0f, 0.004f, 44100.0f) == 1.0f ? 1 : 0;

    // About 550 clicks in ten seconds.
    EXPECT_GT (clicks, 450);
    EXPECT_LT (clicks, 650);
    EXPECT_LT (ch.impulseLevel, 1.0f);
}

TEST (NoiseGenerator, ModalBankModeFrequencies)
{
    // "Gong Low": modes at 110 Hz times the mode ratios, 0.6 % lower on channel 0
    // and 0.6 % higher on channel 1.
    const double nominal[] { 110.0, 148.17, 188.21, 225.39, 270.49, 313.83 };
    constexpr int order = 17;
    constexpr double sr = 44100.0;
    const auto binHz = sr / (1 << order);

    for (auto polarity : { -1.0f, 1.0f })
    {
        // Each mode's own band-pass output, read back from its trapezoidal
        // state (s1 moves to 2y - s1), and the bank's weighted sum of them.
        NoiseChannel ch;
        ch.polarity = polarity;
        std::vector<std::vector<float>> modes (6, std::vector<float> (1 << order));
        for (std::size_t n = 0; n < modes[0].size(); ++n)
        {
            float before[6];
            for (std::size_t i = 0; i < 6; ++i)
                before[i] = ch.band[i].s1;

            const auto out = noise::modalBank (ch, n == 0 ? 1.0f : 0.0f, 110.0f, 18.0f, static_cast<float> (sr));

            double sum = 0.0;
            for (std::size_t i = 0; i < 6; ++i)
            {
                modes[i][n] = 0.5f * (ch.band[i].s1 + before[i]);
                const auto weight = std::max (1.0 + (0.4 * static_cast<double> (i) - 1.0) * polarity * 0.85, 0.15);
                sum += modes[i][n] * noise::modeAmplitudes[i] * weight;
            }
            ASSERT_NEAR (out, 0.58 * sum, 1.0e-5) << n;
        }

        for (std::size_t i = 0; i < 6; ++i)
        {
            const auto expected = nominal[i] * (1.0 + 0.006 * polarity);
            const auto power = test::powerSpectrum (modes[i], order);
            EXPECT_NEAR (peakNear (power, expected, 4.0, binHz), expected, 0.1) << "mode " << i << " polarity " << polarity;
        }
    }

    // Modes at or above 0.45 x the sample rate are skipped.
    NoiseChannel high;
    for (int n = 0; n < 64; ++n)
        noise::modalBank (high, n == 0 ? 1.0f : 0.0f, 4000.0f, 5.0f, 20000.0f);
    EXPECT_NE (high.band[3].s1, 0.0f); // 8196 Hz
    EXPECT_EQ (high.band[4].s1, 0.0f); // 9836 Hz
    EXPECT_EQ (high.band[5].s1, 0.0f);
}

TEST (NoiseGenerator, TunedTypesFollowTheRatio)
{
    // One-pole coefficients and band-passes scale with the ratio and stay in range.
    NoiseChannel ch;
    EXPECT_FLOAT_EQ (noise::onePoleCoefficient (ch, 1000.0f, 48000.0f),
                     1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 1000.0f / 48000.0f));
    ch.ratio = 2.0f;
    EXPECT_FLOAT_EQ (noise::onePoleCoefficient (ch, 1000.0f, 48000.0f),
                     1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 2000.0f / 48000.0f));
    ch.ratio = 512.0f;
    EXPECT_EQ (noise::onePoleCoefficient (ch, 1000.0f, 48000.0f), 1.0f);
    ch.ratio = 0.002f;
    EXPECT_FLOAT_EQ (noise::onePoleCoefficient (ch, 1.0f, 48000.0f),
                     1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi / 48000.0f));

    // A band-pass tuned an octave up by the ratio passes a sine there best.
    auto gainAt = [] (float ratio, float hz) {
        NoiseChannel c;
        c.ratio = ratio;
        noise::BandState band;
        float peak = 0.0f;
        for (int n = 0; n < 9600; ++n)
        {
            const auto x = std::sin (2.0f * juce::MathConstants<float>::pi * hz * static_cast<float> (n) / 48000.0f);
            const auto y = noise::bandPass (band, c, x, 1000.0f, 4.0f, 48000.0f);
            if (n > 4800)
                peak = std::max (peak, std::abs (y));
        }
        return peak;
    };
    EXPECT_GT (gainAt (2.0f, 2000.0f), 3.0f * gainAt (2.0f, 1000.0f));
    EXPECT_GT (gainAt (1.0f, 1000.0f), 3.0f * gainAt (1.0f, 2000.0f));
}
