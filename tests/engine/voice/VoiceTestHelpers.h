#pragma once

#include "support/BufferChecks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace brevalon::test
{
// Frequency of a periodic signal from its rising zero crossings (linearly
// interpolated), over the samples from `skip` on; 0 when fewer than 3 crossings.
inline double measureFrequency (const juce::AudioBuffer<float>& buffer, int channel, double sampleRate, int skip = 0)
{
    const float* x = buffer.getReadPointer (channel);
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (int n = std::max (skip, 1); n < buffer.getNumSamples(); ++n)
    {
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double t = (double) (n - 1) + (double) (-x[n - 1]) / (double) (x[n] - x[n - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 3)
        return 0.0;
    return (double) (crossings - 1) * sampleRate / (last - first);
}

inline double centsBetween (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}

inline float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from = 0, int to = -1)
{
    if (to < 0)
        to = buffer.getNumSamples();
    float peak = 0.0f;
    for (int n = from; n < to; ++n)
        peak = std::max (peak, std::abs (buffer.getSample (channel, n)));
    return peak;
}

inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int from = 0, int to = -1)
{
    if (to < 0)
        to = buffer.getNumSamples();
    double sum = 0.0;
    for (int n = from; n < to; ++n)
        sum += (double) buffer.getSample (channel, n) * buffer.getSample (channel, n);
    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

// The first sample where two renders of the same shape differ in any bit, or
// -1; `channel` tells in which channel.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
{
    for (channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::bit_cast<uint32_t> (a.getSample (channel, i)) != std::bit_cast<uint32_t> (b.getSample (channel, i)))
                return i;
    return -1;
}
} // namespace brevalon::test
