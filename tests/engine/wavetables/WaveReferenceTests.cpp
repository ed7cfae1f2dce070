// The waves the generators make, held against the spectra an earlier build
// wrote: for every slot the first, middle and last raw frame, bins 1 to 128 of
// each measured here in double precision. Faster arithmetic in the generators
// and the builder must leave every frame within 100 dB of its reference.
//
// The references live in references/wave-spectra.dat next to this file; a
// deliberate change of a wave writes them anew with
//   brevalon_tests_wavetables --gtest_also_run_disabled_tests --gtest_filter='WaveReferences.DISABLED_*'

#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#ifndef BREVALON_WAVE_REFERENCES
#error "BREVALON_WAVE_REFERENCES must name the folder of the wave references"
#endif

namespace brevalon
{
namespace
{
constexpr int referenceBins = 128;
constexpr int fileVersion = 1;

juce::File referenceFile() { return juce::File (BREVALON_WAVE_REFERENCES).getChildFile ("wave-spectra.dat"); }

// The frames measured of a slot: the first, the middle and the last.
std::vector<int> sampledFrames (int slot)
{
    const int frames = waveFrameCounts[(std::size_t) slot];
    return { 0, frames / 2, frames - 1 };
}

// Raw frame k of a slot, as generateWaveFrames makes it (the additive waves
// share one factor over all their frames, so they are made whole).
std::vector<float> rawFrame (int slot, int k)
{
    const int frames = waveFrameCounts[(std::size_t) slot];
    const double x = (double) k / (double) (frames - 1);
    const char* id = waveIds[(std::size_t) slot];
    for (const auto& row : namedWaveGenerators)
        if (std::strcmp (row.id, id) == 0)
            return row.generator (x);
    for (const auto& row : partialWaveVariants)
        if (std::strcmp (row.id, id) == 0)
            return partialVariantFrame (row.variant, x);
    for (const auto& row : shapeWaveVariants)
        if (std::strcmp (row.id, id) == 0)
            return shapeVariantFrame (row.variant, x);
    const auto all = generateWaveFrames (id, frames);
    return { all.begin() + (std::ptrdiff_t) k * rawFrameLength, all.begin() + (std::ptrdiff_t) (k + 1) * rawFrameLength };
}

// Bins 1 .. 128 of a raw frame (re, im interleaved), by direct summation.
std::vector<double> lowBins (const std::vector<float>& frame)
{
    std::vector<double> bins ((std::size_t) (2 * referenceBins));
    for (int h = 1; h <= referenceBins; ++h)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < rawFrameLength; ++n)
        {
            const double angle = 6.283185307179586476925 * (double) ((h * n) % rawFrameLength) / rawFrameLength;
            re += frame[(std::size_t) n] * std::cos (angle);
            im -= frame[(std::size_t) n] * std::sin (angle);
        }
        bins[(std::size_t) (2 * (h - 1))] = re;
        bins[(std::size_t) (2 * (h - 1) + 1)] = im;
    }
    return bins;
}
} // namespace

TEST (WaveReferences, EveryWaveKeepsTheSpectrumOfTheEarlierBuild)
{
    juce::FileInputStream file (referenceFile());
    ASSERT_TRUE (file.openedOk()) << referenceFile().getFullPathName();
    juce::GZIPDecompressorInputStream in (file);
    ASSERT_EQ (in.readInt(), fileVersion);
    ASSERT_EQ (in.readInt(), waveSlotCount);

    for (int slot = 0; slot < waveSlotCount; ++slot)
    {
        for (const int k : sampledFrames (slot))
        {
            SCOPED_TRACE (juce::String (waveIds[(std::size_t) slot]) + " frame " + juce::String (k));
            std::vector<float> want ((std::size_t) (2 * referenceBins));
            ASSERT_EQ (in.read (want.data(), (int) (want.size() * sizeof (float))), (int) (want.size() * sizeof (float)));
            const auto got = lowBins (rawFrame (slot, k));

            double signal = 0.0, difference = 0.0;
            for (size_t i = 0; i < want.size(); ++i)
            {
                signal += (double) want[i] * want[i];
                difference += (got[i] - want[i]) * (got[i] - want[i]);
            }
            EXPECT_LE (difference, 1.0e-10 * std::max (signal, 1.0e-6))
                << "differs by " << 10.0 * std::log10 (std::max (difference, 1.0e-300) / std::max (signal, 1.0e-300)) << " dB";
        }
    }
}

// Writes references/wave-spectra.dat anew from this build.
TEST (WaveReferences, DISABLED_WriteReferences)
{
    juce::MemoryOutputStream raw;
    raw.writeInt (fileVersion);
    raw.writeInt (waveSlotCount);
    for (int slot = 0; slot < waveSlotCount; ++slot)
        for (const int k : sampledFrames (slot))
            for (const double v : lowBins (rawFrame (slot, k)))
            {
                const auto f = (float) v;
                raw.write (&f, sizeof (f));
            }

    const auto target = referenceFile();
    target.getParentDirectory().createDirectory();
    target.deleteFile();
    juce::FileOutputStream out (target);
    ASSERT_TRUE (out.openedOk());
    juce::GZIPCompressorOutputStream zipped (out, 9);
    ASSERT_TRUE (zipped.write (raw.getData(), raw.getDataSize()));
}
} // namespace brevalon
