#pragma once

#include <juce_core/juce_core.h>

// Names typed by a user or read from a file become parts of paths in the
// libraries. These helpers keep such a name to one path component and check
// that a path built from it stays inside its library folder.
namespace brevalon::safenames
{
// The name made safe as a single folder or file name: control characters
// (NUL included) are dropped, then the characters a file name may not hold on
// any of our platforms ("#@,;:<>*^|? and both slashes) are removed and the
// length is cut as juce::File::createLegalFileName does (128 characters), and
// further to maxComponentBytes of UTF-8, so that the name, an extension and a
// temporary file's additions fit a file system's 255 bytes. A result that would
// be empty, blank or made only of dots and blanks (".", "..", ". .") is
// refused: the function then returns an empty text.
inline constexpr int maxComponentBytes = 200;
juce::String cleanComponent (const juce::String& typedName);

// True when the name is already what cleanComponent makes of it and not refused.
bool isCleanComponent (const juce::String& name);

// The child of folder with the given one-component name, built as text. Use it
// in place of juce::File::getChildFile for names from outside: getChildFile
// reads a name that begins with "~" as a home folder and one with "/" or ".."
// as a path. An empty juce::File when the name is empty, ".", ".." or holds a
// "/".
juce::File childFile (const juce::File& folder, const juce::String& name);

// The path with "." and ".." resolved and, for every part that exists on
// disk, its symbolic links followed; parts that do not exist yet are taken as
// written.
juce::File resolved (const juce::File& file);

// True when target is the folder itself or lies below it, after both have
// been resolved (see resolved above), so neither ".." nor a symbolic link can
// lead outside.
bool liesInside (const juce::File& folder, const juce::File& target);

// True when target lies strictly below the folder (not the folder itself),
// after resolving both.
bool liesBelow (const juce::File& folder, const juce::File& target);
} // namespace brevalon::safenames
