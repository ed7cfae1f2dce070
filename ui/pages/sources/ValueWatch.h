#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The parameters a picture draws, compared on its frame timer with the values
// it last saw. This takes the place of parameter listeners and attachments,
// which under host automation would post a message from the audio thread: the
// values are read from the tree's atomics, without a lock.
//
// Message thread only.
namespace brevalon
{
class ValueWatch
{
public:
    // Watches the parameter; false (and nothing watched) when the tree has none
    // of that id.
    bool add (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

    // True when any watched value differs from the one seen last; the current
    // values become the ones seen.
    bool changed();

    int size() const noexcept { return (int) values.size(); }

private:
    std::vector<std::atomic<float>*> values;
    std::vector<float> seen;
};
} // namespace brevalon
