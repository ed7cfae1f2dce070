#pragma once

#include "engine/wavetables/WaveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevalon::test
{
// Amplitudes of the bins 0..n/2 of one cycle of n samples (n a power of two),
// measured with JUCE's FFT so that the table builder's own transform is not
// checked against itself. Bin k holds the amplitude of harmonic k; bin 0 the mean.
inline std::vector<double> cycleAmplitudes (const float* cycle, int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;

    juce::dsp::FFT fft (order);
    std::vector<juce::dsp::Complex<float>> in ((std::size_t) n), out ((std::size_t) n);
    for (int i = 0; i < n; ++i)
        in[(std::size_t) i] = { cycle[i], 0.0f };
    fft.perform (in.data(), out.data(), false);

    std::vector<double> amplitudes ((std::size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        const double scale = (k == 0 || k == n / 2) ? 1.0 / n : 2.0 / n;
        amplitudes[(std::size_t) k] = std::abs (out[(std::size_t) k]) * scale;
    }
    return amplitudes;
}

inline std::vector<double> cycleAmplitudes (const std::vector<float>& cycle)
{
    return cycleAmplitudes (cycle.data(), (int) cycle.size());
}

// The stored cycle (without guards) of one frame at one level of a built table.
inline const float* levelCycle (const WaveTable& table, int level, int frame)
{
    const int cycle = mipCycleLengths[(std::size_t) level];
    return table.data + table.levelOffsets[(std::size_t) level] + (std::ptrdiff_t) frame * (cycle + 2 * guardSamples)
           + guardSamples;
}

inline double peakOf (const std::vector<float>& samples, std::size_t begin = 0, std::size_t count = 0)
{
    if (count == 0)
        count = samples.size() - begin;
    double peak = 0.0;
    for (std::size_t i = begin; i < begin + count; ++i)
        peak = std::max (peak, (double) std::abs (samples[i]));
    return peak;
}

inline double rmsOf (const std::vector<float>& samples, std::size_t begin = 0, std::size_t count = 0)
{
    if (count == 0)
        count = samples.size() - begin;
    double squares = 0.0;
    for (std::size_t i = begin; i < begin + count; ++i)
        squares += (double) samples[i] * (double) samples[i];
    return std::sqrt (squares / (double) count);
}
} // namespace brevalon::test
