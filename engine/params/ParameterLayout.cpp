#include "engine/params/ParameterLayout.h"

namespace brevalon
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
    return layout;
}
} // namespace brevalon
