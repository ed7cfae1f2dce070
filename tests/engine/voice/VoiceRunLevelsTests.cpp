/*
 * Runs the same envelope through two routines, levelsPlain as the reference and levels as the
 * routine under test, and requires identical bits in the returned peak, the levels and the
 * activity marks. Both get the same gate, velocity term and incoming peak, but write to their own
 * arrays. A difference in rounding, NaN handling or sign of zero therefore fails, even where the
 * values would sound the same.
 */
#include "engine/voice/VoiceRunLevels.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace brevalon
{
TEST (VoiceRunLevels, SideBySideLevelsMarksAndPeakAreTheOneSampleLoopsBitForBit)
{
    // Envelopes with values at and around the activity threshold, signed
    // zeros, NaNs and a peak that arrives late or early; gates and velocity
    // terms that flip signs; peaks coming in as 0, -0, large and NaN; runs
    // that end on and off a multiple of sixteen.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float threshold = runlevels::activeThreshold;
    struct Case
    {
        const char* name;
        float gate, velocityTerm, peak;
        std::vector<float> pattern; // repeated over the run
    };
    const Case cases[] {
        { "rising envelope", 1.0f, 0.8f, 0.0f, { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f } },
        { "at the threshold", 1.0f, 1.0f, 0.0f, { threshold, std::nextafter (threshold, 1.0f), std::nextafter (threshold, 0.0f), 0.0f } },
        { "negative gate", -0.7f, 0.9f, 0.0f, { 0.3f, 0.9f, 0.2f } },
        { "signed zeros", 1.0f, 1.0f, -0.0f, { -0.0f, 0.0f, -0.0f } },
        { "NaN levels", 1.0f, 0.5f, 0.0f, { 0.2f, nan, 0.9f, nan, 0.1f } },
        { "NaN peak coming in", 1.0f, 1.0f, nan, { 0.4f, 0.6f } },
        { "large peak coming in", 1.0f, 1.0f, 3.0f, { 0.4f, 0.6f } },
        { "equal magnitudes of both signs", 1.0f, 1.0f, 0.0f, { 0.5f, -0.5f, 0.5f } },
        { "infinite envelope", 0.5f, 1.0f, 0.0f, { 0.1f, std::numeric_limits<float>::infinity() } },
    };
    for (const auto& c : cases)
        for (const int n : { 1, 15, 16, 17, 33, 48, 63, 64 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", " << n << " samples");
            std::array<float, 64> envelope {};
            // Stepping by 7 and shifting by one more place after each five samples keeps the
            // pattern from lining up with blocks of sixteen. With three values, samples 0 to 5
            // take indices 0, 1, 2, 0, 1, 0.
            for (int i = 0; i < 64; ++i)
                envelope[(size_t) i] = c.pattern[(size_t) ((i * 7 + i / 5) % (int) c.pattern.size())];
            std::array<float, 64> expectedLevel {}, level {};
            std::array<std::uint8_t, 64> expectedActive {}, active {};
            // The 7 is a filler: past n both mark arrays should still hold it, so a write beyond
            // the run by one routine alone is caught by the comparison over the full 64.
            expectedActive.fill (7);
            active.fill (7);
            const float expectedPeak = runlevels::levelsPlain (envelope.data(), c.gate, c.velocityTerm, expectedLevel.data(),
                                                               expectedActive.data(), c.peak, 0, n);
            const float peak = runlevels::levels (envelope.data(), c.gate, c.velocityTerm, level.data(), active.data(), c.peak, n);
            // Compared as integers because a NaN is unequal to itself as a float, while -0 and 0
            // would pass as equal.
            EXPECT_EQ (std::bit_cast<uint32_t> (peak), std::bit_cast<uint32_t> (expectedPeak));
            for (int i = 0; i < 64; ++i)
            {
                EXPECT_EQ (std::bit_cast<uint32_t> (level[(size_t) i]), std::bit_cast<uint32_t> (expectedLevel[(size_t) i])) << i;
                EXPECT_EQ (active[(size_t) i], expectedActive[(size_t) i]) << i;
            }
        }
}
} // namespace brevalon
