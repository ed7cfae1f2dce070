// The patch browser's selection of rows and its tag operations: renaming,
// deleting and merging tags across every sound, adding tags to the chosen
// sounds, and the user's free-standing tags in tags.txt. An operation stores
// each changed sound once and writes the factory notes and tags.txt once.

#include "ui/pages/browser/PatchBrowser.h"

#include "library/PatchStorage.h"

#include <algorithm>
#include <map>

namespace brevalon
{
//==== Selection ===============================================================
void PatchBrowser::selectRow (int row, const juce::ModifierKeys& modifiers)
{
    // Rows index visible, the filtered list, while picked holds indices into library.sounds, so a
    // row is translated before it is stored.
    if (row < 0 || row >= (int) visible.size())
        return;
    const int entry = visible[(size_t) row];
    const bool shift = modifiers.isShiftDown(), ctrl = modifiers.isCommandDown();
    const bool anchored = anchorRow >= 0 && anchorRow < (int) visible.size();
    // Picking several rows returns early without loading or auditioning a sound. Shift with no
    // usable anchor and no command key falls through to the plain click below.
    if ((shift && anchored) || ctrl)
    {
        // The anchor stays put here, so the next shift-click measures from the same row: with
        // anchor 2, clicking row 5 picks 2 to 5, and then clicking row 1 picks 1 to 2. Holding the
        // command key as well adds the range to what is already picked.
        if (shift && anchored)
        {
            if (! ctrl)
                picked.clear();
            for (int r = std::min (anchorRow, row); r <= std::max (anchorRow, row); ++r)
                if (! isEntrySelected (visible[(size_t) r]))
                    picked.push_back (visible[(size_t) r]);
        }
        else
        {
            const auto found = std::find (picked.begin(), picked.end(), entry);
            if (found != picked.end())
                picked.erase (found);
            else
                picked.push_back (entry);
            // The anchor moves even when the click removed the entry, so a later range starts from
            // this row.
            anchorRow = row;
        }
        selectedRow = row;
        refreshInfoPanel();
        if (onSelectionChanged != nullptr)
            onSelectionChanged();
        repaint();
        return;
    }
    picked = { entry };
    anchorRow = row;
    selectedRow = row;
    refreshInfoPanel();
    loadSelectedSound();
    if (previewOn)
        audition();
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
    repaint();
}

bool PatchBrowser::isEntrySelected (int entryIndex) const
{
    return std::find (picked.begin(), picked.end(), entryIndex) != picked.end();
}

//==== Storing several sounds ==================================================
void PatchBrowser::storeSoundInfos (std::vector<int> entryIndices)
{
    // Callers may list a sound several times, once for each tag that changed on it. std::unique
    // drops only neighbouring repeats, so the sort has to come first.
    std::sort (entryIndices.begin(), entryIndices.end());
    entryIndices.erase (std::unique (entryIndices.begin(), entryIndices.end()), entryIndices.end());
    std::vector<PatchEntry> factory;
    for (const int i : entryIndices)
    {
        if (i < 0 || i >= (int) library.sounds.size())
            continue;
        // Factory sounds are gathered and handed over in one call after the loop; the others are
        // stored one by one.
        if (library.sounds[(size_t) i].isFactory())
            factory.push_back (library.sounds[(size_t) i]);
        else
            storeSoundInfo (i);
    }
    if (! factory.empty())
        patchstorage::storeFactoryNotes (factory);
}

//==== The vocabulary ==========================================================
juce::String PatchBrowser::tagKey (const juce::String& tag)
{
    // Spellings that differ only in case, spaces, tabs, hyphens or underscores share a key:
    // "Lo-Fi", "lo_fi" and "LOFI" all give "lofi".
    return tag.toLowerCase().removeCharacters (" \t-_");
}

juce::StringArray PatchBrowser::factoryTagSet() const
{
    // Built from factoryTags rather than tags, so edits made to a factory sound do not alter the
    // set.
    auto set = patchstorage::defaultLibrary().tags;
    for (const auto& sound : library.sounds)
        if (sound.isFactory())
            for (const auto& tag : sound.factoryTags)
                set.addIfNotAlreadyThere (tag);
    return set;
}

void PatchBrowser::saveUserTags()
{
    const auto factory = factoryTagSet();
    juce::StringArray own;
    for (const auto& tag : library.tags)
    {
        if (factory.contains (tag))
            continue;
        // The result depends on the tags the sounds wear at this moment, so sounds must be changed
        // in memory before this runs. The comparison is case-sensitive.
        const bool worn = std::any_of (library.sounds.begin(), library.sounds.end(),
                                       [&tag] (const PatchEntry& e) { return e.tags.contains (tag); });
        if (! worn)
            own.add (tag);
    }
    patchstorage::saveTags (own);
}

void PatchBrowser::addToVocabulary (const juce::StringArray& tags)
{
    for (const auto& tag : tags)
        library.tags.addIfNotAlreadyThere (tag);
    saveUserTags();
    resized();
    repaint();
}

void PatchBrowser::tagsChanged()
{
    saveUserTags();
    resized();
    applyFilter();
    repaint();
}

// An empty target means delete. Indices are appended to changed without clearing it, so one list
// can collect several renames. Nothing is stored here; true means the request was valid, even if
// no sound wore the tag.
bool PatchBrowser::renameTagInMemory (const juce::String& from, const juce::String& to, std::vector<int>& changed)
{
    if (from.isEmpty() || from == to)
        return false;
    for (int i = 0; i < (int) library.sounds.size(); ++i)
    {
        auto& tags = library.sounds[(size_t) i].tags;
        const int j = tags.indexOf (from);
        if (j < 0)
            continue;
        // A sound already wearing the target just loses the old tag, so no tag appears twice:
        // renaming Pad to Warm turns {Pad, Warm} into {Warm}.
        if (to.isNotEmpty() && ! tags.contains (to))
            tags.set (j, to);
        else
            tags.remove (j);
        changed.push_back (i);
    }

    const int a = library.tags.indexOf (from);
    if (to.isNotEmpty() && ! library.tags.contains (to))
    {
        if (a >= 0)
            library.tags.set (a, to);
    }
    else if (a >= 0)
    {
        library.tags.remove (a);
    }

    // An active filter follows the rename, or loses the tag on deletion, rather than looking for a
    // name that is gone.
    if (filterTags.contains (from))
    {
        filterTags.removeString (from);
        if (to.isNotEmpty())
            filterTags.addIfNotAlreadyThere (to);
    }
    return true;
}

void PatchBrowser::renameTag (const juce::String& from, const juce::String& to)
{
    std::vector<int> changed;
    if (! renameTagInMemory (from, to, changed))
        return;
    storeSoundInfos (changed);
    tagsChanged();
}

void PatchBrowser::deleteTags (const juce::StringArray& tags)
{
    std::vector<int> changed;
    bool any = false;
    // The call stands left of the || so that it runs for each tag; the other way round, the first
    // success would skip the rest.
    for (const auto& tag : tags)
        any = renameTagInMemory (tag, {}, changed) || any;
    if (! any)
        return;
    storeSoundInfos (changed);
    tagsChanged();
}

std::vector<std::pair<juce::String, juce::String>> PatchBrowser::duplicateTagPairs() const
{
    // Each pair is (later spelling, first spelling), with the order of library.tags deciding which
    // is first. "Lo-Fi", "lofi", "LO FI" give two pairs, both pointing to "Lo-Fi", so merges never
    // chain.
    std::vector<std::pair<juce::String, juce::String>> pairs;
    std::map<juce::String, juce::String> firstOfKey;
    for (const auto& tag : library.tags)
    {
        const auto key = tagKey (tag);
        if (const auto found = firstOfKey.find (key); found != firstOfKey.end())
            pairs.emplace_back (tag, found->second);
        else
            firstOfKey.emplace (key, tag);
    }
    return pairs;
}

int PatchBrowser::countDuplicateTags() const
{
    return (int) duplicateTagPairs().size();
}

void PatchBrowser::mergeDuplicateTags()
{
    const auto pairs = duplicateTagPairs();
    if (pairs.empty())
        return;
    std::vector<int> changed;
    // The pairs hold their own strings, so changing library.tags during the loop does not disturb
    // them.
    for (const auto& [later, first] : pairs)
        renameTagInMemory (later, first, changed);
    storeSoundInfos (changed);
    tagsChanged();
}

void PatchBrowser::addTagsToSelection (const juce::String& typed)
{
    juce::StringArray pieces;
    // Pieces are trimmed and blank ones dropped: "warm, , pad|dark" gives warm, pad and dark.
    for (const auto& piece : juce::StringArray::fromTokens (typed, "|,", {}))
        if (piece.trim().isNotEmpty())
            pieces.add (piece.trim());
    if (pieces.isEmpty())
        return;
    std::vector<int> changed;
    for (const int i : selectedEntries())
    {
        auto& tags = library.sounds[(size_t) i].tags;
        bool grew = false;
        for (const auto& piece : pieces)
            if (! tags.contains (piece))
            {
                tags.add (piece);
                grew = true;
            }
        // A sound that already wore every piece is left out and not written again.
        if (grew)
            changed.push_back (i);
    }
    storeSoundInfos (changed);
    for (const auto& piece : pieces)
        library.tags.addIfNotAlreadyThere (piece);
    resized();
    repaint();
}
} // namespace brevalon
