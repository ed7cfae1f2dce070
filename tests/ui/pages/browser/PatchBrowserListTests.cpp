// The sound list of the patch browser: which sounds the filters let through,
// their order, what stays selected and picked, the shelf tree's rows and the
// browser's two settings.

#include "BrowserTestSupport.h"

#include "tests/ui/UiTestSupport.h"

namespace brevalon
{
// Checks how the browser turns its library into rows and how its settings are stored. The tests
// write the browser's fields directly, then call applyFilter(), search() or rebuildTree() so that
// the change takes effect, and compare the resulting rows exactly. selectedRow and anchorRow are
// positions in the filtered list, while picked holds indexes into the library, so the two kinds of
// number must not be mixed.
class BrowserList : public test::BrowserTest
{
};

TEST_F (BrowserList, FiltersByShelfFavouritesTagsAndNeedle)
{
    struct Case
    {
        const char* what;
        bool favourites;
        const char* shelf;
        juce::StringArray tags;
        const char* needle;
        std::vector<juce::String> expected; // sorted by name
    };
    // A shelf matches whole path segments: "User/Keys/B" takes in "User/Keys/B/C" but not
    // "User/Keys/BC". The needle ignores case and is tried on the name, author, category and the
    // tags joined by a space, so "k w" matches where a tag ending in k precedes one starting with
    // w. Haze wears both Warm and Pad yet fails "warm pad", because the words must stand next to
    // each other.
    const std::vector<Case> cases {
        { "a shelf lists itself and below, not a longer name", false, "User/Keys/B", {}, "",
          { "User/Keys/B|Bee", "User/Keys/B/C|Deep Sub" } },
        { "a bank lists all its folders", false, "User", {}, "",
          { "User|acid line", "User/Keys/B|Bee", "User/Keys/BC|Beecee", "User|Big Warm Pad", "User/Keys/B/C|Deep Sub" } },
        { "shelf paths compare by case", false, "user", {}, "", {} },
        { "favourites", true, "", {}, "", { "Factory/Bass|Acid Line", "Factory/Pad|Haze" } },
        { "favourites and a shelf", true, "Factory/Pad", {}, "", { "Factory/Pad|Haze" } },
        { "one tag, exact case", false, "", { "Bass" }, "", { "Factory/Bass|Acid Line" } },
        { "every tag is required", false, "", { "Warm", "Pad" }, "", { "Factory/Pad|Glow", "Factory/Pad|Haze" } },
        { "a tag nobody wears", false, "", { "Warm", "Metallic" }, "", {} },
        { "the needle in a name", false, "", {}, "BEE", { "User/Keys/B|Bee", "User/Keys/BC|Beecee" } },
        { "the needle in an author", false, "", {}, "ann", { "Factory/Bass|Deep Sub" } },
        { "the needle in a category", false, "", {}, "keys",
          { "User/Keys/B|Bee", "User/Keys/BC|Beecee", "User/Keys/B/C|Deep Sub" } },
        { "the needle in a tag", false, "", {}, "dark", { "Factory/Bass|Acid Line", "Factory/Bass|Deep Sub" } },
        { "two words over the joined tags, in their order", false, "", {}, "warm pad",
          { "User|Big Warm Pad", "Factory/Pad|Glow" } },
        { "a needle across the join of two tags", false, "", {}, "k w", { "Factory/Bass|Deep Sub" } },
        { "the needle is trimmed", false, "Factory", {}, "  sub ", { "Factory/Bass|Deep Sub" } },
        { "a needle that matches nothing", false, "", {}, "zzz", {} },
        { "everything together", true, "Factory", { "Dark" }, "line", { "Factory/Bass|Acid Line" } },
    };
    for (const auto& c : cases)
    {
        browser->favouritesOnly = c.favourites;
        browser->shelfPath = c.shelf;
        browser->filterTags = c.tags;
        search (c.needle);
        EXPECT_EQ (listed(), c.expected) << c.what;
    }

    browser->favouritesOnly = false;
    browser->shelfPath.clear();
    browser->filterTags.clear();
    search ("   ");
    EXPECT_EQ (listed().size(), 9u) << "a blank needle lists everything";

    browser->searchField.setText ("haze", true);
    test::pumpMessages (30);
    EXPECT_EQ (listed(), (std::vector<juce::String> { "Factory/Pad|Haze" })) << "typing filters";
    // No messages are pumped between the new text and Escape, so the report of "haze x" may still
    // be queued when the field is emptied. The list has to follow the field's final text.
    browser->searchField.setText ("haze x", true);
    browser->searchField.onEscapeKey();
    test::pumpMessages (30);
    EXPECT_EQ (browser->searchField.getText(), "");
    EXPECT_EQ (listed().size(), 9u) << "Escape empties the search";
}

TEST_F (BrowserList, SortsByEveryColumnBothWaysWithTheTieBreakReversed)
{
    // Names equal but for case keep library order in both directions.
    ASSERT_LT (entryOf ("Factory/Bass|Acid Line"), entryOf ("User|acid line"));
    ASSERT_LT (entryOf ("Factory/Bass|Deep Sub"), entryOf ("User/Keys/B/C|Deep Sub"));

    const juce::String acidF = "Factory/Bass|Acid Line", acidU = "User|acid line", bee = "User/Keys/B|Bee",
                       beecee = "User/Keys/BC|Beecee", big = "User|Big Warm Pad", deepF = "Factory/Bass|Deep Sub",
                       deepU = "User/Keys/B/C|Deep Sub", glow = "Factory/Pad|Glow", haze = "Factory/Pad|Haze";
    struct Case
    {
        SortColumn column;
        bool ascending;
        std::vector<juce::String> expected;
    };
    // Ties in a column fall back to the name, and descending reverses that too: bee, beecee, deepU
    // within their category become deepU, beecee, bee. Where the names are equal as well, library
    // order stays, so by rating acidF precedes acidU both ways. Simply reversing the ascending
    // list would swap that pair.
    const std::vector<Case> cases {
        { SortColumn::Name, true, { acidF, acidU, bee, beecee, big, deepF, deepU, glow, haze } },
        { SortColumn::Name, false, { haze, glow, deepF, deepU, big, beecee, bee, acidF, acidU } },
        { SortColumn::Category, true, { acidF, deepF, bee, beecee, deepU, acidU, big, glow, haze } },
        { SortColumn::Category, false, { haze, glow, big, acidU, deepU, beecee, bee, deepF, acidF } },
        { SortColumn::Author, true, { deepF, acidF, glow, haze, bee, beecee, deepU, acidU, big } },
        { SortColumn::Author, false, { big, acidU, deepU, beecee, bee, haze, glow, acidF, deepF } },
        { SortColumn::Rating, true, { haze, bee, beecee, big, acidF, acidU, deepU, deepF, glow } },
        { SortColumn::Rating, false, { glow, deepF, deepU, acidF, acidU, big, beecee, bee, haze } },
    };
    for (const auto& c : cases)
    {
        browser->sortColumn = (int) c.column;
        browser->sortAscending = c.ascending;
        browser->applyFilter();
        EXPECT_EQ (listed(), c.expected) << "column " << (int) c.column << (c.ascending ? " ascending" : " descending");
    }
}

TEST_F (BrowserList, TheSelectionAndThePicksThatAreStillListedSurvive)
{
    auto& b = *browser;
    const int bee = entryOf ("User/Keys/B|Bee"), glow = entryOf ("Factory/Pad|Glow"), haze = entryOf ("Factory/Pad|Haze");
    // With all nine sounds listed by name, Glow is row 7; under Factory it is row 2. The browser
    // must find the selected sound again, not keep its row number.
    b.selectedRow = rowOf ("Factory/Pad|Glow");
    b.picked = { bee, glow, haze };

    b.shelfPath = "Factory";
    b.applyFilter();
    EXPECT_EQ (b.selectedRow, rowOf ("Factory/Pad|Glow")) << "the selected sound at its new row";
    EXPECT_EQ (b.picked, (std::vector<int> { glow, haze })) << "the rest keep their picking order";

    // The shelf is still Factory, so "haze" drops the selected Glow but keeps one pick, and "bee"
    // then lists nothing, as its matches are in User.
    search ("haze");
    EXPECT_EQ (b.selectedRow, -1) << "a selected sound that drops out";
    EXPECT_EQ (b.picked, (std::vector<int> { haze }));
    search ("bee");
    EXPECT_TRUE (b.picked.empty()) << "no pick, no selection";

    search ({});
    b.selectedRow = rowOf ("Factory/Pad|Glow");
    b.applyFilter();
    EXPECT_EQ (b.picked, (std::vector<int> { glow })) << "a selected row is always picked";

    struct Clamp
    {
        int anchor, expectedAnchor, rowsHeight, first, expectedFirst;
    };
    const int count = (int) b.visible.size();
    ASSERT_EQ (count, 4);
    // The anchor is held between -1, for none, and the last row, 3. The first visible row may not
    // leave space below the list: a height of 60 fits three rows, so 100 becomes 4 - 3 = 1. A
    // height of 10 still counts as one row, giving 4 - 1 = 3, and at 400 all four fit, giving 0.
    for (const auto& c : { Clamp { 50, 3, 60, 100, 1 }, Clamp { -5, -1, 60, -3, 0 }, Clamp { -1, -1, 10, 100, 3 },
                           Clamp { 2, 2, 400, 2, 0 } })
    {
        b.anchorRow = c.anchor;
        b.layout.rowsArea.setHeight (c.rowsHeight);
        b.firstVisibleRow = c.first;
        b.applyFilter();
        EXPECT_EQ (b.anchorRow, c.expectedAnchor) << c.anchor;
        EXPECT_EQ (b.firstVisibleRow, c.expectedFirst) << c.first << " with rows " << c.rowsHeight << " high";
    }
}

TEST_F (BrowserList, TheTreeShowsTheExpandedFoldersOnly)
{
    auto& b = *browser;
    EXPECT_EQ (b.expandedPaths, juce::StringArray ("Factory", "User"));
    // Takes the User row and all rows after it, which is the User branch only while no other top
    // folder follows.
    const auto userRows = [&b]
    {
        std::vector<TreeRow> rows;
        bool inUser = false;
        for (const auto& row : b.treeRows)
        {
            inUser = inUser || row.path == "User";
            if (inUser)
                rows.push_back (row);
        }
        return rows;
    };
    ASSERT_FALSE (b.treeRows.empty());
    EXPECT_EQ (b.treeRows[0], (TreeRow { "Factory", "Factory", 0, true, true }));
    EXPECT_EQ (userRows(), (std::vector<TreeRow> { { "User", "User", 0, true, true }, { "Keys", "User/Keys", 1, true, false } }));

    // A folder's children show only when it and all its parents are expanded, so B needs User/Keys
    // as well. Rows run depth first: C, at depth 3, comes between B and its sibling BC.
    b.expandedPaths.add ("User/Keys");
    b.expandedPaths.add ("User/Keys/B");
    b.rebuildTree();
    EXPECT_EQ (userRows(), (std::vector<TreeRow> { { "User", "User", 0, true, true },
                                                   { "Keys", "User/Keys", 1, true, true },
                                                   { "B", "User/Keys/B", 2, true, true },
                                                   { "C", "User/Keys/B/C", 3, false, false },
                                                   { "BC", "User/Keys/BC", 2, false, false } }));
    b.shelfPath = "User/Keys/B/C";
    EXPECT_EQ (b.treeRows[(size_t) b.selectedTreeRow()].path, "User/Keys/B/C");

    // The entries for User/Keys and User/Keys/B stay in expandedPaths. The shelf still names C,
    // but without a row for it selectedTreeRow() gives -1, as it does for an empty shelf.
    b.expandedPaths.removeString ("User");
    b.rebuildTree();
    EXPECT_EQ (userRows(), (std::vector<TreeRow> { { "User", "User", 0, true, false } })) << "a collapsed folder hides its expanded children";
    EXPECT_EQ (b.selectedTreeRow(), -1);
    b.shelfPath.clear();
    EXPECT_EQ (b.selectedTreeRow(), -1);

    const int rows = (int) b.treeRows.size();
    struct Clamp
    {
        int height, first, expected;
    };
    // The first row is limited to the row count less the rows that fit, and to 0 at least: a
    // height of 36 fits two, so 1000 becomes rows - 2. Unlike in the sound list, a height of 0
    // counts as no row, so the limit is rows itself.
    for (const auto& c : { Clamp { 36, 1000, rows - 2 }, Clamp { 36, -4, 0 }, Clamp { 0, 1000, rows }, Clamp { 5000, 3, 0 } })
    {
        b.layout.treeArea.setHeight (c.height);
        b.treeFirstRow = c.first;
        b.rebuildTree();
        EXPECT_EQ (b.treeFirstRow, c.expected) << c.first << " in a tree " << c.height << " high";
    }
}

// No settings file: the defaults, nothing read or written.
TEST_F (BrowserList, AFreshBrowserWithoutASettingsFileHasTheDefaults)
{
    ASSERT_EQ (settingsfile::current(), nullptr);
    EXPECT_TRUE (browser->previewOn);
    EXPECT_EQ (browser->previewOctave, 4);
    EXPECT_FLOAT_EQ (browser->previewSeconds, 3.0f);
    EXPECT_FALSE (browser->pinned);
    EXPECT_TRUE (browser->infoShown);
    EXPECT_EQ (browser->infoWidth, 220);
    EXPECT_FALSE (browser->isVisible());
    browser->storeBrowserSettings(); // nowhere to write: no crash, no file made
    EXPECT_EQ (settingsfile::current(), nullptr);
}

TEST_F (BrowserList, ThePreviewSettingReadsThreeTokensOrKeepsTheDefaults)
{
    test::BrowserSettingsFile settings;
    struct Case
    {
        const char* text;
        bool on;
        int octave;
        float seconds;
    };
    // Fewer than three tokens keep all the defaults, and a fourth is ignored. A token is read as
    // far as it is a number, so "5x" is 5 and "b" is 0. The octave is then held to 0..8 and the
    // seconds to 0.5..10, which turns 12 into 8 and 25 into 10; "nan" ends at 0.5 like a value
    // that is too small.
    for (const auto& c : { Case { "0,12,0.2", false, 8, 0.5f }, Case { "1,4", true, 4, 3.0f }, Case { "", true, 4, 3.0f },
                           Case { "1,-3,25", true, 0, 10.0f }, Case { "7 on,5x,2.5s,extra", true, 5, 2.5f },
                           Case { "a,b,c", false, 0, 0.5f }, Case { "1,4,nan", true, 4, 0.5f } })
    {
        settings.file().setValue ("browserPreview", c.text);
        // The settings are read while a browser is constructed, so the text must be stored before
        // this line.
        PatchBrowser b;
        EXPECT_EQ (b.previewOn, c.on) << c.text;
        EXPECT_EQ (b.previewOctave, c.octave) << c.text;
        EXPECT_FLOAT_EQ (b.previewSeconds, c.seconds) << c.text;
        EXPECT_EQ (settings.file().getValue ("browserPreview"), c.text) << "reading stores nothing";
    }

    settings.file().removeValue ("browserPreview");
    settings.file().setValue ("browserPinned", true);
    PatchBrowser pinned;
    EXPECT_TRUE (pinned.pinned);
    pinned.pinned = false;
    pinned.storeBrowserSettings();
    // The fallback is true, so a false here can only come from a stored value.
    EXPECT_FALSE (settings.file().getBoolValue ("browserPinned", true));
    EXPECT_EQ (settings.file().getValue ("browserPreview"), "1,4,3.0") << "the defaults";
    pinned.previewOctave = 5;
    pinned.storeBrowserSettings();
    EXPECT_EQ (settings.file().getValue ("browserPreview"), "1,5,3.0");
}

TEST_F (BrowserList, AnAuditionPlaysTheOctavesCAsLongAsSet)
{
    std::vector<std::pair<int, int>> played;
    browser->audition(); // no callback: nothing
    browser->onPreviewNote = [&played] (int note, int ms) { played.emplace_back (note, ms); };
    browser->audition();
    browser->previewOctave = 8;
    browser->previewSeconds = 2.5f;
    browser->audition();
    browser->previewOctave = 0;
    browser->previewSeconds = 0.5f;
    browser->audition();
    // The note is 12 * (octave + 1), so octave 4 gives 60, 8 gives 108 and 0 gives 12; the seconds
    // go out as milliseconds. Four auditions leave three entries because the first had no callback
    // to reach.
    EXPECT_EQ (played, (std::vector<std::pair<int, int>> { { 60, 3000 }, { 108, 2500 }, { 12, 500 } }));
}
} // namespace brevalon
