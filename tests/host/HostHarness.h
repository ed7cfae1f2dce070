#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brevalon::host
{
// Path of the built plug-in bundle (from BREVALON_VST3).
juce::String pluginPath();

// One instance of the built plug-in, loaded through the VST3 format as a host
// loads it.
class LoadedPlugin
{
public:
    LoadedPlugin();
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
