/*
 * Drives the pattern page's list of stored patterns: browsing, loading, saving, renaming,
 * deleting, file dialogs and dropped files. The fixture points the Documents folder at a temporary
 * one, then compares three views that have to agree: the files on disk, the page's entries and the
 * pattern held by the processor. Tests reach the page either by clicking a tool at its drawn
 * position or by calling the page's own methods. Entries can be stale after a file is written
 * behind the page's back, so the list has to be opened or refreshed before a row is looked up.
 */
#include "PatternTestSupport.h"

#include "../../controls/ControlTestSupport.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"

namespace brevalon
{
namespace
{
} // namespace

// A private Documents folder, so the pattern folder starts empty, and file
// dialogs that never open: the test answers them.
class PatternList : public test::PatternPageTest
{
protected:
    PatternList()
    {
        platform::testing::setDocumentsFolder (documents.folder());
        page->launchFileChooser = [this] (juce::FileChooser&, const juce::File& start, int, std::function<void (const juce::FileChooser&)>)
        { dialogs.push_back (start); };
    }
    // The page goes first because its chooser callback holds this fixture and writes to dialogs,
    // which is destroyed before the base class members. The folder setting is cleared while the
    // temporary folder still exists, so it is not left pointing at a deleted path.
    ~PatternList() override
    {
        page.reset();
        platform::testing::setDocumentsFolder ({});
    }

    juce::File folder() const { return patternstorage::rootFolder(); }

    // Writes a user pattern through a second processor, so the one under test keeps its pattern
    // and settings. The page is not told about the new file. The write is checked with EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    juce::File writeUser (const juce::String& name, const SequencerPattern& pattern)
    {
        BrevalonProcessor other;
        other.setSequencerPattern (pattern, false);
        const auto file = folder().getChildFile (name + patternstorage::fileSuffix);
        EXPECT_TRUE (patternstorage::writeDocument (patternstorage::makeDocument (other, name, "User"), file));
        return file;
    }

    // Directories are listed along with files, so a stray folder or leftover temporary file would
    // also break a comparison with the expected names.
    juce::StringArray filesOnDisk() const
    {
        juce::StringArray names;
        for (const auto& f : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false); // by code point: upper case first
        return names;
    }

    // The result indexes patternEntries, the unfiltered list that selectedEntry also refers to,
    // and not the rows visible in a category. The comparison respects letter case, so "lead" does
    // not find "Lead". A missing name gives -1, which must not be used as an index.
    int rowOf (const juce::String& name) const
    {
        for (int i = 0; i < (int) page->patternEntries.size(); ++i)
            if (page->patternEntries[(size_t) i].name == name)
                return i;
        return -1;
    }

    // Null means the page currently lays out no such tool, which is how a test sees that a row is
    // absent. The pointer refers into page->tools and must not be kept across an action that
    // rebuilds them.
    const PageTool* tool (int command, int value) const
    {
        for (const auto& t : page->tools)
            if (t.command == command && t.value == value)
                return &t;
        return nullptr;
    }

    // Clicks the middle of the tool, so its bounds and the page's hit testing are exercised too,
    // unlike a direct runTool call. A failed ASSERT leaves this helper but not the calling test.
    void pressTool (int command, int value)
    {
        const auto* t = tool (command, value);
        ASSERT_NE (t, nullptr) << command << "/" << value;
        clickAt (t->bounds.getCentre().toFloat());
    }

    test::ScopedTempFolder documents;
    std::vector<juce::File> dialogs;
};

TEST_F (PatternList, CategoriesRowsAndScrolling)
{
    page->runTool (PatternPage::cmdBrowse, 0);
    const int builtIn = (int) patternstorage::factoryPatterns().size();
    // Fixed here because later counts build on it: with two user files beside the built-in
    // patterns the list holds 53 entries.
    ASSERT_EQ (builtIn, 51);
    EXPECT_EQ (page->patternCategories[0], "ALL");
    EXPECT_EQ (page->patternCategories[page->patternCategories.size() - 1], "USER");
    EXPECT_EQ ((int) page->visibleEntries.size(), builtIn);
    EXPECT_EQ (page->selectedEntry, 0) << "the first visible row";

    // USER is the last category, and the private folder has no files yet, so this is the empty
    // case: no visible rows, no selection and no row tool to click.
    pressTool (PatternPage::cmdCategory, page->patternCategories.size() - 1);
    EXPECT_TRUE (page->visibleEntries.empty()) << "an empty USER category";
    EXPECT_EQ (page->selectedEntry, -1);
    EXPECT_EQ (tool (PatternPage::cmdPatternRow, 0), nullptr);

    pressTool (PatternPage::cmdCategory, 1);
    const auto& chosen = page->patternCategories[1];
    // visibleEntries holds indexes into patternEntries, so the category is looked up through the
    // full list.
    for (int k : page->visibleEntries)
        EXPECT_EQ (page->patternEntries[(size_t) k].category, chosen);
    EXPECT_TRUE (page->isToolLit (*tool (PatternPage::cmdCategory, 1)));

    // The wheel over the list scrolls it two rows a notch, within its ends.
    pressTool (PatternPage::cmdCategory, 0);
    juce::MouseWheelDetails down {}, up {};
    down.deltaY = -1.0f;
    up.deltaY = 1.0f;
    const auto over = page->bodyArea.getCentre().toFloat();
    // Scrolling up from the top has to stay at row 0.
    page->mouseWheelMove (test::mouseAt (*page, over), up);
    EXPECT_EQ (page->listScrollRow, 0);
    // One hundred notches of two rows ask for 200 rows, well past the 51 entries, so the position
    // has to stop at the lower end.
    for (int i = 0; i < 100; ++i)
        page->mouseWheelMove (test::mouseAt (*page, over), down);
    EXPECT_EQ (page->listScrollRow, std::max (0, builtIn - page->listCapacity()));
    page->mouseWheelMove (test::mouseAt (*page, over), up);
    // One notch back moves two rows from the end at once, which shows that the surplus notches
    // were not stored up. The max covers a page tall enough to leave fewer than two rows to
    // scroll.
    EXPECT_EQ (page->listScrollRow, std::max (0, builtIn - page->listCapacity() - 2));
}

TEST_F (PatternList, LoadingABuiltInPatternSetsThePatternAndEverySetting)
{
    // Moves the settings to a common value before the counters exist, so these changes are not
    // counted as part of the load.
    for (const auto& id : patternstorage::settingIds())
        set (id, 0.77f);
    page->runTool (PatternPage::cmdBrowse, 0);
    const int row = 3;
    // Held by pointer so that a counter keeps its address while the vector grows.
    std::vector<std::unique_ptr<test::GestureCounter>> counters;
    for (const auto& id : patternstorage::settingIds())
        counters.push_back (std::make_unique<test::GestureCounter> (parameter (id)));

    // A single click selects the row without loading it; the Load tool then acts on the selection.
    // With all categories shown, visible row 3 is also entry 3.
    pressTool (PatternPage::cmdPatternRow, row);
    EXPECT_EQ (page->selectedEntry, row);
    pressTool (PatternPage::cmdLoad, 0);
    const auto& entry = page->patternEntries[(size_t) row];
    EXPECT_EQ (page->currentPatternName, entry.name);
    // The entry carries its own index into the factory patterns, so the expected document is found
    // without assuming that both lists share an order.
    const auto document = patternstorage::factoryDocument (patternstorage::factoryPatterns()[(size_t) entry.factoryIndex]);
    const auto expected = SequencerPattern::fromVar (document["pattern"]);
    // The processor and the page hold separate copies of the pattern, and a load has to update
    // both.
    EXPECT_EQ (processor->getSequencerPattern(), expected);
    EXPECT_EQ (page->pattern, expected);
    for (size_t i = 0; i < counters.size(); ++i)
    {
        // One begin per setting means that loading writes a parameter in a single gesture, and
        // balanced checks that the gesture was closed again.
        EXPECT_EQ (counters[i]->begins, 1) << patternstorage::settingIds()[(int) i];
        EXPECT_TRUE (counters[i]->balanced()) << patternstorage::settingIds()[(int) i];
    }
    EXPECT_TRUE (page->patternListOpen) << "the list stays open";

    // A double click on a row loads it as well.
    const auto* other = tool (PatternPage::cmdPatternRow, 7);
    ASSERT_NE (other, nullptr);
    page->mouseDoubleClick (test::mouseAt (*page, other->bounds.getCentre().toFloat()));
    EXPECT_EQ (page->currentPatternName, page->patternEntries[7].name);
}

TEST_F (PatternList, SaveAsRenameAndDeleteKeepTheFolderAndTheListTogether)
{
    usePattern (test::notesAt ({ 60, 64 }));
    page->runTool (PatternPage::cmdBrowse, 0);

    // Save as: the field proposes a name, Return saves, the list shows USER.
    pressTool (PatternPage::cmdSaveAs, 0);
    // Mode 1 is the name field open for Save as, and 0 means that no name is being edited.
    EXPECT_EQ (page->nameEditMode, 1);
    EXPECT_TRUE (page->nameEditor.isVisible());
    EXPECT_EQ (page->nameEditor.getText(), "New Pattern");
    // The surrounding spaces are there to be trimmed: the file and the pattern name both become
    // "Bass Line".
    page->nameEditor.setText ("  Bass Line  ");
    page->nameEditor.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (page->nameEditMode, 1) << "losing the focus neither saves nor cancels";
    page->nameEditor.onReturnKey(); // what the field calls for Return
    EXPECT_EQ (page->nameEditMode, 0);
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Bass Line.brevalonpattern" }));
    EXPECT_EQ (page->currentPatternName, "Bass Line");
    // Saving switches the category to USER, which is why one row is visible although the built-in
    // patterns are still in patternEntries.
    EXPECT_EQ (page->patternCategories[page->categoryIndex], "USER");
    ASSERT_EQ (page->visibleEntries.size(), 1u);

    // Escape cancels.
    pressTool (PatternPage::cmdSaveAs, 0);
    // Once a pattern has a name, Save as proposes that name instead of "New Pattern".
    EXPECT_EQ (page->nameEditor.getText(), "Bass Line");
    page->nameEditor.setText ("Never");
    page->nameEditor.onEscapeKey();
    EXPECT_EQ (page->nameEditMode, 0);
    EXPECT_FALSE (page->nameEditor.isVisible());
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Bass Line.brevalonpattern" }));

    // Rename in letter case only, then onto another file: refused.
    writeUser ("Chords", test::notesAt ({ 48 }));
    // The file was written without the page knowing, so the entries are read again before rowOf
    // looks for a row.
    page->refreshPatternList();
    page->selectedEntry = rowOf ("Bass Line");
    pressTool (PatternPage::cmdRename, 0);
    EXPECT_EQ (page->nameEditor.getText(), "Bass Line");
    // The new name differs from the old one just in case, so a check for an existing target must
    // not mistake the pattern's own file for another one.
    page->nameEditor.setText ("bass line");
    page->nameEditor.onReturnKey(); // what the field calls for Return
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Chords.brevalonpattern", "bass line.brevalonpattern" }));
    // The renamed pattern is also the loaded one, so the current name has to follow the file.
    EXPECT_EQ (page->currentPatternName, "bass line");
    // Stops the test before -1 is cast to size_t and becomes a huge index.
    ASSERT_GE (page->selectedEntry, 0);
    EXPECT_EQ (page->patternEntries[(size_t) page->selectedEntry].name, "bass line");
    // Called directly, past the name field. "Chords" belongs to another file, so both files must
    // remain as they were.
    page->renameSelectedPattern ("Chords");
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Chords.brevalonpattern", "bass line.brevalonpattern" }));

    // Built-in rows are neither renamed nor deleted.
    page->runTool (PatternPage::cmdCategory, 0);
    // With all categories shown, entry 0 is a built-in pattern.
    page->selectedEntry = 0;
    pressTool (PatternPage::cmdRename, 0);
    EXPECT_EQ (page->nameEditMode, 0);
    page->runTool (PatternPage::cmdDelete, 0);
    // 51 built-in patterns plus "Chords" and "bass line": nothing was removed.
    EXPECT_EQ ((int) page->patternEntries.size(), 53);

    // Delete: the selection moves to the row that took its place.
    page->selectedEntry = rowOf ("bass line");
    page->runTool (PatternPage::cmdDelete, 0);
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Chords.brevalonpattern" }));
    ASSERT_GE (page->selectedEntry, 0);
    EXPECT_EQ (page->patternEntries[(size_t) page->selectedEntry].name, "Chords");
}

TEST_F (PatternList, NamesDifferingOnlyInCaseAreTwoPatterns)
{
    writeUser ("Lead", test::notesAt ({ 60 }));
    // This needs a file system that tells letter case apart; on another one the second write would
    // land on the first file.
    writeUser ("lead", test::notesAt ({ 62 }));
    page->runTool (PatternPage::cmdBrowse, 0);
    page->selectedEntry = rowOf ("lead");
    ASSERT_GE (page->selectedEntry, 0);
    // "Lead" matches the new name except for case, yet it is a different file and must not block
    // the rename.
    page->renameSelectedPattern ("LEAD");
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "LEAD.brevalonpattern", "Lead.brevalonpattern" }));
    ASSERT_GE (page->selectedEntry, 0);
    EXPECT_EQ (page->patternEntries[(size_t) page->selectedEntry].name, "LEAD") << "found by its exact path";
    // The remaining "Lead" is picked by exact case, so renaming it must leave "LEAD" alone.
    page->selectedEntry = rowOf ("Lead");
    page->renameSelectedPattern ("lead two");
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "LEAD.brevalonpattern", "lead two.brevalonpattern" }));
    EXPECT_EQ (page->patternEntries[(size_t) page->selectedEntry].name, "lead two");
}

TEST_F (PatternList, HostileNamesStayInsideThePatternFolder)
{
    // Covers the parent folder, both kinds of path separator, a zero character, an overlong name
    // and a leading dot. The names run against the same folder, so files saved by earlier rounds
    // stay there.
    for (const auto& name : { juce::String (".."), juce::String ("a/b"), juce::String ("a\\b"), juce::String ("x") + juce::String::charToString (0) + "y",
                              juce::String::repeatedString ("n", 200), juce::String (".hidden") })
    {
        page->saveCurrentPatternAs (name);
        // The search is recursive from Documents, one or more levels above the pattern folder, so
        // a file placed beside that folder is caught. Apart from its contents, just the folder
        // itself and its parents are accepted.
        for (const auto& f : documents.folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            EXPECT_TRUE (f.isAChildOf (folder()) || f == folder() || folder().isAChildOf (f)) << f.getFullPathName();
        const auto fresh = patternstorage::list();
        // Whether a name was saved or refused, the page's entries have to match a fresh reading of
        // the disk. Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ (page->patternEntries.size(), fresh.size()) << name;
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_EQ (page->patternEntries[i].name, fresh[i].name);
    }
}

TEST_F (PatternList, DialogsGoThroughTheirHandlers)
{
    usePattern (test::notesAt ({ 60, 67 }));
    // Export: the extension is added and the document named after the file.
    page->exportPattern();
    ASSERT_EQ (dialogs.size(), 1u);
    // With no pattern name set yet, the dialog starts on "Pattern" inside the pattern folder.
    EXPECT_EQ (dialogs.back(), folder().getChildFile ("Pattern.brevalonpattern"));
    const auto chosen = documents.folder().getChildFile ("Groove");
    page->exportChosen (chosen);
    const auto written = chosen.withFileExtension (patternstorage::fileSuffix);
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (patternstorage::readDocument (written)["name"].toString(), "Groove");
    EXPECT_EQ (SequencerPattern::fromVar (patternstorage::readDocument (written)["pattern"]), processor->getSequencerPattern());

    // A chosen name whose corrected file exists is not replaced unasked: the
    // dialog opens again on the corrected name.
    const auto before = written.loadFileAsString();
    // A different pattern makes an unwanted overwrite show up as changed file text.
    usePattern (test::notesAt ({ 40 }));
    // "Groove.txt" is corrected to the file exported above. The user never agreed to replace that
    // one, so nothing is written and a second dialog starts on it.
    page->exportChosen (documents.folder().getChildFile ("Groove.txt"));
    EXPECT_EQ (written.loadFileAsString(), before);
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs.back(), written);
    // The name already has the right extension and needs no correction, so the dialog's own
    // confirmation counts and the file is replaced.
    page->exportChosen (written); // confirmed in the dialog
    EXPECT_NE (written.loadFileAsString(), before);

    // Import loads, under the file's own name; a cancelled dialog does nothing.
    usePattern (test::notesAt ({ 50 }));
    page->importPattern();
    // An empty File stands for a cancelled dialog.
    page->importChosen ({});
    EXPECT_EQ (processor->getSequencerPattern(), test::notesAt ({ 50 }));
    page->importChosen (written);
    // Pitch 40 comes from the second export, so this also shows what the overwrite stored.
    EXPECT_EQ (processor->getSequencerPattern(), test::notesAt ({ 40 }));
    EXPECT_EQ (page->currentPatternName, "Groove");

    // A dialog ending after the page has gone does nothing.
    std::function<void (const juce::FileChooser&)> late;
    page->launchFileChooser = [&late] (juce::FileChooser&, const juce::File&, int, std::function<void (const juce::FileChooser&)> done)
    { late = done; };
    page->importPattern();
    juce::FileChooser stale ("Import pattern", written, "*");
    page.reset();
    ASSERT_TRUE (late != nullptr);
    late (stale);
}

TEST_F (PatternList, DroppedFilesLoadTheFirstPatternAmongThem)
{
    // The right extension with the wrong content: the drop has to read the file, reject it and go
    // on to the next.
    const auto notAPattern = folder().getChildFile ("Notes.brevalonpattern");
    ASSERT_TRUE (notAPattern.replaceWithText ("{\"format\": \"something else\"}"));
    const auto good = writeUser ("Good", test::notesAt ({ 70 }));
    const auto third = writeUser ("Third", test::notesAt ({ 72 }));
    // A directory whose name looks like a pattern file, to show that the extension alone is not
    // enough.
    ASSERT_TRUE (folder().getChildFile ("x.brevalonpattern").createDirectory());
    const juce::StringArray files { notAPattern.getFullPathName(), good.getFullPathName(), third.getFullPathName() };
    EXPECT_TRUE (page->isInterestedInFileDrag (files));
    EXPECT_FALSE (page->isInterestedInFileDrag ({ "/tmp/a.txt" }));
    page->fileDragEnter (files, 10, 10);
    EXPECT_TRUE (page->dropHover);
    page->filesDropped (juce::StringArray { folder().getChildFile ("x.brevalonpattern").getFullPathName() }, 10, 10);
    EXPECT_TRUE (page->pattern.notes.empty()) << "a folder loads nothing";
    // The first file is no pattern, "Good" loads with pitch 70, and "Third" with pitch 72 is left
    // unused.
    page->filesDropped (files, 10, 10);
    EXPECT_FALSE (page->dropHover);
    EXPECT_EQ (processor->getSequencerPattern(), test::notesAt ({ 70 }));
    EXPECT_EQ (page->currentPatternName, "Good");

    // Escape closes the list before it clears a note selection.
    page->runTool (PatternPage::cmdBrowse, 0);
    // The loaded pattern has one note, so the selection holds one flag.
    page->selection = { 1 };
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page->patternListOpen);
    EXPECT_EQ (page->selection, (std::vector<char> { 1 }));
}
} // namespace brevalon
