// PITCH: a two-head delay-line pitch shifter. The input is written into the
// slot's 100 ms pitch ring; two heads half a grain apart move through it at the
// pitch ratio, each faded by a Hann window of its distance from the write
// position so the crossfade hides a head's jump. A feedback path, darkened by
// its own low-pass, feeds the shifted signal back into the ring.

#include "engine/effects/BlockEffects.h"

#include "engine/effects/WindowTables.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
// The ring at position p with linear interpolation towards the next sample.
float readAt (const float* ring, int length, float p) noexcept
{
    const int i = static_cast<int> (p);
    const float a = ring[i % length];
    return a + (p - static_cast<float> (i)) * (ring[(i + 1) % length] - a);
}

// p brought into 0 .. length (one step covers every position the heads reach).
float wrapInto (float p, float length) noexcept
{
    if (p >= length || p < 0.0f)
    {
        p = std::fmod (p, length);
        if (p < 0.0f)
            p += length;
        if (! (p < length))
            p = 0.0f;
    }
    return p;
}
} // namespace

void processPitch (PitchState& st, SlotDelayRing& ring, const BlockEffectInput& in, juce::AudioBuffer<float>& buffer,
                   int n) noexcept
{
    const int length = std::min (ring.length, ring.buffer.getNumSamples());
    if (length < 5 || ring.buffer.getNumChannels() < 2)
        return;

    const auto& v = in.values;
    const float semitones = std::round (48.0f * v[0] - 24.0f);
    const float cents = 200.0f * v[1] - 100.0f;
    const float feedback = std::min (0.92f * v[2], 0.92f);
    const float mix = in.on ? v[3] : 0.0f;
    const float grain = std::clamp (0.68f * v[4] + 0.12f, 0.12f, 0.8f);
    const float spread = 25.0f * v[5];
    const float toneCoefficient = std::clamp (v[6] * v[6], 0.004f, 1.0f);

    const double ratio = std::exp2 ((semitones + cents / 100.0f) / 12.0f);
    const float ratios[2] = { static_cast<float> (ratio * std::exp2 (-spread / 1200.0f)),
                              static_cast<float> (ratio * std::exp2 (spread / 1200.0f)) };

    const int channels = std::min (buffer.getNumChannels(), 2);
    float* const* data = buffer.getArrayOfWritePointers();
    float* const rings[2] = { ring.buffer.getWritePointer (0), ring.buffer.getWritePointer (1) };
    const float l = static_cast<float> (length);
    int w = std::clamp (static_cast<int> (ring.writePosition), 0, length - 1);

    if (mix <= 0.0f)
    {
        // The ring keeps recording and the heads keep moving; the feedback
        // path starts from silence when the effect comes in again.
        for (int c = 0; c < channels; ++c)
        {
            double p = std::fmod (static_cast<double> (st.phase[(size_t) c]) + n * static_cast<double> (ratios[c]), length);
            if (p < 0.0)
                p += length;
            st.phase[(size_t) c] = static_cast<float> (p) < l ? static_cast<float> (p) : 0.0f;
            st.feedback[(size_t) c] = 0.0f;
            st.tone[(size_t) c] = 0.0f;
        }
        for (int t = 0; t < n; ++t)
        {
            for (int c = 0; c < channels; ++c)
                rings[c][w] = data[c][t];
            if (++w >= length)
                w = 0;
        }
        ring.writePosition = w;
        return;
    }

    const float offset = grain * l;
    for (int t = 0; t < n; ++t)
    {
        const float writeAt = static_cast<float> (w);
        for (int c = 0; c < channels; ++c)
        {
            const float h = wrapInto (st.phase[(size_t) c] + ratios[c], l);
            st.phase[(size_t) c] = h;
            const float o = wrapInto (h + offset, l);

            // Distances of the heads behind the write position.
            float d1 = writeAt - h;
            if (d1 < 0.0f)
                d1 += l;
            float d2 = writeAt - o;
            if (d2 < 0.0f)
                d2 += l;
            float w1 = hannLookup (d1 / l);
            float w2 = hannLookup (d2 / l);
            const float sum = w1 + w2;
            if (sum > 1.0e-6f)
            {
                w1 /= sum;
                w2 /= sum;
            }

            const float y = w2 * readAt (rings[c], length, o) + w1 * readAt (rings[c], length, h);
            const float x = data[c][t];
            rings[c][w] = feedback * st.feedback[(size_t) c] + x;
            st.tone[(size_t) c] += (y - st.tone[(size_t) c]) * toneCoefficient;
            st.feedback[(size_t) c] = st.tone[(size_t) c];
            data[c][t] = (1.0f - mix) * x + mix * y;
        }
        if (++w >= length)
            w = 0;
    }
    ring.writePosition = w;
}
} // namespace brevalon::fxrack
