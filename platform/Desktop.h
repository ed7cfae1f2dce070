#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// Handing folders to the desktop, and folders that only this user may change.
namespace brevalon::platform
{
// Shows a folder in the desktop's file browser: "xdg-open" is started with the
// folder's path as its own argument, never through a shell, so no character of
// a folder's name can run a command. False when the folder does not exist or
// the opener cannot be started. The opener runs on its own; finished openers
// are reaped by later calls.
bool openInFileBrowser (const juce::File& folder);

// What the desktop's file browser is called in a sentence: "Explorer" on
// Windows, "the file manager" elsewhere.
juce::String fileBrowserName();

// The factor from logical pixels on a display to the screen's physical pixels,
// from the display's scale and the desktop's global scale factor. On Linux
// the display's scale already holds the global factor; on Windows the global
// factor comes on top of it.
double physicalPixelScale (double displayScale, double globalScaleFactor);

// Makes sure a folder exists that only the current user can change: a real
// directory (not a symbolic link), owned by the user, with no permissions for
// group or others. A missing folder is created with mode 0700 (its missing
// parents with the usual mode). On refusal, why says what is wrong with it.
bool ensurePrivateFolder (const juce::File& folder, juce::String& why);

// A private folder (as ensurePrivateFolder makes it) taken once and checked
// again on every use, since whoever may rename entries in a folder above it
// could swap it for another after it was taken: it must still be the same
// directory (the same device and inode, at the same resolved path), not a
// link, owned by the user and closed to everyone else.
class PrivateFolder
{
public:
    // Takes the folder, making it when missing; when it cannot be taken,
    // isTaken() is false and why says what is wrong with it.
    PrivateFolder (const juce::File& folder, juce::String& why);

    bool isTaken() const noexcept { return taken; }
    // The folder by its resolved path (no link in it).
    const juce::File& getFolder() const noexcept { return resolved; }

    // Whether it is still the folder taken; why says what changed.
    bool isStillPrivate (juce::String& why) const;

    // Whether the file names an entry directly in the folder: its parent's
    // resolved path is the folder's (the entry itself is not followed).
    bool holds (const juce::File& file) const;

    // The bytes of a regular file directly in the folder, read whole: the file
    // is opened without following a link and without waiting for a writer, so
    // a link, a pipe or a device named like it is refused unread, as is a file
    // larger than maxBytes. Nothing, with why, when it is refused.
    std::optional<juce::MemoryBlock> readRegularFile (const juce::String& name, juce::int64 maxBytes, juce::String& why) const;

private:
    juce::File resolved;
    std::uint64_t device = 0, inode = 0;
    bool taken = false;
};
} // namespace brevalon::platform
