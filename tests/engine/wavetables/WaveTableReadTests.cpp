/*
 * Checks how a finished wave table is read: the sinc weights first, then the phase, the mip level
 * and the frame position, and last the level reader and empty records. Tables of sines with a
 * known amplitude per frame turn each read into a number that tells which frames were used and in
 * what shares. Random phases come from fixed seeds, so a failure repeats.
 */
#include "engine/wavetables/WavetableBuilding.h"
#include "engine/wavetables/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace brevalon
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A table of sine frames whose amplitude tells the frame: frame k has amplitude
// 0.1 (k + 1), so a read at phase 0.25 returns the mix of frames it used.
struct SineFrames
{
    // The frames are laid end to end, as makeWaveTable takes them, and storage and table are
    // filled together. At phase 0.25 the sine is 1, so reading frame 2 alone gives 0.3.
    explicit SineFrames (int frames, bool interpolate)
    {
        std::vector<float> raw;
        for (int k = 0; k < frames; ++k)
            for (int n = 0; n < rawFrameLength; ++n)
                raw.push_back ((float) (0.1 * (k + 1) * std::sin (2.0 * pi * n / rawFrameLength)));
        makeWaveTable (raw, frames, interpolate, storage, table);
    }

    std::vector<float> storage;
    WaveTable table;
};
} // namespace

TEST (WavetableSinc, RowsSumToOneAndRowZeroPicksTheSample)
{
    for (int j = 0; j < sincRows; ++j)
    {
        // Weights that sum to one keep a constant signal at its level wherever the read falls
        // between samples. The sum is taken in double so that its own rounding stays out of the
        // result.
        double sum = 0.0;
        for (const float weight : sincTable[(std::size_t) j])
            sum += weight;
        EXPECT_NEAR (sum, 1.0, 1e-6) << "row " << j;
    }

    const auto& first = sincTable[0];
    // Tap 5 is the sample at the read position itself, so a read exactly on a sample returns that
    // sample and the other taps must add nothing.
    EXPECT_NEAR (first[5], 1.0f, 1e-7f);
    for (int k = 0; k < sincTaps; ++k)
        EXPECT_LT (k == 5 ? 0.0f : std::abs (first[(std::size_t) k]), 1e-7f) << k;

    // Halfway between two samples the weights are mirror images about them.
    const auto& half = sincTable[512];
    // The halfway point lies between taps 5 and 6, so tap k pairs with tap 11 - k.
    for (int k = 0; k < sincTaps; ++k)
        EXPECT_NEAR (half[(std::size_t) k], half[(std::size_t) (11 - k)], 1e-7f) << k;

    EXPECT_EQ (makeSincTable(), sincTable);
    EXPECT_EQ (&sincWeights(), &sincWeights()); // made once
    EXPECT_EQ (sincWeights(), sincTable);
}

TEST (WavetableRead, SincReaderFollowsTheCycleAtEveryLevel)
{
    const SineFrames sine (1, false);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> phase (0.0f, 1.0f);

    for (int m = 0; m < mipLevelCount; ++m)
    {
        double worst = 0.0;
        for (int i = 0; i < 200; ++i)
        {
            const float p = phase (random);
            worst = std::max (worst, std::abs (sine.table.readSinc (m, 0, p) - 0.1 * std::sin (2.0 * pi * p)));
        }
        EXPECT_LT (worst, 2e-4) << "level " << m;
    }
}

TEST (WavetableRead, PhaseZeroReturnsTheFirstCycleSampleAndEdgesStayInside)
{
    // Noise is used because neighbouring samples differ strongly, so a read that is off by one
    // sample shows up, as it might not with a smooth sine.
    std::vector<float> raw ((std::size_t) rawFrameLength);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto& sample : raw)
        sample = value (random);
    std::vector<float> storage;
    WaveTable table;
    makeWaveTable (raw, 1, false, storage, table);

    for (int m = 0; m < mipLevelCount; ++m)
    {
        const float first = test::levelCycle (table, m, 0)[0];
        EXPECT_NEAR (table.readSinc (m, 0, 0.0f), first, 1e-5f) << m;

        // Out-of-range and non-finite phases read like the nearest end of the cycle.
        EXPECT_EQ (table.readSinc (m, 0, -0.5f), table.readSinc (m, 0, 0.0f)) << m;
        // NaN fails ordinary range comparisons, and converting it to an integer index is
        // undefined, so it has to be caught before the index is made.
        EXPECT_EQ (table.readSinc (m, 0, std::numeric_limits<float>::quiet_NaN()), table.readSinc (m, 0, 0.0f)) << m;
        EXPECT_EQ (table.readSinc (m, 0, 7.0f), table.readSinc (m, 0, 1.0f)) << m;
        EXPECT_TRUE (std::isfinite (table.readSinc (m, 0, 1.0f))) << m;
    }

    // Levels outside 0..18 read the nearest level.
    EXPECT_EQ (table.read (0.0f, 0.3f, -4), table.read (0.0f, 0.3f, 0));
    EXPECT_EQ (table.read (0.0f, 0.3f, 40), table.read (0.0f, 0.3f, 18));
}

TEST (WavetableRead, NearestFrameRule)
{
    const SineFrames frames (6, false);
    const auto amplitudeAt = [&frames] (float position) { return frames.table.read (position, 0.25f, 0); };

    struct Case
    {
        float position;
        int frame;
    };
    // Halves round up, so 2.5 reads frame 3 (amplitude 0.4) and 2.49 frame 2 (0.3). Positions
    // outside the table clamp to frames 0 and 5, infinity included, and NaN reads frame 0.
    const Case cases[] = { { 2.5f, 3 }, { 2.49f, 2 }, { 0.0f, 0 }, { -3.0f, 0 }, { 4.6f, 5 }, { 100.0f, 5 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 5 } };
    for (const auto& c : cases)
        EXPECT_NEAR (amplitudeAt (c.position), 0.1 * (c.frame + 1), 1e-5) << c.position;
}

TEST (WavetableRead, CrossfadeRule)
{
    const SineFrames frames (6, true);
    const auto amplitudeAt = [&frames] (float position) { return frames.table.read (position, 0.25f, 0); };

    // Frame 2 has amplitude 0.3 and frame 3 has 0.4, so the mix is 0.325. At 4.9 it is 0.05 + 0.54
    // = 0.59.
    EXPECT_NEAR (amplitudeAt (2.25f), 0.75 * 0.3 + 0.25 * 0.4, 1e-5);
    EXPECT_NEAR (amplitudeAt (2.0f), 0.3, 1e-5);
    EXPECT_NEAR (amplitudeAt (4.9f), 0.1 * 0.5 + 0.9 * 0.6, 1e-5);
    EXPECT_NEAR (amplitudeAt (5.0f), 0.6, 1e-5); // the last frame mixes with itself
    EXPECT_NEAR (amplitudeAt (9.0f), 0.6, 1e-5);
    EXPECT_NEAR (amplitudeAt (-1.0f), 0.1, 1e-5);
}

// A level reader set up once must read what readPicked reads, to the bit, on a
// frame exactly (where it reads that frame alone) as well as between frames.
TEST (WavetableRead, LevelReaderMatchesThePickedReadToTheBit)
{
    const SineFrames frames (6, true);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> phase (0.0f, 1.0f);
    // The last position lies less than a thousandth of a frame above 0, so the smallest shares of
    // the next frame are compared too.
    for (const float position : { 0.0f, 2.0f, 2.25f, 4.9f, 5.0f, 0.3f / 1024.0f })
    {
        const auto pick = frames.table.pickFrames (position);
        for (const int level : { 0, 7, 18 })
        {
            const auto reader = frames.table.levelReader (pick, level);
            int differ = 0;
            for (int i = 0; i < 500; ++i)
            {
                const float p = phase (random);
                const float want = frames.table.readPicked (pick, level, p);
                const float got = reader.read (p);
                differ += std::memcmp (&want, &got, sizeof (float)) == 0 ? 0 : 1;
            }
            EXPECT_EQ (differ, 0) << "position " << position << ", level " << level;
        }
    }
}

TEST (WavetableRead, EmptyRecordsReadSilence)
{
    const WaveTable none;
    EXPECT_EQ (none.read (0.0f, 0.3f, 0), 0.0f);

    const SineFrames frames (2, false);
    // Each copy spoils one field and leaves the other valid, so both conditions are tested apart.
    // An intact table would read 0.2 here.
    WaveTable noData = frames.table;
    noData.data = nullptr;
    EXPECT_EQ (noData.read (1.0f, 0.25f, 0), 0.0f);

    WaveTable noFrames = frames.table;
    noFrames.frames = 0;
    EXPECT_EQ (noFrames.read (1.0f, 0.25f, 0), 0.0f);
}
} // namespace brevalon
