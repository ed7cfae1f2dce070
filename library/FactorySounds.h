#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevalon
{
// One factory patch carried inside the program.
struct FactorySound
{
    juce::String path; // shelf path, such as "Factory/Pad"
    juce::String name;
    juce::String text; // the whole patch document
};

namespace patchstorage
{
    // Decodes one embedded resource; true when it is a patch document with a
    // path and a name (sound is left unchanged when it is no patch at all).
    bool readBakedInSound (const char* resourceName, FactorySound& sound);

    // Every factory patch the program carries, decoded, in resource order;
    // a resource that is no such patch is logged and left out.
    std::vector<FactorySound> bakedInFactorySounds();
} // namespace patchstorage
} // namespace brevalon
