// The writing side of the patch browser: the action bar, saving, renaming and
// deleting sounds, keeping their metadata, and the folder edits. Every disk
// change goes through the patch storage; the browser keeps its copy of the
// library in step.

#include "ui/pages/browser/PatchBrowser.h"

#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorage.h"
#include "library/SafeNames.h"

#include <algorithm>

namespace brevalon
{
namespace
{
    // The modes in which the user types a name or a tag. layoutActionBar spells out the same five
    // modes to choose the height of the bar, so a new mode with a text field has to be added in
    // both places.
    bool hasTextField (ActionMode mode)
    {
        return mode == ActionMode::SaveAs || mode == ActionMode::RenameSound || mode == ActionMode::NewFolder
            || mode == ActionMode::RenameFolder || mode == ActionMode::AddTag;
    }

    // The Factory shelf and everything below it are never changed by folder edits.
    bool isOnFactoryShelf (const juce::String& path)
    {
        // The slash belongs to the prefix, so a shelf whose name merely begins with the factory
        // shelf's name does not match.
        return path == patchstorage::factoryShelf || path.startsWith (patchstorage::factoryShelf + "/");
    }

    // An empty path has no slash and so counts as top level too; both callers turn an empty path
    // away first.
    bool isTopLevel (const juce::String& path) { return ! path.containsChar ('/'); }

    // The path with every element equal to from, or below it, moved under to.
    void moveExpanded (juce::StringArray& paths, const juce::String& from, const juce::String& to)
    {
        // Comparing with the slash added keeps look-alike names out: moving User/Bass to User/Low
        // turns User/Bass/Sub into User/Low/Sub and leaves User/Bassoon alone.
        for (int i = paths.size(); --i >= 0;)
            if (paths[i] == from || paths[i].startsWith (from + "/"))
                paths.set (i, to + paths[i].substring (from.length()));
    }

    void forgetExpanded (juce::StringArray& paths, const juce::String& path)
    {
        // Runs backwards because each removal shifts the later elements down; going forwards, the
        // element after a removed one would be skipped.
        for (int i = paths.size(); --i >= 0;)
            if (paths[i] == path || paths[i].startsWith (path + "/"))
                paths.remove (i);
    }
} // namespace

//==== The action bar ==========================================================
void PatchBrowser::openAction (ActionMode mode)
{
    // Stored before anything else, because layoutActionBar below reads the mode to size and fill
    // the bar.
    actionMode = (int) mode;
    if (hasTextField (mode))
    {
        juce::String preset;
        switch (mode)
        {
            case ActionMode::SaveAs:
                // A user sound gets " Copy" so that the suggestion differs from the sound it came
                // from. A factory sound keeps its name, since saveAsShelfPath sends the new sound
                // to a shelf outside Factory.
                preset = ! loaded                                 ? juce::String ("New Sound")
                       : loadedBank == patchstorage::factoryShelf ? loadedName
                                                                  : loadedName + " Copy";
                break;
            case ActionMode::RenameSound:
                preset = selectedSound() != nullptr ? selectedSound()->name : juce::String ("New Folder");
                break;
            case ActionMode::RenameFolder:
            {
                const int row = selectedTreeRow();
                preset = row >= 0 ? treeRows[(size_t) row].name : juce::String ("New Folder");
                break;
            }
            case ActionMode::NewFolder: preset = "New Folder"; break;
            case ActionMode::AddTag:
            case ActionMode::None:
            case ActionMode::DeleteSounds:
            case ActionMode::DeleteFolder: break;
        }
        // The false argument sets the text without a change message. Selecting it all lets the
        // first key typed replace the suggestion.
        actionField.setText (preset, false);
        actionField.selectAll();
    }
    actionField.setVisible (hasTextField (mode));
    layoutActionBar();
    // While the bar is open, clicks on these two fields fall through to the browser, whose
    // targetAt then answers for the bar's own buttons alone.
    searchField.setInterceptsMouseClicks (false, false);
    notesEditor.setInterceptsMouseClicks (false, false);
    // Focus can be taken only by a component that is on screen. In the modes without a field the
    // browser itself takes it, so that Return and Escape arrive in keyPressed.
    if (isShowing())
    {
        if (actionField.isVisible())
            actionField.grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
    repaint();
}

// Runs the action the bar was opened for. The text, the mode, the overlay flag and the folder path
// are copied into locals before closeActionBar, so the edit does not depend on what closing does
// to those members.
void PatchBrowser::commitAction()
{
    // Unsaved notes are tied to a library index, and the edits below can add, remove or replace
    // entries. They are stored while that index still means the same sound.
    commitInfoEdits();
    const auto text = actionField.getText().trim();
    const auto mode = (ActionMode) actionMode;
    const bool fromOverlay = saveAsOverlay;
    const int treeRow = selectedTreeRow();
    // A copy of the path, not a reference, because the folder edits rebuild treeRows while they
    // still use it.
    const auto treePath = treeRow >= 0 ? treeRows[(size_t) treeRow].path : juce::String();
    closeActionBar();
    switch (mode)
    {
        case ActionMode::SaveAs:
        {
            // Holds for this one save and is put back on leaving the block. saveAsShelfPath reads
            // it: from the overlay the new sound goes beside the loaded one, not onto the shelf
            // chosen in the tree.
            const juce::ScopedValueSetter<bool> following (saveFromLoaded, fromOverlay);
            saveSound (text.isEmpty() ? juce::String ("New Sound") : text, true);
            break;
        }
        case ActionMode::RenameSound: renameSelectedSound (text); break;
        case ActionMode::DeleteSounds: deletePickedSounds(); break;
        case ActionMode::NewFolder: commitNewFolder (text, treePath); break;
        case ActionMode::RenameFolder: commitRenameFolder (text, treePath); break;
        case ActionMode::DeleteFolder: commitDeleteFolder (treePath); break;
        case ActionMode::AddTag: addTagsToSelection (text); break;
        case ActionMode::None: break;
    }
}

// The numbers follow the label order in layoutHeaderAndFooter: random, favourite, save, save as,
// rename, delete. targetAt asks here before it reports a button, and the delete key asks for
// number 5.
bool PatchBrowser::canRunSoundButton (int button) const
{
    switch (button)
    {
        case 0: return ! visible.empty();
        case 1: return selectedSound() != nullptr;
        case 2: return isEditedUserSound(); // one look-up of the loaded sound, not two
        case 3: return true;
        // The name field holds one name, so renaming is off while more than one sound is picked.
        case 4: return selectedSound() != nullptr && ! selectedSound()->isFactory() && picked.size() <= 1;
        case 5:
        {
            // One user sound among the targets is enough; deletePickedSounds leaves the factory
            // sounds out.
            const auto targets = selectedEntries();
            return std::any_of (targets.begin(), targets.end(),
                                [this] (int i) { return ! library.sounds[(size_t) i].isFactory(); });
        }
        default: return false;
    }
}

// Gives indices into library.sounds, not list rows. The picked set wins; without one the selected
// row is translated through visible, and with neither the result is empty.
std::vector<int> PatchBrowser::selectedEntries() const
{
    if (! picked.empty())
        return picked;
    if (selectedRow >= 0 && selectedRow < (int) visible.size())
        return { visible[(size_t) selectedRow] };
    return {};
}

//==== Saving ==================================================================
juce::String PatchBrowser::saveAsShelfPath() const
{
    // Follows the loaded sound when no shelf is chosen or the save came from the overlay. With
    // nothing loaded the user shelf is the target.
    if (shelfPath.isEmpty() || saveFromLoaded)
    {
        if (! loaded)
            return patchstorage::userShelf;
        if (loadedBank != patchstorage::factoryShelf)
            return loadedFolder.isEmpty() ? loadedBank : loadedBank + "/" + loadedFolder;
        // A loaded factory sound keeps its folder but changes shelf: one from the folder Bass is
        // saved to Bass below the user shelf.
        return loadedFolder.isEmpty() ? patchstorage::userShelf : patchstorage::userShelf + "/" + loadedFolder;
    }
    // A chosen factory folder is mirrored in the same way: the factory prefix is cut off and the
    // rest, slash included, is put behind the user shelf.
    if (isOnFactoryShelf (shelfPath))
        return patchstorage::userShelf + shelfPath.substring (patchstorage::factoryShelf.length());
    return shelfPath;
}

// With asNew false the loaded sound's file is overwritten; otherwise an entry is built for the
// target shelf and stored under the given name. In both cases a failed write returns early, so the
// edited mark stays and no callback runs.
void PatchBrowser::saveSound (const juce::String& name, bool asNew)
{
    const auto text = capturePatch != nullptr ? capturePatch() : juce::String();
    if (text.isEmpty())
    {
        DiagnosticsLog::writeLine ("Nothing was stored: the patch could not be read out of the instrument");
        return;
    }

    if (! asNew)
    {
        const int index = indexOfLoadedSound();
        // The order of the tests matters: the index is checked before it is used, and the write
        // comes last, so a factory sound is refused before the disk is touched.
        if (index < 0 || library.sounds[(size_t) index].isFactory() || ! patchstorage::save (library.sounds[(size_t) index], text))
            return;
    }
    else
    {
        // The entry takes the name its file will carry, so that two typed
        // names that make one file name are one sound.
        const auto cleaned = safenames::cleanComponent (name.trim());
        if (cleaned.isEmpty())
        {
            DiagnosticsLog::writeLine ("Nothing was stored: \"" + name + "\" makes no sound name");
            return;
        }
        const auto target = saveAsShelfPath();
        // The folders come first, so that library and tree already hold the place the new entry
        // names.
        if (target.isNotEmpty())
            ensureFolderPath (target);

        PatchEntry sound;
        sound.name = cleaned;
        // Split at the first slash: User/Bass/Sub gives the bank User and the folder Bass/Sub,
        // while User alone gives an empty folder.
        sound.bank = target.upToFirstOccurrenceOf ("/", false, false);
        sound.folder = target.fromFirstOccurrenceOf ("/", false, false);
        sound.category = patchstorage::leafOf (target);
        sound.author = "You";
        sound.description = "Saved from the current settings.";
        if (! patchstorage::save (sound, text))
            return;

        // Saving over an existing sound replaces its entry; without this search the library would
        // list one file twice.
        const auto same = std::find_if (library.sounds.begin(), library.sounds.end(),
                                        [&sound] (const PatchEntry& e) { return e.isSameSound (sound); });
        const auto at = same - library.sounds.begin();
        // Marked as loaded before the list is searched again, because indexOfLoadedSound below has
        // to find this entry.
        setLoadedSound (sound.bank, sound.folder, sound);
        if (at < (std::ptrdiff_t) library.sounds.size())
            library.sounds[(size_t) at] = sound;
        else
            library.sounds.push_back (sound);

        // The filter runs with the entry already in the library, and the row is looked up
        // afterwards. If the filter hides the new sound, no row matches and the loop leaves the
        // selection alone.
        applyFilter();
        const int loadedIndex = indexOfLoadedSound();
        for (int row = 0; row < (int) visible.size(); ++row)
            if (visible[(size_t) row] == loadedIndex)
            {
                selectedRow = row;
                ensureRowVisible (row);
            }
        if (onSoundLoaded != nullptr && loadedName.isNotEmpty())
            onSoundLoaded (loadedName);
    }

    setEdited (false);
    if (onSoundSaved != nullptr)
        onSoundSaved();
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
    repaint();
}

//==== Renaming and deleting sounds ============================================
void PatchBrowser::renameSelectedSound (const juce::String& newName)
{
    const auto* selected = selectedSound();
    const auto typed = newName.trim();
    if (selected == nullptr || selected->isFactory() || typed.isEmpty())
        return;
    // This relies on a selected sound implying a valid selectedRow. The library index is kept
    // because rows can change meaning when the filter runs.
    const int index = visible[(size_t) selectedRow];
    const auto old = *selected;
    const auto cleaned = safenames::cleanComponent (typed);
    if (cleaned.isEmpty())
    {
        DiagnosticsLog::writeLine ("Not renaming " + old.name + ": \"" + typed + "\" makes no sound name");
        return;
    }
    auto renamed = old;
    renamed.name = cleaned;
    // Compared after cleaning, so typing the current name with extra spaces around it does
    // nothing.
    if (renamed.name == old.name)
        return;
    // The entry's own index is left out, so only another sound can block the new name.
    for (int i = 0; i < (int) library.sounds.size(); ++i)
        if (i != index && library.sounds[(size_t) i].isSameSound (renamed))
        {
            DiagnosticsLog::writeLine ("There is already a sound called " + renamed.name + " on that shelf");
            return;
        }
    // The disk goes first: if the file cannot be renamed, the library still shows the old name.
    if (! patchstorage::rename (old, renamed.name))
        return;

    // Asked before the entry is replaced, while the library still carries the name the sound was
    // loaded under.
    const bool wasLoaded = indexOfLoadedSound() == index;
    library.sounds[(size_t) index] = renamed;
    if (wasLoaded)
    {
        setLoadedSound (renamed.bank, renamed.folder, renamed);
        if (onSoundLoaded != nullptr)
            onSoundLoaded (renamed.name);
    }
    applyFilter();
}

void PatchBrowser::deletePickedSounds()
{
    // Repeating this after commitAction costs nothing, since the first call cleared infoDirty. It
    // also keeps refreshInfoPanel below from storing notes under an index that has shifted.
    commitInfoEdits();
    auto targets = selectedEntries();
    std::erase_if (targets, [this] (int i) { return library.sounds[(size_t) i].isFactory(); });
    if (targets.empty())
        return;
    // Highest index first: erasing 7 leaves 3 where it was, while erasing 3 first would turn 7
    // into 6. Sorting also puts duplicates side by side for std::unique.
    std::sort (targets.begin(), targets.end(), std::greater<int>());
    targets.erase (std::unique (targets.begin(), targets.end()), targets.end());
    // An entry leaves the library only when its file was removed; a failed removal keeps it
    // listed.
    for (const int i : targets)
        if (patchstorage::remove (library.sounds[(size_t) i]))
            library.sounds.erase (library.sounds.begin() + i);

    const int remembered = selectedRow;
    // These members refer to positions from before the erase, so they are reset before the filter
    // runs.
    picked.clear();
    anchorRow = selectedRow = -1;
    applyFilter();
    if (! visible.empty())
    {
        // Selects the sound that moved into the old place. If row 9 was the last of ten and is
        // deleted, row 8 is taken; with no earlier selection it is row 0.
        const int row = std::min ((int) visible.size() - 1, std::max (0, remembered));
        selectedRow = row;
        picked = { visible[(size_t) row] };
        anchorRow = row;
        ensureRowVisible (row);
        refreshInfoPanel();
    }
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
    repaint();
}

//==== Metadata ================================================================
void PatchBrowser::storeSoundInfo (int entryIndex)
{
    // Factory sounds keep their changes through a separate call. A user sound's file is written
    // anew, with its changed metadata around the patch already stored there.
    if (entryIndex < 0 || entryIndex >= (int) library.sounds.size())
        return;
    const auto& entry = library.sounds[(size_t) entryIndex];
    if (entry.isFactory())
    {
        patchstorage::storeFactoryNotes (entry);
        return;
    }
    // Read from storage and not from the instrument, so changing a tag or rating does not save
    // unsaved sound settings along with it.
    const auto text = patchstorage::readPatchState (entry);
    // Saving an empty text would replace the stored patch with nothing, so the change is given up
    // and logged.
    if (text.isEmpty())
    {
        DiagnosticsLog::writeLine ("Could not keep the change to " + entry.name + ": its patch would not read");
        return;
    }
    patchstorage::save (entry, text);
}

void PatchBrowser::removeTagFromSelectedSound (const juce::String& tag)
{
    if (selectedSound() == nullptr)
        return;
    const int index = visible[(size_t) selectedRow];
    auto& tags = library.sounds[(size_t) index].tags;
    for (int i = tags.size(); --i >= 0;)
        if (tags[i] == tag)
            tags.remove (i);
    storeSoundInfo (index);
    applyFilter();
}

void PatchBrowser::resetTagsToFactory()
{
    std::vector<int> changed;
    for (int i = 0; i < (int) library.sounds.size(); ++i)
    {
        auto& sound = library.sounds[(size_t) i];
        // Only the factory sounds that really differ are noted, and they are stored together after
        // the loop.
        if (sound.isFactory() && sound.tags != sound.factoryTags)
        {
            sound.tags = sound.factoryTags;
            changed.push_back (i);
        }
    }
    storeSoundInfos (changed);
    // The vocabulary restarts from the defaults, then takes in each tag still worn by a sound, so
    // user sounds keep chips for their own tags.
    library.tags = patchstorage::defaultLibrary().tags;
    for (const auto& sound : library.sounds)
        for (const auto& tag : sound.tags)
            if (! library.tags.contains (tag))
                library.tags.add (tag);
    patchstorage::saveTags ({});
    // A filter on a tag that has just left the vocabulary would have no chip to switch it off.
    // resized then flows the new chips before the list is filtered.
    filterTags.clear();
    resized();
    applyFilter();
    repaint();
}

void PatchBrowser::refreshInfoPanel()
{
    // Pending notes belong to the old infoEntry, so they are stored before it is changed.
    commitInfoEdits();
    const auto* sound = selectedSound();
    infoEntry = sound != nullptr ? visible[(size_t) selectedRow] : -1;
    notesEditor.setText (sound != nullptr ? sound->notes : juce::String(), false);
    notesEditor.setReadOnly (infoEntry < 0);
    notesEditor.setMouseCursor (infoEntry < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::IBeamCursor);
    // The description box is as tall as its text needs, so each new selection calls for a new
    // layout.
    layoutInfoPanel();
    const auto area = layout.infoPanel.getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

void PatchBrowser::commitInfoEdits()
{
    // The range is checked again because the library may have shrunk since the notes were shown.
    // The dirty mark is cleared either way, so a failed store is not tried again.
    if (infoDirty && infoEntry >= 0 && infoEntry < (int) library.sounds.size())
        storeSoundInfo (infoEntry);
    infoDirty = false;
}

//==== Folder edits ============================================================
bool PatchBrowser::canRunFolderButton (int button) const
{
    // With no row chosen the path is empty and NEW stays available; commitNewFolder then falls
    // back to the user shelf.
    const int row = selectedTreeRow();
    const auto path = row >= 0 ? treeRows[(size_t) row].path : juce::String();
    switch (button)
    {
        case 0: return ! isOnFactoryShelf (path);
        case 1:
        // Depth 0 is a top-level shelf. commitRenameFolder and commitDeleteFolder refuse the same
        // cases again by path.
        case 2: return row >= 0 && treeRows[(size_t) row].depth >= 1 && ! isOnFactoryShelf (path);
        case 3: return true;
        default: return false;
    }
}

// Walks down from the shelf and makes each missing level in the library and on disk: for
// User/Bass/Sub it looks at User, then User/Bass, then the full path.
void PatchBrowser::ensureFolderPath (const juce::String& path)
{
    if (path.isEmpty())
        return;
    juce::String current;
    for (const auto& component : juce::StringArray::fromTokens (path, "/", {}))
    {
        // Doubled slashes produce empty parts; skipping them makes User//Bass the same as
        // User/Bass.
        if (component.isEmpty())
            continue;
        const auto parent = current;
        current = parent.isEmpty() ? component : parent + "/" + component;
        if (patchstorage::findFolder (library, current) != nullptr)
            continue;
        if (! safenames::isCleanComponent (component))
        {
            DiagnosticsLog::writeLine ("Not making the folder " + current + ": \"" + component + "\" is no folder name");
            return;
        }
        if (parent.isEmpty())
        {
            library.folders.push_back ({ component, {} });
        }
        else
        {
            // Looked up afresh at each level, because push_back can move the folders and leave an
            // earlier pointer dangling.
            auto* node = patchstorage::findFolder (library, parent);
            if (node == nullptr)
                return;
            node->children.push_back ({ component, {} });
        }
        patchstorage::makeFolder (current);
    }
    // Opens the folder and its parents, as a closed parent would hide it in the tree.
    for (auto p = current; p.isNotEmpty(); p = patchstorage::parentOf (p))
        expandedPaths.addIfNotAlreadyThere (p);
    rebuildTree();
}

void PatchBrowser::commitNewFolder (const juce::String& typed, const juce::String& treePath)
{
    // With no folder chosen a new folder goes under User: one made under
    // Factory could never be renamed or removed again.
    const auto parent = treePath.isNotEmpty() ? treePath : patchstorage::userShelf;
    if (isOnFactoryShelf (parent))
    {
        DiagnosticsLog::writeLine ("Not making a folder under " + parent + ": the factory shelf is not changed");
        return;
    }
    // Here the library goes first, because addFolder decides the final path. If the disk then
    // refuses, the entry is taken out again.
    const auto path = library.addFolder (parent, typed);
    if (path.isEmpty())
        return;
    if (! patchstorage::makeFolder (path))
    {
        library.removeFolder (path);
        DiagnosticsLog::writeLine ("Could not make the folder " + path);
        return;
    }
    expandedPaths.addIfNotAlreadyThere (parent);
    // The new folder becomes the chosen shelf, so the filter that follows shows its contents.
    shelfPath = path;
    rebuildTree();
    applyFilter();
}

void PatchBrowser::commitRenameFolder (const juce::String& typed, const juce::String& treePath)
{
    if (treePath.isEmpty() || typed.isEmpty())
        return;
    if (isOnFactoryShelf (treePath) || isTopLevel (treePath))
    {
        DiagnosticsLog::writeLine ("Not renaming " + treePath + ": the top-level shelves and the Factory shelf stay as they are");
        return;
    }
    const auto parent = patchstorage::parentOf (treePath);
    // The disk move needs the final name beforehand. renameFolder below gets the typed name, so it
    // must settle on this same name for library and disk to agree.
    const auto name = patchstorage::uniqueFolderName (library.folders, parent, typed);
    const auto target = parent.isEmpty() ? name : parent + "/" + name;
    // An unchanged path skips the move, as there is nothing to do on disk.
    if (target != treePath && ! patchstorage::moveFolder (treePath, target))
        return;
    const auto renamed = library.renameFolder (treePath, typed);
    // Open folders are remembered by path, so those at or below the old path are rewritten to stay
    // open.
    moveExpanded (expandedPaths, treePath, renamed);
    shelfPath = renamed;
    rebuildTree();
    applyFilter();
}

void PatchBrowser::commitDeleteFolder (const juce::String& treePath)
{
    if (treePath.isEmpty())
        return;
    if (isOnFactoryShelf (treePath) || isTopLevel (treePath))
    {
        DiagnosticsLog::writeLine ("Not deleting " + treePath + ": the top-level shelves and the Factory shelf stay as they are");
        return;
    }
    if (! patchstorage::deleteFolder (treePath))
        return;
    library.removeFolder (treePath);
    // Picks are library indices and the selection is a row; neither can be relied on once the
    // folder is gone.
    picked.clear();
    selectedRow = -1;
    forgetExpanded (expandedPaths, treePath);
    // The deleted folder can no longer be the chosen shelf, so its parent takes over before tree
    // and list are rebuilt.
    shelfPath = patchstorage::parentOf (treePath);
    rebuildTree();
    applyFilter();
}
} // namespace brevalon
