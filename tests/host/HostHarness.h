#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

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
} // namespace brevalon::host
