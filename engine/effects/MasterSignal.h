#pragma once

// Small pieces the master-chain stages share: the peak and finiteness of a
// block in one pass, the silence test, and a control whose modulation is either
// one value for the block or one value per sample.

#include "engine/params/LiveValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brevalon::masterchain
{
// Below this magnitude a sample counts as silence.
inline constexpr float silenceThreshold = 1.0e-8f;

// Counters of silent samples stop here.
inline constexpr std::int32_t silentCountCap = 1 << 30;

struct BlockLevel
{
    float peak = 0.0f;  // the largest magnitude (finite samples only)
    bool finite = true; // every sample is a finite number
};

// The largest magnitude over the first numSamples samples of every channel,
// and whether any sample is infinite or not a number. A buffer marked clear is
// silent. The magnitudes are compared as the bits of |x|, which orders finite
// floats as their values do and puts infinities and NaNs above every finite
// value, so one integer maximum answers both questions.
inline BlockLevel measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    BlockLevel level;
    if (buffer.hasBeenCleared())
        return level;

    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;
    constexpr std::uint32_t infinityBits = 0x7f800000u;
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());
    std::uint32_t largest = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            largest = std::max (largest, bits & magnitudeBits);
        }
    }

    if (largest >= infinityBits)
    {
        level.finite = false;
        largest = 0;
    }
    std::memcpy (&level.peak, &largest, sizeof (largest));
    return level;
}

// Marked clear, without channels, or quieter than the silence threshold over
// its first numSamples samples (a block holding a number that is not finite is
// not silent).
inline bool isSilent (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared() || buffer.getNumChannels() == 0)
        return true;
    const auto level = measureBlock (buffer, numSamples);
    return level.finite && level.peak < silenceThreshold;
}

// A counter of silent samples: grows by numSamples while silent (up to the
// cap), restarts at 0 otherwise.
inline std::int32_t countSilence (std::int32_t counter, bool silent, int numSamples) noexcept
{
    if (! silent)
        return 0;
    return static_cast<std::int32_t> (std::min<std::int64_t> (static_cast<std::int64_t> (counter) + std::max (0, numSamples),
                                                              silentCountCap));
}

// A normalised control with its modulation: the block's modulation for every
// sample, or (when perSample is set) one modulation value per sample. Read
// values are limited to 0..1.
struct ModulatedControl
{
    float base = 0.0f;
    float blockModulation = 0.0f;
    const float* perSample = nullptr;

    bool isConstant() const noexcept { return perSample == nullptr; }
    float at (int sample) const noexcept { return params::unit (base + (perSample != nullptr ? perSample[sample] : blockModulation)); }
    float blockValue() const noexcept { return params::unit (base + blockModulation); }
};
} // namespace brevalon::masterchain
