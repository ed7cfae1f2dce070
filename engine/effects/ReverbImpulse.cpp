/*
 * Synthesises reverb impulses from a size and a damping, and passes finished ones between threads
 * through a slot guarded by one atomic state. A poster claims the slot, fills it and marks it
 * full; a taker claims a full slot, moves the impulse out and marks it empty. The buffer and rate
 * are touched only between such a claim and its release. The caches record requested and built
 * values for each slot.
 */
#include "engine/effects/ReverbImpulse.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace brevalon
{
namespace reverbir
{
namespace
{
double clampUnit (double x) noexcept
{
    // NaN fails the first comparison and becomes 0.
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

double effectiveRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
}

// The impulse's noise: a 48-bit linear congruential generator, one stream for
// both channels.
struct ImpulseNoise
{
    // Each synthesis starts from this same state, so equal settings and rates give the same
    // impulse.
    std::uint64_t state = 91886030u;

    float next() noexcept
    {
        constexpr std::uint64_t mask = (std::uint64_t { 1 } << 48) - 1;
        state = (state * 25214903917ull + 11u) & mask;
        // Bits 16 to 47 of the state become a fraction from 0 to below 1; the limit keeps the
        // result below 1 after rounding to float.
        const double r = static_cast<double> (static_cast<std::uint32_t> (state >> 16)) * (1.0 / 4294967296.0);
        return static_cast<float> (2.0 * std::min (r, 0.9999999) - 1.0);
    }
};
} // namespace

float quantise (float x) noexcept
{
    // Nearby requests share a step: 0.51 x 48 = 24.48 rounds to 24 and gives 0.5.
    return static_cast<float> (std::round (clampUnit (x) * 48.0) / 48.0);
}

int impulseLength (float size, double sampleRate) noexcept
{
    const double sr = effectiveRate (sampleRate);
    // Size 0 lasts 0.15 s and size 1 lasts 6 s, or 7200 and 288000 samples at 48 kHz.
    const double length = std::ceil (0.15 * std::pow (40.0, clampUnit (size)) * sr);
    return static_cast<int> (std::max (64.0, length));
}

void synthesiseImpulse (juce::AudioBuffer<float>& buffer, float size, float damping, double sampleRate)
{
    const double sr = effectiveRate (sampleRate);
    const int length = impulseLength (size, sr);
    const int start = std::min (static_cast<int> (std::round (0.008 * sr)), length - 1);
    buffer.setSize (2, length, false, false, false);
    buffer.clear();

    // The envelope falls by 60 dB over the tail; the low-pass closes as it does.
    const double decay = std::exp (-6.9077554 / std::max (1, length - start));
    const double u = clampUnit (damping);
    // Damping 0 holds the coefficient at 0.12 throughout; damping 1 moves it from 0.47 towards
    // 0.995.
    const double c0 = 0.12 + 0.35 * u;
    const double c1 = std::clamp (c0 + 0.6 * u, 0.0, 0.995);

    // The second channel continues the same stream, so its noise differs from the first's.
    ImpulseNoise noise;
    for (int channel = 0; channel < 2; ++channel)
    {
        float* data = buffer.getWritePointer (channel);
        double envelope = 1.0;
        double state = 0.0;
        for (int j = start; j < length; ++j)
        {
            envelope *= decay;
            const double c = c0 + (1.0 - envelope) * (c1 - c0);
            // The state holds the signal before the envelope, so the decay is applied once and not
            // fed back through the filter.
            state = noise.next() * (1.0 - c) + c * state;
            data[j] = static_cast<float> (envelope * state);
        }
    }

    // The last 20 ms fade to 0.
    const int fade = std::min (static_cast<int> (0.02 * sr), length / 4);
    for (int channel = 0; channel < 2; ++channel)
    {
        float* data = buffer.getWritePointer (channel);
        // k counts back from the end, so the last sample is multiplied by exactly 0.
        for (int k = 0; k < fade; ++k)
            data[length - 1 - k] *= static_cast<float> (k) / static_cast<float> (fade);
    }
}

void processSilentBlock (juce::AudioBuffer<float>& silence, bool& cleared, juce::dsp::Convolution& engine) noexcept
{
    if (! cleared)
    {
        silence.clear();
        cleared = true;
    }
    juce::dsp::AudioBlock<float> block (silence);
    engine.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace reverbir

//==============================================================================
void ImpulseHandover::post (juce::AudioBuffer<float>&& impulse, double sampleRate)
{
    // The audio thread holds the slot only while it moves a buffer out.
    for (;;)
    {
        // An empty or a full slot can be claimed; a failed exchange, even a spurious one, reads
        // the state again.
        int current = state.load (std::memory_order_acquire);
        if (current != taking && current != writing
            && state.compare_exchange_weak (current, writing, std::memory_order_acq_rel))
            break;
        std::this_thread::yield();
    }
    buffer = std::move (impulse); // an impulse not taken yet goes here
    rate = sampleRate;
    // The release store publishes the buffer and rate to the thread whose exchange in take sees
    // full.
    state.store (full, std::memory_order_release);
}

bool ImpulseHandover::take (juce::AudioBuffer<float>& impulse, double& sampleRate) noexcept
{
    int expected = full;
    // The strong form matters because there is no retry: a spurious failure would report that no
    // impulse waits.
    if (! state.compare_exchange_strong (expected, taking, std::memory_order_acq_rel))
        return false;
    impulse = std::move (buffer);
    sampleRate = rate;
    state.store (empty, std::memory_order_release);
    return true;
}

void ImpulseHandover::discard() noexcept
{
    // Going through take keeps to the slot's claim order; the local buffer frees the impulse on
    // return.
    juce::AudioBuffer<float> dropped;
    double droppedRate = 0.0;
    take (dropped, droppedRate);
}

void ImpulseCaches::invalidate() noexcept
{
    // quantise returns 0..1, so -1 can never match a real request.
    for (auto* values : { &requestedSize, &requestedDamping, &builtSize, &builtDamping })
        for (auto& value : *values)
            value.store (-1.0f, std::memory_order_relaxed);
}
} // namespace brevalon
