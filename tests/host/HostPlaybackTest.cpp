// The built VST3 plays: a chord played by the host sounds on "Output" at every
// sample rate and block size a host may use, with no number that is not
// finite, and the same notes give the same samples whatever the block size.
#include "support/BufferChecks.h"
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brevalon::host::LoadedPlugin;

const std::vector<int> chord { 60, 64, 67 };

TEST (HostPlayback, AChordSoundsOnTheOutputAtEveryRateAndBlockSize)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 7, 64, 333, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            LoadedPlugin loaded;
            ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
            // 60 ms: the chord sounds, then its release starts at 40 ms.
            const int total = (int) (rate * 0.06);
            const auto out = brevalon::host::renderChordOffline (loaded.plugin(), rate, block, total, chord, (int) (rate * 0.04));
            ASSERT_EQ (out.getNumChannels(), 2);
            EXPECT_TRUE (brevalon::test::allFinite (out));
            for (int c = 0; c < 2; ++c)
                EXPECT_GT (out.getMagnitude (c, 0, total), 0.01f) << "channel " << c;
        }
    }
}

TEST (HostPlayback, TheSameNotesGiveTheSameSamplesWhateverTheBlockSize)
{
    // The release falls inside a block for every size but 1.
    const int total = 12000, release = 7001;
    LoadedPlugin first;
    ASSERT_TRUE (first.ok()) << first.error().toStdString();
    const auto reference = brevalon::host::renderChordOffline (first.plugin(), 48000.0, 512, total, chord, release);
    ASSERT_GT (reference.getMagnitude (0, total), 0.01f);

    for (int block : { 1, 7, 64, 333, 4096 })
    {
        SCOPED_TRACE (block);
        LoadedPlugin loaded;
        ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
        const auto out = brevalon::host::renderChordOffline (loaded.plugin(), 48000.0, block, total, chord, release);
        float worst = 0.0f;
        int first = -1;
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < total; ++i)
            {
                const float d = std::abs (out.getSample (c, i) - reference.getSample (c, i));
                if (d > 1.0e-6f && first < 0)
                    first = i;
                worst = std::max (worst, d);
            }
        }
        EXPECT_EQ (first, -1) << "largest difference " << worst;
    }
}
} // namespace
