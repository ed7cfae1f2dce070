#pragma once

// The block effects of an effect slot: DRIVE, ROTARY, SPECTRAL, PITCH, EQ,
// STEREO and SQUASH, each processing a whole block in place with its own state
// block of the slot. The rack pass runs them on the main output (Series lane)
// and the FX bus on its lane buffers; both reach them through one runner that
// takes the slot's state and what the processor read for the block, so a slot
// behaves the same on every lane.
//
// Everything here runs on the audio thread: no allocation, no locks. Values
// that are not finite never enter a state: the parameters arrive as finite
// numbers from 0 to 1, and a state found not finite before or after a block is
// reset to its initial values (samples of that block that are not finite then
// become 0).

#include "engine/effects/FxSlotState.h"
#include "engine/params/ParameterTables.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace brevalon::fxrack
{
// What one block of a slot's block effect reads.
struct BlockEffectInput
{
    bool on = false; // the slot's on switch
    // The type's parameters in its own order, each the slot parameter plus its
    // block modulation, limited to 0..1.
    std::array<float, maxEffectParameters> values {};
    double sampleRate = 48000.0;
    int oversampling = 1; // DRIVE's factor 1, 2 or 4 ("oversampling")

    // DRIVE's "drive" per sample: the raw value plus the per-sample modulation
    // for samples below modulationLength, else plus the block's modulation.
    float driveRaw = 0.0f;
    const float* driveModulation = nullptr;
    int driveModulationLength = 0;
    float driveBlockModulation = 0.0f;

    // SPECTRAL's 1024-point transform; without it SPECTRAL passes its input.
    const juce::dsp::FFT* fft = nullptr;
};

// Runs a block effect type (others return at once) on the first numSamples
// samples of the buffer (limited to its length).
void runBlockEffect (FxSlotState& slot, int type, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer,
                     int numSamples) noexcept;

// Restores a block effect type's state (its ring included) to its initial
// values; other types do nothing.
void resetBlockEffect (FxSlotState& slot, int type) noexcept;

// Whether the type's state holds only finite numbers (true for other types).
bool isBlockEffectStateFinite (const FxSlotState& slot, int type) noexcept;

// Sets the samples of the first n of every channel that are not finite to 0.
void zeroNonFinite (juce::AudioBuffer<float>& buffer, int n) noexcept;

// The slot meter's level of a block: the RMS of the first two channels over
// min(numSamples, length) samples, times 2.5, limited to 0..1; 0 for a buffer
// without channels or marked clear.
float slotLevel (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

// The REVERB and CONV pre-delay in samples: round(clamp(amount, 0, 1) x 0.25 x
// sample rate), at most ringLength - 1 (0 below a ring of 2 samples).
int preDelayLength (float amount, float sampleRate, int ringLength) noexcept;

// The effects, each on its own state block (and ring); the runner calls them.
void processDrive (DriveState& state, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer, int n) noexcept;
void processRotary (RotaryState& state, SlotDelayRing& ring, const BlockEffectInput& input,
                    juce::AudioBuffer<float>& buffer, int n) noexcept;
void processSpectral (SpectralState& state, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer,
                      int n) noexcept;
void processPitch (PitchState& state, SlotDelayRing& ring, const BlockEffectInput& input,
                   juce::AudioBuffer<float>& buffer, int n) noexcept;
void processEq (EqState& state, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer, int n) noexcept;
void processStereo (StereoState& state, SlotDelayRing& ring, const BlockEffectInput& input,
                    juce::AudioBuffer<float>& buffer, int n) noexcept;
void processSquash (SquashState& state, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer,
                    int n) noexcept;

// ROTARY's sine of a phase in cycles (a folded odd polynomial, in double).
float rotorSine (double phaseInCycles) noexcept;
} // namespace brevalon::fxrack
