// The pattern list over the page body and the pattern files: the list by
// category, loading, saving as, renaming and deleting patterns through the
// pattern storage, exporting and importing through the system's file
// dialogs, and loading pattern files dropped on the page.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
namespace
{
    // Keeps the pattern list in step with the pattern storage and moves patterns between the page,
    // the processor and files. Each refresh reads the entries again and derives the categories,
    // the visible rows, the scroll position and the selection from them; visibleEntries and
    // selectedEntry are positions in patternEntries, so they hold only until the next refresh.
    // Loading applies a document to the processor and then copies the pattern back into the page.
    // Saving and exporting go the other way and must push the page's pattern first, because
    // documents are made from the processor.
    const juce::String fileWildcard = juce::String ("*") + patternstorage::fileSuffix;

    bool isPatternPath (const juce::String& path)
    {
        return path.endsWithIgnoreCase (patternstorage::fileSuffix);
    }
} // namespace

void PatternPage::openPatternList()
{
    patternListOpen = true;
    refreshPatternList();
    resized();
    repaint();
}

// An open name edit is dropped, not saved. The mode is cleared before the editor is hidden, so a
// commit arriving after that finds nothing to do.
void PatternPage::closePatternList()
{
    patternListOpen = false;
    nameEditMode = 0;
    nameEditor.setVisible (false);
    resized();
    repaint();
}

// Counts the entries that fit at once and is at least 1, even with no room. A body of 808 by 430
// leaves 666 px for rows, so two columns, and 400 px below the top 22, so 25 rows: 50 entries.
int PatternPage::listCapacity() const
{
    const int w = std::max (bodyArea.getWidth() - 8, 0), h = std::max (bodyArea.getHeight() - 8, 0);
    const int rowsWidth = w - std::min (w, 134);
    const int columns = rowsWidth < 300 ? 1 : std::min (rowsWidth / 300, 4);
    return std::max (1, (h - std::min (h, 22)) / 16) * columns;
}

void PatternPage::refreshPatternList()
{
    patternEntries = patternstorage::list();
    // The fixed order matters: index 0 means everything, the built-in categories follow as they
    // first occur, and USER closes the list even when there are no user patterns.
    patternCategories = { "ALL" };
    for (const auto& e : patternEntries)
        if (e.builtIn && ! patternCategories.contains (e.category))
            patternCategories.add (e.category);
    patternCategories.add ("USER");

    // The categories may have become fewer since the index was set, and a failed lookup may have
    // left it at -1, which falls back to ALL.
    categoryIndex = categoryIndex < 0 ? 0 : std::min (categoryIndex, patternCategories.size() - 1);
    const auto& chosen = patternCategories[categoryIndex];
    visibleEntries.clear();
    for (int i = 0; i < (int) patternEntries.size(); ++i)
    {
        const auto& e = patternEntries[(size_t) i];
        // User patterns are recognised by not being built in, since they are saved with the
        // category "User", which does not equal "USER".
        const bool listed = categoryIndex == 0 || (chosen == "USER" && ! e.builtIn) || e.category == chosen;
        if (listed)
            visibleEntries.push_back (i);
    }
    listScrollRow = juce::jlimit (0, std::max (0, (int) visibleEntries.size() - listCapacity()), listScrollRow);
    // A selection that is no longer visible moves to the first row, or to -1 when the category is
    // empty. The loading, renaming and deleting methods test for that value.
    if (std::find (visibleEntries.begin(), visibleEntries.end(), selectedEntry) == visibleEntries.end())
        selectedEntry = visibleEntries.empty() ? -1 : visibleEntries.front();
    layoutTools();
}

// The scroll position counts entries rather than rows, and each unit moves it by two. With 100
// entries and room for 50 it stops at 50.
void PatternPage::scrollPatternList (int rows)
{
    listScrollRow = juce::jlimit (0, std::max (0, (int) visibleEntries.size() - listCapacity()), listScrollRow + 2 * rows);
    layoutTools();
    repaint();
}

// The index is not checked here, because the refresh brings it into range.
void PatternPage::selectCategory (int index)
{
    categoryIndex = index;
    refreshPatternList();
}

//==============================================================================
void PatternPage::loadSelectedPattern()
{
    if (selectedEntry < 0 || selectedEntry >= (int) patternEntries.size())
        return;
    const auto& entry = patternEntries[(size_t) selectedEntry];
    // The page takes over the name and the pattern only when the document was applied; otherwise
    // it stays as it was.
    if (patternstorage::applyDocument (processor, patternstorage::documentFor (entry)))
        patternLoaded (entry.name);
}

// The result tells filesDropped whether to go on to the next file. The pattern is named after the
// file, not after a name inside the document.
bool PatternPage::loadPatternFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    if (! patternstorage::applyDocument (processor, patternstorage::readDocument (file)))
        return false;
    patternLoaded (file.getFileNameWithoutExtension());
    return true;
}

void PatternPage::patternLoaded (const juce::String& name)
{
    currentPatternName = name;
    pattern = processor.getSequencerPattern();
    // The selection holds one flag per note, so it must be resized with the new pattern, and
    // nothing starts out selected.
    selection.assign (pattern.notes.size(), 0);
    // Storing the processor's current revision marks the state just copied as already seen.
    seenPatternRevision = (std::int64_t) processor.revisions.stateRevision.load();
    resized();
    repaint();
}

//==============================================================================
void PatternPage::beginNameEdit (int mode)
{
    const bool hasEntry = selectedEntry >= 0 && selectedEntry < (int) patternEntries.size();
    // Mode 1 saves under a new name and mode 2 renames. Renaming needs a selected entry that is
    // not built in.
    if (mode == 2 && (! hasEntry || patternEntries[(size_t) selectedEntry].builtIn))
        return;
    nameEditMode = mode;
    nameEditor.setText (mode == 2 ? patternEntries[(size_t) selectedEntry].name
                        : currentPatternName.isNotEmpty() ? currentPatternName
                                                          : juce::String ("New Pattern"),
                        false);
    resized();
    nameEditor.setVisible (true);
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    repaint();
}

void PatternPage::cancelNameEdit()
{
    nameEditMode = 0;
    nameEditor.setVisible (false);
    resized();
    repaint();
}

void PatternPage::commitNameEdit()
{
    const auto text = nameEditor.getText().trim();
    const int mode = nameEditMode;
    // The mode is copied and cleared before the editor is hidden, so a second commit set off by
    // hiding it would not save or rename again.
    nameEditMode = 0;
    nameEditor.setVisible (false);
    if (mode == 1)
        saveCurrentPatternAs (text);
    else if (mode == 2)
        renameSelectedPattern (text);
    if (isShowing())
        grabKeyboardFocus();
}

void PatternPage::saveCurrentPatternAs (const juce::String& name)
{
    if (name.isNotEmpty())
    {
        // The document is made from the processor, so edits still held by the page have to reach
        // it first.
        pushPattern();
        const auto file = patternstorage::saveUserPattern (patternstorage::makeDocument (processor, name, "User"), name);
        if (file.existsAsFile())
            currentPatternName = name;
    }
    // The list moves to the user patterns even if the name was empty or the save failed. If the
    // list was never filled this gives -1, which the refresh turns into ALL.
    categoryIndex = patternCategories.indexOf ("USER");
    refreshPatternList();
    resized();
    repaint();
}

void PatternPage::renameSelectedPattern (const juce::String& name)
{
    if (selectedEntry < 0 || selectedEntry >= (int) patternEntries.size())
        return;
    // This has to be a copy: the refresh below replaces patternEntries, and the old name is still
    // needed after it to tell whether the loaded pattern was the one renamed.
    const auto entry = patternEntries[(size_t) selectedEntry];
    const auto renamed = patternstorage::renameUserPattern (entry, name);
    refreshPatternList();
    if (renamed.existsAsFile())
    {
        if (currentPatternName == entry.name)
            currentPatternName = renamed.getFileNameWithoutExtension();
        // Two files that differ only in letter case are two patterns here.
        for (int i = 0; i < (int) patternEntries.size(); ++i)
            if (patternEntries[(size_t) i].file.getFullPathName() == renamed.getFullPathName())
                selectedEntry = i;
    }
    resized();
    repaint();
}

void PatternPage::deleteSelectedPattern()
{
    if (selectedEntry < 0 || selectedEntry >= (int) patternEntries.size())
        return;
    const auto& entry = patternEntries[(size_t) selectedEntry];
    // Built-in patterns and entries without a file of their own cannot be deleted.
    if (entry.builtIn || entry.file == juce::File())
        return;
    entry.file.deleteFile();
    refreshPatternList();
    repaint();
}

//==============================================================================
void PatternPage::exportPattern()
{
    const auto base = currentPatternName.isNotEmpty() ? currentPatternName : juce::String ("Pattern");
    openExportDialog (patternstorage::rootFolder().getChildFile (base + patternstorage::fileSuffix));
}

void PatternPage::openExportDialog (const juce::File& start)
{
    // The chooser is kept in a member because the dialog's answer comes through a callback and the
    // object must outlive this call. The callback holds a SafePointer, which turns null if the
    // page is gone by then.
    fileChooser = std::make_unique<juce::FileChooser> ("Export pattern", start, fileWildcard);
    launchFileChooser (*fileChooser, start, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting,
                       [page = juce::Component::SafePointer<PatternPage> (this)] (const juce::FileChooser& chooser)
                       {
                           if (page != nullptr)
                               page->exportChosen (chooser.getResult());
                       });
}

void PatternPage::exportChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    // Any extension the user typed is replaced, not added to, so the file written can differ from
    // the one the dialog returned.
    const auto file = chosen.withFileExtension (patternstorage::fileSuffix);
    if (file != chosen && file.exists())
    {
        // The dialog warned about the name it was given, not about the one
        // the extension makes: ask again, on that name.
        openExportDialog (file);
        return;
    }
    // As with saving, the page's edits go to the processor before the document is made. The export
    // takes its name from the file and leaves currentPatternName alone.
    pushPattern();
    patternstorage::writeDocument (patternstorage::makeDocument (processor, file.getFileNameWithoutExtension(), "User"), file);
}

void PatternPage::importPattern()
{
    const auto start = patternstorage::rootFolder();
    fileChooser = std::make_unique<juce::FileChooser> ("Import pattern", start, fileWildcard);
    launchFileChooser (*fileChooser, start, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [page = juce::Component::SafePointer<PatternPage> (this)] (const juce::FileChooser& chooser)
                       {
                           if (page != nullptr)
                               page->importChosen (chooser.getResult());
                       });
}

void PatternPage::importChosen (const juce::File& chosen)
{
    // A cancelled dialog gives an empty file, which loadPatternFile turns away, so no separate
    // test is needed.
    loadPatternFile (chosen);
}

//==============================================================================
bool PatternPage::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One pattern file among those dragged is enough; the rest are skipped when they are dropped.
    for (const auto& path : files)
        if (isPatternPath (path))
            return true;
    return false;
}

void PatternPage::fileDragEnter (const juce::StringArray&, int, int)
{
    dropHover = true;
    repaint();
}

void PatternPage::fileDragExit (const juce::StringArray&)
{
    dropHover = false;
    repaint();
}

void PatternPage::filesDropped (const juce::StringArray& files, int, int)
{
    dropHover = false;
    // Loads the first file that works and stops there, moving on if one fails. The absolute path
    // test comes before juce::File is built, which expects such a path.
    for (const auto& path : files)
        if (isPatternPath (path) && juce::File::isAbsolutePath (path) && loadPatternFile (juce::File (path)))
            break;
    // A closed list needs no refresh, because opening it does one.
    if (patternListOpen)
        refreshPatternList();
    repaint();
}
} // namespace brevalon
