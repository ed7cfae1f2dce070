#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevalon
{
// Every host parameter of one processor, in layout order: 1767 parameters, 1600
// floats (191 of them choice lists) and 167 switches. Index 0 is "cutoff", the
// last is "voice-retrigger".
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

inline constexpr int layoutParameterCount = 1767;
inline constexpr int layoutFloatCount = 1600;
inline constexpr int layoutChoiceCount = 191;
inline constexpr int layoutSwitchCount = 167;

// The range of a generic or effect parameter: continuous for the cutoffs of
// filters 2, 3 and the post filter, steps of 0.0001 for every other ID.
const juce::NormalisableRange<float>& rangeForId (const juce::String& id);

// 0..1 in steps of 0.01: the oscillator split amounts and the sequencer and lane rates.
juce::NormalisableRange<float> coarseUnitRange();

// Fills one parameter layout; the order of the calls is the order of the parameters.
class LayoutBuilder
{
public:
    void addCoreParams();
    void addOscillatorParams();
    void addArpAndSequencerParams();
    void addVoiceParams();
    void addEnvelopeParams();
    void addLfoParams();
    void addGenericParams();
    void addModulationGlobalParams();
    void addFxSlotParams();
    void addSwitchParams();

    // One float parameter with the ID as its name, version hint 1.
    void addFloat (const juce::String& id, float defaultValue, const juce::AudioParameterFloatAttributes& attributes,
                   const juce::NormalisableRange<float>& range);
    // A float parameter presenting the ID's choice list, with its table default.
    void addChoice (const juce::String& id);
    // A switch with its table default.
    void addSwitch (const juce::String& id);

    juce::AudioProcessorValueTreeState::ParameterLayout takeLayout() { return std::move (layout); }

private:
    void addFloatWithDefault (const juce::String& id, const juce::AudioParameterFloatAttributes& attributes,
                              const juce::NormalisableRange<float>& range);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
};
} // namespace brevalon
