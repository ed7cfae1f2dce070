#pragma once

// The per-note effect lines: an effect slot of the rack that runs inside every
// voice, on the voice's own series-lane signal, tuned to the voice's own note.
// A voice owns one line per effect slot and one settings record per position of
// the block's per-note effect list. Settings are rebuilt once per block from the
// slot's parameters; the line state lives as long as the note and the slot's
// effect type. Everything here is allocation-free and runs on the audio thread.

#include <array>
#include <cstdint>

namespace brevalon
{
namespace notefx
{
// Effect type numbers of the types that can run per note.
inline constexpr int drive = 1;
inline constexpr int crush = 8;
inline constexpr int ruin = 12;
inline constexpr int ring = 18;
inline constexpr int reson = 19;
inline constexpr int shift = 20;
inline constexpr int string = 21;
inline constexpr int vowel = 22;
inline constexpr int sub = 23;
inline constexpr int punch = 24;
inline constexpr int drift = 25;
} // namespace notefx

struct NoteFxLine;

// The block's settings of one effect-list position.
struct NoteFxSettings
{
    int32_t type = 0;
    float mix = 0.0f;
    int32_t mode = 0;
    float gain = 0.0f;
    float bias = 0.0f;
    float loCutCoefficient = 0.0f;
    float toneCoefficient = 1.0f;
    float stereo = 0.0f;
    float outputGain = 1.0f;
    int32_t bits = 16;
    int32_t hold = 1;
    float ruinTone = 0.0f;
    float frequency = 0.0f;
    float shape = 0.0f;
    float spread = 0.0f;
    float feedback = 0.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    float spreadCos = 1.0f;
    float spreadSin = 0.0f;
    std::array<float, 3> bandCoefficient {};
    std::array<float, 3> bandGain {};
    float damping = 1.0f;
    float delay = 0.0f;
    float loopCoefficient = 1.0f;
    float excite = 0.0f;
    int32_t burstSamples = 0;
    float subCoefficient = 0.0f;
    float octave1 = 0.0f;
    float octave2 = 0.0f;
    float smooth1 = 1.0f;
    float smooth2 = 1.0f;
    float track = 0.0f;
    float follower = 0.0f;
    float attack = 0.0f;
    float sustain = 0.0f;
    float fastCoefficient = 0.0f;
    float slowCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float peakCoefficient = 0.0f;
    float centre = 0.0f;
    float depth = 0.0f;
    float driftTone = 0.0f;
    float width = 0.0f;
    float toneBase = 0.0f;
    int32_t period = 1;
    float sampleRate = 48000.0f;

    // Reads parameter k (0-based, in the type's parameter order) as 0..1.
    using ParameterAccessor = float (*) (void* owner, int k) noexcept;

    // Writes the defaults, then the settings of `type` from its parameters, the
    // note frequency (Hz) and the sample rate.
    static void configure (NoteFxSettings& settings, int type, ParameterAccessor parameter, void* owner, float noteHz,
                           float sampleRate) noexcept;
};

// The running state of one voice's line of one effect slot.
struct NoteFxLine
{
    std::array<float, 2> loCut {};
    std::array<float, 2> dc {};
    std::array<float, 2> dcPrevious {};
    std::array<float, 2> tone {};
    std::array<float, 2> feedbackState {};
    std::array<float, 2> held {};
    std::array<float, 2> previousInput {}; // shift: the Hilbert pair's one-sample delay
    int32_t holdCountdown = 0;
    float ringPhase = 0.0f;
    float shiftCos = 0.0f;
    float shiftSin = 1.0f;
    std::array<std::array<float, 16>, 2> allpassA {};
    std::array<std::array<float, 16>, 2> allpassB {};
    std::array<std::array<std::array<float, 2>, 3>, 2> resonator {}; // [channel][band][low, band]
    float* ring = nullptr; // two channel rings of ringLength floats, channel 0 first; owned by the processor
    int32_t ringLength = 0;
    int32_t writeIndex = 0;
    int32_t burstCounter = 0;
    std::array<float, 2> stringLowpass {};
    std::array<float, 2> stringDcPrevious {};
    std::array<float, 2> stringDc {};
    float ringOutPeak = 0.0f;
    std::array<std::array<float, 2>, 2> subFilter {}; // [channel][low, band]
    std::array<bool, 2> crossing {};
    std::array<float, 2> square1 { 1.0f, 1.0f };
    std::array<float, 2> square2 { 1.0f, 1.0f };
    std::array<float, 2> smooth1 {};
    std::array<float, 2> smooth2 {};
    std::array<float, 2> levelFollower {};
    std::array<float, 2> envelopeFollower {};
    float punchFast = 0.0f;
    float punchSlow = 0.0f;
    float punchPeak = 0.0f;
    float punchGain = 1.0f;
    uint32_t randomState = 1;
    std::array<float, 2> driftValue {};
    std::array<float, 2> driftTarget {};
    std::array<float, 2> driftStep {};
    int32_t driftCountdown = 0;

    // Clears the line. The ring (pointer, length) stays assigned and is zeroed;
    // the generator state stays as the note start seeded it, so that a line
    // reset by a type change still draws fresh random numbers.
    static void reset (NoteFxLine& line) noexcept;

    // One sample of one channel (0 or 1).
    static float process (const NoteFxSettings& settings, NoteFxLine& line, int channel, float x) noexcept;

    // The once-per-sample step after both channels.
    static void advance (const NoteFxSettings& settings, NoteFxLine& line) noexcept;

    // The largest magnitude of the ring-out peak, the resonator states and the
    // feedback states: what still rings after the input went silent.
    static float ringOut (const NoteFxLine& line) noexcept;
};

namespace kernels
{
// Single-sideband shift: two four-section allpass chains 90 degrees apart
// (chain B one sample behind), mixed by the oscillator (c, s): B s + A c, the
// input moved up by the oscillator's frequency.
float hilbertPair (std::array<float, 16>& chainA, std::array<float, 16>& chainB, float& previousInput, float x, float c,
                   float s) noexcept;

// Three parallel state-variable band-passes, summed by their gains and limited
// with tanh.
float resonatorTrio (std::array<std::array<float, 2>, 3>& state, const std::array<float, 3>& coefficients,
                     const std::array<float, 3>& gains, float damping, float x) noexcept;

// The largest coefficient f not above the given one that keeps the resonators'
// state-variable loop (low += f band; band += f (x - low - damping band))
// stable: f^2 + 2 f damping < 4, with a margin.
float stableResonatorCoefficient (float f, float damping) noexcept;

// Rotates the phasor (c, s) by the step (C, S) and renormalises it; returns the
// magnitude before renormalising.
float rotatePhasor (float& c, float& s, float stepCos, float stepSin) noexcept;

// Linear-interpolated read d samples behind write index w of a ring of length L.
float readRingLinear (const float* ring, int length, int writeIndex, float delay) noexcept;
} // namespace kernels
} // namespace brevalon
