#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The in-memory picture of the patch library: the tree of shelves below the
// patch folder, every readable sound with its metadata, and the tag vocabulary.
// A shelf path is folder names joined by "/", starting at a top-level shelf
// ("Factory/Bass/Sub", "User"). Nothing here touches the disk: the storage in
// PatchStorage.h builds a library from the disk, and the browser keeps its copy
// in step with its own disk changes through the tree operations below.
namespace brevalon
{
// One sound of the library.
struct PatchEntry
{
    juce::String name;        // display name, also the base of the file name
    juce::String bank;        // first component of the shelf path
    juce::String folder;      // the rest of the shelf path, empty directly in the bank
    juce::String category;
    juce::String author;
    juce::String description;
    juce::String notes;       // the user's notes
    juce::StringArray tags;
    juce::StringArray factoryTags; // factory sounds: the tags of the shipped file
    int rating = 0;                // 0 to 5
    int factoryRating = 0;         // factory sounds: the rating of the shipped file
    bool favourite = false;

    // bank, or bank + "/" + folder.
    juce::String shelfPath() const;

    // The same sound of the library: equal names and equal shelf paths, both
    // compared exactly.
    bool isSameSound (const PatchEntry& other) const;

    // Factory sounds (bank exactly "Factory") are never written, renamed or
    // deleted by the sound operations.
    bool isFactory() const;

    bool operator== (const PatchEntry&) const = default;
};

// One folder of the shelf tree.
struct PatchFolder
{
    juce::String name; // one path component
    std::vector<PatchFolder> children;

    bool operator== (const PatchFolder&) const = default;
};

// The whole library.
struct PatchLibrary
{
    std::vector<PatchFolder> folders; // the top-level shelves
    std::vector<PatchEntry> sounds;   // in the order the load read them
    juce::StringArray tags;           // the vocabulary offered to the user

    // The list that holds, or would hold, the node of the path: folders for a
    // top-level path, else the children of its parent; null when the parent is
    // not in the tree.
    std::vector<PatchFolder>* parentList (const juce::String& path);

    // Adds an empty child folder named as uniqueFolderName chooses and returns
    // its shelf path; an empty text (and no change) when the parent is absent.
    juce::String addFolder (const juce::String& parentPath, const juce::String& wanted);

    // Removes the node and every sound filed under it.
    void removeFolder (const juce::String& path);

    // Gives the node the name uniqueFolderName chooses, refiles the sounds
    // under it and returns the new shelf path (the old one when nothing changed).
    juce::String renameFolder (const juce::String& path, const juce::String& wanted);

    bool operator== (const PatchLibrary&) const = default;
};

namespace patchstorage
{
    inline const juce::String factoryShelf { "Factory" };
    inline const juce::String userShelf { "User" };

    // True when the entry's shelf path is the path or lies below it.
    bool isUnderShelf (const PatchEntry& entry, const juce::String& path);

    // The node of a shelf path, searched from the list (exact names; the first
    // match of each component is followed); null when absent or empty.
    PatchFolder* findFolder (std::vector<PatchFolder>& folders, const juce::String& path);
    const PatchFolder* findFolder (const std::vector<PatchFolder>& folders, const juce::String& path);
    PatchFolder* findFolder (PatchLibrary& library, const juce::String& path);
    const PatchFolder* findFolder (const PatchLibrary& library, const juce::String& path);

    // A name for a new (or renamed) child of the parent path that no sibling
    // uses, ignoring case: the wanted name made safe as one folder name and
    // trimmed ("New Folder" when nothing is left), then with " 2", " 3", ...
    // appended while a sibling has it. Under a parent that is not in the tree
    // the cleaned name is returned untested. The disk step and the tree step
    // both use this name, so the copy in memory and the disk agree.
    juce::String uniqueFolderName (const std::vector<PatchFolder>& folders,
                                   const juce::String& parentPath,
                                   const juce::String& wanted);

    // The text of a shelf path before its last "/" (empty for a top-level path)
    // and after it (the whole path for a top-level path).
    juce::String parentOf (const juce::String& path);
    juce::String leafOf (const juce::String& path);
} // namespace patchstorage
} // namespace brevalon
