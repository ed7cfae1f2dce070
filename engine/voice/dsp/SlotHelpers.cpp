/*
 * Turns normalised control values into ranges, pan gains, effect numbers and parameter IDs, and
 * runs two in-place audio passes. The mappings hold no state and limit their input first, so
 * out-of-range values land on an end of the range. The audio passes keep their memory in objects
 * the caller passes in: the slot's ring and low-cut state, or the two filters. Consecutive blocks
 * must therefore come in order with the same objects for the sound to continue without a jump.
 */
#include "engine/voice/dsp/SlotHelpers.h"

#include "engine/effects/FxSlotState.h"
#include "engine/params/ParameterTables.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::clampUnit;

// Equal steps of t multiply the result by equal factors: 20 to 20000 at t = 0.5 gives about 632.
// lo must not be zero, and hi needs the same sign.
float mapExponential (float t, float lo, float hi) noexcept
{
    return lo * std::pow (hi / lo, clampUnit (t));
}

namespace kernels
{
float lerpClamped (float t, float a, float b) noexcept
{
    return a + (b - a) * clampUnit (t);
}

PanGains equalPowerPan (float p) noexcept
{
    if (p == 0.0f)
        return { 1.0f, 1.0f };

    // NaN is replaced first because std::clamp would pass it through.
    const auto clamped = std::isnan (p) ? 0.0f : std::clamp (p, -1.0f, 1.0f);
    const auto a = (clamped + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    return { juce::MathConstants<float>::sqrt2 * std::cos (a), juce::MathConstants<float>::sqrt2 * std::sin (a) };
}
} // namespace kernels

namespace fxrack
{
int effectFromValue (float v) noexcept
{
    if (! (v >= 0.0f)) // negative or NaN
        return 0;
    // Limiting v before the cast keeps it within int range even for infinity. 0.5 gives 13, while
    // 1.0 gives 26 and needs the outer limit of 25.
    return std::min (static_cast<int> (std::min (v, 1.0f) * 26.0f), 25);
}

const char* slotParameterId (int slot, int type, int i) noexcept
{
    if (slot < 0 || slot >= slotCount || type <= 0 || type >= effectTypeCount)
        return nullptr;
    if (i < 0 || i >= parameterCount (type))
        return nullptr;
    // A slot's row holds the parameters of its types end to end, so the type's offset plus i finds
    // the entry.
    return slotParameterIdTable[slot][parameterOffset (type) + i];
}

void preDelay (FxSlotState& slot, juce::AudioBuffer<float>& buffer, int numSamples, int delaySamples,
               float lowCut) noexcept
{
    auto& ring = slot.rings[FxSlotState::preDelayRing];
    const auto length = std::min (ring.length, ring.buffer.getNumSamples());
    const auto channels = std::min ({ buffer.getNumChannels(), ring.buffer.getNumChannels(), 2 });

    if (channels <= 0 || length < 2)
        return;

    const auto n = std::clamp (numSamples, 0, buffer.getNumSamples());
    // A delay of the full length would read the cell just written, which is no delay at all.
    const auto d = std::clamp (delaySamples, 0, length - 1);
    const auto start = std::clamp (static_cast<int> (ring.writePosition), 0, length - 1);

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        float* stored = ring.buffer.getWritePointer (ch);
        auto& state = slot.preDelayLowCut[static_cast<std::size_t> (ch)];
        // Both channels start at the same position; the shared one moves only after the loop.
        auto w = start;
        for (int i = 0; i < n; ++i)
        {
            const auto input = data[i];
            stored[w] = input;

            auto signal = input;
            // With length 8, w = 2 and d = 5 the read wraps to cell 5.
            if (d > 0)
                signal = stored[w >= d ? w - d : w - d + length];

            if (lowCut > 0.0f)
            {
                // The state follows the low frequencies, and subtracting it leaves the highs. The
                // ring keeps the unfiltered input.
                state += lowCut * (signal - state);
                signal -= state;
            }

            data[i] = signal;
            if (++w == length)
                w = 0;
        }
    }

    ring.writePosition = static_cast<std::int32_t> ((start + n) % length);
    buffer.setNotClear();
}
} // namespace fxrack

namespace masterchain
{
namespace
{
void runFilter (juce::dsp::IIR::Filter<float>& filter, juce::AudioBuffer<float>& buffer, int channel,
                int numSamples) noexcept
{
    if (filter.coefficients == nullptr)
        return;

    // The block points at this one channel's samples, so filtering writes straight into the
    // buffer.
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers() + channel, 1,
                                        static_cast<std::size_t> (numSamples));
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    // State values of magnitude at most 1e-8 become 0.
    filter.snapToZero();
}
} // namespace

void runFilterPair (juce::AudioBuffer<float>& buffer, int numSamples, juce::dsp::IIR::Filter<float>& first,
                    juce::dsp::IIR::Filter<float>& second) noexcept
{
    const auto channels = std::min (buffer.getNumChannels(), 2);
    const auto n = std::clamp (numSamples, 0, buffer.getNumSamples());

    if (channels <= 0 || n <= 0)
        return;

    runFilter (first, buffer, 0, n);
    // With a mono buffer the second filter does not run and its state stays as it was.
    if (channels > 1)
        runFilter (second, buffer, 1, n);

    buffer.setNotClear();
}

void runFilterPair (juce::dsp::IIR::Filter<float>& first, juce::dsp::IIR::Filter<float>& second,
                    juce::AudioBuffer<float>& buffer) noexcept
{
    runFilterPair (buffer, buffer.getNumSamples(), first, second);
}
} // namespace masterchain
} // namespace brevalon
