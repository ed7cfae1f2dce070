#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading and replacing files that may come from outside or must survive a
// power cut. A name on disk may be anything: a link to a device (reading
// /dev/zero never ends), a FIFO (opening one waits for a writer), a socket or
// a folder; only regular files are read here, and never more than asked for.
namespace brevalon::platform
{
// True when the path names a regular file, links followed.
bool isRegularFile (const juce::File& file);

// The whole content of a regular file (a link to one counts) of at most
// maxBytes. The file is checked before it is opened and again through the
// open file, and at most maxBytes + 1 bytes are read, so a device, a FIFO, a
// file larger than the cap or one that grows past it while it is read gives
// nothing.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

// Puts the bytes in the target's place so that a power cut leaves either the
// old file or the whole new one: they are written to a hidden temporary file
// beside the target, which takes the mode of the file it replaces, is checked
// to hold all of them and flushed to the disk, then renamed over the target,
// and the folder is flushed so that the rename lasts. On any failure the
// temporary file is removed and the target is untouched.
bool replaceFileDurably (const juce::File& target, const void* data, size_t size);
} // namespace brevalon::platform
