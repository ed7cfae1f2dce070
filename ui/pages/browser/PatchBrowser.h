#pragma once

#include "ui/pages/PlaceholderPage.h"

#include <functional>
#include <vector>

// The patch browser: a sheet over the editor's middle that lists the sounds of
// the library, loads, saves and rates them. It is hidden until presented.
namespace brevalon
{
class PatchBrowser : public PlaceholderPage
{
public:
    // One sound of the library.
    struct Entry
    {
        juce::String name;
        juce::String shelfPath; // "Factory", "User" or a shelf and a folder joined by "/"
        juce::String folder;
        juce::String patchText;
        int rating = 0; // 0..5
    };

    explicit PatchBrowser (juce::AudioProcessorValueTreeState& state);

    //==== Callbacks the editor sets ===========================================
    std::function<void()> onSelectionChanged;
    std::function<void()> onLibraryChanged;
    std::function<juce::String()> getPatchText;
    std::function<void (const juce::String& text)> onPatchRead;
    std::function<void (juce::String name)> onSoundLoaded;
    std::function<void()> onSoundSaved;
    std::function<void (int note, int milliseconds)> onAuditionNote;
    std::function<void()> onLoadedSoundChanged;
    std::function<void()> onEditedChanged;

    //==== Showing =============================================================
    void present();
    void dismiss();
    bool isPinned() const noexcept { return pinned; }
    void setPinned (bool shouldBePinned) { pinned = shouldBePinned; }
    // The save-as mode: the browser is shown over the editor as a save bar.
    void openForSaveAs();
    bool isSaveAsOpen() const noexcept { return saveAsOpen; }

    //==== Library =============================================================
    void reloadLibrary();
    void runCommand (const juce::String& command);
    bool loadSoundAt (const juce::String& shelfPath, const juce::String& name);

    std::vector<Entry> entries;   // the library
    std::vector<int> visibleList; // entry indices the filter lets through, in list order
    int selectedRow = -1;
    juce::SparseSet<int> selection;
    int selectionAnchor = -1;

    void storeSoundInfo (int entryIndex);
    void applyFilter();
    void refreshLists();
    void ensureRowVisible (int row);
    void refreshInfoPanel();
    // Loads the sound of the selected row: the patch text and then the name go
    // to the editor's callbacks.
    void loadSelectedSound();

    //==== The loaded sound ====================================================
    void setLoadedSound (const juce::String& shelfPath, const juce::String& folder, const juce::String& name);
    void forgetLoadedSound();
    bool hasLoadedSound() const noexcept { return loaded; }
    const juce::String& loadedShelfPath() const noexcept { return loadedShelf; }
    const juce::String& loadedFolder() const noexcept { return loadedFolderName; }
    // The loaded sound's name ("Init Patch" when none).
    juce::String currentSoundName() const;
    // Index of the loaded sound in entries, -1 when none.
    int indexOfLoadedSound() const;

    void setEdited (bool edited);
    bool isEdited() const noexcept { return editedFlag; }
    bool isEditedFactorySound() const;
    // Stores the edited factory sound as a user sound.
    void keepEditedFactorySound();

private:
    bool pinned = false;
    bool saveAsOpen = false;
    bool loaded = false;
    bool editedFlag = false;
    juce::String loadedShelf, loadedFolderName, loadedName;
};
} // namespace brevalon
