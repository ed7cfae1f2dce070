#pragma once

// Helpers of the plug-in state and patch XML: the whole sound of a processor
// as one document whose root is the parameter tree ("PARAMS") with the
// parameters that differ from their defaults, the tree's properties (patch
// graph, curves, editor settings) and the elements MACROS, SEQUENCER,
// MOD_MATRIX, WAVEFORMS and (in the plug-in state only) LOADED.

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevalon
{
namespace patchstate
{
inline const juce::Identifier param { "PARAM" };
inline const juce::Identifier route { "ROUTE" };
inline const juce::Identifier macro { "MACRO" };
} // namespace patchstate

// Appends a PARAM {"id", "value" = default in parameter units} to the tree for
// every parameter of the processor that has no PARAM child there.
void addMissingParams (juce::AudioProcessor& processor, juce::ValueTree& tree);

// The normalised value a PARAM element gives: a known choice name gives
// (index + 0.5) / count, an unknown one -1; otherwise its "value" attribute.
// A value that is not a finite number gives -1.
float paramNormalisedFromXml (const juce::ValueTree& param);

// Removes every child of the tree with the given type.
void removeChildrenNamed (juce::ValueTree& tree, const juce::Identifier& type);

// A new object holding a copy of every property of the tree.
juce::var propertiesToObject (const juce::ValueTree& tree);

// The 28 state keys of the drawn curves (6 LFO shapes, 4 tracker shapes, 18 envelopes).
juce::Array<juce::Identifier> curvePropertyNames();
} // namespace brevalon
