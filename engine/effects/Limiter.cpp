#include "engine/effects/Limiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_LIMITER_SSE2 1
#else
 #define BREVALON_LIMITER_SSE2 0
#endif

namespace brevalon
{
namespace
{
using TapTable = masterchain::TruePeakFilters;

// Solves the symmetric positive definite system a x = b in place (Cholesky).
template <size_t n>
void solveSymmetric (std::array<std::array<double, n>, n>& a, std::array<double, n>& b) noexcept
{
    for (size_t j = 0; j < n; ++j)
    {
        double d = a[j][j];
        for (size_t k = 0; k < j; ++k)
            d -= a[j][k] * a[j][k];
        a[j][j] = std::sqrt (std::max (d, 1.0e-300));
        for (size_t i = j + 1; i < n; ++i)
        {
            double v = a[i][j];
            for (size_t k = 0; k < j; ++k)
                v -= a[i][k] * a[j][k];
            a[i][j] = v / a[j][j];
        }
    }
    for (size_t i = 0; i < n; ++i)
    {
        double v = b[i];
        for (size_t k = 0; k < i; ++k)
            v -= a[i][k] * b[k];
        b[i] = v / a[i][i];
    }
    for (size_t i = n; i-- > 0;)
    {
        double v = b[i];
        for (size_t k = i + 1; k < n; ++k)
            v -= a[k][i] * b[k];
        b[i] = v / a[i][i];
    }
}

double sincOf (double x) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    return x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
}

// The interpolating filters of a 4x polyphase reconstruction in the manner
// of ITU-R BS.1770: for each phase p (1 to 3) the 48 taps that, in the
// least-squares sense, give the signal at 31 + p/4 (16 - p/4 samples before
// the newest) for every frequency up to truePeakBand of the rate, each phase
// scaled to unit sum. With 32 taps up to the point and the 16 after it that
// the latency allows, they stay within 0.07 dB below and 0.1 dB above every
// tone up to 0.47 of the rate.
TapTable designTruePeakTaps() noexcept
{
    constexpr size_t n = LimiterState::truePeakTaps;
    constexpr double band = LimiterState::truePeakBand;
    constexpr double centre = (double) (LimiterState::truePeakTaps - LimiterState::centring - 2);
    TapTable table {};
    for (int p = 1; p <= 3; ++p)
    {
        std::array<std::array<double, n>, n> gram {};
        std::array<double, n> weights {};
        const double position = centre + p / 4.0;
        for (size_t j = 0; j < n; ++j)
        {
            for (size_t k = 0; k < n; ++k)
                gram[j][k] = 2.0 * band * sincOf (2.0 * band * ((double) j - (double) k)) + (j == k ? 1.0e-9 : 0.0);
            weights[j] = 2.0 * band * sincOf (2.0 * band * ((double) j - position));
        }
        solveSymmetric (gram, weights);
        double sum = 0.0;
        for (const double w : weights)
            sum += w;
        for (size_t j = 0; j < n; ++j)
            table[(size_t) (p - 1)][j] = static_cast<float> (weights[j] / sum);
    }
    return table;
}

// Designed when the program loads, so that no block builds it or waits for it.
alignas (16) const TapTable designedTruePeakTaps = designTruePeakTaps();

// The largest magnitude of the reconstruction from 16 to 15 samples back,
// from the newest history samples (oldest first): the two samples, the three
// points between them (each phase's taps against the samples) and, where one
// of the four points from 16 back is a crest, the vertex of the parabola
// through it and its neighbours (the crest of a tone lies between the points;
// the vertex is within 0.08 dB of it for every tone below half the rate).
// before is the last point of the previous sample, a quarter of a sample
// before the older one; it is replaced by this sample's last point. The
// result is exact whenever it is above floor, and at most floor otherwise.
float reconstructedPeak (const TapTable& taps, const float* recent, float& before, float floor) noexcept
{
    constexpr int n = LimiterState::truePeakTaps;
    constexpr int older = n - LimiterState::centring - 2; // 16 back
    static_assert (n % 8 == 0);
#if BREVALON_LIMITER_SSE2
    // Each phase in eight running sums (two sets of lanes), so that the
    // additions do not wait on each other.
    __m128 sums[3][2] {};
    for (int k = 0; k < n; k += 8)
    {
        const __m128 first = _mm_loadu_ps (recent + k);
        const __m128 second = _mm_loadu_ps (recent + k + 4);
        for (size_t p = 0; p < 3; ++p)
        {
            sums[p][0] = _mm_add_ps (sums[p][0], _mm_mul_ps (_mm_load_ps (taps[p].data() + k), first));
            sums[p][1] = _mm_add_ps (sums[p][1], _mm_mul_ps (_mm_load_ps (taps[p].data() + k + 4), second));
        }
    }
    // The lanes of each phase added up, the three points in one register: {p1, p2, p3, 0}.
    const __m128 s0 = _mm_add_ps (sums[0][0], sums[0][1]);
    const __m128 s1 = _mm_add_ps (sums[1][0], sums[1][1]);
    const __m128 s2 = _mm_add_ps (sums[2][0], sums[2][1]);
    const __m128 zero = _mm_setzero_ps();
    const __m128 low01 = _mm_add_ps (_mm_unpacklo_ps (s0, s1), _mm_unpackhi_ps (s0, s1)); // {a0+a2, b0+b2, a1+a3, b1+b3}
    const __m128 low23 = _mm_add_ps (_mm_unpacklo_ps (s2, zero), _mm_unpackhi_ps (s2, zero));
    const __m128 points = _mm_add_ps (_mm_movelh_ps (low01, low23), _mm_movehl_ps (low23, low01));

    // The centres {older, p1, p2, p3}, their left and right neighbours.
    const __m128 centres = _mm_move_ss (_mm_shuffle_ps (points, points, _MM_SHUFFLE (2, 1, 0, 3)), _mm_set_ss (recent[older]));
    const __m128 left = _mm_move_ss (_mm_shuffle_ps (centres, centres, _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (before));
    const __m128 right = _mm_add_ps (points, _mm_set_ps (recent[older + 1], 0.0f, 0.0f, 0.0f));
    before = _mm_cvtss_f32 (_mm_shuffle_ps (points, points, _MM_SHUFFLE (2, 2, 2, 2)));

    const __m128 sign = _mm_set1_ps (-0.0f);
    const auto magnitude = [sign] (__m128 x) { return _mm_andnot_ps (sign, x); };
    const auto largestLane = [] (__m128 x)
    {
        x = _mm_max_ps (x, _mm_movehl_ps (x, x));
        return _mm_cvtss_f32 (_mm_max_ss (x, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1))));
    };
    const __m128 size = magnitude (centres);
    const float plain = largestLane (_mm_max_ps (size, magnitude (right)));

    // A crest's vertex lies b + d^2 / (8 |curvature|) from the axis (b its
    // centre, d the difference of its neighbours): it rises above a level l
    // when d^2 > 8 |curvature| (l - |b|), which needs no division. Only then
    // (seldom) is it computed.
    const __m128 curvature = _mm_add_ps (_mm_sub_ps (left, _mm_add_ps (centres, centres)), right);
    const __m128 crest = _mm_and_ps (_mm_cmplt_ps (_mm_mul_ps (centres, curvature), zero),
                                     _mm_and_ps (_mm_cmpge_ps (size, magnitude (left)), _mm_cmpge_ps (size, magnitude (right))));
    const __m128 difference = _mm_sub_ps (left, right);
    const __m128 squared = _mm_mul_ps (difference, difference);
    const __m128 eightfold = _mm_mul_ps (_mm_set1_ps (8.0f), magnitude (curvature));
    const __m128 level = _mm_set1_ps (std::max (plain, floor));
    const __m128 above = _mm_and_ps (crest, _mm_cmpgt_ps (squared, _mm_mul_ps (eightfold, _mm_sub_ps (level, size))));
    if (_mm_movemask_ps (above) == 0)
        return plain;
    return std::max (plain, largestLane (_mm_and_ps (above, _mm_add_ps (size, _mm_div_ps (squared, eightfold)))));
#else
    float points[3] {};
    for (size_t p = 0; p < 3; ++p)
    {
        float sums[2][4] {};
        for (int k = 0; k < n; k += 8)
            for (int lane = 0; lane < 4; ++lane)
            {
                sums[0][lane] += taps[p][(size_t) (k + lane)] * recent[k + lane];
                sums[1][lane] += taps[p][(size_t) (k + 4 + lane)] * recent[k + 4 + lane];
            }
        points[p] = ((sums[0][0] + sums[1][0]) + (sums[0][2] + sums[1][2])) + ((sums[0][1] + sums[1][1]) + (sums[0][3] + sums[1][3]));
    }

    const float q[6] { before, recent[older], points[0], points[1], points[2], recent[older + 1] };
    before = points[2];
    (void) floor;
    float peak = 0.0f;
    for (int i = 1; i <= 4; ++i)
    {
        const float a = q[i - 1], b = q[i], c = q[i + 1];
        const float curvature = a - 2.0f * b + c;
        peak = std::max ({ peak, std::abs (b), std::abs (c) });
        if (b * curvature < 0.0f && std::abs (b) >= std::abs (a) && std::abs (b) >= std::abs (c))
            peak = std::max (peak, std::abs (b - (a - c) * (a - c) / (8.0f * curvature)));
    }
    return peak;
#endif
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
    lastPoint.assign ((size_t) outputs, 0.0f);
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
    std::fill (lastPoint.begin(), lastPoint.end(), 0.0f);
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
    const int channels = std::min ({ 2, state.delay.getNumChannels(), buffer.getNumChannels(), (int) state.history.size(),
                                     (int) state.lastPoint.size() });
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

    float lowest = 1.0f;      // the smallest applied gain of the block
    float outputPeak = 0.0f;

    const auto slot = [windowCapacity, &state] (int offset)
    {
        const int index = state.windowHead + offset;
        return index < windowCapacity ? index : index - windowCapacity;
    };

    // In chunks: the leveller runs through a chunk first, then the true peak
    // of each of its samples (which depend on nothing but the leveled signal,
    // so that the processor can work on several at once), then the gains.
    constexpr int chunk = LimiterState::chunkLength;
    for (int start = 0; start < samples; start += chunk)
    {
        const int count = std::min (chunk, samples - start);
        float leveled[2][chunk];
        float levellerGains[chunk];
        float truePeaks[chunk];
        const int firstPosition = state.historyPosition;

        for (int i = 0; i < count; ++i)
        {
            const int j = start + i;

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
            levellerGains[i] = state.levellerGain;

            // The leveled samples, into the history.
            const int position = state.historyPosition;
            for (int c = 0; c < channels; ++c)
            {
                const float v = data[c][j] * state.levellerGain;
                leveled[c][i] = v;
                auto& ring = state.history[(size_t) c];
                ring[(size_t) position] = v;
                ring[(size_t) position + LimiterState::historyLength] = v;
            }
            state.historyPosition = (position + 1) & (LimiterState::historyLength - 1);
        }

        // True peaks of the leveled signal, each from the newest samples at
        // its time (the history is long enough to hold them for a whole chunk).
        for (int i = 0; i < count; ++i)
        {
            const int position = (firstPosition + i) & (LimiterState::historyLength - 1);
            const int oldest = position + 1 + (LimiterState::historyLength - LimiterState::truePeakTaps);
            float truePeak = 0.0f;
            for (int c = 0; c < channels; ++c)
                truePeak = std::max (truePeak, reconstructedPeak (taps, state.history[(size_t) c].data() + oldest,
                                                                  state.lastPoint[(size_t) c], truePeakTarget));
            truePeaks[i] = truePeak;
        }

        for (int i = 0; i < count; ++i)
        {
            const int j = start + i;

            // The gain this sample needs, and the smallest over the window of
            // the last F + 1 samples.
            const float truePeak = truePeaks[i];
            const float needed = truePeak > truePeakTarget ? truePeakTarget / truePeak : 1.0f;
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
            auto& oldestGain = state.average[(size_t) state.averagePosition];
            state.averageSum += static_cast<double> (state.gain) - static_cast<double> (oldestGain);
            oldestGain = state.gain;
            state.averagePosition = state.averagePosition + 1 < averageLength ? state.averagePosition + 1 : 0;
            const float applied = std::min (1.0f, static_cast<float> (state.averageSum / averageLength));
            lowest = std::min (lowest, applied * levellerGains[i]);

            // Through the delay line.
            for (int c = 0; c < channels; ++c)
            {
                float* slotSample = state.delay.getWritePointer (c, state.writePosition);
                const float delayed = *slotSample;
                *slotSample = leveled[c][i];
                const float y = std::clamp (delayed * applied, -1.0f, 1.0f);
                data[c][j] = y;
                outputPeak = std::max (outputPeak, std::abs (y));
            }
            state.writePosition = state.writePosition + 1 < delayLength ? state.writePosition + 1 : 0;
        }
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
