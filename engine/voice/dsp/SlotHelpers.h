#pragma once

// Small helpers shared by the voices, the per-note effect lines, the effect
// rack and the master chain: value mappings, effect-slot parameter addressing,
// the slot pre-delay and the two-channel IIR run of the master equaliser.
// Everything here may run on the audio thread: no allocation, no locks.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace brevalon
{
struct FxSlotState;

// lo x (hi / lo)^t with t limited to 0..1.
float mapExponential (float t, float lo, float hi) noexcept;

namespace kernels
{
// a + (b - a) x t with t limited to 0..1.
float lerpClamped (float t, float a, float b) noexcept;

struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// Constant-power pan of p in -1..1 with unity gain in the centre: exactly (1, 1)
// at 0, (sqrt 2, 0) at -1 and (0, sqrt 2) at +1.
PanGains equalPowerPan (float p) noexcept;
} // namespace kernels

namespace params
{
// The bound value, or the fallback when the parameter is not bound.
inline float valueOr (const float* p, float fallback) noexcept
{
    return p != nullptr ? *p : fallback;
}

// A bound switch is on above 0.5; an unbound one reads as the fallback.
inline bool switchOr (const float* p, bool fallback) noexcept
{
    return p != nullptr ? *p > 0.5f : fallback;
}
} // namespace params

namespace fxrack
{
// Effect type 0..25 of a normalised "fx-slot1" .. "fx-slot6" value.
int effectFromValue (float v) noexcept;

// Full ID of parameter i of effect type `type` in slot 0..5 ("fx-slot1-drive"),
// or null when the slot, the type or i is out of range or the type is Empty.
const char* slotParameterId (int slot, int type, int i) noexcept;

// Runs up to two channels of the buffer through the slot's pre-delay ring (the
// ring REVERB and CONV share), delayed by delaySamples (limited to the ring's
// length - 1) and, when lowCut > 0, through a one-pole high-pass with that
// coefficient and the slot's low-cut memory. Advances the ring's write position.
void preDelay (FxSlotState& slot, juce::AudioBuffer<float>& buffer, int numSamples, int delaySamples,
               float lowCut) noexcept;
} // namespace fxrack

namespace masterchain
{
// Runs the two filters in place over channels 0 and 1 of the buffer (the first
// on channel 0), then flushes their tiny state values to zero. A filter without
// coefficients leaves its channel untouched.
void runFilterPair (juce::dsp::IIR::Filter<float>& first, juce::dsp::IIR::Filter<float>& second,
                    juce::AudioBuffer<float>& buffer) noexcept;

// The same over the first numSamples samples only.
void runFilterPair (juce::AudioBuffer<float>& buffer, int numSamples, juce::dsp::IIR::Filter<float>& first,
                    juce::dsp::IIR::Filter<float>& second) noexcept;
} // namespace masterchain
} // namespace brevalon
