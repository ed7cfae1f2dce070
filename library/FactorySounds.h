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
    // Every factory patch the program carries, decoded, in resource order.
    std::vector<FactorySound> bakedInFactorySounds();
} // namespace patchstorage
} // namespace brevalon
