// What the canvases show of the playing notes: the LFO playhead and the
// tracker inputs of the sounding voices, read from the processor's display
// snapshot (relaxed atomics; a value torn by a refresh shows for one frame).

#include "engine/params/LiveValue.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // A choice parameter's index among count choices (0 when missing).
    int choiceOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id, int count)
    {
        auto* p = state.getParameter (id);
        if (p == nullptr)
            return 0;
        // The value is normalised, so with 5 choices 0.75 gives floor (3.75) = 3. A full 1.0 would
        // give 5, which the min holds at 4, the last index.
        const float v = juce::jlimit (0.0f, 1.0f, params::finiteOr (p->getValue(), 0.0f));
        return std::min (count - 1, (int) std::floor (v * (float) count));
    }
} // namespace

float ModulatorPanel::lfoDisplayPhase (int lfo)
{
    if (lfo < 1)
        return -1.0f;
    // LFO numbers start at 1 and the array at 0. Numbers above 6 have no published phase here and
    // read 0.
    const float published = lfo <= 6 ? processor.lfoDisplayPhases[(size_t) lfo - 1].load (std::memory_order_relaxed) : 0.0f;
    const float phase = phaseSmoother.follow (published, lfo, true);
    const juce::String prefix = "lfo" + juce::String (lfo);
    constexpr int oneShot = 3;
    // A one-shot is clamped instead of wrapped, so a finished run at 1.0 stays at the right edge.
    // The wrap below would send it back to 0.
    if (choiceOf (state, prefix + "-trigger", 5) == oneShot)
        return juce::jlimit (0.0f, 1.0f, phase);
    auto* offset = state.getParameter (prefix + "-phase");
    const float shifted = phase - (offset != nullptr ? params::finiteOr (offset->getValue(), 0.0f) : 0.0f);
    // Taking off the floor wraps a negative result into the cycle: phase 0.1 less offset 0.3 is
    // -0.2, which becomes 0.8.
    return shifted - std::floor (shifted);
}

int ModulatorPanel::trackerVoiceValues (int tracker, float* out, int capacity) const
{
    if (tracker <= 0 || capacity <= 0 || out == nullptr)
        return 0;
    const int source = choiceOf (state, "track" + juce::String (tracker) + "-source", 5);
    const auto& display = processor.display;
    // The smallest of the three bounds the loop, so count can never pass the capacity of out.
    const int voices = std::min ({ (int) display.count.load (std::memory_order_relaxed), capacity, (int) liveVoiceCount });
    int count = 0;
    for (int v = 0; v < voices; ++v)
    {
        const auto i = (size_t) v;
        float value = 0.0f;
        switch (source)
        {
            case 0: value = display.keys[i].load (std::memory_order_relaxed); break;
            case 1: value = display.velocities[i].load (std::memory_order_relaxed); break;
            case 2: value = display.releaseVelocities[i].load (std::memory_order_relaxed); break;
            case 3: value = display.sounding[i].load (std::memory_order_relaxed) ? 1.0f : 0.0f; break;
            default: value = display.sounding[i].load (std::memory_order_relaxed) ? 0.0f : 1.0f; break;
        }
        // The last two sources already yield exactly 0 or 1, so only the continuous ones need
        // limiting.
        if (source <= 2)
            value = juce::jlimit (0.0f, 1.0f, params::finiteOr (value, 0.0f));
        // Voices within 0.0001 of a value already written share its entry, so the result can be
        // smaller than the number of voices.
        bool seen = false;
        for (int j = 0; j < count && ! seen; ++j)
            seen = std::abs (out[j] - value) <= 0.0001f;
        if (! seen)
            out[count++] = value;
    }
    return count;
}
} // namespace brevalon
