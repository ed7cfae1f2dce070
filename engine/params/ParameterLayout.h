#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevalon
{
// Every host parameter of one processor, in layout order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace brevalon
