/*
 * Filters, sorts and loads the sounds of the patch library and keeps the state the browser window
 * is drawn from. Sounds are held by index into library.sounds: visible is the displayed order,
 * picked is a set of those indices, and selectedRow is a position in visible. applyFilter
 * therefore has to run after a change to the library, filters or sort, before rows are used again.
 * A load reads the entry's patch text, records its bank, folder and name as the loaded identity,
 * then passes the text and name to the editor's callbacks. The action bar, save-as overlay and tag
 * manager are layers opened and closed over the same component.
 */
#include "ui/pages/browser/PatchBrowser.h"

#include "engine/processor/DiagnosticsLog.h"
#include "engine/processor/SettingsFile.h"
#include "library/PatchStorage.h"
#include "platform/Desktop.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace brevalon
{
namespace
{
    constexpr float crossFadeSeconds = 0.18f;
    // The visible-row counts divide by these heights, so they must agree with the heights at which
    // rows are laid out, or the scroll limits go wrong.
    constexpr int listRowHeight = 20;
    constexpr int treeRowHeight = 18;

    // The ground and resting outline are made transparent, so what the browser paints beneath the
    // field shows through. The caller chooses the outline shown while focused; transparentBlack
    // means none.
    void styleField (juce::TextEditor& field, juce::BorderSize<int> border, juce::Colour focusedOutline)
    {
        const auto& p = palette::get();
        field.setBorder (border);
        fonts::setLabelFont (field, 12.0f, false, 0.0f, 1);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::focusedOutlineColourId, focusedOutline);
        field.setColour (juce::TextEditor::textColourId, p.textPrimary);
        field.setColour (juce::TextEditor::highlightedTextColourId, p.textPrimary);
        // The cast picks the 0 to 255 overload of withAlpha rather than the float one; 0x40 is 64
        // of 255, about a quarter opaque.
        field.setColour (juce::TextEditor::highlightColourId, p.accent.withAlpha ((juce::uint8) 0x40));
        field.setColour (juce::CaretComponent::caretColourId, p.accent);
    }

    // Starts a cross-fade of the component's area of its parent, when it has
    // one; the fade runs once the still goes out of scope.
    void photograph (std::optional<ease::StillCapture>& still, juce::Component& c)
    {
        // Must be called before the visibility or bounds change, since it captures the old
        // picture. Without a parent the optional stays empty and the change simply happens without
        // a fade.
        if (auto* parent = c.getParentComponent())
            still.emplace (*parent, c.getBoundsInParent(), crossFadeSeconds);
    }

    // Exact and case-sensitive, so "Pad" does not match "pad"; both the tag filter and its cleanup
    // after a reload rely on this.
    bool containsTag (const juce::StringArray& tags, const juce::String& tag)
    {
        for (const auto& t : tags)
            if (t == tag)
                return true;
        return false;
    }

    // Appends the text folded character by character to upper case, the way
    // JUCE's comparisons that ignore case fold it; ASCII letters are folded
    // here as the C locale folds them, without a library call per character.
    void appendFolded (const juce::String& text, std::u32string& into)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            // Code points below 128 take the short path: 'q' is 113 and becomes 113 - 32 = 81,
            // 'Q'. One character in gives one character out, so the needle and the searched text
            // fold alike.
            if (c < 128)
                into.push_back ((char32_t) (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
            else
                into.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (c));
        }
    }

    // The search of the list: whether a needle (not empty) occurs, ignoring
    // case, in an entry's name, author, category or tags joined by single
    // spaces. Folds into a buffer it keeps, so a search over the whole library
    // builds no text per entry.
    class NeedleSearch
    {
    public:
        // Folded once here; each entry then costs only the folding of its own texts.
        explicit NeedleSearch (const juce::String& needle) { appendFolded (needle, folded); }

        bool matches (const PatchEntry& e)
        {
            // Each field is searched separately and the search stops at the first hit, so a needle
            // cannot match across the end of a name and the start of an author.
            return foundIn (e.name) || foundIn (e.author) || foundIn (e.category) || foundInTags (e.tags);
        }

    private:
        bool foundIn (const juce::String& text)
        {
            // clear normally keeps the string's capacity, which is what lets the buffer be reused
            // from entry to entry.
            scratch.clear();
            appendFolded (text, scratch);
            return scratch.find (folded) != std::u32string::npos;
        }

        bool foundInTags (const juce::StringArray& tags)
        {
            scratch.clear();
            for (int i = 0; i < tags.size(); ++i)
            {
                // The joining space lets a needle span neighbouring tags: tags "Dark" and "Pad"
                // become "DARK PAD", which "dark pad" finds but "darkpad" does not.
                if (i > 0)
                    scratch.push_back (U' ');
                appendFolded (tags[i], scratch);
            }
            return scratch.find (folded) != std::u32string::npos;
        }

        std::u32string folded, scratch;
    };
} // namespace

// a and b are indices into sounds, not list rows, and must be in range. The comparator holds a
// reference, so the vector must not change during the sort.
bool SoundOrder::operator() (int a, int b) const
{
    const auto& x = sounds[(size_t) a];
    const auto& y = sounds[(size_t) b];
    int order = 0;
    switch (column)
    {
        case (int) SortColumn::Name: order = x.name.compareIgnoreCase (y.name); break;
        case (int) SortColumn::Category: order = x.category.compareIgnoreCase (y.category); break;
        case (int) SortColumn::Author: order = x.author.compareIgnoreCase (y.author); break;
        case (int) SortColumn::Rating: order = x.rating - y.rating; break;
        default: break;
    }
    // An unknown column also lands here with order 0 and so sorts by name.
    if (order == 0)
        order = x.name.compareIgnoreCase (y.name);
    // Direction applies to the tie-break too: of two 4-star sounds "Air" and "Zen", ascending puts
    // Air first and descending puts Zen first. Equal entries give false both ways, as a strict
    // ordering requires, so the stable sort leaves them in library order.
    return ascending ? order < 0 : order > 0;
}

//==============================================================================
PatchBrowser::PatchBrowser()
    : library (patchstorage::load ({}))
{
    // The library is already loaded by the initialiser list. The rest runs in order: settings,
    // fields with their callbacks, then tree, list and info panel, which read the library and
    // fields set up before them.
    setWantsKeyboardFocus (true);
    setVisible (false);
    loadBrowserSettings();
    setOpaque (true);

    const auto accent = palette::get().accent;

    searchField.setMultiLine (false);
    searchField.setReturnKeyStartsNewLine (false);
    styleField (searchField, {}, juce::Colours::transparentBlack);
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.onTextChange = [this] { applyFilter(); };
    searchField.onEscapeKey = [this]
    {
        // The true sends the change notification, so clearing the text also runs applyFilter and
        // the full list returns.
        searchField.setText ({}, true);
        grabKeyboardFocus();
    };
    addAndMakeVisible (searchField);

    actionField.setMultiLine (false);
    actionField.setReturnKeyStartsNewLine (false);
    styleField (actionField, {}, juce::Colours::transparentBlack);
    actionField.setJustification (juce::Justification::centredLeft);
    actionField.onReturnKey = [this] { commitAction(); };
    actionField.onEscapeKey = [this] { closeActionBar(); };
    // Added hidden, unlike the other two fields, because it belongs to the action bar, which
    // starts closed.
    addChildComponent (actionField);

    notesEditor.setMultiLine (true, true);
    notesEditor.setReturnKeyStartsNewLine (true);
    styleField (notesEditor, { 4, 6, 4, 6 }, accent.withAlpha ((juce::uint8) 0x99));
    // Typing changes the entry in memory and raises infoDirty; commitInfoEdits is left to follow
    // on focus loss, Escape, reload or destruction. The range check covers infoEntry being -1 when
    // no sound is shown.
    notesEditor.onTextChange = [this]
    {
        if (infoEntry >= 0 && infoEntry < (int) library.sounds.size())
        {
            library.sounds[(size_t) infoEntry].notes = notesEditor.getText();
            infoDirty = true;
        }
    };
    notesEditor.onFocusLost = [this] { commitInfoEdits(); };
    notesEditor.onEscapeKey = [this]
    {
        commitInfoEdits();
        grabKeyboardFocus();
    };
    addAndMakeVisible (notesEditor);

    // Must precede rebuildTree, which descends only into paths listed here; otherwise both top
    // shelves would start closed.
    expandedPaths.add (patchstorage::factoryShelf);
    expandedPaths.add (patchstorage::userShelf);
    rebuildTree();
    applyFilter();
    refreshInfoPanel();
}

PatchBrowser::~PatchBrowser()
{
    // Covers notes typed while the editor still had focus, for which onFocusLost has not committed
    // anything yet.
    commitInfoEdits();
}

//==== Showing =================================================================
void PatchBrowser::present()
{
    {
        // The inner scope ends the capture, and so starts the fade, after the browser is visible
        // and in front but before focus is taken. An already visible browser is raised without a
        // fade.
        std::optional<ease::StillCapture> still;
        if (! isVisible())
            photograph (still, *this);
        setVisible (true);
        toFront (false);
    }
    // Focus can be taken only by a component that is really on screen; this one may be visible
    // inside a hidden parent.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void PatchBrowser::dismiss()
{
    std::optional<ease::StillCapture> still;
    if (isVisible())
        photograph (still, *this);
    closeActionBar();
    setVisible (false);
}

void PatchBrowser::openForSaveAs()
{
    // A browser already on screen keeps its contents and just opens the bar. A hidden one becomes
    // an overlay the size of its parent, and closeActionBar undoes each step taken here.
    if (! isVisible())
    {
        saveAsOverlay = true;
        hiddenSiblings.clear();
        for (auto* child : getChildren())
        {
            // Children that were already hidden are not recorded, so closing does not reveal them.
            // actionField is skipped because the bar uses it and closeActionBar hides it itself.
            if (child == &actionField || ! child->isVisible())
                continue;
            hiddenSiblings.push_back (child);
            child->setVisible (false);
        }
        // An opaque component promises to cover its whole area; the overlay must let the editor
        // behind it be drawn.
        setOpaque (false);
        savedBounds = getBounds();
        if (auto* parent = getParentComponent())
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
        present();
    }
    openAction (ActionMode::SaveAs);
}

void PatchBrowser::closeActionBar()
{
    // Makes the call harmless when nothing is open, as from dismiss, which calls it each time.
    if (actionMode == (int) ActionMode::None && ! saveAsOverlay)
        return;
    if (actionMode != (int) ActionMode::None)
    {
        actionMode = (int) ActionMode::None;
        actionField.setVisible (false);
        searchField.setInterceptsMouseClicks (true, true);
        notesEditor.setInterceptsMouseClicks (true, true);
        layoutActionBar();
    }
    // The overlay ends with the bar whether or not a mode was open.
    if (saveAsOverlay)
    {
        saveAsOverlay = false;
        {
            // The picture is taken while the overlay still looks as it did; children, opacity and
            // bounds are then restored unseen before the browser hides.
            std::optional<ease::StillCapture> still;
            if (isVisible())
                photograph (still, *this);
            for (auto* child : hiddenSiblings)
                child->setVisible (true);
            hiddenSiblings.clear();
            setOpaque (true);
            // Empty saved bounds mean the browser had no size before the overlay; the parent-sized
            // bounds are kept then.
            if (savedBounds.getWidth() > 0 && savedBounds.getHeight() > 0)
                setBounds (savedBounds);
            setVisible (false);
        }
        return;
    }
    if (isShowing())
        grabKeyboardFocus();
    repaint();
    refreshHover();
}

//==== The library =============================================================
void PatchBrowser::reloadLibrary()
{
    // Pending note edits live in the library about to be replaced, so they are committed first.
    commitInfoEdits();
    library = patchstorage::load ({});
    // Picks and the selected row refer to the old library's indices. Left in place, applyFilter
    // would carry them over to whatever sounds now have those numbers.
    picked.clear();
    selectedRow = -1;
    // Walks backwards so that a removal does not shift tags still to be checked. A filter tag gone
    // from the vocabulary would have no chip to switch it off.
    for (int i = filterTags.size(); --i >= 0;)
        if (! containsTag (library.tags, filterTags[i]))
            filterTags.remove (i);
    resized();
    rebuildTree();
    applyFilter();
    refreshInfoPanel();
    repaint();
    if (onLibraryChanged != nullptr)
        onLibraryChanged();
}

// Searches the whole library, whatever the list's filters, and leaves the selection alone. When
// the patch reads as empty, the previously loaded sound stays recorded and no callback runs.
bool PatchBrowser::loadSoundAt (const juce::String& path, const juce::String& name)
{
    for (const auto& sound : library.sounds)
    {
        if (sound.shelfPath() != path || sound.name != name)
            continue;
        const auto entry = sound; // the callbacks may change the library
        const auto text = patchstorage::readPatchState (entry);
        if (text.isEmpty())
            return false;
        setLoadedSound (entry.bank, entry.folder, entry);
        if (onPatchRead != nullptr)
            onPatchRead (text);
        if (onSoundLoaded != nullptr)
            onSoundLoaded (entry.name);
        repaint();
        return true;
    }
    return false;
}

//==== The loaded sound ========================================================
void PatchBrowser::setLoadedSound (const juce::String& bank, const juce::String& folder, const PatchEntry& entry)
{
    // Identity is kept as three texts rather than an index, so it survives a reload that renumbers
    // the entries. The edited flag is not touched here.
    loaded = true;
    loadedBank = bank;
    loadedFolder = folder;
    loadedName = entry.name;
    if (onLoadedSoundChanged != nullptr)
        onLoadedSoundChanged();
    repaint();
}

void PatchBrowser::setLoadedSound (const PatchEntry& entry)
{
    setLoadedSound (entry.bank, entry.folder, entry);
}

void PatchBrowser::clearLoadedSound()
{
    loaded = false;
    loadedBank.clear();
    loadedFolder.clear();
    loadedName.clear();
    if (onLoadedSoundChanged != nullptr)
        onLoadedSoundChanged();
}

void PatchBrowser::clearLoadedSoundAsEdited()
{
    clearLoadedSound();
    // Set directly rather than through setEdited, so onEditedChanged stays silent and
    // onSelectionChanged carries the news.
    edited = true;
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
    repaint();
}

void PatchBrowser::setEdited (bool isNowEdited)
{
    // Returning early on an unchanged value means listeners hear only real changes.
    if (edited == isNowEdited)
        return;
    edited = isNowEdited;
    repaint();
    if (onEditedChanged != nullptr)
        onEditedChanged();
}

juce::String PatchBrowser::currentSoundName() const
{
    return loaded ? loadedName : juce::String ("Init Patch");
}

bool PatchBrowser::isEditedUserSound() const
{
    if (! edited)
        return false;
    const int index = indexOfLoadedSound();
    return index >= 0 && ! library.sounds[(size_t) index].isFactory();
}

void PatchBrowser::saveEditedSound()
{
    if (isEditedUserSound())
        saveSound (currentSoundName(), false);
}

void PatchBrowser::stepSound (int step)
{
    if (visible.empty())
        return;
    const auto count = (juce::int64) visible.size();
    const auto found = std::find (visible.begin(), visible.end(), indexOfLoadedSound());
    int row = 0;
    if (indexOfLoadedSound() >= 0 && found != visible.end())
    {
        // A floor modulo: every step wraps, however far back it goes.
        const auto r = ((juce::int64) (found - visible.begin()) + (juce::int64) step) % count;
        row = (int) (r < 0 ? r + count : r);
    }
    selectedRow = row;
    // Selection, pick and anchor are all moved to the new row before loading, because
    // loadSelectedSound reads selectedRow.
    picked = { visible[(size_t) row] };
    anchorRow = row;
    ensureRowVisible (row);
    refreshInfoPanel();
    loadSelectedSound();
}

void PatchBrowser::rateLoadedSound (int stars)
{
    const int index = indexOfLoadedSound();
    if (index < 0)
        return;
    auto& entry = library.sounds[(size_t) index];
    const int s = juce::jlimit (0, 5, stars);
    // Choosing the current rating clears it: 3 on a 3-star sound gives 0, while 4 gives 4.
    entry.rating = entry.rating == s ? 0 : s;
    storeSoundInfo (index);
    // The list may be sorted by rating, so the sound can move to another row.
    applyFilter();
    repaint();
    if (onLibraryChanged != nullptr)
        onLibraryChanged();
}

int PatchBrowser::loadedSoundRating() const
{
    const int index = indexOfLoadedSound();
    return index < 0 ? -1 : library.sounds[(size_t) index].rating;
}

void PatchBrowser::runCommand (const juce::String& command)
{
    const auto pickTwo = [this]
    {
        selectQuietly (6, {});
        selectQuietly (3, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    };

    if (command == "saveas")
    {
        openAction (ActionMode::SaveAs);
    }
    else if (command == "delete")
    {
        openAction (ActionMode::DeleteSounds);
    }
    else if (command == "tags")
    {
        openTagManager();
    }
    else if (command == "factory")
    {
        shelfPath = patchstorage::factoryShelf;
        filterTags.clear();
        applyFilter();
        const int index = indexOfLoadedSound();
        const auto found = std::find (visible.begin(), visible.end(), index);
        if (index >= 0 && found != visible.end())
            selectQuietly ((int) (found - visible.begin()), {});
        repaint();
    }
    else if (command == "pick")
    {
        pickTwo();
    }
    else if (command == "filter")
    {
        // Index 4 needs at least five tags; with fewer the filter is left as it was and the picks
        // are still made.
        if (library.tags.size() > 4)
        {
            shelfPath = patchstorage::factoryShelf;
            filterTags.add (library.tags[2]);
            filterTags.add (library.tags[4]);
            applyFilter();
        }
        pickTwo();
    }
}

void PatchBrowser::selectQuietly (int row, const juce::ModifierKeys& modifiers)
{
    // The setter restores previewOn when the scope ends, so the user's preview setting is not
    // lost.
    const juce::ScopedValueSetter<bool> quiet (previewOn, false);
    selectRow (row, modifiers);
}

//==== The list ================================================================
void PatchBrowser::applyFilter()
{
    // The selection is remembered as an entry, since rows move: with visible {7, 2, 9} and row 2
    // selected, entry 9 is kept, and if the new list is {9, 2} it is found again at row 0.
    const int remembered = selectedRow >= 0 && selectedRow < (int) visible.size() ? visible[(size_t) selectedRow] : -1;
    visible.clear();

    const auto needle = searchField.getText().trim();
    NeedleSearch search (needle);
    const auto& sounds = library.sounds;
    for (int i = 0; i < (int) sounds.size(); ++i)
    {
        const auto& e = sounds[(size_t) i];
        if (favouritesOnly && ! e.favourite)
            continue;
        if (shelfPath.isNotEmpty() && ! patchstorage::isUnderShelf (e, shelfPath))
            continue;
        if (! std::all_of (filterTags.begin(), filterTags.end(), [&e] (const juce::String& tag) { return containsTag (e.tags, tag); }))
            continue;
        if (needle.isNotEmpty() && ! search.matches (e))
            continue;
        visible.push_back (i);
    }

    std::stable_sort (visible.begin(), visible.end(), SoundOrder { sounds, sortColumn, sortAscending });

    selectedRow = -1;
    if (remembered >= 0)
        if (const auto found = std::find (visible.begin(), visible.end(), remembered); found != visible.end())
            selectedRow = (int) (found - visible.begin());

    // Drops picks that are no longer listed, keeping the picking order; if none remain, the
    // surviving selected row becomes the pick.
    picked.erase (std::remove_if (picked.begin(), picked.end(),
                                  [this] (int index) { return std::find (visible.begin(), visible.end(), index) == visible.end(); }),
                  picked.end());
    if (picked.empty() && selectedRow >= 0)
        picked.push_back (visible[(size_t) selectedRow]);

    const int count = (int) visible.size();
    // The anchor is a row number and is only clamped, not moved with its sound; an empty list
    // gives -1.
    anchorRow = anchorRow >= -1 ? std::min (anchorRow, count - 1) : -1;

    refreshInfoPanel();

    // Stops scrolling past the end: 50 sounds with 20 rows shown allow a first row of at most 30.
    firstVisibleRow = firstVisibleRow < 0 ? 0 : std::min (firstVisibleRow, std::max (0, count - shownListRows()));
    repaint();
}

int PatchBrowser::shownListRows() const
{
    // Counts whole rows only, and at least one, so an area with no height yet still gives a usable
    // scroll limit.
    return std::max (1, layout.rowsArea.getHeight() / listRowHeight);
}

int PatchBrowser::shownTreeRows() const
{
    return layout.treeArea.getHeight() / treeRowHeight;
}

const PatchEntry* PatchBrowser::selectedSound() const
{
    if (selectedRow < 0 || selectedRow >= (int) visible.size())
        return nullptr;
    // Points into library.sounds, so it must not be kept across a reload or other change to that
    // vector.
    return &library.sounds[(size_t) visible[(size_t) selectedRow]];
}

int PatchBrowser::indexOfLoadedSound() const
{
    if (! loaded)
        return -1;
    for (int i = 0; i < (int) library.sounds.size(); ++i)
    {
        const auto& e = library.sounds[(size_t) i];
        // Byte comparisons: equal UTF-8 bytes are equal texts, and the walk
        // over a large library runs on every paint.
        const auto same = [] (const juce::String& a, const juce::String& b) { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0; };
        if (same (e.name, loadedName) && same (e.bank, loadedBank) && same (e.folder, loadedFolder))
            return i;
    }
    return -1;
}

//==== The tree ================================================================
void PatchBrowser::rebuildTree()
{
    treeRows.clear();
    // A std::function, so that the lambda can call itself through the reference it captures. Each
    // folder is added before its children, which gives the rows top to bottom order.
    const std::function<void (const PatchFolder&, const juce::String&, int)> visit =
        [this, &visit] (const PatchFolder& folder, const juce::String& parentPath, int depth)
    {
        const auto path = parentPath.isEmpty() ? folder.name : parentPath + "/" + folder.name;
        // Paths are matched with case. Folders beneath a closed one get no row but stay in
        // expandedPaths, so they reappear open when it is opened again.
        const bool expanded = expandedPaths.contains (path, false);
        treeRows.push_back ({ folder.name, path, depth, ! folder.children.empty(), expanded });
        if (expanded)
            for (const auto& child : folder.children)
                visit (child, path, depth + 1);
    };
    for (const auto& folder : library.folders)
        visit (folder, {}, 0);

    treeFirstRow = treeFirstRow < 0 ? 0 : std::min (treeFirstRow, std::max (0, (int) treeRows.size() - shownTreeRows()));
}

int PatchBrowser::selectedTreeRow() const
{
    if (shelfPath.isEmpty())
        return -1;
    // A chosen shelf inside a closed folder has no row and gives -1, although it still filters the
    // list.
    for (int i = 0; i < (int) treeRows.size(); ++i)
        if (treeRows[(size_t) i].path == shelfPath)
            return i;
    return -1;
}

//==== Loading =================================================================
void PatchBrowser::loadSelectedSound()
{
    // busy turns away a callback that asks for another load while one is running; the scoped
    // setter below clears it on every return path.
    if (busy || selectedRow < 0 || selectedRow >= (int) visible.size())
        return;
    const juce::ScopedValueSetter<bool> running (busy, true);

    const auto entry = library.sounds[(size_t) visible[(size_t) selectedRow]]; // the callbacks may change the library
    const auto text = patchstorage::readPatchState (entry);
    if (text.isEmpty())
    {
        DiagnosticsLog::writeLine ("Could not read the patch for " + entry.name);
        return;
    }
    setLoadedSound (entry.bank, entry.folder, entry);
    if (onPatchRead != nullptr)
        onPatchRead (text);
    if (onSoundLoaded != nullptr)
        onSoundLoaded (entry.name);
    repaint();
}

void PatchBrowser::revealSelectedFolder()
{
    const auto root = patchstorage::rootFolder();
    auto folder = shelfPath.isEmpty() ? root : patchstorage::folderFile (shelfPath);
    // Falls back to the patch root when the shelf has no folder on disk.
    if (! folder.isDirectory())
        folder = root;
    platform::openInFileBrowser (folder);
}

//==== Settings and audition ===================================================
void PatchBrowser::loadBrowserSettings()
{
    auto* file = settingsfile::current();
    if (file == nullptr)
        return;
    pinned = file->getBoolValue ("browserPinned", false);
    const auto tokens = juce::StringArray::fromTokens (file->getValue ("browserPreview", {}), ",", {});
    // The pin is already read by now; a missing or short preview value leaves the three preview
    // defaults in place.
    if (tokens.size() < 3)
        return;
    previewOn = tokens[0].getIntValue() != 0;
    previewOctave = juce::jlimit (0, 8, tokens[1].getIntValue());
    auto seconds = tokens[2].getFloatValue();
    // NaN fails both comparisons of a clamp and would pass through it; as 0 it is raised to the
    // 0.5 minimum.
    if (std::isnan (seconds))
        seconds = 0.0f;
    previewSeconds = juce::jlimit (0.5f, 10.0f, seconds);
}

void PatchBrowser::storeBrowserSettings() const
{
    auto* file = settingsfile::current();
    if (file == nullptr)
        return;
    file->setValue ("browserPinned", pinned);
    // Written in the order loadBrowserSettings reads, for example "1,4,3.0"; the length is rounded
    // to one decimal.
    file->setValue ("browserPreview", juce::String (previewOn ? "1" : "0") + "," + juce::String (previewOctave) + ","
                                          + juce::String (previewSeconds, 1));
}

void PatchBrowser::audition()
{
    if (onPreviewNote == nullptr)
        return;
    // Octave 4 gives (4 + 1) * 12 = 60, and the range 0 to 8 gives notes 12 to 108.
    const int note = juce::jlimit (0, 127, (previewOctave + 1) * 12);
    const int milliseconds = (int) std::nearbyint ((double) previewSeconds * 1000.0); // ties to even
    onPreviewNote (note, milliseconds);
}

//==== The tag manager =========================================================
void PatchBrowser::openTagManager()
{
    if (tagManager == nullptr)
        tagManager = std::make_unique<TagManagerPanel> (*this);
    else
        tagManager->rebuildItems(); // the vocabulary may have changed since it was last open
    addChildComponent (*tagManager);
    // The bounds are set at each opening, since the browser may have been resized while the panel
    // was hidden.
    tagManager->setBounds (getLocalBounds());
    tagManager->setVisible (true);
    tagManager->toFront (false);
    if (tagManager->isShowing())
        tagManager->grabKeyboardFocus();
}

void PatchBrowser::closeTagManager()
{
    if (tagManager == nullptr)
        return;
    // The panel is hidden rather than destroyed, and the layout is redone because the vocabulary,
    // which has one chip per tag, may have changed.
    tagManager->setVisible (false);
    resized();
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}
} // namespace brevalon
