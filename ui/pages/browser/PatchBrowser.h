#pragma once

#include "library/PatchLibrary.h"
#include "ui/pages/browser/TagManagerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The patch browser: the library window of the editor. It owns a copy of the
// patch library on disk, lists its sounds filtered by shelf, favourites, tags
// and search text and sorted by a column, shows the shelf tree, and loads the
// chosen sound by handing its patch text to the editor's callbacks. It starts
// hidden; the editor presents and dismisses it.
namespace brevalon
{
// The columns the sound list sorts by.
enum class SortColumn
{
    Name = 0,
    Category,
    Author,
    Rating
};

// The modes of the action bar.
enum class ActionMode
{
    None = 0,
    SaveAs,
    RenameSound,
    DeleteSounds,
    NewFolder,
    RenameFolder,
    DeleteFolder,
    AddTag
};

// One shown row of the shelf tree.
struct TreeRow
{
    juce::String name;  // the folder's own name
    juce::String path;  // its shelf path
    int depth = 0;      // 0 for a top-level shelf
    bool hasChildren = false;
    bool expanded = false;

    bool operator== (const TreeRow&) const = default;
};

// Every rectangle of the browser, in its own pixels; resized computes them all.
struct BrowserLayout
{
    juce::Rectangle<int> headerBar, treePanel, tagPanel, listPanel, infoPanel, footerBar;
    juce::Rectangle<int> closeButton, listTitle, searchBox, pathBox, clearFilterButton, favouritesButton;
    juce::Rectangle<int> treeArea, tagChipArea, refreshButton;
    std::vector<juce::Rectangle<int>> tagChips; // one per vocabulary tag, unscrolled
    std::array<juce::Rectangle<int>, 4> folderButtons; // NEW, RENAME, DELETE, OPEN FOLDER
    juce::Rectangle<int> columnHeaderRow, listFrame, rowsArea, scrollbarTrack, divider;
    // 0 PREVIEW, 1 octave down, 2 octave up, 3 length down, 4 length up, 5 INFO, 6 PIN
    std::array<juce::Rectangle<int>, 7> headerControls;
    juce::Rectangle<int> authorBox, categoryBox, descriptionBox, notesBox, infoTagBox;
    juce::Rectangle<int> statusBox, actionBox, actionFieldBox;
    std::array<juce::Rectangle<int>, 4> sortHeaders; // Name, Category, Author, Rating
    // RANDOM, FAVOURITE, SAVE, SAVE AS..., RENAME, DELETE
    std::array<juce::Rectangle<int>, 6> soundButtons;
    std::array<juce::Rectangle<int>, 2> actionButtons; // cancel, confirm

    bool operator== (const BrowserLayout&) const = default;
};

// The order of the sound list: whether entry a sorts before entry b by the
// column (names break ties, both ignoring case); descending is the exact
// reverse of ascending.
struct SoundOrder
{
    const std::vector<PatchEntry>& sounds;
    int column = (int) SortColumn::Name;
    bool ascending = true;

    bool operator() (int a, int b) const;
};

class PatchBrowser : public juce::Component
{
public:
    // What lies under a point: a kind and an index within it; {0, -1} is none.
    struct Target
    {
        enum Kind
        {
            None = 0,
            Close,
            TreeRow,
            VocabularyChip,
            ListRow,
            AuditionButton,
            SortHeader,
            Favourites,
            ClearFilter,
            SoundButton,
            Stars,
            FolderButton,
            ActionButton,
            InfoChip,
            AddTagChip,
            HeaderControl,
            Divider,
            Scrollbar,
            ResetTags,
            Manage,
            Refresh
        };
        int kind = None;
        int index = -1;

        bool operator== (const Target&) const = default;
    };

    PatchBrowser();
    ~PatchBrowser() override;

    //==== Callbacks the editor sets ===========================================
    // The selection, the library content or the loaded sound changed; a
    // change of the edited flag alone goes to onEditedChanged.
    std::function<void()> onSelectionChanged;
    std::function<void()> onLibraryChanged;
    // The current state as patch XML (for saving).
    std::function<juce::String()> capturePatch;
    // The patch XML of the sound just read; the editor applies it.
    std::function<void (const juce::String& text)> onPatchRead;
    // The name of the sound just loaded or saved; the state is clean.
    std::function<void (juce::String name)> onSoundLoaded;
    std::function<void()> onSoundSaved;
    // (MIDI note, milliseconds) of an audition.
    std::function<void (int note, int milliseconds)> onPreviewNote;
    // The loaded sound's identity changed.
    std::function<void()> onLoadedSoundChanged;
    std::function<void()> onEditedChanged;

    //==== The editor's operations =============================================
    void present();
    void dismiss();
    // Shown over the whole editor with only the action bar, to save as.
    void openForSaveAs();
    // Re-reads the library from disk and rebuilds what depends on it.
    void reloadLibrary();
    // Loads the first sound with this shelf path and name; false when there
    // is none or its patch does not read.
    bool loadSoundAt (const juce::String& shelfPath, const juce::String& name);
    void setLoadedSound (const juce::String& bank, const juce::String& folder, const PatchEntry& entry);
    void setLoadedSound (const PatchEntry& entry);
    void clearLoadedSound();
    // The init patch: nothing loaded, and the state counts as edited.
    void clearLoadedSoundAsEdited();
    void setEdited (bool isEdited);
    // The loaded sound's name, "Init Patch" when none.
    juce::String currentSoundName() const;
    // An edited user sound of the library is loaded (what the save button needs).
    bool isEditedUserSound() const;
    // Stores the current state over the loaded user sound.
    void saveEditedSound();
    // Selects and loads the listed sound that many rows from the loaded one,
    // wrapping both ways; the first listed when the loaded one is not listed.
    void stepSound (int step);
    // Sets the loaded sound's rating, or clears it when it already has it.
    void rateLoadedSound (int stars);
    // The loaded sound's rating, -1 when none is loaded or it is not in the library.
    int loadedSoundRating() const;
    // Runs a named command ("saveas", "delete", "tags", "factory", "pick", "filter").
    void runCommand (const juce::String& command);

    bool isPinned() const noexcept { return pinned; }
    bool isSaveAsOpen() const noexcept { return saveAsOverlay; }
    bool isEdited() const noexcept { return edited; }
    bool hasLoadedSound() const noexcept { return loaded; }

    //==== The list, the tree and loading ======================================
    // Rebuilds the list from the filters and the sort, keeping the selection
    // and the picks that are still listed.
    void applyFilter();
    void rebuildTree();
    // The tree row of the chosen shelf, -1 when none.
    int selectedTreeRow() const;
    // The sound of the selected row, null when none.
    const PatchEntry* selectedSound() const;
    // Reads the selected sound and hands it to the editor.
    void loadSelectedSound();
    // The entry of the loaded sound, -1 when none is loaded or none matches.
    int indexOfLoadedSound() const;
    // Shows the chosen shelf's folder (else the patch folder) in the desktop's
    // file browser.
    void revealSelectedFolder();
    // The number of list rows and tree rows the areas show.
    int shownListRows() const;
    int shownTreeRows() const;

    // The two browser settings, in the settings file.
    void loadBrowserSettings();
    void storeBrowserSettings() const;
    // Plays the audition note of the preview settings.
    void audition();

    //==== Operations whose behaviour the browser's window adds ================
    void ensureRowVisible (int row);
    void refreshInfoPanel();
    void commitInfoEdits();
    void selectRow (int row, const juce::ModifierKeys& modifiers);
    void openAction (ActionMode mode);
    void closeActionBar();
    void commitAction();
    // Stores the current state: as a new user sound named name on
    // saveAsShelfPath (replacing one of that name there), or over the loaded
    // user sound. The typed name is cleaned to a file name first.
    void saveSound (const juce::String& name, bool asNew);
    // Where a save as stores: the shelf in view with Factory read as User, or
    // the loaded sound's shelf (User for a factory sound) when no shelf is in
    // view or the save comes from the overlay.
    juce::String saveAsShelfPath() const;
    void renameSelectedSound (const juce::String& newName);
    // Deletes the user sounds among the picked (else the selected) ones.
    void deletePickedSounds();
    // Makes the entry's metadata permanent: its patch file for a user sound,
    // factory-notes.xml for a factory sound.
    void storeSoundInfo (int entryIndex);
    void resetTagsToFactory();
    // The sounds row commands act on: the picked ones, else the selected row's.
    std::vector<int> selectedEntries() const;
    // Shows the tag manager over the browser, its list rebuilt from the
    // vocabulary as it is now; closing keeps its selection and scroll.
    void openTagManager();
    void closeTagManager();

    //==== Tags ================================================================
    // The key that finds duplicate tags: lower case, without spaces, tabs,
    // hyphens and underscores.
    static juce::String tagKey (const juce::String& tag);
    // The 24 default tags, then every factory sound's shipped tags.
    juce::StringArray factoryTagSet() const;
    // Rewrites tags.txt with the vocabulary tags that are neither factory
    // tags nor worn by a sound.
    void saveUserTags();
    void addToVocabulary (const juce::StringArray& tags);
    // Renames a tag on every sound, in the vocabulary and the filter; an empty
    // to deletes it. Renaming onto a tag that exists merges the two.
    void renameTag (const juce::String& from, const juce::String& to);
    // Deletes the tags from every sound, the vocabulary and the filter.
    void deleteTags (const juce::StringArray& tags);
    // Adds the tags typed (split at "|" and ",") to the selected sounds.
    void addTagsToSelection (const juce::String& typed);
    int countDuplicateTags() const;
    // Renames every later spelling of a tag key into its first spelling.
    void mergeDuplicateTags();
    bool isEntrySelected (int entryIndex) const;
    // Stores several entries' metadata: each user sound's file once and the
    // factory notes once.
    void storeSoundInfos (std::vector<int> entryIndices);

    //==== Folder edits ========================================================
    // Makes every folder along the path, in the tree and on disk, and expands it.
    void ensureFolderPath (const juce::String& path);
    void commitNewFolder (const juce::String& typed, const juce::String& treePath);
    void commitRenameFolder (const juce::String& typed, const juce::String& treePath);
    void commitDeleteFolder (const juce::String& treePath);

    //==== Layout and input ====================================================
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    Target targetAt (juce::Point<int> point) const;
    juce::Rectangle<int> targetBounds (Target target) const;
    // The row on screen (add firstVisibleRow for the list row), 20 px high.
    juce::Rectangle<int> rowBounds (int rowOnScreen) const;
    juce::Rectangle<int> previewButtonBounds (int rowOnScreen) const;
    juce::Rectangle<int> starsBounds (juce::Rectangle<int> row) const;
    // The star (0..4) of a row's Rating cell under the point, -1 for none.
    int starAt (juce::Rectangle<int> row, juce::Point<int> point) const;
    juce::Rectangle<int> treeRowBounds (int row) const;
    juce::Rectangle<int> tagChipBounds (int tag) const; // scrolled
    int tagRowsOnScreen() const;
    // The chips of the selected sound in the info panel: its tags, then
    // "+ TAG", then "RESET" when its tags can be reset.
    juce::Rectangle<int> infoChipBounds (int chip) const;
    juce::Rectangle<int> resetTagsBounds() const;
    juce::Rectangle<int> manageButtonBounds() const;
    // The list scrollbar's thumb: {y, height}.
    juce::Range<int> scrollThumb() const;
    // A search text, a shelf, filter tags or favourites narrow the list.
    bool hasActiveFilter() const;
    // The Switch-font width of a label plus 24.
    static int chipWidth (const juce::String& text);
    void runHeaderControl (int index);
    bool canRunSoundButton (int button) const;
    bool canRunFolderButton (int button) const;
    // The selected sound is a factory sound whose tags differ from its factory tags.
    bool canResetTags() const;
    void removeTagFromSelectedSound (const juce::String& tag);

    void paint (juce::Graphics& g) override;

    //==== State ===============================================================
    std::unique_ptr<TagManagerPanel> tagManager; // made on first use
    PatchLibrary library;
    BrowserLayout layout;
    juce::TextEditor searchField, actionField, notesEditor;
    std::vector<TreeRow> treeRows;
    juce::StringArray expandedPaths;
    juce::String shelfPath;        // chosen in the tree; empty lists every shelf
    juce::StringArray filterTags;  // every listed sound wears all of them
    bool favouritesOnly = false;
    int treeFirstRow = 0;
    int tagScroll = 0;
    int tagRowCount = 0;
    int sortColumn = (int) SortColumn::Name;
    bool sortAscending = true;
    std::vector<int> visible;      // entry indices of the list, in display order
    int selectedRow = -1;          // a row of visible, -1 for none
    int firstVisibleRow = 0;
    std::vector<int> picked;       // entry indices, in picking order
    int anchorRow = -1;
    int infoEntry = -1;
    bool infoDirty = false;
    bool loaded = false;
    juce::String loadedBank, loadedFolder, loadedName;
    bool busy = false;             // a load is running
    bool edited = false;
    int actionMode = (int) ActionMode::None;
    bool saveAsOverlay = false;
    juce::Rectangle<int> savedBounds;
    std::vector<juce::Component*> hiddenSiblings;
    bool saveFromLoaded = false;
    Target hovered;
    int hoveredStar = -1;
    bool previewOn = true;
    int previewOctave = 4;         // 0..8
    float previewSeconds = 3.0f;   // 0.5..10
    bool pinned = false;
    bool infoShown = true;
    int infoWidth = 220;
    int dragMode = 0;
    int dragOffset = 0;

private:
    // Runs a selection with the audition held off.
    void selectQuietly (int row, const juce::ModifierKeys& modifiers);
    // The sound and vocabulary steps of a rename, collecting the changed
    // entries; false when there is nothing to do.
    bool renameTagInMemory (const juce::String& from, const juce::String& to, std::vector<int>& changed);
    // The pairs (later spelling, first spelling) of the duplicate tags.
    std::vector<std::pair<juce::String, juce::String>> duplicateTagPairs() const;
    // What every tag operation ends with.
    void tagsChanged();

    void layoutHeaderAndFooter (int width, int contentLeft);
    void layoutTagPanel (int top, int height, int columnWidth);
    void layoutTreePanel (int top, int height, int columnWidth);
    void layoutListPanel();
    void layoutInfoPanel();
    void layoutActionBar();
    // Lays the vocabulary chips out in rows of the width; the wanted panel height.
    int flowTagChips (int width);
    void repaintHover (Target old);
    void dragScrollbar (int y);

    std::vector<juce::Rectangle<int>> largeWells() const;
    void paintBars (juce::Graphics& g) const;
    void paintLibraryTree (juce::Graphics& g) const;
    void paintTagsPanel (juce::Graphics& g) const;
    void paintSoundList (juce::Graphics& g) const;
    void paintInfoPanel (juce::Graphics& g) const;
    void paintActionBar (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBrowser)
};
} // namespace brevalon
