/*
 * Keeps the shelf tree and the list of sounds in step, so that a sound's bank and folder still
 * name a place in the tree after a folder is renamed or removed. Lookups walk down a path by
 * splitting it at the first "/", while the edits split at the last "/" to get a parent and a leaf.
 * Adding and renaming both take their name from uniqueFolderName, which reads the tree before it
 * is changed. The pointers handed out lead into the vectors themselves, so adding or erasing
 * siblings can invalidate them.
 */
#include "library/PatchLibrary.h"

#include "library/SafeNames.h"

namespace brevalon
{
juce::String PatchEntry::shelfPath() const
{
    // An empty folder must not leave a trailing "/", because shelf paths are compared as exact
    // text.
    return folder.isEmpty() ? bank : bank + "/" + folder;
}

bool PatchEntry::isSameSound (const PatchEntry& other) const
{
    return name == other.name && shelfPath() == other.shelfPath();
}

bool PatchEntry::isFactory() const
{
    return bank == patchstorage::factoryShelf;
}

namespace patchstorage
{
juce::String parentOf (const juce::String& path)
{
    // Without the test, upToLastOccurrenceOf would return the whole text of a path that has no
    // "/", and "User" would be its own parent.
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
}

juce::String leafOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

bool isUnderShelf (const PatchEntry& entry, const juce::String& path)
{
    const auto shelf = entry.shelfPath();
    // The added "/" keeps a sound in "User/Bassline" from counting as one below "User/Bass".
    return shelf == path || shelf.startsWith (path + "/");
}

const PatchFolder* findFolder (const std::vector<PatchFolder>& folders, const juce::String& path)
{
    if (path.isEmpty())
        return nullptr;

    const auto first = path.upToFirstOccurrenceOf ("/", false, false);
    // Empty when the path has no "/", which is what ends the recursion at the last component.
    const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

    for (const auto& folder : folders)
    {
        if (folder.name != first)
            continue;
        // Later siblings of the same name are never tried.
        return rest.isEmpty() ? &folder : findFolder (folder.children, rest);
    }
    return nullptr;
}

PatchFolder* findFolder (std::vector<PatchFolder>& folders, const juce::String& path)
{
    // The cast is valid because the list came in as non-const. Without as_const this overload
    // would call itself without end.
    return const_cast<PatchFolder*> (findFolder (std::as_const (folders), path));
}

PatchFolder* findFolder (PatchLibrary& library, const juce::String& path)
{
    return findFolder (library.folders, path);
}

const PatchFolder* findFolder (const PatchLibrary& library, const juce::String& path)
{
    return findFolder (library.folders, path);
}

juce::String uniqueFolderName (const std::vector<PatchFolder>& folders,
                               const juce::String& parentPath,
                               const juce::String& wanted)
{
    // Trimmed again because a character removed by the cleaning can leave a space at the end:
    // "Bass :" would become "Bass ".
    auto base = safenames::cleanComponent (wanted.trim()).trim();
    if (base.isEmpty())
        base = "New Folder";

    const std::vector<PatchFolder>* siblings = &folders;
    if (parentPath.isNotEmpty())
    {
        const auto* parent = findFolder (folders, parentPath);
        if (parent == nullptr)
            return base;
        siblings = &parent->children;
    }

    const auto taken = [siblings] (const juce::String& candidate)
    {
        for (const auto& sibling : *siblings)
            if (sibling.name.equalsIgnoreCase (candidate))
                return true;
        return false;
    };

    if (! taken (base))
        return base;
    // With "Bass" and "Bass 2" taken, "Bass" becomes "Bass 3". The siblings are finite, so some
    // number is free.
    for (int n = 2;; ++n)
    {
        // The number must survive the cleaning the disk step does, so a name
        // at the length limit gives up its end to the number.
        const auto suffix = " " + juce::String (n);
        // Each number starts again from the whole base, since " 10" is longer than " 9" and may
        // need a shorter stem.
        auto stem = base;
        // trimEnd avoids two spaces before the number when the cut falls just after a space.
        while (stem.isNotEmpty() && ! safenames::isCleanComponent (stem + suffix))
            stem = stem.dropLastCharacters (1).trimEnd();
        const auto candidate = stem + suffix;
        if (! taken (candidate))
            return candidate;
    }
}
} // namespace patchstorage

std::vector<PatchFolder>* PatchLibrary::parentList (const juce::String& path)
{
    if (! path.containsChar ('/'))
        return &folders;
    auto* parent = patchstorage::findFolder (folders, patchstorage::parentOf (path));
    return parent != nullptr ? &parent->children : nullptr;
}

juce::String PatchLibrary::addFolder (const juce::String& parentPath, const juce::String& wanted)
{
    std::vector<PatchFolder>* target = &folders;
    if (parentPath.isNotEmpty())
    {
        auto* parent = patchstorage::findFolder (folders, parentPath);
        // Tested before a name is chosen, because uniqueFolderName also returns a name for an
        // absent parent.
        if (parent == nullptr)
            return {};
        target = &parent->children;
    }

    const auto name = patchstorage::uniqueFolderName (folders, parentPath, wanted);
    // This can reallocate the list, so pointers to its folders obtained earlier must not be used
    // afterwards.
    target->push_back ({ name, {} });
    return parentPath.isEmpty() ? name : parentPath + "/" + name;
}

void PatchLibrary::removeFolder (const juce::String& path)
{
    auto* list = parentList (path);
    if (list == nullptr)
        return;

    const auto leaf = patchstorage::leafOf (path);
    const auto before = list->size();
    // Erases each sibling with exactly this name, not just the first one that findFolder would
    // follow.
    std::erase_if (*list, [&leaf] (const PatchFolder& f) { return f.name == leaf; });
    // When no node was removed the sounds stay too, so a path that is not in the tree changes
    // nothing.
    if (list->size() == before)
        return;

    std::erase_if (sounds, [&path] (const PatchEntry& e) { return patchstorage::isUnderShelf (e, path); });
}

juce::String PatchLibrary::renameFolder (const juce::String& path, const juce::String& wanted)
{
    auto* node = patchstorage::findFolder (folders, path);
    if (node == nullptr)
        return path;

    const auto parentPath = patchstorage::parentOf (path);
    const auto name = patchstorage::uniqueFolderName (folders, parentPath, wanted);
    if (name == node->name)
        return path;

    node->name = name;
    const auto newPath = parentPath.isEmpty() ? name : parentPath + "/" + name;

    for (auto& sound : sounds)
    {
        // The node already has its new name, but path and the sounds still hold the old one, so
        // this test still finds them.
        if (! patchstorage::isUnderShelf (sound, path))
            continue;
        // Renaming "User/Bass" to "User/Low" turns "User/Bass/Sub" into "User/Low" plus "/Sub".
        // The result is split afresh because renaming a top-level shelf changes the bank, and
        // renaming a deeper one changes the folder.
        const auto p = newPath + sound.shelfPath().substring (path.length());
        sound.bank = p.upToFirstOccurrenceOf ("/", false, false);
        sound.folder = p.fromFirstOccurrenceOf ("/", false, false);
    }
    return newPath;
}
} // namespace brevalon
