// EQ: a low shelf, a peaking mid band and a high shelf after a "sub" section
// that, on a stereo pair, makes everything below its frequency mono and keeps
// it out of the bands (a plain low cut on a mono signal). Second-order
// sections with the Audio EQ Cookbook's coefficients, computed once per block
// and run in direct form I, whose memories stay meaningful when the
// coefficients move from block to block under modulation.

#include "engine/effects/BlockEffects.h"
#include "engine/effects/EqCoefficients.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
void processEq (EqState& st, const BlockEffectInput& in, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const double sr = in.sampleRate;
    if (! in.on || ! (sr > 0.0))
        return;

    const auto& v = in.values;
    const bool subOn = v[0] > 0.0001f;
    const float lowGain = 36.0f * v[2] - 18.0f;
    const float midGain = 36.0f * v[4] - 18.0f;
    const float highGain = 36.0f * v[7] - 18.0f;
    const auto flat = [] (float db) { return std::abs (db) <= 0.01f; };
    if (! subOn && flat (lowGain) && flat (midGain) && flat (highGain))
        return;

    const double shelfQ = 1.2 * v[8] + 0.4;
    const Biquad sub = subOn ? subHighPass (mapExponential (v[0], 20.0f, 300.0f), sr) : Biquad {};
    const Biquad low = shelf (false, 40.0 * std::pow (12.5, (double) v[1]), lowGain, shelfQ, sr);
    const Biquad mid = peak (200.0 * std::pow (30.0, (double) v[3]), midGain, mapExponential (v[5], 0.3f, 8.0f), sr);
    const Biquad high = shelf (true, mapExponential (v[6], 1500.0f, 16000.0f), highGain, shelfQ, sr);

    const int channels = std::min (buffer.getNumChannels(), 2);
    float* const* data = buffer.getArrayOfWritePointers();
    const bool monoSub = subOn && channels == 2;

    for (int t = 0; t < n; ++t)
    {
        const float in0 = data[0][t];
        const float in1 = channels > 1 ? data[1][t] : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            auto& m = st.sections[(size_t) c];
            float y = c == 0 ? in0 : in1;
            if (subOn)
                y = sub.run (m[0], y);
            y = low.run (m[1], y);
            y = mid.run (m[2], y);
            data[c][t] = high.run (m[3], y);
        }
        if (monoSub)
        {
            // Below the sub frequency both channels carry the mono sum.
            const float centre = 0.5f * (in0 + in1);
            const float below = centre - sub.run (st.mid, centre);
            data[0][t] += below;
            data[1][t] += below;
        }
    }
}
} // namespace brevalon::fxrack
