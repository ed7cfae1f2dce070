// Picking sounds, their notes and the tag operations of the patch browser:
// what each operation stores, how often it writes, and that a fresh read of
// the disk gives the sounds and the user's tags the browser holds.

#include "BrowserTestSupport.h"

#include "tests/ui/UiTestSupport.h"

namespace brevalon
{
// Drives one PatchBrowser by calling its selection, notes and tag methods directly, then checks
// three things: its state in memory, the names reported through onSoundLoaded, and how far
// patchstorage::filesWritten() has moved since just before the call. The tests are mostly tables
// whose entries run in order on the same browser, so an entry starts from what the ones before it
// left and can't be moved or dropped on its own. The disk is compared through a fresh read after a
// tag operation or a finished note.
class BrowserTags : public test::BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        browser->setSize (1000, 600);
        browser->onSoundLoaded = [this] (juce::String name) { loads.add (name); };
    }

    void expectDiskAgrees (const juce::String& what) { test::expectTagsOnDisk (*browser, what); }

    // Trimming drops the last line ending, and a missing file reads as empty text too, so ""
    // stands for "no tags of the user's own". Line endings between tags stay and have to match.
    juce::String tagsText() const { return patchstorage::tagsFile().loadFileAsString().trim(); }

    // The reference points into the library's vector, so it is only good until the sounds are
    // reloaded or added to.
    const PatchEntry& sound (const juce::String& s) const { return browser->library.sounds[(size_t) entryOf (s)]; }

    static juce::ModifierKeys mods (int flags) { return juce::ModifierKeys (flags); }

    juce::StringArray loads;
};

TEST_F (BrowserTags, SelectionByPlainShiftAndCtrlClicks)
{
    // commandModifier is Ctrl on Windows and Linux but the Command key on macOS.
    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::commandModifier;
    struct Step
    {
        int row, modifiers;
        std::vector<int> picked; // rows
        // Shift measures its ranges from this row and leaves it alone: after the click on row 5 it
        // is still 2, which is why the next Shift click on row 1 picks 1 to 2.
        int anchor;
        bool loads;
    };
    const std::vector<Step> steps {
        { 2, shift, { 2 }, 2, true },             // no anchor: a plain click
        { 5, shift, { 2, 3, 4, 5 }, 2, false },   // a range from the anchor
        { 1, shift, { 1, 2 }, 2, false },         // a new range replaces it
        { 6, ctrl, { 1, 2, 6 }, 6, false },       // Ctrl adds and moves the anchor
        { 8, shift | ctrl, { 1, 2, 6, 7, 8 }, 6, false }, // Ctrl+Shift adds a range
        { 2, ctrl, { 1, 6, 7, 8 }, 2, false },    // Ctrl toggles off
        { 4, 0, { 4 }, 4, true },
        { 4, ctrl, {}, 4, false },                // the only pick toggled off
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& s = steps[i];
        const int loadsBefore = loads.size();
        browser->selectRow (s.row, mods (s.modifiers));
        std::vector<int> rows;
        // picked holds library entries, not rows, so each is turned back into its position in
        // visible. An entry that is not listed would come out as visible.size(), one past the last
        // row, and fail the comparison.
        for (const int e : browser->picked)
            rows.push_back ((int) (std::find (browser->visible.begin(), browser->visible.end(), e) - browser->visible.begin()));
        // picked keeps the order of picking, while the table lists its rows in ascending order.
        std::sort (rows.begin(), rows.end());
        EXPECT_EQ (rows, s.picked) << "step " << i;
        EXPECT_EQ (browser->anchorRow, s.anchor) << "step " << i;
        EXPECT_EQ (browser->selectedRow, s.row) << "step " << i;
        EXPECT_EQ (loads.size() > loadsBefore, s.loads) << "step " << i;
        EXPECT_EQ (browser->infoEntry, browser->visible[(size_t) s.row]) << "the info panel follows the selected row only";
    }
    // The last step emptied picked but left row 4 selected, so selectedEntries() has to fall back
    // on the selected row.
    EXPECT_EQ (browser->selectedEntries(), (std::vector<int> { browser->visible[4] })) << "the selected row still counts";
    browser->selectRow (99, {});
    EXPECT_EQ (browser->selectedRow, 4) << "rows that do not exist are ignored";

    loads.clear();
    browser->runCommand ("pick");
    EXPECT_EQ (browser->picked, (std::vector<int> { browser->visible[6], browser->visible[3] }));
    EXPECT_EQ (loads, juce::StringArray (browser->library.sounds[(size_t) browser->visible[6]].name)) << "row 6 is loaded";

    // "filter" on a Factory shelf whose sounds wear vocabulary tags 2 and 4.
    const auto& vocabulary = browser->library.tags;
    // The files only enter the library at the reload below. All eight wear both tags, so the
    // filter lists Extra 0 to Extra 7 and row 6 is Extra 6.
    for (int i = 0; i < 8; ++i)
        write ("Factory/Pad/extra" + juce::String (i) + ".brevalonpatch",
               document ("name=\"Extra " + juce::String (i) + "\" tags=\"" + vocabulary[2] + "|" + vocabulary[4] + "\""));
    // vocabulary refers to the library's own list, so the checks below read entries 2 and 4 as
    // they are after this reload.
    browser->reloadLibrary();
    loads.clear();
    browser->runCommand ("filter");
    EXPECT_EQ (browser->filterTags, juce::StringArray (vocabulary[2], vocabulary[4]));
    EXPECT_EQ (browser->visible.size(), 8u);
    EXPECT_EQ (browser->picked, (std::vector<int> { browser->visible[6], browser->visible[3] }));
    EXPECT_EQ (loads, juce::StringArray ("Extra 6"));
}

TEST_F (BrowserTags, NotesAreStoredWhenLeftNeverPerKeystroke)
{
    // Feeds the text in prefix by prefix: "note 1" makes six calls, from "n" to the whole text.
    // Passing false keeps setText from sending its own change message, so the callback runs
    // exactly once per prefix.
    const auto type = [this] (const juce::String& text)
    {
        for (int n = 1; n <= text.length(); ++n)
        {
            browser->notesEditor.setText (text.substring (0, n), false);
            browser->notesEditor.onTextChange();
        }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> leaving {
        { "focus lost", [this] { browser->notesEditor.onFocusLost(); } },
        { "Escape", [this] { browser->notesEditor.onEscapeKey(); } },
        { "another sound", [this] { browser->selectRow (browser->selectedRow == 0 ? 1 : 0, {}); } },
        { "the panel hidden", [this] { browser->runHeaderControl (5); } },
        { "a reload", [this] { browser->reloadLibrary(); } },
    };
    int n = 0;
    for (const auto& [what, leave] : leaving)
    {
        // The pass that hides the panel leaves it hidden, so the next one has to bring it back
        // before typing.
        if (! browser->infoShown)
            browser->runHeaderControl (5);
        browser->selectRow (rowOf ("User|Big Warm Pad"), {});
        const auto sound = "User|Big Warm Pad";
        // Taken after the row is selected, so only typing and leaving are counted.
        const int before = patchstorage::filesWritten();
        type ("note " + juce::String (++n));
        EXPECT_EQ (patchstorage::filesWritten(), before) << what << ": typing writes nothing";
        // The sound in memory follows each keystroke; only the disk waits for the edit to end.
        EXPECT_EQ (this->sound (sound).notes, "note " + juce::String (n));
        leave();
        EXPECT_EQ (patchstorage::filesWritten(), before + 1) << what;
        expectDiskAgrees (what);
    }

    browser->selectRow (rowOf ("Factory/Pad|Glow"), {});
    const int before = patchstorage::filesWritten();
    type ("a factory note");
    // Once the browser is gone there is nothing to compare with the disk, so the note is looked up
    // in a fresh load instead.
    browser.reset();
    EXPECT_EQ (patchstorage::filesWritten(), before + 1) << "the destructor stores it";
    const auto fresh = patchstorage::load ({});
    const auto glow = std::find_if (fresh.sounds.begin(), fresh.sounds.end(), [] (const PatchEntry& e) { return e.name == "Glow"; });
    ASSERT_NE (glow, fresh.sounds.end());
    EXPECT_EQ (glow->notes, "a factory note");
}

TEST_F (BrowserTags, TagOperationsStoreEachSoundOnceAndTheFilesOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (PatchBrowser&)> run;
        int writes; // files replaced by the operation
        std::function<void()> check;
    };
    // Joins the tags in the order the sound holds them, so the checks below pin that order as
    // well.
    const auto wears = [this] (const char* s) { return sound (s).tags.joinIntoString (","); };
    // Later cases rely on names made by earlier ones: "warm" comes from the second case, "Soft"
    // from the fifth and "Pads" from the seventh.
    const std::vector<Case> cases {
        { "bass renamed apart from Bass", [] (PatchBrowser& b) { b.renameTag ("bass", "Bassy"); }, 2,
          [&] { EXPECT_EQ (wears ("User/Keys/B|Bee"), "Bassy"); } },
        { "Warm renamed to warm: four wearers, three of them factory sounds", [] (PatchBrowser& b) { b.renameTag ("Warm", "warm"); },
          3,
          [&]
          {
              EXPECT_EQ (wears ("Factory/Pad|Glow"), "warm,Pad");
              EXPECT_EQ (wears ("User/Keys/B/C|Deep Sub"), "warm");
              EXPECT_FALSE (browser->library.tags.contains ("Warm"));
              EXPECT_EQ (tagsText(), "") << "worn and factory tags are not the user's own";
          } },
        { "equal names: nothing", [] (PatchBrowser& b) { b.renameTag ("warm", "warm"); }, 0, [] {} },
        { "an empty name: nothing", [] (PatchBrowser& b) { b.renameTag ({}, "x"); }, 0, [] {} },
        { "Soft added to Glow and Haze", [this] (PatchBrowser& b)
          {
              // Both sounds are factory sounds and together cost one write, whereas three picked
              // user sounds further down cost one each.
              b.picked = { entryOf ("Factory/Pad|Glow"), entryOf ("Factory/Pad|Haze") };
              b.addTagsToSelection ("Soft");
          },
          1, [&] { EXPECT_EQ (wears ("Factory/Pad|Glow"), "warm,Pad,Soft"); } },
        { "warm into Soft on sounds wearing both", [] (PatchBrowser& b) { b.renameTag ("warm", "Soft"); }, 3,
          [&]
          {
              // Glow came in as warm,Pad,Soft. Since it already wore Soft, warm is dropped rather
              // than turned into a second one.
              EXPECT_EQ (wears ("Factory/Pad|Glow"), "Pad,Soft") << "one Soft, not two";
              EXPECT_EQ (wears ("Factory/Bass|Deep Sub"), "Dark,Soft");
              EXPECT_FALSE (browser->library.tags.contains ("warm"));
          } },
        { "a filter tag renamed", [] (PatchBrowser& b)
          {
              // Setting filterTags by hand does not rebuild visible; applyFilter() does.
              b.filterTags = { "Pad" };
              b.applyFilter();
              b.renameTag ("Pad", "Pads");
          },
          2,
          [&]
          {
              // The filter has to follow the new name, or it would ask for a tag no sound wears
              // and the list would be empty.
              EXPECT_EQ (browser->filterTags, juce::StringArray ("Pads"));
              EXPECT_EQ (browser->visible.size(), 2u);
          } },
        { "a filter tag deleted", [] (PatchBrowser& b) { b.deleteTags ({ "Pads" }); }, 2,
          [&]
          {
              EXPECT_TRUE (browser->filterTags.isEmpty());
              EXPECT_EQ (browser->visible.size(), 9u) << "the list grows";
          } },
        { "separators only", [this] (PatchBrowser& b)
          {
              // The text is split at bars and commas and blank pieces are dropped, which leaves no
              // tag to add and so nothing to write.
              b.picked = { entryOf ("User|acid line") };
              b.addTagsToSelection (" | ,, |");
          },
          0, [] {} },
        { "Warm and Dark added to three picked sounds, one wearing Warm", [this] (PatchBrowser& b)
          {
              b.library.sounds[(size_t) entryOf ("User|acid line")].tags = { "Warm" };
              b.storeSoundInfo (entryOf ("User|acid line"));
              b.picked = { entryOf ("User|acid line"), entryOf ("User|Big Warm Pad"), entryOf ("User/Keys/BC|Beecee") };
              b.addTagsToSelection ("Warm, Dark");
          },
          4, // three sounds and the line above
          [&]
          {
              EXPECT_EQ (wears ("User|acid line"), "Warm,Dark");
              EXPECT_EQ (wears ("User|Big Warm Pad"), "Warm,Dark");
          } },
        { "free tags added to the vocabulary", [] (PatchBrowser& b) { b.addToVocabulary ({ "Lush", "WARM", "warm-" }); }, 1,
          [&] { EXPECT_EQ (tagsText(), "Lush\r\nWARM\r\nwarm-"); } },
        { "Warm, warm- and WARM merged", [&] (PatchBrowser& b)
          {
              // Warm, WARM and warm- count as one name in three spellings, hence two duplicates.
              // Warm survives, and the other two leave the user's file, where only Lush remains.
              EXPECT_EQ (b.countDuplicateTags(), 2);
              b.mergeDuplicateTags();
          },
          1,
          [&]
          {
              EXPECT_EQ (browser->countDuplicateTags(), 0);
              EXPECT_TRUE (browser->library.tags.contains ("Warm"));
              EXPECT_FALSE (browser->library.tags.contains ("WARM"));
              EXPECT_EQ (tagsText(), "Lush");
          } },
        { "no duplicates: the merge writes nothing", [] (PatchBrowser& b) { b.mergeDuplicateTags(); }, 0, [] {} },
        { "reset to the factory tags", [this] (PatchBrowser& b)
          {
              // Changed in memory only, so both counted writes belong to the reset. Glow gets back
              // a Warm that was renamed twice and a Pad that was deleted.
              b.library.sounds[(size_t) entryOf ("Factory/Bass|Acid Line")].tags = { "Mine" };
              b.resetTagsToFactory();
          },
          2,
          [&]
          {
              EXPECT_EQ (wears ("Factory/Pad|Glow"), "Warm,Pad");
              EXPECT_EQ (wears ("Factory/Bass|Acid Line"), "Bass,Dark");
              EXPECT_EQ (tagsText(), "");
          } },
    };
    for (const auto& c : cases)
    {
        const int before = patchstorage::filesWritten();
        c.run (*browser);
        EXPECT_EQ (patchstorage::filesWritten() - before, c.writes) << c.what;
        c.check();
        expectDiskAgrees (c.what);
    }
}
} // namespace brevalon
