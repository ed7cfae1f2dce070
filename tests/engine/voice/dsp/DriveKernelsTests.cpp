#include "engine/voice/dsp/DriveKernels.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

using namespace brevalon;

namespace
{
// The saturator curves written out independently of the kernels, so that the
// anti-aliased outputs can be checked against them.
double biasedCurve (double x, double amount)
{
    const auto c = std::min (amount, 1.0);
    const auto b = 0.35 * c, e = 3.0 * c + 1.0, t = std::tanh (b);
    const auto s = std::max ((1.0 - t * t) * e, 1.0e-4);
    return (1.0 - c) * x + c * (std::tanh (e * x + b) - t) / s;
}

double hardCurve (double x, double amount)
{
    const auto e = 15.0 * amount * amount + 1.0;
    return std::tanh (e * x) / std::tanh (e);
}

double shapeCurve (double x, int shape, double amount)
{
    const auto e = 4.0 * amount + 1.0;
    const auto v = e * x;
    double g = v;
    if (shape == 1)
        g = std::tanh (v);
    else if (shape == 2)
    {
        // Triangle with slope 1 through the origin, peaks +-1 at v = 1 + 4n, -1 + 4n.
        auto m = std::fmod (v + 1.0, 4.0);
        if (m < 0.0)
            m += 4.0;
        g = m < 2.0 ? m - 1.0 : 3.0 - m;
    }
    else if (shape == 3)
    {
        auto m = std::fmod (v + 1.0, 2.0);
        if (m < 0.0)
            m += 2.0;
        g = m - 1.0;
    }
    else if (shape == 4)
        g = v >= 0.0 ? std::tanh (v) : 0.55 * std::tanh (v);
    return (1.0 - amount) * x + amount * g / e;
}

struct SaturatorCase
{
    const char* name;
    std::function<float (float, float&)> kernel;
    std::function<double (double)> curve;
};

std::vector<SaturatorCase> saturatorCases()
{
    std::vector<SaturatorCase> cases;
    for (auto amount : { 0.3f, 1.0f })
        cases.push_back ({ "biased tanh", [amount] (float x, float& x1) { return kernels::biasedTanhAdaa (x, amount, x1); },
                           [amount] (double x) { return biasedCurve (x, amount); } });
    for (auto amount : { 0.5f, 1.0f })
        cases.push_back ({ "hard tanh", [amount] (float x, float& x1) { return kernels::hardTanhAdaa (x, x1, amount); },
                           [amount] (double x) { return hardCurve (x, amount); } });
    for (int shape = 1; shape <= 5; ++shape)
        cases.push_back ({ "inter-stage shape",
                           [shape] (float x, float& x1) { return kernels::shapeAdaa (x, shape, 0.6f, x1); },
                           [shape] (double x) { return shapeCurve (x, shape, 0.6); } });
    return cases;
}

// Mean of the curve over [a, b] (midpoint rule, fine enough for the fold and
// wrap corners): what the anti-aliased step from a to b must return.
double meanOfCurve (const std::function<double (double)>& f, double a, double b)
{
    constexpr int steps = 100000;
    const auto h = (b - a) / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
        sum += f (a + h * (i + 0.5));
    return sum / steps;
}
} // namespace

TEST (DriveKernels, ConstantInputTakesTheMidpointBranchAndGivesTheCurve)
{
    for (const auto& c : saturatorCases())
    {
        for (auto x : { -1.7f, -0.4f, 0.0f, 0.25f, 0.9f, 2.3f })
        {
            float x1 = 0.0f;
            c.kernel (x, x1);
            EXPECT_EQ (x1, x) << c.name;
            EXPECT_NEAR (c.kernel (x, x1), c.curve (x), 1.0e-6) << c.name << " at " << x;
        }
    }
}

TEST (DriveKernels, HeldInputsKeepTheCurvesRelativePrecisionFromTinyToHuge)
{
    // The midpoint step's own tanh: small outputs keep their relative
    // precision (a form that rounds 1 - e^(-2x) loses it below 1e-4), large
    // inputs give the curve's limit, a negative zero stays negative.
    for (const auto& c : saturatorCases())
    {
        if (std::string (c.name) == "inter-stage shape")
            continue;
        for (auto x : { 1.0e-30f, -3.0e-9f, 2.0e-6f, -7.5e-5f, 1.2e-4f, 0.03f, -0.6f, 4.0f, -25.0f, 1.0e4f })
        {
            float x1 = x;
            const auto y = c.kernel (x, x1);
            const auto want = c.curve (x);
            EXPECT_NEAR (y, want, 2.0e-7 * std::abs (want) + 1.0e-37) << c.name << " at " << x;
        }
    }
    float x1 = -0.0f;
    EXPECT_TRUE (std::signbit (kernels::hardTanhAdaa (-0.0f, x1, 0.7f)));
}

TEST (DriveKernels, StepsReturnTheMeanOfTheCurveBetweenTheInputs)
{
    // Checks that each antiderivative really belongs to its curve, including
    // across the fold and wrap corners.
    const std::pair<float, float> steps[] { { 0.3f, 0.9f }, { -1.2f, 0.4f }, { 2.0f, -3.0f }, { 0.05f, -0.02f } };

    for (const auto& c : saturatorCases())
    {
        for (const auto& [from, to] : steps)
        {
            float x1 = from;
            const auto y = c.kernel (to, x1);
            EXPECT_NEAR (y, meanOfCurve (c.curve, from, to), 5.0e-5) << c.name << " from " << from << " to " << to;
        }
    }
}

TEST (DriveKernels, MeanSlopesOfTheTanhCurvesKeepTheirPrecisionAtEveryStepSize)
{
    // The hard curve's step is n (ln cosh (e x) - ln cosh (e x1)) / (e (x - x1)):
    // held against that mean in long double, from steps just above the
    // midpoint threshold to whole swings, near zero (where ln cosh's
    // difference nearly cancels the step), on the knee and far into the limit,
    // of either sign and across zero. The single-precision form must stay
    // within a few units of 1e-7 of the output everywhere.
    const auto lnCosh = [] (long double v)
    {
        const long double m = std::fabs (v);
        return m + std::log1p (std::exp (-2.0L * m)) - std::log (2.0L);
    };
    const float starts[] { 0.0f, 1.0e-4f, -3.0e-3f, 0.02f, -0.11f, 0.3f, -0.47f, 0.8f, -1.6f, 4.0f };
    const float steps[] { 2.0e-6f, -9.0e-6f, 4.0e-5f, -3.0e-4f, 2.0e-3f, -0.012f, 0.05f, -0.2f, 0.6f, -2.5f };
    for (const float amount : { 0.15f, 0.5f, 1.0f })
    {
        const long double e = 15.0L * amount * amount + 1.0L;
        const long double n = 1.0L / std::tanh (e);
        for (const float from : starts)
            for (const float step : steps)
            {
                const float to = from + step;
                float x1 = from;
                const float y = kernels::hardTanhAdaa (to, x1, amount);
                const long double a = e * to, b = e * from;
                const long double want = n * (lnCosh (a) - lnCosh (b)) / (a - b);
                const double error = std::abs ((double) (y - want));
                EXPECT_LT (error, 4.0e-7 * std::max (1.0, std::abs ((double) want)))
                    << "amount " << amount << " from " << from << " to " << to;
            }
    }
}

TEST (DriveKernels, ZeroAmountIsTheIdentity)
{
    float x1 = 0.0f;
    for (auto x : { -3.0f, -0.5f, 0.0f, 0.7f, 5.0f })
    {
        EXPECT_EQ (kernels::biasedTanhAdaa (x, 0.0f, x1), x);
        EXPECT_EQ (x1, x);
        EXPECT_EQ (kernels::biasedTanhAdaa (x, -1.0f, x1), x);
        EXPECT_EQ (kernels::hardTanhAdaa (x, x1, 0.0f), x);
        EXPECT_EQ (kernels::hardTanhAdaa (x, x1, 5.0e-5f), x);
        EXPECT_EQ (kernels::shapeAdaa (x, 0, 1.0f, x1), x);
        EXPECT_EQ (kernels::shapeAdaa (x, 3, 0.0f, x1), x);
    }
}

TEST (DriveKernels, BiasedTanhHasUnitSlopeAtZero)
{
    float x1 = 0.0f;
    for (int i = 0; i < 4; ++i)
        kernels::biasedTanhAdaa (1.0e-3f, 1.0f, x1);
    EXPECT_NEAR (kernels::biasedTanhAdaa (1.0e-3f, 1.0f, x1), 1.0e-3f, 1.0e-5f);

    // The bias makes it asymmetric: even harmonics.
    x1 = 0.8f;
    const auto up = kernels::biasedTanhAdaa (0.8f, 1.0f, x1);
    x1 = -0.8f;
    const auto down = kernels::biasedTanhAdaa (-0.8f, 1.0f, x1);
    EXPECT_GT (std::abs (up + down), 0.05f);
}

TEST (DriveKernels, FirKernelsAreSymmetricWithUnitDcGain)
{
    for (auto [factor, taps] : { std::pair { 2, 16 }, std::pair { 4, 32 } })
    {
        const auto& k = kernels::firKernel (factor);
        ASSERT_EQ (k.count, taps);

        double sum = 0.0;
        for (int i = 0; i < k.count; ++i)
        {
            sum += k.taps[i];
            EXPECT_EQ (k.taps[i], k.taps[k.count - 1 - i]) << "tap " << i;
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-6);

        // A low-pass: the centre taps are the largest, the ends small.
        EXPECT_GT (k.taps[k.count / 2], k.taps[0] * 20.0f);

        kernels::FirKernel designed;
        kernels::designFir (designed, factor);
        for (int i = 0; i < k.count; ++i)
            EXPECT_EQ (designed.taps[i], k.taps[i]);
    }

    EXPECT_EQ (&kernels::firKernel (3), &kernels::firKernel (2));
    EXPECT_EQ (&kernels::firKernel (1), &kernels::firKernel (2));
    EXPECT_EQ (&kernels::firKernel (8), &kernels::firKernel (4));
}

TEST (DriveKernels, OversamplingControlAndShaperFactors)
{
    const std::pair<float, int> cases[] { { -0.5f, 1 }, { 0.0f, 1 },  { 0.3f, 1 }, { 0.34f, 2 }, { 0.5f, 2 },
                                          { 0.66f, 2 }, { 0.67f, 4 }, { 1.0f, 4 }, { 3.0f, 4 },  { NAN, 1 } };
    for (const auto& [v, factor] : cases)
        EXPECT_EQ (kernels::oversamplingFactor (v), factor) << v;

    const std::pair<int, int> shaper[] { { -1, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 4 }, { 16, 4 } };
    for (const auto& [requested, factor] : shaper)
        EXPECT_EQ (kernels::shaperFactor (requested), factor) << requested;
}

TEST (DriveKernels, ShaperWithoutOversamplingIsTheBareSaturator)
{
    OversampledShaper shaper;
    float x1 = 0.0f;
    test::TestNoise noise;

    for (int i = 0; i < 64; ++i)
    {
        const auto x = 1.5f * noise.next();
        EXPECT_EQ (shaper.processHardTanh (x, 1, 0.7f), kernels::hardTanhAdaa (x, x1, 0.7f));
    }
    EXPECT_EQ (shaper.factor, 1);
}

TEST (DriveKernels, ChangingTheFactorStartsFromAClearState)
{
    OversampledShaper used, fresh;
    test::TestNoise noise;

    for (int i = 0; i < 100; ++i)
        used.processBiasedTanh (noise.next(), 2, 0.8f);
    EXPECT_EQ (used.factor, 2);

    for (int i = 0; i < 50; ++i)
    {
        const auto x = noise.next();
        EXPECT_EQ (used.processBiasedTanh (x, 4, 0.8f), fresh.processBiasedTanh (x, 4, 0.8f)) << i;
    }
    EXPECT_EQ (used.factor, 4);
}

// A shaper taken over runs of samples gives what it gives sample by sample, bit
// for bit, on every instruction set the machine has (the first sample by sample
// on SSE2 is the reference): through each curve at each factor, with held
// inputs (the midpoint branch), a change of amount between runs and runs
// longer than a pass of the 4x kernel. Samples by the single-sample form after
// the runs show that the runs leave the same state.
TEST (DriveKernels, RunsMatchSampleBySampleOnEveryInstructionSet)
{
    struct Curve
    {
        const char* name;
        int shape; // -1 hard tanh, -2 biased tanh, else the inter-stage shape
        float amounts[2];
    };
    const Curve curves[] { { "hard tanh", -1, { 0.7f, 1.0f } },      { "hard tanh at rest", -1, { 0.0f, 0.5f } },
                           { "biased tanh", -2, { 0.5f, 1.0f } },    { "biased tanh at rest", -2, { 0.0f, 0.8f } },
                           { "tanh", 1, { 0.6f, 0.9f } },           { "fold", 2, { 0.6f, 1.0f } },
                           { "wrap", 3, { 0.6f, 0.3f } },           { "asymmetric tanh", 4, { 0.6f, 0.2f } } };
    const int runs[] { 1, 3, 37, 100, 5, 64, 2 };

    std::vector<float> input;
    test::TestNoise noise;
    for (int i = 0; i < 400; ++i)
        input.push_back ((i / 40) % 3 == 1 ? 0.25f : 1.5f * noise.next()); // every third stretch held
    std::fill (input.begin() + 100, input.begin() + 110, 0.0f);

    const auto one = [] (OversampledShaper& shaper, const Curve& c, float x, int factor, float amount)
    {
        if (c.shape == -1)
            return shaper.processHardTanh (x, factor, amount);
        if (c.shape == -2)
            return shaper.processBiasedTanh (x, factor, amount);
        return shaper.processShape (x, factor, c.shape, amount);
    };
    const auto many = [] (OversampledShaper& shaper, const Curve& c, float* x, int count, int factor, float amount)
    {
        if (c.shape == -1)
            shaper.processHardTanhRun (x, count, factor, amount);
        else if (c.shape == -2)
            shaper.processBiasedTanhRun (x, count, factor, amount);
        else
            shaper.processShapeRun (x, count, factor, c.shape, amount);
    };
    // Runs of the table in turn (or as many single samples), the second amount
    // from the fourth run on, then 30 single samples.
    const auto render = [&] (const Curve& c, int factor, bool inRuns)
    {
        OversampledShaper shaper;
        std::vector<float> out (input);
        std::size_t at = 0;
        for (int r = 0; r < static_cast<int> (std::size (runs)); ++r)
        {
            const float amount = c.amounts[r < 3 ? 0 : 1];
            const auto count = static_cast<std::size_t> (runs[r]);
            if (inRuns)
                many (shaper, c, out.data() + at, static_cast<int> (count), factor, amount);
            else
                for (std::size_t i = at; i < at + count; ++i)
                    out[i] = one (shaper, c, out[i], factor, amount);
            at += count;
        }
        for (; at < out.size(); ++at)
            out[at] = one (shaper, c, out[at], factor, c.amounts[1]);
        return out;
    };

    for (const auto& c : curves)
        for (const int factor : { 1, 2, 4 })
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (factor) + "x");
            kernels::limitShaperInstructions (0);
            const auto reference = render (c, factor, false);
            for (int widest = 0; widest <= 2; ++widest)
            {
                SCOPED_TRACE ("instruction set " + std::to_string (widest));
                kernels::limitShaperInstructions (widest);
                for (const bool inRuns : { false, true })
                {
                    const auto got = render (c, factor, inRuns);
                    EXPECT_EQ (0, std::memcmp (got.data(), reference.data(), got.size() * sizeof (float))) << inRuns;
                }
            }
            kernels::limitShaperInstructions (2);
        }
}

TEST (DriveKernels, OversamplingPassesLowFrequenciesWithItsLatency)
{
    // With a linear curve the oversampler is a plain low-pass of about 7 samples' delay.
    for (int factor : { 2, 4 })
    {
        OversampledShaper shaper;
        std::vector<float> impulse (64, 0.0f);
        for (std::size_t i = 0; i < impulse.size(); ++i)
            impulse[i] = shaper.processShape (i == 0 ? 1.0f : 0.0f, factor, 0, 0.0f);

        EXPECT_NEAR (test::magnitudeAt (impulse, 0.0, 48000.0), 1.0, 0.01);
        EXPECT_NEAR (test::magnitudeAt (impulse, 1000.0, 48000.0), 1.0, 0.01);

        const auto peak = std::max_element (impulse.begin(), impulse.end()) - impulse.begin();
        EXPECT_GE (peak, 7);
        EXPECT_LE (peak, 8);
    }
}

TEST (DriveKernels, OversampledShapingAliasesLessThanNaiveShaping)
{
    // A loud sine exactly periodic in the analysis window; every harmonic above
    // Nyquist folds onto a bin that is not a harmonic.
    constexpr int order = 13;
    constexpr int size = 1 << order;
    constexpr int bin = 800;
    constexpr int warmUp = 512;

    auto aliasEnergy = [&] (auto&& shape) {
        std::vector<float> out (size);
        for (int n = -warmUp; n < size; ++n)
        {
            const auto x = 0.9f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * bin * n / size));
            const auto y = shape (x);
            if (n >= 0)
                out[static_cast<std::size_t> (n)] = y;
        }

        const auto power = test::powerSpectrum (out, order);
        double alias = 0.0, total = 0.0;
        for (std::size_t k = 1; k < power.size(); ++k)
        {
            total += power[k];
            if (k % bin != 0)
                alias += power[k];
        }
        return alias / total;
    };

    const auto naive = aliasEnergy ([] (float x) { return static_cast<float> (hardCurve (x, 1.0)); });

    float x1 = 0.0f;
    const auto antiderivative = aliasEnergy ([&x1] (float x) { return kernels::hardTanhAdaa (x, x1, 1.0f); });

    OversampledShaper two, four;
    const auto twice = aliasEnergy ([&two] (float x) { return two.processHardTanh (x, 2, 1.0f); });
    const auto fourTimes = aliasEnergy ([&four] (float x) { return four.processHardTanh (x, 4, 1.0f); });

    EXPECT_LT (antiderivative, naive * 0.5);
    EXPECT_LT (twice, antiderivative);
    EXPECT_LT (fourTimes, twice);
    EXPECT_LT (fourTimes, naive * 0.1);
}

TEST (DriveKernels, DriveAndRuinCurves)
{
    struct Case
    {
        int type;
        float gain, x, expected;
    };

    const Case drive[] {
        { 0, 2.0f, 0.3f, std::tanh (0.6f) },
        { 1, 8.0f, 0.1f, 0.8f },
        { 1, 8.0f, -0.5f, -1.0f },
        { 2, 2.0f, 0.3f, std::tanh (0.6f) },
        { 2, 2.0f, -0.3f, std::tanh (-0.33f) },
        { 3, 2.0f, 0.5f, std::tanh (1.0f + 0.12f * 0.125f) },
        { 4, 3.0f, 0.2f, std::atan (0.6f) * 2.0f / juce::MathConstants<float>::pi },
        { 9, 2.0f, 0.3f, std::tanh (0.6f) },
    };
    for (const auto& c : drive)
        EXPECT_NEAR (fxrack::driveShape (c.type, c.gain, c.x), c.expected, 1.0e-6f) << "drive type " << c.type;

    const Case ruin[] {
        { 0, 0, 0.5f, std::sin (0.25f * juce::MathConstants<float>::pi) },
        { 0, 0, 1.0f, 1.0f },
        { 1, 0, -0.9f, -0.7f },
        { 1, 0, 1.5f, 1.0f },
        { 1, 0, 0.2f, 0.2f },
        { 2, 0, 0.0f, -1.0f },
        { 2, 0, -0.75f, 0.5f },
        { 2, 0, 3.0f, 1.0f },
        { 7, 0, 0.25f, -0.5f },
    };
    for (const auto& c : ruin)
        EXPECT_NEAR (fxrack::ruinShape (c.type, c.x), c.expected, 1.0e-6f) << "ruin mode " << c.type;
}

TEST (DriveKernels, CrusherDepthsAndQuantisation)
{
    const std::pair<float, int> depths[] { { -1.0f, 1 }, { 0.0f, 1 },  { 0.04f, 1 }, { 0.05f, 2 }, { 0.5f, 6 },
                                           { 0.7f, 8 }, { 0.75f, 10 }, { 0.8f, 10 }, { 0.9f, 12 }, { 1.0f, 16 }, { 7.0f, 16 } };
    for (const auto& [v, bits] : depths)
        EXPECT_EQ (fxrack::crushBits (v), bits) << v;

    // One bit: only -1, 0 and 1.
    EXPECT_EQ (fxrack::crushQuantise (0.4f, 1), 0.0f);
    EXPECT_EQ (fxrack::crushQuantise (0.5f, 1), 1.0f);
    EXPECT_EQ (fxrack::crushQuantise (-0.5f, 1), -1.0f);
    EXPECT_EQ (fxrack::crushQuantise (-3.0f, 1), -1.0f);

    EXPECT_EQ (fxrack::crushQuantise (0.3f, 3), 0.25f);
    EXPECT_EQ (fxrack::crushQuantise (0.375f, 3), 0.5f);
    EXPECT_EQ (fxrack::crushQuantise (2.0f, 16), 1.0f);
    EXPECT_NEAR (fxrack::crushQuantise (0.123456f, 16), 0.123456f, 1.0f / 65536.0f);
}
