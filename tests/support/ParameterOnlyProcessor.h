#pragma once

#include "engine/params/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevalon::test
{
// A processor that does nothing but own parameters, so that code working on a
// parameter tree can be tested with exactly the parameters a case needs.
class ParameterOnlyProcessor : public juce::AudioProcessor
{
public:
    ParameterOnlyProcessor() : juce::AudioProcessor (BusesProperties()) {}

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A parameter-only processor holding the product's whole parameter layout.
class ProductParameterHolder : public ParameterOnlyProcessor
{
public:
    ProductParameterHolder() : tree (*this, nullptr, "PARAMS", createParameterLayout()) {}

    juce::AudioProcessorValueTreeState tree;
};
} // namespace brevalon::test
