#pragma once

#include "library/PatchLibrary.h"

#include <juce_core/juce_core.h>

#include <vector>

// Pieces the patch storage's source files share; not for other callers.
namespace brevalon::patchstorage::detail
{
// No patch the program writes comes near this size (every modulation route
// set is about 11 MB); anything larger is not read.
inline constexpr juce::int64 maxPatchFileBytes = 16 * 1024 * 1024;

// The parts of a "/"-separated path, empty parts kept.
juce::StringArray splitPath (const juce::String& path);

// A name beside file that nothing uses: prefix, a random number, hidden.
juce::File temporarySibling (const juce::File& file, const juce::String& prefix);

// The sub-folders of a folder (hidden ones included), sorted naturally by
// name ignoring case.
std::vector<juce::File> sortedSubfolders (const juce::File& directory);

// Fills the node's children from the directory tree below it and, when files
// is given, appends every patch file found at any depth. A folder reached again
// through a symbolic link below itself is not entered a second time, a folder
// link that leads outside the folder within is not followed, and a patch file
// that is not a regular file (a device, a FIFO, a broken link) is skipped;
// each such skip is logged.
void scanTree (const juce::File& directory, const juce::File& within, PatchFolder& into, std::vector<juce::File>* files);
} // namespace brevalon::patchstorage::detail
