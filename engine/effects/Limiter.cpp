#include "engine/effects/Limiter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
using TapTable = std::array<std::array<float, 4>, LimiterState::historyLength>;

// The modified Bessel function of order 0 by its power series, to a relative
// 1e-12 (at most 64 terms).
double besselI0Series (double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 64; ++k)
    {
        const double factor = x * 0.5 / static_cast<double> (k);
        term *= factor * factor;
        sum += term;
        if (term < 1.0e-12 * sum)
            break;
    }
    return sum;
}

// Kaiser-windowed sinc (beta 8) at positions 15 + p/4 between the 32 taps,
// each phase normalised to unit sum.
TapTable designTruePeakTaps() noexcept
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 8.0;
    const double windowScale = 1.0 / besselI0Series (beta);

    TapTable table {};
    for (int p = 1; p <= 3; ++p)
    {
        double weights[LimiterState::historyLength] {};
        double sum = 0.0;
        for (int j = 0; j < LimiterState::historyLength; ++j)
        {
            const double x = 15.0 + p / 4.0 - j;
            const double sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double r = x / 16.0;
            weights[j] = sinc * besselI0Series (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) * windowScale;
            sum += weights[j];
        }
        for (int j = 0; j < LimiterState::historyLength; ++j)
            table[(size_t) j][(size_t) (p - 1)] = static_cast<float> (weights[j] / sum);
    }
    return table;
}

// Designed when the program loads, so that no block builds it or waits for it;
// each row is one SIMD register.
alignas (16) const TapTable designedTruePeakTaps = designTruePeakTaps();

// The three interpolated points (and a zero) of the 32 most recent samples,
// oldest first: for each sample its row of weights, scaled by the sample and
// summed, four lanes at a time where the platform's registers hold four floats.
std::array<float, 4> interpolatedPoints (const TapTable& taps, const float* recent) noexcept
{
    using Register = juce::dsp::SIMDRegister<float>;
    std::array<float, 4> points {};
    if constexpr (Register::size() == 4)
    {
        // Four partial sums keep the additions from waiting on each other.
        Register sums[4] { Register::expand (0.0f), Register::expand (0.0f), Register::expand (0.0f),
                           Register::expand (0.0f) };
        for (int k = 0; k < LimiterState::historyLength; k += 4)
            for (int j = 0; j < 4; ++j)
                sums[j] += Register::fromRawArray (taps[(size_t) (k + j)].data()) * recent[k + j];
        alignas (16) float lanes[4];
        ((sums[0] + sums[1]) + (sums[2] + sums[3])).copyToRawArray (lanes);
        std::copy (lanes, lanes + 4, points.begin());
    }
    else
    {
        for (int k = 0; k < LimiterState::historyLength; ++k)
            for (int p = 0; p < 4; ++p)
                points[(size_t) p] += taps[(size_t) k][(size_t) p] * recent[k];
    }
    return points;
}

std::uint32_t xorshift (std::uint32_t& s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
} // namespace

//==============================================================================
void LimiterState::prepare (double sampleRate, int channels)
{
    lookahead = masterchain::limiterLookahead (sampleRate);
    delayLength = lookahead + centring;
    const int outputs = std::max (1, channels);
    delay.setSize (outputs, delayLength, false, true, false);
    history.assign ((size_t) outputs, {});
    windowGains.assign ((size_t) lookahead + 2, 1.0f);
    windowTimes.assign ((size_t) lookahead + 2, 0);
    average.assign ((size_t) lookahead, 1.0f);
    reset();
    outputPeak.store (0.0f);
    gainReduction.store (0.0f);
    heldPeaks.fill (0.0f);
}

void LimiterState::reset() noexcept
{
    delay.clear();
    writePosition = 0;
    for (auto& ring : history)
        ring.fill (0.0f);
    historyPosition = 0;
    std::fill (windowGains.begin(), windowGains.end(), 1.0f);
    std::fill (windowTimes.begin(), windowTimes.end(), std::int64_t { 0 });
    windowHead = 0;
    windowSize = 0;
    time = 0;
    gain = 1.0f;
    std::fill (average.begin(), average.end(), 1.0f);
    averagePosition = 0;
    averageSum = static_cast<double> (average.size());
    peakEnvelope = 0.0f;
    holdCounter = 0;
    levellerGain = 1.0f;
    silentRun = delayLength;
}

namespace masterchain
{
int limiterLookahead (double sampleRate) noexcept
{
    return std::max (1, juce::roundToInt (static_cast<float> (sampleRate) * 0.002f));
}

LimiterSettings limiterSettings (float ceiling, float release, bool dither) noexcept
{
    LimiterSettings s;
    s.ceilingDb = 12.0f * params::unit (ceiling) - 12.0f;
    s.releaseSeconds = 0.005f + 0.395f * params::unit (release);
    s.dither = dither;
    return s;
}

const TapTable& truePeakTaps() noexcept
{
    return designedTruePeakTaps;
}

float runLimiter (LimiterState& state, const LimiterSettings& settings, juce::AudioBuffer<float>& buffer,
                  int numSamples, float blockPeak, double sampleRate) noexcept
{
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());
    const int channels = std::min ({ state.delay.getNumChannels(), buffer.getNumChannels(), (int) state.history.size() });
    const int lookahead = state.lookahead;
    const int delayLength = state.delayLength;
    const int windowCapacity = (int) state.windowGains.size();
    const int averageLength = (int) state.average.size();
    if (samples <= 0 || state.delay.getNumSamples() < delayLength || windowCapacity < lookahead + 2
        || averageLength < lookahead)
        return state.gainReduction.load (std::memory_order_relaxed);

    const double rate = std::max (1.0, sampleRate);
    const float truePeakTarget = std::pow (10.0f, (settings.ceilingDb - 0.15f) / 20.0f);
    const float levellerThreshold = std::pow (10.0f, (settings.ceilingDb - 2.7f) / 20.0f);
    const float release = static_cast<float> (std::exp (-1.0 / (settings.releaseSeconds * rate)));
    const float envelopeDecay = static_cast<float> (std::exp (-1.0 / (1.5 * rate)));
    const float levellerSmoothing = static_cast<float> (std::exp (-1.0 / (0.025 * rate)));
    const auto hold = static_cast<std::int32_t> (0.05 * rate);

    const auto holdPeaks = [&state, &buffer, samples]
    {
        if (buffer.getNumChannels() == 0 || buffer.hasBeenCleared())
            return;
        for (int c = 0; c < 2; ++c)
        {
            const int source = std::min (c, buffer.getNumChannels() - 1);
            state.heldPeaks[(size_t) c] = std::max (state.heldPeaks[(size_t) c], buffer.getMagnitude (source, 0, samples));
        }
    };

    // Silence through a silent delay line, without dither: the state moves on
    // as it would over that many silent samples, and the block stays as it is.
    if (! settings.dither && state.silentRun >= delayLength && blockPeak < silenceThreshold)
    {
        const float reduction = params::unit (1.0f - state.gain * state.levellerGain);
        const auto n = static_cast<float> (samples);
        state.time += samples;
        state.windowSize = 0;
        state.gain = std::pow (release, n) * (state.gain - 1.0f) + 1.0f;
        std::fill (state.average.begin(), state.average.end(), state.gain);
        state.averageSum = static_cast<double> (state.gain) * averageLength;
        state.holdCounter = 0;
        state.peakEnvelope *= std::pow (envelopeDecay, n);
        const float target = levellerThreshold < state.peakEnvelope ? levellerThreshold / state.peakEnvelope : 1.0f;
        state.levellerGain = std::pow (levellerSmoothing, n) * (state.levellerGain - target) + target;
        state.outputPeak.store (blockPeak, std::memory_order_relaxed);
        holdPeaks();
        state.gainReduction.store (reduction, std::memory_order_relaxed);
        return reduction;
    }

    const auto& taps = truePeakTaps();
    float* data[2] {};
    for (int c = 0; c < channels; ++c)
        data[c] = buffer.getWritePointer (c);

    float leveled[2] {};
    float lowest = 1.0f;      // the smallest applied gain of the block
    float outputPeak = 0.0f;

    for (int j = 0; j < samples; ++j)
    {
        // Dither.
        if (settings.dither)
        {
            for (int c = 0; c < channels; ++c)
            {
                const float u1 = static_cast<float> (xorshift (state.ditherState) >> 8) * (1.0f / 16777216.0f);
                const float u2 = static_cast<float> (xorshift (state.ditherState) >> 8) * (1.0f / 16777216.0f);
                data[c][j] += (u2 - u1) * 1.0e-5f;
            }
        }

        // The input peak and the run of silent samples.
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, std::abs (data[c][j]));
        state.silentRun = peak < silenceThreshold ? std::min (delayLength, state.silentRun + 1) : 0;

        // Leveller.
        if (peak >= state.peakEnvelope)
        {
            state.peakEnvelope = peak;
            state.holdCounter = hold;
        }
        else if (state.holdCounter < 1)
        {
            state.peakEnvelope *= envelopeDecay;
        }
        else
        {
            --state.holdCounter;
        }
        const float levelTarget = state.peakEnvelope > levellerThreshold ? levellerThreshold / state.peakEnvelope : 1.0f;
        state.levellerGain = (state.levellerGain - levelTarget) * levellerSmoothing + levelTarget;

        // True peak of the leveled signal.
        float truePeak = 0.0f;
        const int position = state.historyPosition;
        for (int c = 0; c < channels; ++c)
        {
            const float v = data[c][j] * state.levellerGain;
            leveled[c] = v;
            auto& ring = state.history[(size_t) c];
            ring[(size_t) position] = v;
            ring[(size_t) position + LimiterState::historyLength] = v;
            const float* recent = ring.data() + position + 1; // oldest first, the newest last

            const auto points = interpolatedPoints (taps, recent);

            const float centre = std::max (std::abs (recent[15]), std::abs (recent[16]));
            const float between = std::max ({ std::abs (points[0]), std::abs (points[1]), std::abs (points[2]) });
            truePeak = std::max ({ truePeak, centre, between });
        }
        state.historyPosition = (position + 1) & (LimiterState::historyLength - 1);

        // The gain this sample needs, and the smallest over the window of the
        // last F + 1 samples.
        const float needed = truePeak > truePeakTarget ? truePeakTarget / truePeak : 1.0f;
        const auto slot = [windowCapacity, &state] (int offset)
        {
            const int index = state.windowHead + offset;
            return index < windowCapacity ? index : index - windowCapacity;
        };
        while (state.windowSize > 0 && state.windowGains[(size_t) slot (state.windowSize - 1)] >= needed)
            --state.windowSize;
        state.windowGains[(size_t) slot (state.windowSize)] = needed;
        state.windowTimes[(size_t) slot (state.windowSize)] = state.time;
        ++state.windowSize;
        while (state.windowSize > 0 && state.time - state.windowTimes[(size_t) state.windowHead] >= lookahead + 1)
        {
            state.windowHead = slot (1);
            --state.windowSize;
        }
        const float minimum = state.windowGains[(size_t) state.windowHead];
        ++state.time;

        // Instant attack, smooth release.
        state.gain = state.gain > minimum ? minimum : minimum + (state.gain - minimum) * release;

        // Its moving average over the look-ahead is the gain applied.
        auto& oldest = state.average[(size_t) state.averagePosition];
        state.averageSum += static_cast<double> (state.gain) - static_cast<double> (oldest);
        oldest = state.gain;
        state.averagePosition = state.averagePosition + 1 < averageLength ? state.averagePosition + 1 : 0;
        const float applied = std::min (1.0f, static_cast<float> (state.averageSum / averageLength));
        lowest = std::min (lowest, applied * state.levellerGain);

        // Through the delay line.
        for (int c = 0; c < channels; ++c)
        {
            float* slotSample = state.delay.getWritePointer (c, state.writePosition);
            const float delayed = *slotSample;
            *slotSample = leveled[c];
            const float y = std::clamp (delayed * applied, -1.0f, 1.0f);
            data[c][j] = y;
            outputPeak = std::max (outputPeak, std::abs (y));
        }
        state.writePosition = state.writePosition + 1 < delayLength ? state.writePosition + 1 : 0;
    }

    // The running sum is rebuilt from its values, so that no rounding drifts.
    double sum = 0.0;
    for (float value : state.average)
        sum += value;
    state.averageSum = sum;

    if (! buffer.hasBeenCleared())
        for (int c = channels; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, 0, samples);

    state.outputPeak.store (outputPeak, std::memory_order_relaxed);
    holdPeaks();
    const float reduction = params::unit (1.0f - lowest);
    state.gainReduction.store (reduction, std::memory_order_relaxed);
    return reduction;
}
} // namespace masterchain
} // namespace brevalon
