#pragma once

// The dynamics stages of the master chain: a transient shaper (a fast and a
// slow envelope follower per channel whose difference lifts or softens the
// attack, and whose slow level raises or lowers the sustain), and JUCE's
// compressor with an automatic make-up gain, preceded by a ducking of the
// whole signal by the level of the external input.

#include "engine/effects/MasterSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <limits>

namespace brevalon
{
struct TransientState
{
    std::array<float, 2> fast {};
    std::array<float, 2> slow {};
    bool bypassed = false;

    void reset() noexcept { *this = TransientState {}; }
};

struct CompressorState
{
    juce::dsp::Compressor<float> compressor;
    double sampleRate = 44100.0;
    std::int32_t channels = 0; // the detector's channels
    // Threshold (dB), ratio and release (ms) last given to the compressor; NaN
    // until the first block.
    std::array<float, 3> applied { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::quiet_NaN() };
    std::int32_t silentSamples = 0;

    // Prepares the compressor's detector for the rate, block and channel count
    // (allocates: preparation only) and forgets the applied settings.
    void prepare (double rate, int blockSize, int channelCount);
    // Clears the detector's envelopes (no allocation).
    void resetEnvelopes() noexcept { compressor.reset(); }
};

namespace masterchain
{
struct CompressorSettings
{
    float duck = 0.0f;          // 0 .. 0.95
    float thresholdDb = 0.0f;   // -48 .. 0
    float ratio = 5.75f;        // 1 .. 20
    float releaseMs = 410.0f;   // 20 .. 800
};

// Settings of the normalised, modulated controls: threshold 48 t - 48 dB,
// ratio 1 + 19 r, release 20 + 780 e ms, and the duck amount of the side-chain
// mix at the external input's level (2 x RMS, 0..1).
CompressorSettings compressorSettings (float threshold, float ratio, float release, float sidechainMix,
                                       float inputLevel) noexcept;

// The make-up gain in dB for a threshold and ratio: (1 - 1/R) x (-T) / 2, at most 24.
float compressorMakeUpDb (float thresholdDb, float ratio) noexcept;

// attack and sustain are the amounts -1..1; blockPeak is the block's largest magnitude.
void runTransientShaper (TransientState& state, float attack, float sustain, juce::AudioBuffer<float>& buffer,
                         int numSamples, float blockPeak, double sampleRate) noexcept;

// Compresses the first numSamples samples; blockPeak is the block's largest magnitude.
void runCompressor (CompressorState& state, const CompressorSettings& settings, juce::AudioBuffer<float>& buffer,
                    int numSamples, float blockPeak) noexcept;
} // namespace masterchain
} // namespace brevalon
