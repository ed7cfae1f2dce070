#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The texts and numbers that filter controls show about the filter model a
// filter runs: its family, its index, the vowel its cutoff sets on the formant
// model and the caption of its amount control. Filters are numbered 1 to 4 (4
// is the master filter); filter 1's parameters carry no number.
//
// Message thread only (parameter values are read without a lock).
namespace brevalon
{
// The ID of one of filter n's parameters: "filter<n>-<control>" for n other
// than 1; for filter 1 "cutoff", "res" and "filter-<control>" for the others
// ("filter-type", "filter-amount").
juce::String filterParameterId (int filter, const char* control);

// 0 for the eight basic models (and any negative model), else the family of
// the model clamped to the table (1 for the character models).
int filterModelFamily (int model);

// The model filter 2, 3 or 4 runs (any other number: filter 1), from its type
// parameter; -1 when the tree has no such parameter.
int filterModelIndex (int filter, juce::AudioProcessorValueTreeState& state);

// On the formant model, the vowel the cutoff sits on ("A") or between
// ("A \u00b7 E"); empty for every other model or without the parameters.
juce::String filterCutoffVowelText (int filter, juce::AudioProcessorValueTreeState& state);

// The caption of the filter's amount control for its current model ("Amount",
// "Warmth", ...); empty without a type parameter.
juce::String filterAmountLabel (int filter, juce::AudioProcessorValueTreeState& state);
} // namespace brevalon
