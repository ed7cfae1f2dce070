// SPECTRAL: a short-time Fourier effect on two analysis channels. 1024-sample
// Hann frames every 256 samples are shifted upwards by whole bins, blurred
// across frequency, gated, tilted, smeared over time ("comb-feedback") and
// resynthesised by overlap-add; wet and dry leave 1024 samples late.

#include "engine/effects/BlockEffects.h"

#include "engine/effects/WindowTables.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
using Spectral = SpectralState;

constexpr float twoPi = 6.28318530717958647692f;
constexpr float halfPi = 1.57079632679489661923f;
constexpr int frameMask = Spectral::frameLength - 1;
constexpr int ringMask = Spectral::ringLength - 1;
constexpr int lastBin = Spectral::binCount - 1;

float wrapPhase (float x) noexcept { return x - std::round (x / twoPi) * twoPi; }

struct SpectralSettings
{
    int shift = 0;
    float feedback = 0.85f;  // F: the smoothed magnitude's weight in the output
    float smoothing = 0.7225f; // A: the smoothing over time
    float mix = 0.0f;
    float blur = 0.0f;
    float gate = 0.0f;
    float tiltDb = 0.0f;
};

SpectralSettings spectralSettings (const BlockEffectInput& in) noexcept
{
    const auto& v = in.values;
    SpectralSettings s;
    s.shift = std::clamp (static_cast<int> (std::lround (128.0f * v[0])), 0, 128);
    s.feedback = std::min (0.85f + 0.35f * v[1], 1.0f);
    s.smoothing = std::min (0.7225f + 0.25f * v[1], 1.0f);
    s.mix = v[2];
    s.blur = v[3];
    s.gate = std::min (0.5f * v[4], 0.5f);
    s.tiltDb = 48.0f * v[5] - 24.0f;
    return s;
}

// One frame of one analysis channel: analysis of the input ring (oldest sample
// first), the magnitude stages, resynthesis and overlap-add; the first hop of
// the accumulator goes to the output FIFO when it has room.
void runFrame (Spectral& st, Spectral::Channel& c, const SpectralSettings& s, const juce::dsp::FFT& fft) noexcept
{
    const float* window = spectralWindow();
    float* work = c.work.data();

    for (int i = 0; i < Spectral::frameLength; ++i)
        work[i] = c.input[(size_t) ((st.inputWrite + i) & frameMask)] * window[i];
    fft.performRealOnlyForwardTransform (work, true);

    // Magnitudes and the frame's peak.
    float* magnitude = c.magnitude.data();
    float peak = 0.0f;
    for (int m = 0; m <= lastBin; ++m)
    {
        magnitude[m] = std::sqrt (work[2 * m] * work[2 * m] + work[2 * m + 1] * work[2 * m + 1]);
        peak = std::max (peak, magnitude[m]);
    }

    // Blur: passes of a three-bin average, each from the previous pass.
    if (s.blur > 0.0f)
    {
        const int passes = static_cast<int> (std::lround (7.0f * s.blur)) + 1;
        const float centre = 1.0f - 0.5f * s.blur;
        const float side = 0.25f * s.blur; // (B / 2) x the mean of the two neighbours
        float* from = magnitude;
        float* to = c.blur.data();
        for (int p = 0; p < passes; ++p)
        {
            for (int m = 0; m <= lastBin; ++m)
                to[m] = centre * from[m] + side * (from[std::max (m - 1, 0)] + from[std::min (m + 1, lastBin)]);
            std::swap (from, to);
        }
        if (from != magnitude)
            std::copy (from, from + Spectral::binCount, magnitude);
    }

    // Gate: bins well below the frame's peak fall away; rising gains take
    // effect at once, falling ones glide.
    const float threshold = peak * s.gate;
    if (threshold > 1.0e-9f)
    {
        const float half = 0.5f * threshold;
        for (int m = 0; m <= lastBin; ++m)
        {
            float g = std::clamp ((magnitude[m] - half) / half, 0.0f, 1.0f);
            if (! (g > c.gate[(size_t) m]))
                g = 0.6f * c.gate[(size_t) m] + 0.4f * g;
            c.gate[(size_t) m] = g;
            magnitude[m] *= g;
        }
    }
    else
    {
        c.gate.fill (1.0f);
    }

    // Tilt: -T dB at 0 Hz rising linearly in dB to +T dB at half the rate.
    if (std::abs (s.tiltDb) > 0.01f)
        for (int m = 0; m <= lastBin; ++m)
            magnitude[m] *= juce::Decibels::decibelsToGain ((2.0f * static_cast<float> (m) / 512.0f - 1.0f) * s.tiltDb);

    // Phase advance of each bin over the hop, around its expected m x pi / 2.
    for (int m = 0; m <= lastBin; ++m)
    {
        const float phase = std::atan2 (work[2 * m + 1], work[2 * m]);
        const float expected = static_cast<float> (m) * halfPi;
        c.advance[(size_t) m] = wrapPhase (phase - c.previousPhase[(size_t) m] - expected) + expected;
        c.previousPhase[(size_t) m] = phase;
    }

    // Resynthesis: shifted bins, smoothed over time.
    const float a = s.smoothing;
    const float f = s.feedback;
    for (int m = 0; m <= lastBin; ++m)
    {
        const int source = m - s.shift;
        float sourceMagnitude = 0.0f;
        float k = 0.0f;
        if (source < 0)
        {
            k = static_cast<float> (m) * halfPi + c.advance[0];
        }
        else
        {
            const int b = std::min (source, lastBin);
            sourceMagnitude = magnitude[b];
            k = static_cast<float> (m - b) * halfPi + c.advance[(size_t) b];
        }

        auto& smoothed = c.smoothedMagnitude[(size_t) m];
        auto& advance = c.smoothedAdvance[(size_t) m];
        if (c.primed)
        {
            smoothed = (1.0f - a) * sourceMagnitude + a * smoothed;
            advance += wrapPhase (k - advance) * (1.0f - a);
        }
        else
        {
            smoothed = sourceMagnitude;
            advance = k;
        }

        const float r = f * smoothed + (1.0f - f) * sourceMagnitude;
        auto& synthesis = c.synthesisPhase[(size_t) m];
        synthesis = wrapPhase (k * (1.0f - f) + synthesis + advance * f);
        work[2 * m] = r * std::cos (synthesis);
        work[2 * m + 1] = (m == 0 || m == lastBin) ? 0.0f : r * std::sin (synthesis);
    }
    c.primed = true;

    // The inverse includes the 1 / 1024 scaling; Hann synthesis at 75 % overlap
    // sums to 1.5, hence the 2/3.
    fft.performRealOnlyInverseTransform (work);
    constexpr float overlapGain = 2.0f / 3.0f;
    for (int i = 0; i < Spectral::frameLength; ++i)
        c.accumulator[(size_t) i] += work[i] * window[i] * overlapGain;

    if (st.outputCount < Spectral::ringLength)
        for (int i = 0; i < Spectral::hopLength; ++i)
            c.output[(size_t) ((st.outputWrite + i) & ringMask)] = c.accumulator[(size_t) i];
    std::copy (c.accumulator.begin() + Spectral::hopLength, c.accumulator.end(), c.accumulator.begin());
    std::fill (c.accumulator.end() - Spectral::hopLength, c.accumulator.end(), 0.0f);
}
} // namespace

void processSpectral (SpectralState& st, const BlockEffectInput& in, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! in.on)
    {
        st.reset();
        return;
    }
    if (in.fft == nullptr || in.fft->getSize() != Spectral::frameLength || buffer.getNumChannels() == 0)
        return;

    const SpectralSettings s = spectralSettings (in);
    st.pristine = false;
    float* const left = buffer.getWritePointer (0);
    float* const right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    auto& c0 = st.channels[0];
    auto& c1 = st.channels[1];

    for (int t = 0; t < n; ++t)
    {
        const float a = left[t];
        const float b = right != nullptr ? right[t] : a;

        c0.dry[(size_t) st.dryWrite] = a;
        c1.dry[(size_t) st.dryWrite] = b;
        st.dryWrite = (st.dryWrite + 1) & ringMask;

        float wet0 = 0.0f, wet1 = 0.0f, dry0 = 0.0f, dry1 = 0.0f;
        if (st.outputCount >= 1)
        {
            wet0 = c0.output[(size_t) st.outputRead];
            wet1 = c1.output[(size_t) st.outputRead];
            dry0 = c0.dry[(size_t) st.dryRead];
            dry1 = c1.dry[(size_t) st.dryRead];
            st.outputRead = (st.outputRead + 1) & ringMask;
            st.dryRead = (st.dryRead + 1) & ringMask;
            --st.outputCount;
        }

        c0.input[(size_t) st.inputWrite] = a;
        c1.input[(size_t) st.inputWrite] = b;
        st.inputWrite = (st.inputWrite + 1) & frameMask;
        const bool full = st.fillCount >= Spectral::frameLength - 1;
        st.fillCount = std::min (st.fillCount + 1, Spectral::frameLength);
        ++st.hopCounter;
        if (full && st.hopCounter >= Spectral::hopLength)
        {
            st.hopCounter = 0;
            runFrame (st, c0, s, *in.fft);
            runFrame (st, c1, s, *in.fft);
            st.outputWrite = (st.outputWrite + Spectral::hopLength) & ringMask;
            st.outputCount = std::min (st.outputCount + Spectral::hopLength, Spectral::ringLength);
        }

        left[t] = s.mix * wet0 + (1.0f - s.mix) * dry0;
        if (right != nullptr)
            right[t] = s.mix * wet1 + (1.0f - s.mix) * dry1;
    }
}
} // namespace brevalon::fxrack
