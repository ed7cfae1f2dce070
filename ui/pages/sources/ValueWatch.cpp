/*
 * Keeps two parallel vectors, pointers to the tree's values and the values last read, which grow
 * together so that one index fits both.
 */
#include "ui/pages/sources/ValueWatch.h"

namespace brevalon
{
bool ValueWatch::add (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    auto* value = tree.getRawParameterValue (parameterId);
    if (value == nullptr)
        return false;
    values.push_back (value);
    seen.push_back (value->load (std::memory_order_relaxed));
    return true;
}

bool ValueWatch::changed()
{
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float now = values[i]->load (std::memory_order_relaxed);
        // The loop goes on after the first difference; a moved value left unstored would be
        // reported again on the next call.
        if (now != seen[i])
        {
            seen[i] = now;
            any = true;
        }
    }
    return any;
}
} // namespace brevalon
