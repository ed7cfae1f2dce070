/*
 * Checks the wavetable builder from its FFT up to the finished table. Raw frames are synthesised
 * with known harmonics, normalised or passed through makeWaveTable, and the result is measured
 * with the peak, RMS and spectrum helpers of the test support header. Expected values come from
 * closed formulas, a direct transform or the raw frame's own spectrum, so the builder is not
 * compared with itself except in the rebuild check. Tests of whole tables go through build(),
 * which keeps the samples and the record that points into them together.
 */
#include "engine/wavetables/WavetableBuilding.h"
#include "engine/wavetables/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>

namespace brevalon
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Amplitude is the peak, so the frame's RMS is amplitude / sqrt(2). A whole-number harmonic is
// needed for the frame to close into a seamless cycle; a fractional one would leak into other
// bins.
std::vector<float> sineFrame (double harmonic, double amplitude = 1.0)
{
    std::vector<float> frame ((std::size_t) rawFrameLength);
    for (int n = 0; n < rawFrameLength; ++n)
        frame[(std::size_t) n] = (float) (amplitude * std::sin (2.0 * pi * harmonic * n / rawFrameLength));
    return frame;
}

// The table's data pointer refers to the heap buffer of storage, so the two must live together.
// Moving the struct keeps that buffer and the pointer valid; a copy's table would still point into
// the source's storage.
struct BuiltTable
{
    std::vector<float> storage;
    WaveTable table;
};

BuiltTable build (const std::vector<float>& raw, bool interpolate = false)
{
    BuiltTable built;
    // The integer division counts whole frames, so a trailing partial frame would not be counted.
    makeWaveTable (raw, (int) (raw.size() / rawFrameLength), interpolate, built.storage, built.table);
    return built;
}

// A raw frame with energy at every harmonic, a DC offset and a component at bin
// 1024 (the alternating sequence), all of which the levels must get rid of.
std::vector<float> brightFrameWithDcAndNyquist()
{
    std::vector<float> frame ((std::size_t) rawFrameLength);
    // The fixed seed makes each call return the same frame, which the rebuild test and the
    // comparison of scaled frames rely on.
    std::mt19937 random (7);
    std::uniform_real_distribution<double> phase (0.0, 2.0 * pi);
    // Entry 0 is drawn but not used, so that phases[h] belongs to harmonic h.
    std::vector<double> phases (1024);
    for (auto& p : phases)
        p = phase (random);

    for (int n = 0; n < rawFrameLength; ++n)
    {
        double value = 0.3 + ((n % 2) == 0 ? 0.2 : -0.2);
        for (int h = 1; h <= 1023; ++h)
            value += std::sin (2.0 * pi * h * n / rawFrameLength + phases[(std::size_t) h]) / (1.0 + 0.01 * h);
        // After this factor the mean is 0.03 and harmonic amplitudes fall from about 0.099 at h =
        // 1 to 0.0089 at h = 1023, still far above the 1e-5 tolerances used on the levels.
        frame[(std::size_t) n] = (float) (value * 0.1);
    }
    return frame;
}
} // namespace

TEST (WavetableFft, MatchesDirectTransformAndInvertsUpToScale)
{
    for (const int n : { 2, 8, 64 })
    {
        std::mt19937 random ((unsigned) n);
        std::uniform_real_distribution<double> value (-1.0, 1.0);
        std::vector<std::complex<double>> input ((std::size_t) n);
        for (auto& v : input)
            v = { value (random), value (random) };

        for (const int direction : { -1, +1 })
        {
            auto transformed = input;
            fftRadix2 (transformed, direction);
            for (int k = 0; k < n; ++k)
            {
                std::complex<double> expected;
                // The direct sum fixes the convention: direction is the sign of the exponent, and
                // neither direction divides by n.
                for (int j = 0; j < n; ++j)
                    expected += input[(std::size_t) j] * std::polar (1.0, direction * 2.0 * pi * k * j / n);
                EXPECT_NEAR (transformed[(std::size_t) k].real(), expected.real(), 1e-9) << n << " " << k;
                EXPECT_NEAR (transformed[(std::size_t) k].imag(), expected.imag(), 1e-9) << n << " " << k;
            }
        }

        // With no scaling in either direction, a forward and a backward pass multiply the input by
        // n, for example by 64 at n = 64. Code that needs the original values back must divide by
        // n itself.
        auto roundTrip = input;
        fftRadix2 (roundTrip, -1);
        fftRadix2 (roundTrip, +1);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR (roundTrip[(std::size_t) k].real(), n * input[(std::size_t) k].real(), 1e-9);
    }
}

TEST (WavetableRenderPartials, RendersRoundedHarmonicsAndSkipsOutOfRange)
{
    // Out of range or zero: silence.
    for (const double harmonic : { 1024.0, 0.4, -3.0, 5000.0 })
    {
        // A partial is harmonic, amplitude, phase. 1024 is the first harmonic past the upper limit
        // of 1023, and 0.4 rounds to 0, which would be a constant rather than a tone.
        const auto frame = renderPartials ({ { harmonic, 1.0, 0.0 } });
        EXPECT_EQ (test::peakOf (frame), 0.0) << harmonic;
    }
    EXPECT_EQ (test::peakOf (renderPartials ({ { 3.0, 0.0, 1.0 } })), 0.0);

    // 1.5 rounds away from zero onto harmonic 2; equal harmonics add; phases shift.
    const auto frame = renderPartials ({ { 1.5, 0.25, 0.0 }, { 2.0, 0.5, 0.0 }, { 5.0, 0.3, 0.7 } });
    ASSERT_EQ (frame.size(), (std::size_t) rawFrameLength);
    // The step of 37 is odd and so shares no factor with a power-of-two length; the 56 or so
    // checked samples land on varied phases of both sines.
    for (int n = 0; n < rawFrameLength; n += 37)
    {
        // Harmonic 2 gets 0.25 + 0.5 = 0.75. Comparing absolute values also shows that
        // renderPartials does not normalise, and that phase is in radians inside the sine.
        const double expected = 0.75 * std::sin (2.0 * pi * 2 * n / rawFrameLength)
                                + 0.3 * std::sin (2.0 * pi * 5 * n / rawFrameLength + 0.7);
        EXPECT_NEAR (frame[(std::size_t) n], expected, 1e-6) << n;
    }
}

TEST (WavetableBandLimitShape, KeepsHarmonicsBelow1024WithoutDc)
{
    // A naive sawtooth with a DC offset: every harmonic, plus mean 0.5.
    const auto frame = bandLimitShape ([] (double t) { return 0.5 + 2.0 * t - 1.0; });
    const auto amplitudes = test::cycleAmplitudes (frame);

    EXPECT_LT (amplitudes[0], 1e-6);
    EXPECT_LT (amplitudes[1024], 1e-6);
    // The harmonics keep the sawtooth's 1/h law.
    EXPECT_NEAR (amplitudes[2] / amplitudes[1], 0.5, 1e-3);
    // Dividing by the fundamental cancels the normalising gain, so the law can be checked without
    // knowing that gain: harmonic 100 should be 1/100 of harmonic 1.
    EXPECT_NEAR (amplitudes[100] / amplitudes[1], 0.01, 1e-3);
    // And the frame is normalised.
    EXPECT_LE (test::rmsOf (frame), 0.5 + 1e-6);
    EXPECT_LE (test::peakOf (frame), 1.5 + 1e-6);
}

TEST (WavetableNormaliser, FrameLimitsRmsAndPeakWithOneReached)
{
    struct Case
    {
        const char* name;
        std::vector<float> frame;
        bool peakBound; // which limit is reached
    };

    // RMS is about 0.022 here, so reaching 0.5 would take a gain near 22.6 and lift the peak to
    // 22.6. The peak limit stops the gain at 1.5 instead, leaving the RMS near 0.033.
    std::vector<float> spike ((std::size_t) rawFrameLength, 0.001f);
    spike[100] = 1.0f;
    std::vector<float> square ((std::size_t) rawFrameLength);
    // For a square wave RMS equals peak, so 3.0 is scaled by 1/6 and both end at 0.5, well under
    // the peak limit.
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = i < square.size() / 2 ? 3.0f : -3.0f;

    std::vector<Case> cases;
    cases.push_back ({ "loud sine", sineFrame (1, 10.0), false });
    // Needs a gain of about 707, which shows that quiet frames are raised and not just loud ones
    // lowered.
    cases.push_back ({ "quiet sine", sineFrame (3, 1e-3), false });
    cases.push_back ({ "square", square, false });
    cases.push_back ({ "spike", spike, true });

    for (auto& c : cases)
    {
        normaliseFrame (c.frame);
        const double rms = test::rmsOf (c.frame);
        const double peak = test::peakOf (c.frame);
        EXPECT_LE (rms, 0.5 + 1e-6) << c.name;
        EXPECT_LE (peak, 1.5 + 1e-6) << c.name;
        // The gain is the largest one that respects both limits, so exactly the limit named by the
        // case must be met while the other is merely not exceeded.
        EXPECT_NEAR (c.peakBound ? peak : rms, c.peakBound ? 1.5 : 0.5, 1e-5) << c.name;
    }

    // Silence stays as it is instead of being blown up.
    std::vector<float> silent ((std::size_t) rawFrameLength, 1e-10f);
    // The largest magnitude is on a negative sample, and the comparison below is exact, so even a
    // tiny gain would show.
    silent[3] = -5e-10f;
    const auto before = silent;
    normaliseFrame (silent);
    EXPECT_EQ (silent, before);

    // An empty frame has no sample count to divide by in an RMS, so it has to be handled before
    // any averaging.
    std::vector<float> empty;
    normaliseFrame (empty);
    EXPECT_TRUE (empty.empty());
}

TEST (WavetableNormaliser, TableSharesOneFactorAcrossFrames)
{
    // Three frames at 1, 0.25 and 0 of one level: after the shared scaling the
    // loudest frame reaches RMS 0.5 and the others keep their ratio.
    std::vector<float> frames;
    for (const double amplitude : { 1.0, 0.25, 0.0 })
    {
        // The peaks are 3, 0.75 and 0. The loudest frame has RMS 2.12, giving a shared gain of
        // about 0.236 and RMS values of 0.5, 0.125 and 0. An RMS taken over the whole table would
        // be lower and push the first frame past 0.5.
        const auto frame = sineFrame (2, amplitude * 3.0);
        frames.insert (frames.end(), frame.begin(), frame.end());
    }

    normaliseTable (frames);
    const double rms0 = test::rmsOf (frames, 0, rawFrameLength);
    const double rms1 = test::rmsOf (frames, rawFrameLength, rawFrameLength);
    const double rms2 = test::rmsOf (frames, 2 * rawFrameLength, rawFrameLength);
    EXPECT_NEAR (rms0, 0.5, 1e-5);
    EXPECT_NEAR (rms1 / rms0, 0.25, 1e-5);
    EXPECT_EQ (rms2, 0.0);
    EXPECT_LE (test::peakOf (frames), 1.5);

    // A spiky frame makes the peak the limit for all frames.
    std::vector<float> spiky ((std::size_t) (2 * rawFrameLength), 0.0f);
    spiky[10] = 4.0f;
    for (int i = 0; i < rawFrameLength; ++i)
        spiky[(std::size_t) (rawFrameLength + i)] = 0.01f * (float) std::sin (2.0 * pi * i / rawFrameLength);
    // The second frame's RMS is related to the peak of 4 before and of 1.5 after. The ratio
    // survives only if both frames get the same gain, here 1.5 / 4 = 0.375.
    const double ratioBefore = test::rmsOf (spiky, rawFrameLength, rawFrameLength) / 4.0;
    normaliseTable (spiky);
    EXPECT_NEAR (test::peakOf (spiky), 1.5, 1e-6);
    EXPECT_NEAR (test::rmsOf (spiky, rawFrameLength, rawFrameLength) / 1.5, ratioBefore, 1e-6);

    // A silent table is left alone.
    std::vector<float> silent ((std::size_t) rawFrameLength, 0.0f);
    normaliseTable (silent);
    EXPECT_EQ (test::peakOf (silent), 0.0);
}

TEST (WavetableLayout, SizesAndOffsetsFollowTheLevelLengths)
{
    // One frame takes 14548 floats: the last offset below, 14520, plus a cycle of 16 and 12 guard
    // samples. 128 frames give 128 * 14548 = 1862144.
    EXPECT_EQ (computeLevelLayout (128).totalFloats, 1862144u);
    EXPECT_EQ (computeLevelLayout (256).totalFloats, 3724288u);
    EXPECT_EQ (computeLevelLayout (512).totalFloats, 7448576u);
    EXPECT_EQ (computeLevelLayout (0).totalFloats, 0u);

    // Each offset is the previous one plus that level's cycle and two guards of 6: 0 + 2048 + 12 =
    // 2060, then 2060 + 4096 + 12 = 6168.
    const std::array<int, mipLevelCount> perFrameOffsets { 0, 2060, 6168, 8228, 10288, 11324, 12360, 12884, 13408, 13676,
                                                           13944, 14084, 14224, 14300, 14376, 14420, 14464, 14492, 14520 };
    const std::array<int, mipLevelCount> cycles { 2048, 4096, 2048, 2048, 1024, 1024, 512, 512, 256, 256,
                                                  128, 128, 64, 64, 32, 32, 16, 16, 16 };
    const auto layout = computeLevelLayout (128);
    for (int m = 0; m < mipLevelCount; ++m)
    {
        EXPECT_EQ (mipCycleLengths[(std::size_t) m], cycles[(std::size_t) m]) << m;
        // The frames of one level lie next to each other, so a level's start scales with the frame
        // count: level 1 of 128 frames starts at 128 * 2060 = 263680.
        EXPECT_EQ (layout.levelOffsets[(std::size_t) m], 128 * perFrameOffsets[(std::size_t) m]) << m;
    }
}

TEST (WavetableMipLevels, EveryLevelIsBandLimitedWithoutDcAndKeepsItsHarmonics)
{
    // The raw frame goes in without normalisation, so the amplitudes of the levels can be compared
    // directly with its own; makeWaveTable must not change the gain.
    const auto raw = brightFrameWithDcAndNyquist();
    const auto rawAmplitudes = test::cycleAmplitudes (raw);
    const auto built = build (raw);

    for (int m = 0; m < mipLevelCount; ++m)
    {
        const int cycle = mipCycleLengths[(std::size_t) m];
        const int limit = mipHarmonics[(std::size_t) m];
        const auto amplitudes = test::cycleAmplitudes (test::levelCycle (built.table, m, 0), cycle);

        EXPECT_LT (amplitudes[0], 1e-6) << "DC at level " << m;

        double above = 0.0;
        for (int k = limit + 1; k <= cycle / 2; ++k)
            above = std::max (above, amplitudes[(std::size_t) k]);
        EXPECT_LT (above, 1e-5) << "energy above harmonic " << limit << " at level " << m;

        // Samples the lowest, middle and highest harmonic kept. With a limit of 1 the three
        // choices coincide at harmonic 1.
        for (const int k : { 1, (limit + 1) / 2, limit })
            EXPECT_NEAR (amplitudes[(std::size_t) k], rawAmplitudes[(std::size_t) k], 1e-5)
                << "harmonic " << k << " at level " << m;
    }
}

TEST (WavetableMipLevels, SineIsTheSameAtEveryLevel)
{
    const auto built = build (sineFrame (1));
    for (int m = 0; m < mipLevelCount; ++m)
    {
        const int cycle = mipCycleLengths[(std::size_t) m];
        const float* samples = test::levelCycle (built.table, m, 0);
        double worst = 0.0;
        // Sample i must sit at phase i / cycle, so this catches a shift or a gain error that a
        // spectrum of amplitudes alone could miss.
        for (int i = 0; i < cycle; ++i)
            worst = std::max (worst, std::abs (samples[i] - std::sin (2.0 * pi * i / cycle)));
        EXPECT_LT (worst, 1e-6) << "level " << m;
    }
}

TEST (WavetableMipLevels, HighPartialsVanishAtLowLevelsAndGuardsWrapTheCycle)
{
    // Harmonic 40 stays at the levels whose limit is at least 40 (0 to 9) and is
    // gone from level 10 on; harmonic 3 lasts up to level 16.
    std::vector<float> raw = sineFrame (40, 0.8);
    const auto second = sineFrame (3, 0.4);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] += second[i];
    const auto built = build (raw);

    for (int m = 0; m < mipLevelCount; ++m)
    {
        const int cycle = mipCycleLengths[(std::size_t) m];
        const auto amplitudes = test::cycleAmplitudes (test::levelCycle (built.table, m, 0), cycle);
        // A cycle has bins up to cycle / 2, so the shorter levels have no bin 40 to read; the
        // second branch keeps the index in range. Bin 3 needs no such check, as the shortest cycle
        // of 16 reaches bin 8.
        if (mipHarmonics[(std::size_t) m] >= 40)
        {
            EXPECT_NEAR (amplitudes[40], 0.8, 1e-5) << m;
        }
        else if (cycle / 2 >= 40)
        {
            EXPECT_LT (amplitudes[40], 1e-6) << m;
        }

        if (mipHarmonics[(std::size_t) m] >= 3)
        {
            EXPECT_NEAR (amplitudes[3], 0.4, 1e-5) << m;
        }
        else
        {
            EXPECT_LT (amplitudes[3], 1e-6) << m;
        }

        // Guards: 0..5 copy S..S+5, S+6..S+11 copy 6..11.
        const float* block = test::levelCycle (built.table, m, 0) - guardSamples;
        for (int i = 0; i < guardSamples; ++i)
        {
            // With a cycle of 16 the block has 28 samples: the cycle is at 6..21, 0..5 repeat
            // 16..21 and 22..27 repeat 6..11. Reads up to six samples beyond either end therefore
            // need no wrapping.
            EXPECT_EQ (block[i], block[cycle + i]) << m;
            EXPECT_EQ (block[cycle + guardSamples + i], block[guardSamples + i]) << m;
        }
    }

    // Level 18 keeps only the fundamental.
    const auto top = test::cycleAmplitudes (test::levelCycle (build (brightFrameWithDcAndNyquist()).table, 18, 0), 16);
    for (int k = 2; k <= 8; ++k)
        EXPECT_LT (top[(std::size_t) k], 1e-6) << k;
    // Rules out a level that passes the checks above merely by being silent.
    EXPECT_GT (top[1], 1e-3);
}

TEST (WavetableMipLevels, SilentFrameGivesSilentLevels)
{
    std::vector<float> raw ((std::size_t) rawFrameLength, 1e-10f);
    normaliseFrame (raw);
    const auto built = build (raw);
    double peak = 0.0;
    // Scans the whole storage, guards included, not just the cycles.
    for (const float sample : built.storage)
        peak = std::max (peak, (double) std::abs (sample));
    EXPECT_LT (peak, 1e-9);
}

TEST (WavetableMakeTable, FillsTheRecordAndRebuildsBitIdentically)
{
    std::vector<float> raw;
    for (int k = 0; k < 3; ++k)
    {
        const auto frame = brightFrameWithDcAndNyquist();
        // The three frames are the same waveform at gains 1, 2 and 3, so a mix-up of frames shows
        // as a wrong ratio.
        for (const float sample : frame)
            raw.push_back (sample * (float) (k + 1));
    }

    const auto first = build (raw, true);
    EXPECT_EQ (first.table.frames, 3);
    EXPECT_TRUE (first.table.interpolateFrames);
    EXPECT_EQ (first.table.data, first.storage.data());
    EXPECT_EQ (first.storage.size(), (std::size_t) 3 * (std::size_t) floatsPerFrame);
    EXPECT_EQ (first.table.levelOffsets, computeLevelLayout (3).levelOffsets);

    const auto second = build (raw, true);
    ASSERT_EQ (first.storage.size(), second.storage.size());
    // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
    EXPECT_EQ (std::memcmp (first.storage.data(), second.storage.data(), first.storage.size() * sizeof (float)), 0);

    // Frames are independent: frame 2 is three times frame 0 at every level.
    for (int m = 0; m < mipLevelCount; m += 6)
        EXPECT_NEAR (test::levelCycle (first.table, m, 2)[5], 3.0f * test::levelCycle (first.table, m, 0)[5], 1e-5);

    // A frame count larger than the raw frames handed over is cut down to them.
    std::vector<float> storage;
    WaveTable table;
    makeWaveTable (raw, 10, false, storage, table);
    EXPECT_EQ (table.frames, 3);
}
} // namespace brevalon
