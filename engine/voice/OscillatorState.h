#pragma once

// Run-time state of the voice's sound sources: the three wavetable oscillators
// with their unison slots and output stages, and the sub oscillator.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brevalon
{
struct WaveTable;

inline constexpr int maxStackCopies = 8;      // "unison-voices"
inline constexpr int maxOscillatorCopies = 8; // "-unison"
inline constexpr int unisonSlotCount = maxStackCopies * maxOscillatorCopies;
inline constexpr int maxSubCopies = 8;
inline constexpr int splitBandCount = 8;
inline constexpr int splitRingLength = 4096;

// One copy of an oscillator; slot = 8 x stack copy + oscillator copy.
struct UnisonSlot
{
    double phase = 0.0;          // 0..1
    float baseIncrement = 0.0f;  // cycles per sample before the pitch factor
    float increment = 0.0f;      // cycles per sample used by the render
    float ratio = 1.0f;          // spread, detune and random ratio of this copy
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    float random = 0.0f;         // -1..1, drawn when the slot starts
    float frameOffset = 0.0f;    // jitter of the frame position
    bool waiting = false;        // "Rise": silent until the phase wraps
    float previousPhase = 0.0f;
    float rememberedOutput = 0.0f;
    float declickX = 0.0f;
    float declickY = 0.0f;
    float lastFramePosition = -1.0f; // -1: none yet
    float crossfadeSource = 0.0f;
    float crossfadeAmount = 0.0f;
    float modulatorPhase = 0.0f; // "AM" and "Ring"
    std::array<float, 2> noise {}; // "Noise", one per stereo variant
    float lastOutput = 0.0f;     // "FM" history
    float outputBefore = 0.0f;
    float mipIncrement = -1.0f;  // increment the mip choice below was made for
    int mipLevel = 0;
    float mipBlend = 0.0f;
};

// The spectral split stage that follows an oscillator.
struct SplitStage
{
    float* rings = nullptr; // borrowed 128 KB pool block: 8 rings of 4096 floats
    int writeIndex = 0;
    std::array<std::array<std::array<float, 2>, 2>, splitBandCount - 1> lowState {}; // [band][channel][s1, s2]
    std::array<float, splitBandCount - 1> coefficients {};
    float coefficientIncrement = -1.0f; // slot-0 increment the coefficients were made for
    std::array<float, splitBandCount> lfoPhase {};
    float amount = 0.0f; // smoothed split amount
    float inputEnergy = 0.0f;
    float outputEnergy = 0.0f;
    float gain = 1.0f;
    bool acquireFailed = false; // the pool had no block this block; ask again at the next block
};

// One step of a two-pole TPT state-variable low-pass (state s1, s2) with the
// coefficients D, gD and g^2 D; returns the low-pass output.
float tptLowpass (std::array<float, 2>& state, float x, float d, float gd, float g2d) noexcept;

// Linear-interpolated read of a 4096-float split ring, delayMs behind the write
// position (at most 4094 samples).
float splitRingRead (const float* ring, int writeIndex, float delayMs, float samplesPerMs) noexcept;

struct OscillatorState
{
    std::array<UnisonSlot, unisonSlotCount> slots {};
    std::array<uint8_t, unisonSlotCount> activeSlots {}; // slot numbers, activeCount valid
    int activeCount = 0;
    int copies = 1;      // oscillator copies K of the last set-up (1..8)
    int stackCopies = 1; // stack copies S of the last set-up (1..8)
    float unisonGain = 1.0f;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> phaseSmoother;
    float lastSmoothedPhase = 0.0f;
    float basePhase = 0.0f;

    int wave = 0;
    const WaveTable* table = nullptr; // published table of the wave, taken once per block
    int xmodSource = 0; // 0 Off, 1 Next, 2 Prev
    int morphType = 0;  // 0..18
    float lastMono = 0.0f;
    std::array<float, 2> stereoMorph {}; // the two stereo morph outputs of the last slot render

    SplitStage split;
    std::array<float, 2> toneState {};
    float toneCutoff = -1.0f; // cutoff the tone coefficient was made for
    float toneCoefficient = 0.0f;
    float cachedPan = -1.0f;
    float panLeft = 1.0f;
    float panRight = 1.0f;

    // Per-sample results.
    float outLeft = 0.0f;
    float outRight = 0.0f;
    float outMono = 0.0f;
    float level = 0.0f;
    bool active = false;
};

struct SubCopy
{
    float phase = 0.0f;
    float ratio = 1.0f;
    float drift = 0.0f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
};

struct SubState
{
    std::array<SubCopy, maxSubCopies> copies {};
    int copyCount = 1;
    float baseIncrement = 0.0f;
    float normalisingGain = 1.0f;
    float level = 0.4f;
    int wave = 0;
    bool on = false;
};
} // namespace brevalon
