#include "ui/shared/FilterCaptions.h"

#include "engine/voice/dsp/FilterModels.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace brevalon
{
namespace
{
    // The captions read filter 2, 3 or 4, and filter 1 for any other number.
    int captionedFilter (int filter)
    {
        return filter >= 2 && filter <= 4 ? filter : 1;
    }

    // The parameter's value as the parameter itself holds it. Not the tree's
    // raw value: the tree updates that in a listener of its own, which a
    // parameter calls after the later-added listeners, so a control following
    // the type parameter would otherwise read the model it had before.
    std::optional<float> valueOf (juce::AudioProcessorValueTreeState& state, int filter, const char* control)
    {
        auto* parameter = state.getParameter (filterParameterId (captionedFilter (filter), control));
        if (parameter == nullptr)
            return std::nullopt;
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    float unit (float value)
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }
} // namespace

juce::String filterParameterId (int filter, const char* control)
{
    const juce::String name (control);
    if (filter != 1)
        return "filter" + juce::String (filter) + "-" + name;
    if (name == "cutoff" || name == "res")
        return name;
    return "filter-" + name;
}

int filterModelFamily (int model)
{
    if (model < 0)
        return 0;
    return (int) filters::modelAt (model).family;
}

int filterModelIndex (int filter, juce::AudioProcessorValueTreeState& state)
{
    const auto type = valueOf (state, filter, "type");
    if (! type)
        return -1;
    return std::min ((int) (unit (*type) * (float) filterModelCount), filterModelCount - 1);
}

juce::String filterCutoffVowelText (int filter, juce::AudioProcessorValueTreeState& state)
{
    const auto cutoff = valueOf (state, filter, "cutoff");
    const int model = filterModelIndex (filter, state);
    if (! cutoff || model < 0 || filters::modelAt (model).kind != 2)
        return {};

    static const char* const vowels[] = { "U", "O", "A", "E", "I" };
    const float a = juce::jlimit (0.0f, 4.0f, unit (*cutoff) * 5.0f - 0.5f);
    const int nearest = juce::roundToInt (a);
    if (std::abs (a - (float) nearest) < 0.15f)
        return vowels[nearest];
    const int below = juce::jlimit (0, 3, (int) a);
    return juce::String (vowels[below]) + juce::String::fromUTF8 (" \xc2\xb7 ") + vowels[below + 1];
}

juce::String filterAmountLabel (int filter, juce::AudioProcessorValueTreeState& state)
{
    const int model = filterModelIndex (filter, state);
    if (model < 0)
        return {};
    return juce::String::fromUTF8 (filters::modelAt (model).knobLabel);
}
} // namespace brevalon
