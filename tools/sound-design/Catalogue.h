#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevalon::sounddesign
{
// One factory sound as the bank lists it: its name and category, and the
// metadata its patch file carries.
struct FactoryEntry
{
    juce::String name;
    juce::String category; // one of the eleven category folders
    juce::StringArray tags;
    int rating = 0;
    juce::String description;

    juce::String shelfPath() const { return "Factory/" + category; }
    juce::String fileName() const { return name + ".brevalonpatch"; }
};

inline const juce::String factoryAuthor { "Tarwick DSP" };

// Every factory sound's name and category, by category folder and within it
// by file name, both in ascending byte order (the order of the embedded
// resources). The rest of an entry comes from the sound's design
// (designSound, Recipes.h).
const std::vector<FactoryEntry>& factoryCatalogue();
} // namespace brevalon::sounddesign
