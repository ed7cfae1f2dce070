#pragma once

#include <juce_core/juce_core.h>

// What the settings dialog and the editor's factory reset need of the patch
// library on disk.
namespace brevalon::library
{
// The patch folder (Documents/Brevalon/Patches), made when missing.
juce::File patchFolder();

struct FactoryReinstall
{
    int written = 0; // sound files written
    int carried = 0; // sounds the program carries
};

// Writes the factory bank as the program carries it; the user's bank is never
// touched.
FactoryReinstall reinstallFactoryBank();
} // namespace brevalon::library
