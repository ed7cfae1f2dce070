/*
 * Builds a real AudioProcessorValueTreeState from a list of IDs and defaults, so that tests can
 * set and read normalised values by ID.
 */
#pragma once

#include "support/ParameterOnlyProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace brevalon::test
{
// A parameter tree "PARAMS" holding 0..1 parameters with the given IDs and
// default values.
struct ParameterTree
{
    explicit ParameterTree (const std::vector<std::pair<juce::String, float>>& parameters)
        : tree (processor, nullptr, "PARAMS", makeLayout (parameters))
    {
    }

    // Sets a parameter's normalised value.
    void set (const juce::String& id, float value)
    {
        // An unknown ID is ignored here, so a misspelt one changes nothing.
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    float get (const juce::String& id) const
    {
        auto* parameter = tree.getParameter (id);
        // -1 lies outside the 0..1 range, so an unknown ID cannot be mistaken for a value.
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    // Must stay declared before tree: members are built in declaration order, and the tree's
    // constructor takes this processor by reference.
    ParameterOnlyProcessor processor;
    juce::AudioProcessorValueTreeState tree;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (
        const std::vector<std::pair<juce::String, float>>& parameters)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& [id, value] : parameters)
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), value));

        return layout;
    }
};
} // namespace brevalon::test
