// DRIVE: a waveshaper with a per-sample drive amount, input bias with DC
// blocking, an input low cut, a tone low-pass, sag that lowers the drive on
// loud passages, a stereo offset, interpolated oversampling and an automatic
// gain that keeps the output as loud as the input.

#include "engine/effects/BlockEffects.h"

#include "engine/voice/dsp/DriveKernels.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;

float unitOf (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// 1 - exp(-2 pi f / sr) of a one-pole filter at f Hz.
float onePole (double hz, double sr) noexcept { return static_cast<float> (1.0 - std::exp (-twoPi * hz / sr)); }

// 1 - exp(-1 / (sr x seconds)) of a follower with that time constant.
float follower (double seconds, double sr) noexcept { return static_cast<float> (1.0 - std::exp (-1.0 / (sr * seconds))); }

struct DriveSettings
{
    int shape = 0;
    float mix = 0.0f;
    bool toneOn = false;
    float toneCoefficient = 1.0f;
    float outputGain = 1.0f;
    float bias = 0.0f;
    float lowCutCoefficient = 0.0f;
    float sag = 0.0f;
    float stereo = 0.0f;
    int oversampling = 1;
    float gainPerDrive = 30.0f; // g(h) = 1 + gainPerDrive x h
    float sagCoefficient = 0.0f;
    float energyCoefficient = 0.0f;
    float fallCoefficient = 0.0f; // the gain towards a lower target (3 ms)
    float riseCoefficient = 0.0f; // towards a higher one (50 ms)
    int silenceHold = 1;
};

DriveSettings driveSettings (const BlockEffectInput& in) noexcept
{
    const auto& v = in.values;
    const double sr = std::max (1.0, in.sampleRate);
    DriveSettings s;
    s.shape = std::clamp (static_cast<int> (std::floor (v[1] * 5.0f)), 0, 4);
    s.mix = v[2];
    s.toneOn = v[3] < 0.999f;
    s.toneCoefficient = s.toneOn ? onePole (350.0 * std::pow (57.142857, (double) v[3]), sr) : 1.0f;
    s.outputGain = juce::Decibels::decibelsToGain (24.0f * v[4] - 12.0f);
    s.bias = 0.5f * v[5] - 0.25f;
    s.lowCutCoefficient = v[6] > 0.001f ? onePole (20.0 * std::pow (30.0, (double) v[6]), sr) : 0.0f;
    s.sag = v[7];
    s.stereo = v[8];
    s.oversampling = in.oversampling >= 4 ? 4 : (in.oversampling >= 2 ? 2 : 1);
    s.gainPerDrive = s.shape == 1 ? 11.0f : 30.0f;
    s.sagCoefficient = follower (0.012, sr);
    s.energyCoefficient = follower (0.04, sr);
    s.fallCoefficient = follower (0.003, sr);
    s.riseCoefficient = follower (0.05, sr);
    s.silenceHold = std::max (1, static_cast<int> (std::lround (sr * 0.02)));
    return s;
}

// The drive amount of sample t: the raw value plus that sample's modulation.
float driveAt (const BlockEffectInput& in, int t) noexcept
{
    float m = in.driveBlockModulation;
    if (in.driveModulation != nullptr && t < in.driveModulationLength)
        m = in.driveModulation[t];
    return unitOf (in.driveRaw + (std::isfinite (m) ? m : 0.0f));
}

// The shaped value of u, averaged over n points on the line from the previous
// shaper input p (n = 1: the curve at u itself).
float shapeInterpolated (int shape, float gain, float p, float u, int n) noexcept
{
    if (n == 1)
        return driveShape (shape, gain, u);
    const float d = u - p;
    float sum = 0.0f;
    for (int k = 1; k <= n; ++k)
        sum += driveShape (shape, gain, p + d * static_cast<float> (k) / static_cast<float> (n));
    return sum / static_cast<float> (n);
}
} // namespace

void processDrive (DriveState& st, const BlockEffectInput& in, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! in.on)
    {
        st.resetAutomaticGain();
        return;
    }

    const DriveSettings s = driveSettings (in);
    const int channels = buffer.getNumChannels();
    float* const* data = buffer.getArrayOfWritePointers();

    for (int t = 0; t < n; ++t)
    {
        const float drive = driveAt (in, t);
        float dryEnergy = 0.0f;
        float wetEnergy = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto c = static_cast<std::size_t> (std::min (ch, 1));
            const float x = data[ch][t];
            float h = drive;

            if (s.sag > 0.0f)
            {
                st.sag[c] += (std::abs (x) - st.sag[c]) * s.sagCoefficient;
                h *= 1.0f - 0.65f * s.sag * std::clamp (1.4f * st.sag[c], 0.0f, 1.0f);
            }
            if (s.stereo > 0.0f && c == 1)
                h *= 1.0f - 0.5f * s.stereo;

            float u = x;
            if (s.lowCutCoefficient > 0.0f)
            {
                st.lowCut[c] += (x - st.lowCut[c]) * s.lowCutCoefficient;
                u = x - st.lowCut[c];
            }
            u += s.bias;

            float w = x;
            if (h > 0.001f)
                w = shapeInterpolated (s.shape, 1.0f + s.gainPerDrive * h, st.previousInput[c], u, s.oversampling);

            if (s.bias != 0.0f)
            {
                const float y = w - st.dcIn[c] + 0.9995f * st.dcOut[c];
                st.dcIn[c] = w;
                st.dcOut[c] = y;
                w = y;
            }

            st.tone[c] += (w - st.tone[c]) * s.toneCoefficient;
            if (s.toneOn)
                w = st.tone[c];

            const float out = x + (w - x) * s.mix;
            data[ch][t] = out;
            st.previousInput[c] = u;
            dryEnergy += x * x;
            wetEnergy += out * out;
        }

        // The automatic gain follows the ratio of the dry and wet energies.
        if (dryEnergy > 1.0e-12f && wetEnergy > 1.0e-12f)
        {
            st.silentSamples = 0;
            if (! st.primed)
            {
                st.dryTracker = dryEnergy;
                st.wetTracker = wetEnergy;
                st.gain = std::clamp (std::sqrt (dryEnergy / wetEnergy), 0.05f, 4.0f);
                st.primed = true;
            }
            else
            {
                st.wetTracker += (wetEnergy - st.wetTracker) * s.energyCoefficient;
                st.dryTracker += (dryEnergy - st.dryTracker) * s.energyCoefficient;
                const float target = std::clamp (std::sqrt (st.dryTracker / std::max (st.wetTracker, 1.0e-12f)), 0.05f, 4.0f);
                st.gain += (target - st.gain) * (target < st.gain ? s.fallCoefficient : s.riseCoefficient);
            }
        }
        else if (++st.silentSamples >= s.silenceHold)
        {
            st.gain = 1.0f;
            st.dryTracker = st.wetTracker = 0.0f;
            st.primed = false;
        }

        for (int ch = 0; ch < channels; ++ch)
            data[ch][t] *= st.gain;
    }

    // The silence counter stops growing once it has done its work.
    st.silentSamples = std::min (st.silentSamples, s.silenceHold);

    if (s.outputGain != 1.0f)
        buffer.applyGain (0, n, s.outputGain);
}
} // namespace brevalon::fxrack
