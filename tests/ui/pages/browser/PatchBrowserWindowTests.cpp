// The patch browser's window: its layout at many sizes, the hit test, and the
// mouse, wheel and keys driving a browser whose loads reach a processor.

#include "BrowserTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/pages/browser/BrowserPainting.h"

namespace brevalon
{
namespace
{
    // Sends made-up mouse, wheel and key events to a PatchBrowser of a known size and checks the
    // state they leave. Points to click come from the browser's own layout and are confirmed by
    // targetAt() before the press, so a layout error shows up as a missed target. Loads pass
    // through onPatchRead into a real processor, and preview notes and library changes are
    // recorded by the fixture. Where a test sets the browser's fields by hand, it has to call
    // applyFilter() or resized() itself before it relies on the list or the rectangles. The last
    // tests paint into images and compare pixels.
    std::vector<juce::Rectangle<int>> everyRectangle (const BrowserLayout& l)
    {
        // The index in a failure message counts along this list: 0 to 27 are the rectangles named
        // here and the tag chips start at 28. A rectangle added to BrowserLayout is only checked
        // once it is added here as well.
        std::vector<juce::Rectangle<int>> all { l.headerBar, l.treePanel, l.tagPanel, l.listPanel, l.infoPanel, l.footerBar,
                                                l.closeButton, l.listTitle, l.searchBox, l.pathBox, l.clearFilterButton,
                                                l.favouritesButton, l.treeArea, l.tagChipArea, l.refreshButton,
                                                l.columnHeaderRow, l.listFrame, l.rowsArea, l.scrollbarTrack, l.divider,
                                                l.authorBox, l.categoryBox, l.descriptionBox, l.notesBox, l.infoTagBox,
                                                l.statusBox, l.actionBox, l.actionFieldBox };
        all.insert (all.end(), l.tagChips.begin(), l.tagChips.end());
        // Takes exactly four from each array through a bare pointer, so neither may have fewer
        // than four entries.
        for (const auto* group : { l.folderButtons.data(), l.sortHeaders.data() })
            all.insert (all.end(), group, group + 4);
        all.insert (all.end(), l.headerControls.begin(), l.headerControls.end());
        all.insert (all.end(), l.soundButtons.begin(), l.soundButtons.end());
        all.insert (all.end(), l.actionButtons.begin(), l.actionButtons.end());
        return all;
    }
} // namespace

class BrowserWindow : public test::BrowserTest
{
protected:
    using Target = PatchBrowser::Target;

    void SetUp() override
    {
        BrowserTest::SetUp();
        // Hands the text of each patch read to the processor, so a load in the browser can be seen
        // in capturePatchXml().
        browser->onPatchRead = [this] (const juce::String& text) { processor->applyPatchXml (text); };
        // Only the note number is kept; the second argument is ignored.
        browser->onPreviewNote = [this] (int note, int) { notes.push_back (note); };
        browser->onLibraryChanged = [this] { ++libraryChanges; };
        browser->setSize (1000, 600);
    }

    // Press and release use the same event, so no movement comes between them and the browser sees
    // a click, not a drag.
    void click (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        const auto e = test::mouseAt (*browser, at.toFloat(), mods);
        browser->mouseDown (e);
        browser->mouseUp (e);
    }

    void clickOn (Target t, juce::ModifierKeys mods = {}) { click (pointOf (t), mods); }

    // The centre of a target's rectangle, checked to hit that target.
    juce::Point<int> pointOf (Target t)
    {
        // A list row is aimed at through a 20 px square just inside its first column, because the
        // audition button and the stars on the same row are targets of their own.
        const auto r = t.kind == Target::AuditionButton ? browser->previewButtonBounds (t.index)
                     : t.kind == Target::ListRow        ? juce::Rectangle<int> (browser->layout.sortHeaders[0].getX() + 4,
                                                                                browser->rowBounds (t.index).getY(), 20, 20)
                                                        : browser->targetBounds (t);
        const auto p = r.getCentre();
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros can't be used in a function
        // that returns a value. A miss is reported and the click still goes ahead.
        EXPECT_EQ (browser->targetAt (p), t) << "kind " << t.kind << " index " << t.index;
        return p;
    }

    // A negative deltaY moves towards the end of a list, a positive one back towards its start.
    // The other wheel details stay zero.
    void wheel (juce::Point<int> at, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        browser->mouseWheelMove (test::mouseAt (*browser, at.toFloat()), details);
    }

    // The whole way is covered by one drag event, so the result has to come from the pointer's
    // position, not from a run of small steps.
    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        browser->mouseDown (test::mouseAt (*browser, from.toFloat()));
        browser->mouseDrag (test::mouseAt (*browser, to.toFloat()));
        browser->mouseUp (test::mouseAt (*browser, to.toFloat()));
    }

    // Returns whether the browser took the key; false leaves it to whoever is next in line.
    bool press (int key, juce::ModifierKeys mods = {}) { return browser->keyPressed (juce::KeyPress (key, mods, 0)); }

    // Sixty more user sounds in memory, so the list scrolls.
    void lengthenList()
    {
        // The numbers are padded to two digits so that sorting by name keeps them in order, "Zz
        // 02" before "Zz 10". Adding to the vector can move its sounds, so references to them have
        // to be taken after this call.
        for (int i = 0; i < 60; ++i)
            browser->library.sounds.push_back (entry ("User", "", "Zz " + juce::String (i).paddedLeft ('0', 2)));
        browser->applyFilter();
    }

    // Gives the bank and the name without the folder: the sound Bee in User/Keys/B reads
    // "User/Bee". Empty when nothing is loaded.
    juce::String loadedSound() const { return browser->loaded ? browser->loadedBank + "/" + browser->loadedName : juce::String(); }

    std::unique_ptr<BrevalonProcessor> processor = test::makeProcessor();
    std::vector<int> notes;
    int libraryChanges = 0;
};

TEST_F (BrowserWindow, LaysOutEverySizeTheSameTwiceWithNoNegativeRectangle)
{
    struct Case
    {
        int w, h;
        int info; // the info panel's width, -1 not checked
    };
    // The expected info width is 220 or half the room right of x 222, where the list panel starts
    // in the wide layout, whichever is less. At 640 that is (640 - 222) / 2 = 209, at 230 it is 4,
    // and at 100 no room is left, so 0.
    const std::vector<Case> cases { { 1000, 600, 220 }, { 1920, 1080, 220 }, { 640, 400, 209 }, { 500, 400, 139 }, { 300, 200, 39 },
                                    { 230, 120, 4 },    { 100, 50, 0 },       { 10, 10, 0 },     { 1, 1, 0 },     { 0, 0, 0 } };
    for (const auto& c : cases)
    {
        // Each size starts from the same 220, whatever width the size before it left behind.
        browser->infoWidth = 220;
        browser->setSize (c.w, c.h);
        // setSize() lays nothing out when the size stays the same, as in the first case, which
        // repeats the size from SetUp. The direct call makes sure the layout uses the infoWidth
        // just set.
        browser->resized();
        const auto first = browser->layout;
        const int width = browser->infoWidth;
        browser->resized();
        EXPECT_EQ (browser->layout, first) << c.w << " x " << c.h << ": a second layout at one size moves nothing";
        EXPECT_EQ (browser->infoWidth, width) << c.w << " x " << c.h;
        if (c.info >= 0)
        {
            EXPECT_EQ (browser->layout.infoPanel.getWidth(), c.info) << c.w << " x " << c.h;
        }
        const auto all = everyRectangle (browser->layout);
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE (all[i].getWidth() >= 0 && all[i].getHeight() >= 0 && all[i].getX() >= 0)
                << c.w << " x " << c.h << ": rectangle " << i << " is " << all[i].toString();
    }

    browser->infoWidth = 220;
    browser->setSize (1000, 600);
    const auto& l = browser->layout;
    // Bars and panels stand 2 px apart: the header ends at 34, the info panel runs from 36 to 564,
    // and the footer starts at 566 and ends 2 px above the bottom.
    EXPECT_EQ (l.headerBar, juce::Rectangle<int> (0, 2, 1000, 32));
    EXPECT_EQ (l.footerBar, juce::Rectangle<int> (0, 566, 1000, 32));
    EXPECT_EQ (l.treePanel.getWidth(), 220);
    EXPECT_EQ (l.listPanel.getX(), 222);
    EXPECT_EQ (l.infoPanel, juce::Rectangle<int> (780, 36, 220, 528));
    // The strip to grab is wider than the gap it sits on. It runs from 775 to 783, so it reaches 3
    // px into the info panel, which starts at 780.
    EXPECT_EQ (l.divider.getWidth(), 8);
    EXPECT_EQ (l.divider.getCentreX(), 779);
    EXPECT_EQ (l.rowsArea.getRight(), l.scrollbarTrack.getX());
    EXPECT_EQ (l.sortHeaders[3].getWidth(), 110);
    EXPECT_EQ (l.sortHeaders[3].getRight(), l.columnHeaderRow.getRight() - 9);
    EXPECT_EQ (l.sortHeaders[0].getX(), l.columnHeaderRow.getX() + 22);
    EXPECT_EQ (l.soundButtons[5].getRight(), 994);
    EXPECT_EQ (l.closeButton.getRight(), 994);
    EXPECT_EQ (l.searchBox, juce::Rectangle<int> (6, 7, 208, 22));
    // The text field sits inside the drawn box: 22 px in from the left, 6 px from the right and 1
    // px from the top and bottom.
    EXPECT_EQ (browser->searchField.getBounds(), juce::Rectangle<int> (28, 8, 180, 20));

    // Control 5 shows or hides the info panel and redoes the layout itself, so no resized() is
    // needed before the checks.
    browser->runHeaderControl (5);
    EXPECT_TRUE (browser->layout.infoPanel.isEmpty()) << "INFO hides the panel";
    EXPECT_EQ (browser->layout.listPanel.getRight(), 1000);
    EXPECT_FALSE (browser->notesEditor.isVisible());
    browser->runHeaderControl (5);
    EXPECT_EQ (browser->layout.infoPanel.getWidth(), 220);
}

TEST_F (BrowserWindow, FlowsTagChipsAndShrinksFolderButtons)
{
    for (const int width : { 1000, 180, 120 })
    {
        browser->setSize (width, 600);
        const auto& l = browser->layout;
        const auto& area = l.tagChipArea;
        // Has to stop the test on a mismatch, because the loop below uses one index for both the
        // chips and the tags.
        ASSERT_EQ (l.tagChips.size(), (size_t) browser->library.tags.size());
        int rows = 1;
        for (size_t i = 0; i < l.tagChips.size(); ++i)
        {
            const auto& chip = l.tagChips[i];
            EXPECT_EQ (chip.getHeight(), 18);
            EXPECT_GE (chip.getX(), area.getX());
            EXPECT_LE (chip.getRight(), area.getRight() + 9) << "at most the narrow run's width";
            if (i == 0)
                continue;
            const auto& before = l.tagChips[i - 1];
            if (chip.getY() == before.getY())
            {
                // The step is the width measured from the tag's text plus a 4 px gap. It does not
                // rely on the width of the rectangle before it.
                EXPECT_EQ (chip.getX(), before.getX() + browserpaint::tagChipWidth (browser->library.tags[(int) i - 1]) + 4);
            }
            else
            {
                // 22 is the chip height of 18 plus a 4 px gap between rows.
                EXPECT_EQ (chip.getY(), before.getY() + 22) << "a new row";
                EXPECT_EQ (chip.getX(), area.getX());
                ++rows;
            }
        }
        EXPECT_EQ (browser->tagRowCount, rows) << width;

        const auto content = l.folderButtons[3].getRight() - l.folderButtons[0].getX();
        int sum = 0;
        for (const auto& b : l.folderButtons)
            sum += b.getWidth();
        // However the widths are shrunk and rounded, no pixel of the row may be lost: the four
        // widths and 3 x 5 = 15 px of gaps add up exactly.
        EXPECT_EQ (sum + 15, content) << width << ": four buttons and three 5 px gaps fill the row";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (l.folderButtons[(size_t) i + 1].getX(), l.folderButtons[(size_t) i].getRight() + 5);
        if (width == 120)
        {
            // A button's natural width is its text plus 14 px.
            EXPECT_LT (l.folderButtons[3].getWidth(), browserpaint::textWidth (browserpaint::chipFont(), "OPEN FOLDER") + 14)
                << "shrunk below natural";
        }
    }
}

TEST_F (BrowserWindow, TargetsAnswerByKindAndOnlyTheActionButtonsWhileAModeIsOpen)
{
    // Comes first for two reasons: the scrollbar is only a target when the list is too long to
    // show, and adding sounds would leave the reference to sound taken below dangling.
    lengthenList();
    const int acid = rowOf ("Factory/Bass|Acid Line");
    browser->selectRow (acid, {});
    auto& sound = browser->library.sounds[(size_t) browser->visible[(size_t) acid]];
    sound.tags = { "Bass" }; // differs from its factory tags: RESET is offered
    // The tags were changed without the browser knowing, so the info chips have to be laid out
    // again by hand.
    browser->resized();
    const auto& l = browser->layout;

    // An empty Target is the answer where nothing can be clicked, which includes buttons that are
    // disabled at the moment. The points 3 px left of the close button and 1 px outside the first
    // folder button still hit, because those hit areas reach beyond the drawn rectangles. The
    // sound wears one tag, so chip 0 is that tag and the place after it is the add chip.
    const std::vector<std::pair<juce::Point<int>, Target>> cases {
        { l.closeButton.getCentre(), { Target::Close, 0 } },
        { l.closeButton.getTopLeft().translated (-3, 0), { Target::Close, 0 } },
        { browser->treeRowBounds (0).getCentre(), { Target::TreeRow, 0 } },
        { browser->treeRowBounds (2).getCentre(), { Target::TreeRow, 2 } },
        { browser->tagChipBounds (1).getCentre(), { Target::VocabularyChip, 1 } },
        { { l.sortHeaders[0].getX() + 10, browser->rowBounds (2).getCentreY() }, { Target::ListRow, 2 } },
        { browser->previewButtonBounds (1).getCentre(), { Target::AuditionButton, 1 } },
        { l.sortHeaders[2].getCentre(), { Target::SortHeader, 2 } },
        { l.favouritesButton.getCentre(), { Target::Favourites, 0 } },
        { l.clearFilterButton.getCentre(), {} }, // no filter: no cross
        { { l.sortHeaders[3].getX() + 3, browser->rowBounds (4).getY() + 10 }, { Target::Stars, 4 } },
        { browser->infoChipBounds (0).getCentre(), { Target::InfoChip, 0 } },
        { browser->infoChipBounds (1).getCentre(), { Target::AddTagChip, 0 } },
        { browser->resetTagsBounds().getCentre(), { Target::ResetTags, 0 } },
        { browser->manageButtonBounds().getCentre(), { Target::Manage, 0 } },
        { l.headerControls[0].getCentre(), { Target::HeaderControl, 0 } },
        { l.headerControls[4].getCentre(), { Target::HeaderControl, 4 } },
        { l.headerControls[6].getCentre(), { Target::HeaderControl, 6 } },
        { l.divider.getCentre(), { Target::Divider, 0 } },
        { l.scrollbarTrack.getCentre(), { Target::Scrollbar, 0 } },
        { l.refreshButton.getCentre(), { Target::Refresh, 0 } },
        { l.soundButtons[0].getCentre(), { Target::SoundButton, 0 } },
        { l.soundButtons[2].getCentre(), {} }, // SAVE: nothing edited is loaded
        { l.soundButtons[5].getCentre(), {} }, // DELETE: a factory sound is selected
        { l.folderButtons[0].getCentre(), { Target::FolderButton, 0 } },
        { l.folderButtons[0].getTopLeft().translated (-1, -1), { Target::FolderButton, 0 } },
        { l.folderButtons[1].getCentre(), {} }, // RENAME: no tree row selected
        { l.folderButtons[3].getCentre(), { Target::FolderButton, 3 } },
        { { 5, 300 }, {} },
    };
    for (const auto& [point, expected] : cases)
        EXPECT_EQ (browser->targetAt (point), expected) << point.toString() << " expected kind " << expected.kind;

    // No new layout is needed here: targetAt() looks at the filter as it stands when it is asked.
    browser->shelfPath = "Factory";
    EXPECT_EQ (browser->targetAt (l.clearFilterButton.getCentre()), (Target { Target::ClearFilter, 0 })) << "a filter shows the cross";

    browser->shelfPath.clear();
    browser->applyFilter();
    // Cuts the list to five rows, which fit on the screen, so the scrollbar stops answering and
    // row 7 lies past the end.
    browser->visible.resize (5);
    EXPECT_EQ (browser->targetAt (l.scrollbarTrack.getCentre()), Target {}) << "no scrollbar for a short list";
    EXPECT_EQ (browser->targetAt ({ l.sortHeaders[0].getX() + 10, browser->rowBounds (7).getCentreY() }), Target {})
        << "rows past the list are no target";

    browser->actionMode = (int) ActionMode::DeleteSounds;
    // The action buttons get their places only after the mode is set. l refers to the browser's
    // own layout, so it shows the new rectangles.
    browser->resized();
    EXPECT_EQ (browser->targetAt (l.actionButtons[0].getCentre()), (Target { Target::ActionButton, 0 }));
    EXPECT_EQ (browser->targetAt (l.actionButtons[1].getCentre()), (Target { Target::ActionButton, 1 }));
    for (const auto& point : { l.closeButton.getCentre(), l.favouritesButton.getCentre(), l.actionBox.getTopLeft().translated (2, 2) })
        EXPECT_EQ (browser->targetAt (point), Target {}) << "a mode is open";
}

TEST_F (BrowserWindow, TreeRowsChipsSortHeadersFavouritesAndClearingFilter)
{
    ASSERT_EQ (browser->treeRows[0].path, "Factory");
    ASSERT_TRUE (browser->treeRows[0].expanded);
    const auto rowsExpanded = browser->treeRows.size();

    clickOn ({ Target::TreeRow, 0 });
    EXPECT_EQ (browser->shelfPath, "Factory");
    EXPECT_TRUE (browser->treeRows[0].expanded) << "a first click on an expanded shelf keeps it open";
    EXPECT_EQ (browser->visible.size(), 4u);
    // The shelf is already the selected one, so this click folds it instead of selecting it. The
    // third click unfolds it again.
    clickOn ({ Target::TreeRow, 0 });
    EXPECT_FALSE (browser->treeRows[0].expanded) << "a second click collapses it";
    EXPECT_LT (browser->treeRows.size(), rowsExpanded);
    clickOn ({ Target::TreeRow, 0 });
    EXPECT_TRUE (browser->treeRows[0].expanded);

    // Looked up by path only now, because folding and unfolding shelves changes the row numbers.
    int bass = -1;
    for (int i = 0; i < (int) browser->treeRows.size(); ++i)
        if (browser->treeRows[(size_t) i].path == "Factory/Bass")
            bass = i;
    ASSERT_GE (bass, 0);
    clickOn ({ Target::TreeRow, bass });
    EXPECT_EQ (browser->shelfPath, "Factory/Bass");
    EXPECT_EQ (listed(), (std::vector<juce::String> { "Factory/Bass|Acid Line", "Factory/Bass|Deep Sub" }));

    // A chip's index is the index of its tag in the library's vocabulary.
    const int dark = browser->library.tags.indexOf ("Dark");
    ASSERT_GE (dark, 0);
    clickOn ({ Target::VocabularyChip, dark });
    EXPECT_EQ (browser->filterTags, juce::StringArray ("Dark"));
    clickOn ({ Target::VocabularyChip, dark });
    EXPECT_TRUE (browser->filterTags.isEmpty()) << "a second click drops the tag";

    browser->shelfPath.clear();
    browser->applyFilter();
    // A click on a new column takes that column's own starting direction, descending for ratings
    // and ascending for categories; a click on the current column turns it round.
    clickOn ({ Target::SortHeader, 3 });
    EXPECT_EQ (browser->sortColumn, (int) SortColumn::Rating);
    EXPECT_FALSE (browser->sortAscending) << "ratings sort highest first";
    EXPECT_EQ (browser->library.sounds[(size_t) browser->visible[0]].rating, 5);
    clickOn ({ Target::SortHeader, 3 });
    EXPECT_TRUE (browser->sortAscending);
    clickOn ({ Target::SortHeader, 1 });
    EXPECT_EQ (browser->sortColumn, (int) SortColumn::Category);
    EXPECT_TRUE (browser->sortAscending);

    clickOn ({ Target::Favourites, 0 });
    EXPECT_TRUE (browser->favouritesOnly);
    EXPECT_EQ (browser->visible.size(), 2u);

    // favouritesOnly is still on from the click above, so with the shelf, the tag and the search
    // text there are four filters for one click to clear.
    browser->shelfPath = "Factory";
    browser->filterTags = { "Pad" };
    search ("ha");
    clickOn ({ Target::ClearFilter, 0 });
    EXPECT_TRUE (browser->shelfPath.isEmpty());
    EXPECT_TRUE (browser->filterTags.isEmpty());
    EXPECT_FALSE (browser->favouritesOnly);
    EXPECT_TRUE (browser->searchField.getText().isEmpty());
    EXPECT_EQ (browser->visible.size(), 9u);
}

TEST_F (BrowserWindow, RowsAndTheAuditionButtonLoadIntoTheProcessor)
{
    // Captured before any load, so that the later comparison proves the click changed the
    // processor's patch.
    const auto before = processor->capturePatchXml();
    const int glow = rowOf ("Factory/Pad|Glow");
    clickOn ({ Target::ListRow, glow });
    EXPECT_EQ (loadedSound(), "Factory/Glow");
    EXPECT_EQ (browser->selectedRow, glow);
    EXPECT_EQ (browser->picked, (std::vector<int> { browser->visible[(size_t) glow] }));
    EXPECT_EQ (notes, (std::vector<int> { 60 })) << "PREVIEW is on";
    EXPECT_EQ (processor->getPatchIdentity().name, "") << "the identity is the editor's business";
    EXPECT_NE (processor->capturePatchXml(), before) << "the patch reached the processor";

    // Control 0 switches PREVIEW. The next click on a row still loads its sound but adds no note
    // to the one recorded.
    browser->runHeaderControl (0);
    ASSERT_FALSE (browser->previewOn);
    const int haze = rowOf ("Factory/Pad|Haze");
    clickOn ({ Target::ListRow, haze });
    EXPECT_EQ (loadedSound(), "Factory/Haze");
    EXPECT_EQ (notes.size(), 1u) << "no audition with PREVIEW off";

    const int bee = rowOf ("User/Keys/B|Bee");
    clickOn ({ Target::AuditionButton, bee });
    EXPECT_EQ (loadedSound(), "User/Bee");
    EXPECT_EQ (notes.size(), 2u) << "the audition button plays whatever PREVIEW says";
    EXPECT_FALSE (browser->previewOn);

    // Set by hand to stand for a load in progress. The click still hits its target but may neither
    // load nor play.
    browser->busy = true;
    clickOn ({ Target::AuditionButton, glow });
    EXPECT_EQ (loadedSound(), "User/Bee") << "nothing while a load runs";
    EXPECT_EQ (notes.size(), 2u);
    browser->busy = false;
}

TEST_F (BrowserWindow, StarsSetAndClearARating)
{
    const int acid = rowOf ("Factory/Bass|Acid Line");
    // A reference, so each check below reads the rating the last click left.
    const auto& sound = browser->library.sounds[(size_t) browser->visible[(size_t) acid]];
    ASSERT_EQ (sound.rating, 3);
    // Works out the middle of star s, counted from 0. The column is 110 px wide, so (110 - 10) / 5
    // = 20 is capped to a star size of 10, and star 2 is centred 25 px from the column's left
    // edge.
    const auto star = [this, acid] (int s)
    {
        const auto box = browser->starsBounds (browser->rowBounds (acid));
        const int size = std::max (std::min ((browser->layout.sortHeaders[3].getWidth() - 10) / 5, 10), 1);
        return juce::Point<int> (browser->layout.sortHeaders[3].getX() + size * s + size / 2, box.getCentreY());
    };
    // Star 2 means a rating of 3, which the sound already has, so the click clears it. Any other
    // star sets its own number plus one: star 1 gives 2 and star 4 gives 5.
    click (star (2));
    EXPECT_EQ (sound.rating, 0) << "the third star of a three-star sound clears it";
    click (star (1));
    EXPECT_EQ (sound.rating, 2);
    click (star (4));
    EXPECT_EQ (sound.rating, 5);
    EXPECT_EQ (libraryChanges, 3);
    EXPECT_EQ (browser->selectedRow, -1) << "a star click selects nothing";

    browser->mouseMove (test::mouseAt (*browser, star (1).toFloat()));
    EXPECT_EQ (browser->hovered, (Target { Target::Stars, acid }));
    EXPECT_EQ (browser->hoveredStar, 1);
    browser->mouseExit (test::mouseAt (*browser, { 0, 0 }));
    EXPECT_EQ (browser->hovered, Target {});
    EXPECT_EQ (browser->hoveredStar, -1);
}

TEST_F (BrowserWindow, WheelScrollsTheListTheTreeAndTheTags)
{
    const auto rows = browser->layout.rowsArea.getCentre();
    wheel (rows, -1.0f);
    EXPECT_EQ (browser->firstVisibleRow, 0) << "a short list does not scroll";

    lengthenList();
    // The furthest the list may scroll: the last row then stands at the bottom of the rows area.
    const int most = (int) browser->visible.size() - browser->shownListRows();
    // Leaves room for the two single steps below, which would otherwise be clamped and prove
    // nothing about one row per notch.
    ASSERT_GT (most, 2);
    wheel (rows, -1.0f);
    wheel (rows, -1.0f);
    EXPECT_EQ (browser->firstVisibleRow, 2);
    wheel (rows, 1.0f);
    EXPECT_EQ (browser->firstVisibleRow, 1);
    wheel (rows, 0.0f);
    EXPECT_EQ (browser->firstVisibleRow, 1);
    // Far more notches than the 69 sounds have rows, so the position has to stop at its limit.
    for (int i = 0; i < 200; ++i)
        wheel (rows, -1.0f);
    EXPECT_EQ (browser->firstVisibleRow, most);

    browser->setSize (1000, 200); // a tree area of a few rows
    const int treeMost = (int) browser->treeRows.size() - browser->layout.treeArea.getHeight() / 18;
    ASSERT_GT (treeMost, 0);
    for (int i = 0; i < 50; ++i)
        wheel (browser->layout.treeArea.getCentre(), -1.0f);
    EXPECT_EQ (browser->treeFirstRow, treeMost);
    // One notch back has to show at once. If the surplus notches had been stored, the tree would
    // stay at its end for a while.
    wheel (browser->layout.treeArea.getCentre(), 1.0f);
    EXPECT_EQ (browser->treeFirstRow, treeMost - 1);

    browser->setSize (200, 300); // narrow and low: the tags take more rows than show
    const int tagMost = browser->tagRowCount - browser->tagRowsOnScreen();
    ASSERT_GT (tagMost, 0);
    for (int i = 0; i < 50; ++i)
        wheel (browser->layout.tagChipArea.getCentre(), -1.0f);
    EXPECT_EQ (browser->tagScroll, tagMost);
    wheel (browser->layout.tagChipArea.getCentre(), 1.0f);
    EXPECT_EQ (browser->tagScroll, tagMost - 1);
}

TEST_F (BrowserWindow, ScrollbarAndDividerDragToBothEnds)
{
    lengthenList();
    const int most = (int) browser->visible.size() - browser->shownListRows();
    const auto& track = browser->layout.scrollbarTrack;
    const auto thumb = browser->scrollThumb();
    EXPECT_EQ (thumb.getLength(), std::max (track.getHeight() * browser->shownListRows() / (int) browser->visible.size(), 20));
    // Grabs the thumb 2 px below its top and lets go 100 px past the end of the track, so the row
    // has to be clamped, not just scaled.
    drag ({ track.getCentreX(), thumb.getStart() + 2 }, { track.getCentreX(), track.getBottom() + 100 });
    EXPECT_EQ (browser->firstVisibleRow, most);
    EXPECT_EQ (browser->dragMode, 0) << "released";
    // The thumb has moved, so its place is asked for again; the old one would press on the bare
    // track and jump.
    drag ({ track.getCentreX(), browser->scrollThumb().getStart() + 2 }, { track.getCentreX(), track.getY() - 100 });
    EXPECT_EQ (browser->firstVisibleRow, 0);
    click ({ track.getCentreX(), track.getBottom() - 2 });
    EXPECT_EQ (browser->firstVisibleRow, most) << "a press on the track below the thumb jumps there";

    const auto divider = browser->layout.divider.getCentre();
    drag (divider, { 0, divider.y });
    // Half of the 1000 - 222 px right of the list panel's left edge is 389.
    EXPECT_EQ (browser->infoWidth, 389) << "far left: half the free width";
    EXPECT_EQ (browser->layout.infoPanel.getWidth(), 389);
    // The divider moves with the panel, so its centre is read again before each drag.
    drag (browser->layout.divider.getCentre(), { 1000, divider.y });
    EXPECT_EQ (browser->infoWidth, 180) << "far right: the least width";

    browser->setSize (2000, 600);
    // Half the free width would be (2000 - 222) / 2 = 889 here, so it is the fixed limit of 640
    // that stops the drag.
    drag (browser->layout.divider.getCentre(), { 0, divider.y });
    EXPECT_EQ (browser->infoWidth, 640) << "never wider than 640";
}

TEST_F (BrowserWindow, KeysStepTheSelectionAndCloseTheWindow)
{
    lengthenList();
    // With nothing selected the keys act as if row 0 were: Up is clamped to 0 and Down goes on to
    // 1.
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (browser->selectedRow, 0) << "Up with nothing selected starts at row 0";
    browser->selectedRow = -1;
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (browser->selectedRow, 1) << "Down with nothing selected goes to row 1";
    // Stepping with the keys loads the sound as well as selecting it.
    EXPECT_EQ (loadedSound(), browser->library.sounds[(size_t) browser->visible[1]].bank + "/"
                                  + browser->library.sounds[(size_t) browser->visible[1]].name);
    const int page = browser->shownListRows();
    EXPECT_TRUE (press (juce::KeyPress::pageDownKey));
    EXPECT_EQ (browser->selectedRow, 1 + page);
    EXPECT_GE (browser->selectedRow, browser->firstVisibleRow);
    EXPECT_LT (browser->selectedRow, browser->firstVisibleRow + page) << "the selection is scrolled into view";
    EXPECT_TRUE (press (juce::KeyPress::pageDownKey));
    EXPECT_TRUE (press (juce::KeyPress::pageDownKey));
    EXPECT_EQ (browser->selectedRow, (int) browser->visible.size() - 1) << "clamped at the end";
    EXPECT_TRUE (press (juce::KeyPress::pageUpKey));
    // The step back is counted from the clamped last row, not from where three full pages would
    // have ended.
    EXPECT_EQ (browser->selectedRow, (int) browser->visible.size() - 1 - page);
    EXPECT_FALSE (press (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier)) << "Shift+Down is not the browser's";
    EXPECT_FALSE (press ('a'));

    browser->setVisible (true);
    browser->pinned = true;
    EXPECT_FALSE (press (juce::KeyPress::returnKey)) << "Return keeps a pinned browser";
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (press (juce::KeyPress::escapeKey)) << "Escape closes even a pinned browser";
    EXPECT_FALSE (browser->isVisible());
    browser->pinned = false;
    browser->setVisible (true);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_FALSE (browser->isVisible());

    // With an empty list the key is handed back instead of being swallowed.
    browser->visible.clear();
    EXPECT_FALSE (press (juce::KeyPress::downKey)) << "nothing to step through";
}

TEST_F (BrowserWindow, ADoubleClickOnARowDismissesUnlessPinned)
{
    const auto row = pointOf ({ Target::ListRow, 2 });
    browser->setVisible (true);
    browser->pinned = true;
    // Sent alone, without the clicks that come before a real double click, so only the dismissal
    // is tested. The case that closes the browser comes last because the others need it visible.
    browser->mouseDoubleClick (test::mouseAt (*browser, row.toFloat()));
    EXPECT_TRUE (browser->isVisible());
    browser->pinned = false;
    browser->mouseDoubleClick (test::mouseAt (*browser, row.toFloat(), juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (browser->isVisible()) << "not with Shift";
    browser->mouseDoubleClick (test::mouseAt (*browser, browser->layout.favouritesButton.getCentre().toFloat()));
    EXPECT_TRUE (browser->isVisible()) << "only on a row";
    browser->mouseDoubleClick (test::mouseAt (*browser, row.toFloat()));
    EXPECT_FALSE (browser->isVisible());
}

TEST_F (BrowserWindow, HeaderControlsAreWrittenToTheSettingsFile)
{
    // Declared before the first click and kept to the end of the test, since the values are read
    // back through it after each case.
    test::BrowserSettingsFile settings;
    struct Case
    {
        int control, times;
        const char* preview;
        bool pinned;
    };
    // The cases build on one another. In the first text the parts are the PREVIEW switch, a number
    // from 0 to 8 that controls 1 and 2 lower and raise, and a number from 0.5 to 10.0 that
    // controls 3 and 4 move in steps of 0.5. Counts such as 12 or 40 clicks overshoot on purpose
    // to reach the limits.
    const std::vector<Case> cases {
        { 0, 1, "0,4,3.0", false },  { 0, 1, "1,4,3.0", false }, { 2, 1, "1,5,3.0", false }, { 2, 9, "1,8,3.0", false },
        { 1, 12, "1,0,3.0", false }, { 4, 1, "1,0,3.5", false }, { 4, 30, "1,0,10.0", false }, { 3, 40, "1,0,0.5", false },
        { 6, 1, "1,0,0.5", true },   { 6, 1, "1,0,0.5", false },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < c.times; ++i)
            clickOn ({ Target::HeaderControl, c.control });
        EXPECT_EQ (settings.file().getValue ("browserPreview"), c.preview) << c.control;
        // The fallback is the opposite of the expected value, so a setting that was never written
        // fails the check.
        EXPECT_EQ (settings.file().getBoolValue ("browserPinned", ! c.pinned), c.pinned) << c.control;
    }
}

TEST_F (BrowserWindow, PaintingChangesNothing)
{
    lengthenList();
    browser->selectRow (3, {});
    browser->picked.push_back (browser->visible[5]);
    browser->shelfPath = "User";
    browser->filterTags = { "Warm" };
    browser->applyFilter();
    browser->shelfPath.clear();
    browser->filterTags.clear();
    browser->applyFilter();
    // Leaves the pointer over an audition button, so that the hovered look is painted too.
    browser->mouseMove (test::mouseAt (*browser, browser->previewButtonBounds (1).getCentre().toFloat()));

    // These are copies, not references; otherwise each would be compared with itself after
    // painting.
    const auto layout = browser->layout;
    const auto hovered = browser->hovered;
    const auto visible = browser->visible;
    const auto picked = browser->picked;
    const auto rows = browser->treeRows;
    const auto library = browser->library;
    const int first = browser->firstVisibleRow, tags = browser->tagScroll, width = browser->infoWidth;

    const auto a = test::paintComponent (*browser);
    const auto b = test::paintComponent (*browser);
    // The loops read b within a's size, so a difference in width has to stop the test here.
    ASSERT_EQ (a.getWidth(), b.getWidth());
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (browser->layout, layout);
    EXPECT_EQ (browser->hovered, hovered);
    EXPECT_EQ (browser->visible, visible);
    EXPECT_EQ (browser->picked, picked);
    EXPECT_EQ (browser->treeRows, rows);
    EXPECT_EQ (browser->library, library);
    EXPECT_EQ (browser->firstVisibleRow, first);
    EXPECT_EQ (browser->tagScroll, tags);
    EXPECT_EQ (browser->infoWidth, width);

    const auto& p = palette::get();
    // Two blank images would also be equal, so these counts show that the rows were really drawn.
    EXPECT_GT (test::countPixelsNear (a, p.ratingStar, 10, browser->layout.rowsArea), 0) << "stars and the loaded mark";
    EXPECT_GT (test::countPixelsNear (a, p.accent, 20, browser->layout.rowsArea), 0) << "the hovered audition button";
}
// The backdrop and the panels are not filled where an opaque panel or well
// is painted over them later; every pixel must still end painted, whatever
// is shown, at whole and fractional scales.
TEST_F (BrowserWindow, EveryPixelIsPaintedWithTheInfoPanelShownOrHidden)
{
    lengthenList();
    browser->selectRow (2, {});
    // Must be a colour the browser never paints itself, because one pixel of exactly this colour
    // counts as a gap.
    const juce::Colour unpainted (0xffff00ff);
    struct Case
    {
        int width, height;
        bool info;
        float scale;
    };
    for (const auto& c : { Case { 1000, 600, true, 1.0f }, Case { 1000, 600, true, 2.0f }, Case { 1000, 600, false, 1.0f },
                           Case { 1000, 600, false, 2.0f }, Case { 1000, 600, true, 1.5f }, Case { 420, 260, true, 1.0f } })
    {
        browser->infoShown = c.info;
        browser->setSize (c.width, c.height);
        // infoShown is set by hand and several cases share one size, so setSize() alone would keep
        // the old layout.
        browser->resized();
        const auto image = test::paintInto (juce::roundToInt ((float) c.width * c.scale), juce::roundToInt ((float) c.height * c.scale),
                                            [&] (juce::Graphics& g)
                                            {
                                                // Filled before the scale is added, so the marker
                                                // covers the whole image whatever the scale.
                                                g.fillAll (unpainted);
                                                g.addTransform (juce::AffineTransform::scale (c.scale));
                                                // Calls paint() itself, so child components such as
                                                // the text fields are not drawn and can't cover a
                                                // gap.
                                                browser->paint (g);
                                            });
        EXPECT_EQ (test::countPixelsNear (image, unpainted, 0), 0) << c.width << " x " << c.height << " info " << c.info << " at " << c.scale;
    }
}
} // namespace brevalon
