#pragma once

#include <juce_core/juce_core.h>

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

// Makes sure a folder exists that only the current user can change: a real
// directory (not a symbolic link), owned by the user, with no permissions for
// group or others. A missing folder is created with mode 0700 (its missing
// parents with the usual mode). On refusal, why says what is wrong with it.
bool ensurePrivateFolder (const juce::File& folder, juce::String& why);
} // namespace brevalon::platform
