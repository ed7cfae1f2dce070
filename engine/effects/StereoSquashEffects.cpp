// STEREO reshapes the image of the first two channels: a Haas delay on the
// right channel, mid/side width, mono bass and balance. SQUASH is a peak
// compressor-limiter whose gain follows (ceiling / peak)^ratio with separate
// attack and release, with parallel mix and output gain.

#include "engine/effects/BlockEffects.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
void processStereo (StereoState& st, SlotDelayRing& ring, const BlockEffectInput& in,
                    juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // The delay is limited to length - 2, so a ring shorter than two samples would give a negative
    // one.
    const int length = std::min (ring.length, ring.buffer.getNumSamples());
    if (! in.on || buffer.getNumChannels() < 2 || length < 2 || ring.buffer.getNumChannels() < 1)
        return;

    const auto& v = in.values;
    const double sr = in.sampleRate;
    // Width 1, at v[0] = 0.5, keeps the image; 0 folds it to mono and 2 doubles the side signal.
    const float width = 2.0f * v[0];
    const bool bassMono = v[1] > 0.0001f;
    // One-pole coefficient for a cutoff of 40 x 10^v[1] Hz, from about 40 Hz up to 400 Hz at full.
    const float bassCoefficient =
        bassMono ? std::clamp (static_cast<float> (1.0 - std::exp (-6.283185307179586 * 40.0 * std::pow (10.0, (double) v[1])
                                                                 / std::max (sr, 1.0))),
                               0.0f, 1.0f)
                 : 0.0f;
    // Full scale is 20 ms, 960 samples at 48 kHz.
    const double haas = std::round (sr * v[2] * 0.02);
    const int delay = haas > 0.0 ? static_cast<int> (std::min (haas, static_cast<double> (length - 2))) : 0;
    // Balance only attenuates the far side: v[3] = 0.75 gives 0.5, so left drops to 0.5 and right
    // stays at 1.
    const float balance = 2.0f * v[3] - 1.0f;
    const float leftGain = std::clamp (1.0f - std::max (balance, 0.0f), 0.0f, 1.0f);
    const float rightGain = std::clamp (1.0f + std::min (balance, 0.0f), 0.0f, 1.0f);

    float* const left = buffer.getWritePointer (0);
    float* const right = buffer.getWritePointer (1);
    float* const haasRing = ring.buffer.getWritePointer (0);
    int w = std::clamp (static_cast<int> (ring.writePosition), 0, length - 1);

    for (int t = 0; t < n; ++t)
    {
        const float l = left[t];
        float r = right[t];
        // Stored even when the delay is 0, so earlier samples are ready once it is raised.
        haasRing[w] = r;
        if (delay >= 1)
            r = haasRing[w >= delay ? w - delay : w - delay + length];
        if (++w >= length)
            w = 0;

        const float mid = 0.5f * (l + r);
        float side = width * 0.5f * (l - r);
        if (bassMono)
        {
            st.sideLowpass += bassCoefficient * (side - st.sideLowpass);
            // Removing the low part of the side signal leaves the bass equal in both channels,
            // before balance.
            side -= st.sideLowpass;
        }
        left[t] = leftGain * (mid + side);
        right[t] = rightGain * (mid - side);
    }
    ring.writePosition = w;
}

void processSquash (SquashState& st, const BlockEffectInput& in, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! in.on)
        return;

    const auto& v = in.values;
    const double sr = std::max (in.sampleRate, 1.0);
    const float outputGain = juce::Decibels::decibelsToGain (48.0f * v[5] - 24.0f);
    const float mix = v[2];
    // With no compressed signal in the mix only the output gain matters; the gain state is held
    // meanwhile.
    if (mix <= 0.0001f)
    {
        if (outputGain != 1.0f)
            buffer.applyGain (0, n, outputGain);
        return;
    }

    const float ceiling = juce::Decibels::decibelsToGain (48.0f * v[0] - 48.0f);
    // The time constant runs from 5 ms to 800 ms; the result is the share of the old gain kept per
    // sample.
    const float release = static_cast<float> (std::exp (-1.0 / (sr * 0.005 * std::pow (160.0, (double) v[1]))));
    // Zero makes the gain drop to its target within the same sample.
    const float attack =
        v[3] <= 0.0001f ? 0.0f
                        : static_cast<float> (std::exp (-1.0 / (sr * 0.001 * mapExponential (v[3], 0.05f, 200.0f))));
    const float ratio = v[4];

    const int channels = std::min (buffer.getNumChannels(), 2);
    float* const* data = buffer.getArrayOfWritePointers();
    float g = st.gain;

    for (int t = 0; t < n; ++t)
    {
        // One peak and one gain serve both channels, so compression does not shift the image.
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, std::abs (data[c][t]));

        // The ceiling lies between -48 and 0 dB and is above zero, so silence never reaches the
        // division.
        float target = peak > ceiling ? ceiling / peak : 1.0f;
        // With ceiling 0.25, peak 1 and ratio 0.5 the target is 0.5. Ratio 1 holds the peak at the
        // ceiling; ratio 0 leaves it alone.
        if (ratio < 1.0f)
            target = std::pow (target, ratio);
        // A falling gain uses the attack, a rising one the release.
        g = target + (g - target) * (target < g ? attack : release);

        for (int c = 0; c < channels; ++c)
        {
            const float x = data[c][t];
            data[c][t] = outputGain * ((1.0f - mix) * x + mix * x * g);
        }
    }
    st.gain = g;
}
} // namespace brevalon::fxrack
