#pragma once

// The per-block plan of the FX bus lanes. It is built fresh every block on the
// audio thread; its per-slot settings are reset to fixed defaults first and
// then filled by each slot's effect type.

#include <cstdint>

namespace brevalon
{
// The settings of one slot for one block: 65 fields of 32 bits, numbered 0..64
// in declaration order. Each effect type fills only its own fields; the others
// keep the defaults given here.
struct FxBusSlotSettings
{
    float mix = 0.0f;                  // 0  current mix, ramped per sample (all)
    float targetMix = 0.0f;            // 1  (all)
    float lfoRate = 0.0f;              // 2  Hz (CHORUS, FLANGER, PHASER)
    float depth = 0.0f;                // 3  phaser depth; reverb type, raw (PHASER, REVERB)
    float baseDelay = 0.0f;            // 4  samples (CHORUS, FLANGER)
    float modulationDepth = 0.0f;      // 5  samples (CHORUS, FLANGER)
    float feedback = 0.0f;             // 6  (CHORUS, FLANGER, PHASER)
    float rightLfoOffset = 0.25f;      // 7  cycles (CHORUS, FLANGER, PHASER)
    float toneCoefficient = 1.0f;      // 8  (CHORUS, CRUSH)
    float polarity = 1.0f;             // 9  +1 or -1 (FLANGER)
    int32_t phaserStages = 4;          // 10 (PHASER)
    float phaserCentre = 0.15f;        // 11 centre coefficient (PHASER)
    float tone = 0.0f;                 // 12 (EXCITER, RUIN)
    float drive = 0.0f;                // 13 EXCITER 0..1, RUIN linear gain
    float harmonics = 0.0f;            // 14 (EXCITER)
    float focusCoefficient = 0.0f;     // 15 (EXCITER)
    float gateThreshold = 0.0f;        // 16 (EXCITER)
    int32_t bitDepth = 4;              // 17 (CRUSH)
    int32_t holdLength = 1;            // 18 samples (CRUSH)
    int32_t delayLength = 1;           // 19 samples (DELAY)
    float readDistanceLeft = 1.0f;     // 20 samples (DELAY)
    float readDistanceRight = 1.0f;    // 21 samples (DELAY)
    float delayFeedback = 0.0f;        // 22 modulated parameter (DELAY)
    int32_t pingPong = 0;              // 23 bool (DELAY)
    int32_t delayMode = 0;             // 24 0, 1, 2 (DELAY)
    float wowDepth[2] {};              // 25, 26 samples (DELAY)
    float wowRate[2] {};               // 27, 28 Hz (DELAY)
    float damping = 0.0f;              // 29 (DELAY)
    float saturationDrive = 0.0f;      // 30 (DELAY)
    float noiseLevel = 0.0f;           // 31 (DELAY)
    float feedbackLeft = 0.0f;         // 32 (DELAY)
    float feedbackRight = 0.0f;        // 33 (DELAY)
    float crossFeedback = 0.0f;        // 34 (DELAY)
    float highCutCoefficient = 1.0f;   // 35 (DELAY)
    float lowCutCoefficient = 0.0f;    // 36 (DELAY)
    float quantisationStep = 0.0f;     // 37 (DELAY)
    float diffusion = 0.0f;            // 38 (DELAY)
    int32_t filterModel = 0;           // 39 0..42 (FILTER)
    int32_t filterStages = 1;          // 40 (FILTER)
    float cutoffHz = 1000.0f;          // 41 (FILTER)
    float stageQ = 0.7f;               // 42 (FILTER)
    float character = 0.0f;            // 43 (FILTER)
    int32_t ruinMode = 0;              // 44 0..2 (RUIN)
    float ruinBias = 0.0f;             // 45 (RUIN)
    float reverbDamping = 0.0f;        // 46 (REVERB, CONV)
    float size = 0.0f;                 // 47 (REVERB, CONV)
    int32_t preDelaySamples = 0;       // 48 (REVERB, CONV)
    float widthTimesTwo = 1.0f;        // 49 (REVERB, CONV)
    float reverbLowCut = 0.0f;         // 50 low-cut coefficient (REVERB)
    float shiftFrequency = 0.0f;       // 51 cycles per sample (SHIFT)
    float shiftRightOffset = 0.0f;     // 52 cycles (SHIFT)
    float shiftFeedback = 0.0f;        // 53 (SHIFT)
    float ringFrequency = 0.0f;        // 54 cycles per sample (RING)
    float ringShape = 0.0f;            // 55 (RING)
    float ringRightOffset = 0.0f;      // 56 cycles (RING)
    float ringFeedback = 0.0f;         // 57 (RING)
    float resonatorFrequency[3] {};    // 58..60 frequency coefficients (RESON)
    float resonatorGain[3] {};         // 61..63 band gains (RESON)
    float resonatorDamping = 1.0f;     // 64 1/Q (RESON)
};

static_assert (sizeof (FxBusSlotSettings) == 65 * 4, "the slot settings are 65 fields of 32 bits");

struct FxBusPlan
{
    float sendA = 0.0f;
    float sendB = 0.0f;
    float feedback = 0.0f;
    float duck = 0.0f;
    bool chainAB = false;
    float laneALevel = 1.0f;
    FxBusSlotSettings slots[6];

    // Gives all six slot records their defaults.
    void resetSlotSettings() noexcept
    {
        for (auto& slot : slots)
            slot = FxBusSlotSettings {};
    }
};
} // namespace brevalon
