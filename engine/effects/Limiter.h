#pragma once

// The output limiter and dither, the last stage of the master chain.
//
// A look-ahead true-peak limiter: the leveller (a held peak envelope) first
// brings loud passages towards 2.7 dB below the ceiling; then every sample's
// true peak (the signal between the samples 16 and 15 back, reconstructed at
// four times the rate in the manner of ITU-R BS.1770 and refined between the
// reconstructed points) sets the gain it needs, the smallest such
// gain over the look-ahead window is taken at once and released smoothly, and
// its moving average over the look-ahead is applied to the signal leaving the
// delay line, which holds look-ahead + 15 samples (the processor's latency).
// Every output sample, and the signal between the samples up to 0.47 of the
// rate, therefore stays below the ceiling.
//
// Optional dither adds triangular noise of 1e-5 peak before everything else.

#include "engine/effects/MasterSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace brevalon
{
struct LimiterState
{
    // Samples of true-peak filter centring beyond the look-ahead.
    static constexpr int centring = 15;
    // How many of the newest samples the true-peak filters read: the 16 after
    // the point they reconstruct (the centring allows no more) and 32 up to
    // it. The limiter works in chunks of up to chunkLength samples, and each
    // channel keeps the recent leveled samples of a chunk and a filter's
    // length (a power of two).
    static constexpr int truePeakTaps = 48;
    static constexpr int chunkLength = 32;
    static constexpr int historyLength = 128;
    static_assert (historyLength >= truePeakTaps + chunkLength && (historyLength & (historyLength - 1)) == 0);
    // The filters reconstruct every frequency up to this share of the rate.
    static constexpr double truePeakBand = 0.475;

    std::int32_t lookahead = 1;   // F
    std::int32_t delayLength = 16; // F + 15, the latency

    // The delay line (one ring per output channel) and its write position.
    juce::AudioBuffer<float> delay;
    std::int32_t writePosition = 0;

    // Per channel the recent leveled samples, stored twice so that the newest
    // historyLength always lie in one piece, and the shared position.
    std::vector<std::array<float, 2 * historyLength>> history;
    std::int32_t historyPosition = 0;
    // Per channel the last interpolated point of the previous sample.
    std::vector<float> lastPoint;

    // The sliding minimum of the required gains: a circular deque of
    // capacity F + 2 (gains and sample times), its head and size, and the
    // running sample time.
    std::vector<float> windowGains;
    std::vector<std::int64_t> windowTimes;
    std::int32_t windowHead = 0;
    std::int32_t windowSize = 0;
    std::int64_t time = 0;

    float gain = 1.0f; // the release-smoothed gain G

    // The moving average of G over F samples.
    std::vector<float> average;
    std::int32_t averagePosition = 0;
    double averageSum = 1.0;

    // The leveller: held peak envelope, hold countdown and smoothed gain.
    float peakEnvelope = 0.0f;
    std::int32_t holdCounter = 0;
    float levellerGain = 1.0f;

    // Silent input samples in a row, up to the delay length.
    std::int32_t silentRun = 16;

    std::uint32_t ditherState = 2654435769u; // never reseeded

    std::atomic<float> inputPeak { 0.0f }; // the last block's largest magnitude before limiting
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> gainReduction { 0.0f }; // 0..1
    std::array<float, 2> heldPeaks {};

    // Sizes everything for a rate and channel count and clears it (allocates:
    // preparation only). The dither generator keeps its state.
    void prepare (double sampleRate, int channels);

    // Returns every signal state to its prepared start without allocating
    // (the delay line and histories cleared, the gains at unity).
    void reset() noexcept;
};

namespace masterchain
{
// The look-ahead of a sample rate: max(1, round(0.002 x rate)) samples.
int limiterLookahead (double sampleRate) noexcept;

struct LimiterSettings
{
    float ceilingDb = -0.3f;      // -12 .. 0
    float releaseSeconds = 0.14325f;
    bool dither = false;
};

// Settings of the limited controls: ceiling 12 v - 12 dB, release 5 to 400 ms.
LimiterSettings limiterSettings (float ceiling, float release, bool dither) noexcept;

// Limits (and dithers) the first numSamples samples in place; blockPeak is
// the block's largest magnitude. Returns the block's gain reduction (0..1),
// which it also stores with the output meters.
float runLimiter (LimiterState& state, const LimiterSettings& settings, juce::AudioBuffer<float>& buffer,
                  int numSamples, float blockPeak, double sampleRate) noexcept;

// The filters of the true-peak estimate, a 4x polyphase reconstruction: for
// the points a quarter, a half and three quarters of the way from 16 to 15
// samples back, the weights of the 48 newest history samples (oldest first).
// Each point's weights sum to 1.
using TruePeakFilters = std::array<std::array<float, LimiterState::truePeakTaps>, 3>;
const TruePeakFilters& truePeakTaps() noexcept;
} // namespace masterchain
} // namespace brevalon
