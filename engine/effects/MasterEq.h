#pragma once

// The master equaliser: a low shelf at 180 Hz, a peak at a movable frequency
// and a high shelf at 5.4 kHz over the first two channels. Each band's gain is
// the sum of the EQ gain (only while the EQ is on) and the multiband gain. The
// stage does nothing while every band is flat, and stops after a quarter
// second of silence; it starts again from cleared filter states.

#include "engine/effects/MasterSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <limits>

namespace brevalon
{
// Low, mid and high band, each a filter for channel 0 and one for channel 1.
using MasterEqFilters = std::array<std::array<juce::dsp::IIR::Filter<float>, 2>, 3>;

struct MasterEqState
{
    // Low, mid and high gain (dB) and the mid frequency (Hz) of the current
    // coefficients; NaN forces new ones.
    std::array<float, 4> cached { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    bool needsReset = false; // set while the stage is idle
    std::int32_t silentSamples = 0;

    void prepare() noexcept { *this = MasterEqState {}; }
};

namespace masterchain
{
inline constexpr float lowShelfHz = 180.0f;
inline constexpr float highShelfHz = 5400.0f;

struct MasterEqSettings
{
    float lowDb = 0.0f;
    float midDb = 0.0f;
    float highDb = 0.0f;
    float midHz = 1264.9f;
};

// One band's gain in dB: the EQ gain (24 v - 12, counted only while the EQ is
// on) plus the multiband gain (12 v - 6), each value already modulated and
// limited to 0..1.
float masterBandGain (bool eqOn, float eqValue, float multibandValue) noexcept;

// The mid frequency of a modulated, limited value: 200 x 40^v Hz.
float masterMidFrequency (float value) noexcept;

// Gives every filter pass-through coefficients of order 2 and a cleared state
// (allocates: preparation only).
void prepareMasterEq (MasterEqFilters& filters, MasterEqState& state);

// Runs the equaliser over the first numSamples samples; blockPeak is the
// block's largest magnitude.
void runMasterEq (MasterEqFilters& filters, MasterEqState& state, const MasterEqSettings& settings,
                  juce::AudioBuffer<float>& buffer, int numSamples, float blockPeak, double sampleRate) noexcept;
} // namespace masterchain
} // namespace brevalon
