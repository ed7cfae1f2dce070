#pragma once

// The post filter: one 43-model filter over the first two channels of the
// whole output, with its own drive, resonance tracking, oversampling and a
// dry/wet mix whose dry path is delayed by the oversampling latency.
//
// Coefficients are renewed every 16 samples (at once after a reset or a change
// of stage count, otherwise ramped over the next 16 samples), and a tangent is
// taken only when the cutoff moved by more than 0.05 %.

#include "engine/effects/MasterSignal.h"
#include "engine/voice/dsp/FilterModels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brevalon
{
struct PostFilterState
{
    static constexpr int dryRingLength = 64;
    static constexpr int updateInterval = 16;

    FilterModelState filter;
    std::int32_t model = -1;    // the model last set up
    float lastCutoff = 0.0f;    // Hz of the last tangent; 0 forces one
    std::int32_t stages = 0;    // the stage count last used
    std::int32_t countdown = 0; // samples to the next renewal of the targets
    bool fresh = true;          // no sample since the last reset
    std::array<std::array<float, dryRingLength>, 2> dry {};
    std::array<std::int32_t, 2> dryPosition {};

    void reset() noexcept { *this = PostFilterState {}; }
};

namespace masterchain
{
struct PostFilterSettings
{
    int model = 8;
    int slopeIndex = 0;   // 0..3 ("12 dB" .. "48 dB")
    int oversampling = 1; // 1, 2 or 4
    ModulatedControl cutoff;
    ModulatedControl resonance;
    ModulatedControl amount;
    float character = 0.0f; // with its block modulation, 0..1
    float mix = 1.0f;       // with its block modulation, 0..1
};

// Filters channels 0 and 1 of the first numSamples samples in place.
void runPostFilter (PostFilterState& state, const PostFilterSettings& settings, juce::AudioBuffer<float>& buffer,
                    int numSamples, double sampleRate) noexcept;
} // namespace masterchain
} // namespace brevalon
