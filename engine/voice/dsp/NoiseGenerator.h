#pragma once

// The noise generator: turns one white sample per channel into one of 35 noise
// types (coloured noises, synthetic percussion, environmental textures, sparse
// grains and deep tonal rumbles). Each type is a small fixed network of
// one-pole low-passes, band-passes, a six-mode resonator bank, a leaky
// integrator, random impulse trains and random steps. Tuned frequencies follow
// the channel's frequency ratio; rates of impulses and random steps do not.
//
// Audio thread only; no allocation.

#include <array>
#include <cstdint>

namespace brevalon
{
inline constexpr int noiseTypeCount = 35;

// The noise types' names by type number (the "noise-type" choices): coloured
// 0-5, percussive 6-15, environment 16-22, granular 23-28, deep 29-34.
inline constexpr std::array<const char*, noiseTypeCount> noiseTypeNames {
    "White",         "Pink",         "Brown",          "Blue",        "Violet",        "Grey",
    "Hi-Hat Closed", "Hi-Hat Open",  "Hi-Hat Pedal",   "Snare Fizz",  "Snare Wire",    "Cymbal Wash",
    "Ride Bell",     "Shaker",       "Tambourine",     "Brush Sweep", "Vinyl Crackle", "Tape Hiss",
    "Room Tone",     "Rain Close",   "Rain Far",       "Wind Low",    "Static AM",     "Dust Sparse",
    "Dust Dense",    "Crackle Fine", "Crackle Coarse", "Geiger",      "Popcorn",       "Sub Boom",
    "Sub Drop",      "Floor Tom",    "Gong Low",       "Cave Rumble", "Bass Drone",
};

namespace noise
{
// A trapezoidal band-pass state.
struct BandState
{
    float s1 = 0.0f;
    float s2 = 0.0f;
};
} // namespace noise

// One generator channel (a noise source has two).
struct NoiseChannel
{
    float pinkState = 0.0f;
    float brownState = 0.0f;
    float previousInput = 0.0f;
    float previousPink = 0.0f;
    float lowA = 0.0f;
    float lowB = 0.0f;
    noise::BandState band[6];
    noise::BandState bodyBand;
    float impulseLevel = 0.0f;
    float impulseDecay = 0.0f;
    float burstCounter = 0.0f;
    float stepSmoothed = 0.0f;
    float stepTarget = 0.0f;
    float clockPhase = 0.0f;
    float e1 = 0.0f, c1 = 0.0f, e2 = 0.0f, c2 = 0.0f, e3 = 0.0f, c3 = 0.0f; // burst envelopes and decay factors
    float bodyMix = 0.0f;
    uint32_t seed = 0;
    float polarity = 0.0f; // -1 on channel 0, +1 on channel 1 (set at note start)
    float ratio = 1.0f;    // frequency ratio 0.002..512, written before every sample
    float sinePhase1 = 0.0f;
    float sinePhase2 = 0.0f;
};

namespace noise
{
struct BurstSettings
{
    float d1 = 0.0f; // decay times of the three burst envelopes, seconds
    float d2 = 0.0f;
    float d3 = 0.0f;
    float m = 0.0f;  // body mix
};

// Burst envelope settings of a type; all zero for types without a burst.
BurstSettings burstSettings (int type) noexcept;

// Restarts the three burst envelopes at 1 with their per-sample decay factors
// and stores the body mix (what a noise source does at every burst).
void startBurst (NoiseChannel& channel, const BurstSettings& settings, float sampleRate) noexcept;

// Multiplies every burst envelope by its decay factor (once per sample between bursts).
void decayBurst (NoiseChannel& channel) noexcept;

// One output sample of the type (clamped to 0..34) for the white sample w in -1..1.
float generate (int type, float white, NoiseChannel& channel, float sampleRate) noexcept;

float onePoleCoefficient (const NoiseChannel& channel, float f, float sampleRate) noexcept;
float bandPass (BandState& state, const NoiseChannel& channel, float x, float f, float q, float sampleRate) noexcept;
float modalBank (NoiseChannel& channel, float x, float base, float q, float sampleRate) noexcept;
float brown (NoiseChannel& channel, float x, float sampleRate) noexcept;
float impulses (NoiseChannel& channel, float rate, float decaySeconds, float sampleRate) noexcept;
float randomStep (NoiseChannel& channel, float rate, float sampleRate) noexcept;

// Resonator bank constants.
inline constexpr float modeRatios[6] { 1.0f, 1.347f, 1.711f, 2.049f, 2.459f, 2.853f };
inline constexpr float modeAmplitudes[6] { 1.0f, 0.92f, 0.83f, 0.74f, 0.62f, 0.48f };
} // namespace noise
} // namespace brevalon
