#pragma once

// Pattern documents and the pattern library. A document is one sequencer
// pattern with the 50 settings that shape how it plays (sequencer,
// arpeggiator, groove and the four lanes), as a JSON object:
//   {"format": "brevalon-pattern", "version": 2, "name", "category",
//    "pattern": {"notes", "lanes"}, "settings": {id: normalised value}}
// The user's patterns are such documents in ".brevalonpattern" files in the
// pattern folder (Brevalon/Patterns in the Documents folder); the list shows
// the built-in patterns first, then those files.
//
// Message thread only. Nothing here logs or shows a message: every failure is
// a return value (false, a void var, the empty file) for the caller to report.

#include "library/FactoryPatterns.h"

#include <juce_core/juce_core.h>

#include <vector>

class BrevalonProcessor;

namespace brevalon::patternstorage
{
inline constexpr const char* documentFormat = "brevalon-pattern";
inline constexpr const char* fileSuffix = ".brevalonpattern";

// Pattern files larger than this are refused unread: a full pattern (2048
// notes, four lanes of 256 points, 50 settings) takes under half a megabyte.
inline constexpr juce::int64 maxDocumentBytes = 4 * 1024 * 1024;

// One row of the pattern list.
struct PatternListEntry
{
    juce::String name;
    juce::String category;   // the built-in row's category, or "User"
    bool builtIn = false;
    int factoryIndex = -1;   // position in the built-in table; -1 for a user pattern
    juce::File file;         // a user pattern's document file; empty for a built-in one
};

// The 50 parameter ids a document carries, in their fixed order.
const juce::StringArray& settingIds();

// The pattern folder, created (with its parents) when missing. The empty file
// when there is no Documents folder to put it in.
juce::File rootFolder();

// A document of the processor's published pattern and current settings.
juce::var makeDocument (BrevalonProcessor& processor, const juce::String& name, const juce::String& category);

// A document of a built-in row.
juce::var factoryDocument (const FactoryPattern& row);

// Applies a document: the pattern (published with host notification) and
// every setting of the list, those the document lacks at their defaults.
// False, and nothing changed, when it is not a pattern document.
bool applyDocument (BrevalonProcessor& processor, const juce::var& document);

// Writes the document as multi-line JSON with CR LF line ends, through a
// temporary file beside the target that is checked to hold it whole and
// flushed to the disk before it takes the target's place (and its mode).
// True when the target now holds it; on failure the target is left as it was.
bool writeDocument (const juce::var& document, const juce::File& file);

// The parsed document of a file; a void var when the file is missing, is not
// a regular file, holds more than maxDocumentBytes or is not JSON.
juce::var readDocument (const juce::File& file);

// Saves a document as a user pattern under a typed name (cleaned to one safe
// file name; an existing file of that name is replaced). The document's
// "name" and "category" become the cleaned name and "User". Returns the file,
// or the empty file when the name is refused or the write failed.
juce::File saveUserPattern (const juce::var& document, const juce::String& name);

// Renames a user pattern's file and the name inside it. Returns the new file,
// or the empty file (and nothing changed) when it refused or failed: a
// built-in entry, a refused name, a missing file, a file that does not hold a
// JSON object, or another pattern already under the new name.
juce::File renameUserPattern (const PatternListEntry& entry, const juce::String& newName);

// The built-in rows in table order, then the pattern files of the folder
// (regular files lying in it, not links leading elsewhere) sorted by path
// without regard to letter case.
std::vector<PatternListEntry> list();

// The document of a list entry; a void var when there is none.
juce::var documentFor (const PatternListEntry& entry);
} // namespace brevalon::patternstorage
