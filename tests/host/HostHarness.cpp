#include "tests/host/HostHarness.h"

#include <cstdlib>

namespace brevalon::host
{
juce::String pluginPath()
{
    if (const char* path = std::getenv ("BREVALON_VST3"))
        return juce::String::fromUTF8 (path);
    return {};
}

LoadedPlugin::LoadedPlugin()
{
    const auto path = pluginPath();
    if (path.isEmpty())
    {
        errorText = "BREVALON_VST3 names no plug-in bundle";
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    if (found.isEmpty())
    {
        errorText = "no plug-in class found in " + path;
        return;
    }

    desc = *found.getFirst();
    instance = format.createInstanceFromDescription (desc, 48000.0, 512, errorText);
    if (instance == nullptr && errorText.isEmpty())
        errorText = "the plug-in could not be created";
}

LoadedPlugin::~LoadedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}
} // namespace brevalon::host
