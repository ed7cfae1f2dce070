#pragma once

// The output stage: trim (ramped over 20 ms), the mid/side matrix with stereo
// width, balance, pan and mono, a per-sample hard noise gate and a 5 Hz DC
// blocker.

#include "engine/effects/MasterSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace brevalon
{
struct OutputStageState
{
    bool trimStarted = false; // the trim smoother has been given its first target
    std::array<float, 2> previousInput {};
    std::array<float, 2> previousOutput {};

    // Clears the DC blocker (the trim keeps its place).
    void resetFilter() noexcept
    {
        previousInput.fill (0.0f);
        previousOutput.fill (0.0f);
    }
};

namespace masterchain
{
struct OutputStageSettings
{
    float trimGain = 1.0f;     // linear target of the trim
    float gateThreshold = 0.0f; // magnitudes below it become 0; 0 = no gate
    float sideGain = 1.0f;     // 0..2
    float midGain = 1.0f;      // 0..2
    float panLeft = 0.70710677f;
    float panRight = 0.70710677f;
    bool mono = false;
    bool dcBlock = true;
};

// Settings of the modulated, limited controls: trim 48 v - 24 dB, width and
// balance 2 v, pan position 2 v - 1 (its modulation already added, limited to
// -1..1) with the -3 dB centre, and the gate threshold.
OutputStageSettings outputStageSettings (float trim, float gate, float width, float balance, float pan, bool mono,
                                         bool dcBlock) noexcept;

// blockPeak is the block's largest magnitude.
void runOutputStage (OutputStageState& state, juce::SmoothedValue<float>& trim, const OutputStageSettings& settings,
                     juce::AudioBuffer<float>& buffer, int numSamples, float blockPeak, double sampleRate) noexcept;
} // namespace masterchain
} // namespace brevalon
