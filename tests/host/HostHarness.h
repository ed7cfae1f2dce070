#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
}

namespace brevalon::host
{
// Path of the built plug-in bundle (from BREVALON_VST3).
juce::String pluginPath();

// One instance of the built plug-in (or of the bundle at another path), loaded
// through the VST3 format as a host loads it.
class LoadedPlugin
{
public:
    explicit LoadedPlugin (const juce::String& bundlePath = pluginPath());
    ~LoadedPlugin();

    bool ok() const noexcept { return instance != nullptr; }
    const juce::String& error() const noexcept { return errorText; }
    const juce::PluginDescription& description() const noexcept { return desc; }
    juce::AudioPluginInstance& plugin() { return *instance; }

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String errorText;
};
} // namespace brevalon::host

namespace brevalon::host
{
// The plug-in's state as the host saves it.
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin);

// Gives every parameter of the plug-in a random normalised value from the
// generator, as host automation would.
void randomiseParameters (juce::AudioPluginInstance& plugin, juce::Random& random);

// Gives a random share (0..1) of the plug-in's own parameters (the first
// `count`) random values; the rest keep theirs.
void randomiseSomeParameters (juce::AudioPluginInstance& plugin, juce::Random& random, float share, int count);

// Renders the plug-in offline in blocks of blockSize: the notes start at sample
// 0 and are released at sample releaseAt (both counted from the start of the
// render, whatever the block size), for totalSamples samples of the main bus.
juce::AudioBuffer<float> renderChordOffline (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize,
                                             int totalSamples, const std::vector<int>& notes, int releaseAt);

// The plug-in's VST3 component, to which a host hands the component state of a
// project; the host's own wrapper around it is not needed to restore one.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin);

// Restores a component state straight through the component's setState, as a
// host does when it loads a project; false when there is no component.
bool restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// Peak of the main output over a note held for the given number of blocks
// (pressed in the first, released in the last).
float heldNotePeak (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int blocks);

// The sound's waves are built off the audio thread after a load, and a note
// played before they are ready is silent. Plays held notes until one is heard
// (true) or the timeout passes (false), for tests that judge what is heard.
bool waitUntilANoteSounds (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int timeoutMs = 30000);

// Prepares the plug-in for blocks of blockSize at 48 kHz, as a host does, and
// sizes the block for all of its channels.
void prepareForBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int blockSize);

// The plug-in's component state, which the host keeps as base64 text inside
// its own saved state (an XML document); empty when there is none.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
} // namespace brevalon::host
