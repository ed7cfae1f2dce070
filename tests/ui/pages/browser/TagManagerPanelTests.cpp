// The tag manager driven by simulated mouse and keys: its row rules, HIDE
// FACTORY, the rename and add fields, each confirmation, the wheel, and what
// the disk holds after each operation.

#include "BrowserTestSupport.h"

#include "tests/ui/UiTestSupport.h"
#include "ui/pages/browser/BrowserPainting.h"

namespace brevalon
{
// Each test starts with the panel open in a 1000 x 600 browser. The helpers call the panel's own
// handlers with panel coordinates, so a click or a key has taken full effect when the helper
// returns.
class TagManager : public test::BrowserTest
{
protected:
    using Target = TagManagerPanel::Target;
    using Confirmation = TagManagerPanel::Confirmation;

    void SetUp() override
    {
        // The base SetUp comes first because the lines below already use the browser.
        BrowserTest::SetUp();
        browser->setSize (1000, 600);
        browser->runCommand ("tags");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so panel() never
        // dereferences null.
        ASSERT_NE (browser->tagManager, nullptr);
    }

    TagManagerPanel& panel() { return *browser->tagManager; }

    // Press and release use one event at one point, so this can't stand for a drag. The point must
    // come from the current layout: bounds read before a scroll or a list change may hit another
    // row.
    void click (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        const auto e = test::mouseAt (panel(), at.toFloat(), mods);
        panel().mouseDown (e);
        panel().mouseUp (e);
    }

    void clickOn (juce::Rectangle<int> box) { click (box.getCentre()); }

    // The body of row i, past its checkbox.
    juce::Point<int> rowBody (int i)
    {
        const auto r = panel().rowBounds (i);
        return { r.getX() + 40, r.getCentreY() };
    }

    // 12 px from the row's left edge falls on the checkbox, where rowBody goes 40 px in to miss
    // it.
    juce::Point<int> checkbox (int i)
    {
        const auto r = panel().rowBounds (i);
        return { r.getX() + 12, r.getCentreY() };
    }

    // Case counts in this lookup, so "Pad" and "pad" are different rows. It gives -1 for a tag
    // that isn't listed, and the index holds only until the list is rebuilt.
    int item (const juce::String& tag) { return panel().items.indexOf (tag); }

    // The result tells whether the panel consumed the key. The text character is always 0, so keys
    // are matched by key code and modifiers alone.
    bool press (int key, juce::ModifierKeys mods = {}) { return panel().keyPressed (juce::KeyPress (key, mods, 0)); }
};

TEST_F (TagManager, RowsSelectByCheckboxCtrlShiftAndPlainClicks)
{
    // commandModifier is Ctrl on Windows and Linux and the Command key on macOS.
    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::commandModifier;
    auto& p = panel();
    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (p.items, browser->library.tags);
    // One click and the whole selection expected after it. The steps build on each other, so each
    // starts from the selection the one before left behind.
    struct Step
    {
        bool onCheckbox;
        int row, modifiers;
        juce::StringArray selected;
    };
    const auto& t = p.items;
    // The order inside each expected list counts too. Toggled tags are appended in click order (2,
    // 5, 3), while a Shift range comes in row order. With Shift and Ctrl together the range is
    // added: rows 1, 2 and 3 stay, 4 and 5 join them, and no row is listed twice.
    const std::vector<Step> steps {
        { false, 0, 0, { t[0] } },                 // plain: the only one
        { false, 0, 0, {} },                       // plain on the only one: deselected
        { true, 2, 0, { t[2] } },                  // the checkbox toggles
        { true, 5, 0, { t[2], t[5] } },
        { false, 3, ctrl, { t[2], t[5], t[3] } },  // Ctrl toggles
        { false, 1, shift, { t[1], t[2], t[3] } }, // Shift replaces by the range from the anchor (3)
        { false, 5, shift | ctrl, { t[1], t[2], t[3], t[4], t[5] } },
        { false, 4, 0, { t[4] } },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& s = steps[i];
        click (s.onCheckbox ? checkbox (s.row) : rowBody (s.row), juce::ModifierKeys (s.modifiers));
        // After a failure the loop goes on from a wrong selection, so the first failing step is
        // the one to look at.
        EXPECT_EQ (p.selected, s.selected) << "step " << i;
    }
    // The checkbox is no target of its own: it hits as its row, although a click there toggles
    // instead of replacing the selection.
    EXPECT_EQ (p.targetAt (checkbox (0)), (TagManagerPanel::Hit { Target::Row, 0 }));

    EXPECT_TRUE (press ('A', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (p.selected, p.items);
    clickOn (p.clearButton);
    EXPECT_TRUE (p.selected.isEmpty());
    // Clearing also forgets where a Shift range would start; -1 means no anchor.
    EXPECT_EQ (p.rowAnchor, -1);
    clickOn (p.deleteSelectedButton);
    EXPECT_EQ (p.confirmation, Confirmation::None) << "nothing selected: nothing to ask";
    // With nothing selected the key is reported as unused, which in JUCE lets it travel on to the
    // parent component.
    EXPECT_FALSE (press (juce::KeyPress::deleteKey));

    // HIDE FACTORY drops the factory tags from the list and the selection.
    clickOn (p.allButton);
    // Every tag is selected at this point, so the factory tags have to leave the selection as well
    // as the list.
    clickOn (p.hideFactoryButton);
    EXPECT_TRUE (p.hideFactory);
    EXPECT_EQ (p.items, juce::StringArray ("bass")) << "the only tag no factory sound wears";
    EXPECT_EQ (p.selected, juce::StringArray ("bass"));
    clickOn (p.hideFactoryButton);
    EXPECT_EQ (p.items, browser->library.tags);
    EXPECT_EQ (p.selected, juce::StringArray ("bass")) << "turning it off restores nothing";
}

TEST_F (TagManager, RenameAndAddFields)
{
    auto& p = panel();
    // The index and the row bounds are taken once and used again after the rename, when the same
    // row is clicked a second time.
    const int warm = item ("Warm");
    const auto row = p.rowBounds (warm);
    // Selecting the row first gives the rename a selected tag to carry over to the new name.
    click (rowBody (warm));
    // The point is measured from the row's right edge with the real text width, so it moves with
    // the font. If DELETE were 40 px wide, it would lie 8 + 40 + 22 + 5 + 10 = 85 px in from the
    // edge. The assertion below proves that it hits the rename target.
    const auto renameAt = p.targetAt ({ row.getRight() - 8 - browserpaint::textWidth (browserpaint::chipFont(), "DELETE") - 22 - 5 - 10,
                                        row.getCentreY() });
    ASSERT_EQ (renameAt, (TagManagerPanel::Hit { Target::RenameRow, warm }));
    click ({ row.getRight() - 8 - browserpaint::textWidth (browserpaint::chipFont(), "DELETE") - 22 - 5 - 10, row.getCentreY() });
    ASSERT_TRUE (p.renameField.isVisible());
    EXPECT_EQ (p.renameField.getText(), "Warm");
    EXPECT_TRUE (row.contains (p.renameField.getBounds())) << "the field sits in its row";
    // Starting at least 24 px in keeps the field clear of the checkbox, which is clicked at 12 px.
    EXPECT_GE (p.renameField.getX(), row.getX() + 24);
    // A rename makes one tag: separators are dropped and the ends trimmed, so " Ho|t, ;" becomes
    // "Hot". The add field below splits at the same characters instead.
    p.renameField.setText (" Ho|t, ;", false);
    p.renameField.onReturnKey();
    EXPECT_FALSE (p.renameField.isVisible());
    EXPECT_TRUE (browser->library.tags.contains ("Hot"));
    EXPECT_FALSE (browser->library.tags.contains ("Warm"));
    EXPECT_EQ (p.selected, juce::StringArray ("Hot")) << "a selected tag stays selected under its new name";
    // The new name takes the old one's place in the sound's own list, ahead of Pad.
    EXPECT_EQ (browser->library.sounds[(size_t) entryOf ("Factory/Pad|Glow")].tags, juce::StringArray ("Hot", "Pad"));
    test::expectTagsOnDisk (*browser, "renamed");

    // Escape leaves the name as it was.
    click ({ row.getRight() - 8 - browserpaint::textWidth (browserpaint::chipFont(), "DELETE") - 22 - 5 - 10, row.getCentreY() });
    p.renameField.setText ("Cold", false);
    p.renameField.onEscapeKey();
    // A field that is hidden may still lose the focus afterwards. Firing that callback by hand
    // checks that it doesn't commit the text Escape has just dropped.
    p.renameField.onFocusLost();
    EXPECT_TRUE (browser->library.tags.contains ("Hot"));

    clickOn (p.addButton);
    ASSERT_TRUE (p.addField.isVisible());
    // The text splits into Lush, Dreamy, Hot, an empty piece and pad. Hot exists already and the
    // empty piece is skipped, so three tags are new; pad counts as new because Pad differs in
    // case.
    p.addField.setText ("Lush; Dreamy | Hot,, pad", false);
    p.addField.onReturnKey();
    EXPECT_FALSE (p.addField.isVisible());
    EXPECT_TRUE (p.items.contains ("Lush") && p.items.contains ("Dreamy") && p.items.contains ("pad"));
    EXPECT_EQ (p.items.size(), browser->library.tags.size());
    // The file holds just the three added tags, in the order typed, and not the whole vocabulary:
    // Hot, which a sound wears, is missing from it.
    EXPECT_EQ (patchstorage::tagsFile().loadFileAsString().trim(), "Lush\r\nDreamy\r\npad");
    test::expectTagsOnDisk (*browser, "added");

    clickOn (p.addButton);
    p.addField.setText (" | ;", false);
    p.addField.onReturnKey();
    EXPECT_FALSE (p.addField.isVisible()) << "separators only: cleared and hidden";
}

TEST_F (TagManager, ConfirmationsSayWhatTheyDo)
{
    auto& p = panel();
    // Two more spellings of Warm for the merge case. Together with bass, which the merge also
    // removes, they make up the 3 in its message.
    browser->addToVocabulary ({ "warm-", "WARM" });
    // The list is rebuilt before Pad is looked up, so that its index fits the rows as they now
    // stand.
    p.rebuildItems();
    // A way to open one confirmation, and the three texts it must then show. The lambdas run
    // later, in the loop, and see the panel as it is at that time.
    struct Case
    {
        std::function<void()> open;
        const char* title;
        const char* message;
        const char* button;
    };
    const int pad = item ("Pad");
    const std::vector<Case> cases {
        { [&] { click ({ p.rowBounds (pad).getRight() - 12, p.rowBounds (pad).getCentreY() }); }, "DELETE TAG",
          "Pad is taken off 2 sounds. This cannot be undone.", "DELETE" },
        { [&]
          {
              // These clicks toggle, so the selection must be empty beforehand. A row already
              // selected would be deselected and the title would no longer say 2 tags; the loop
              // clears the selection after each case for this reason.
              click (checkbox (0));
              click (checkbox (1));
              clickOn (p.deleteSelectedButton);
          },
          "DELETE 2 TAGS", "Taken off every sound that wears them. This cannot be undone.", "DELETE" },
        { [&] { clickOn (p.resetButton); }, "RESET TO FACTORY", "Overwrite tags with factory defaults. This cannot be undone.",
          "OVERWRITE" },
        { [&] { clickOn (p.mergeButton); }, "MERGE DUPLICATES",
          "3 tags differ only by case or spacing. Each becomes one. This cannot be undone.", "MERGE" },
    };
    for (const auto& c : cases)
    {
        c.open();
        ASSERT_NE (p.confirmation, Confirmation::None) << c.title;
        EXPECT_EQ (p.confirmationTexts(), juce::StringArray (c.title, c.message, c.button));
        EXPECT_EQ (p.targetAt (p.allButton.getCentre()).kind, Target::Backdrop) << "the toolbar is inert: a click there cancels";
        // While a question is open, an unrelated key is consumed too.
        EXPECT_TRUE (press ('x'));
        EXPECT_TRUE (press (juce::KeyPress::escapeKey));
        EXPECT_EQ (p.confirmation, Confirmation::None);
        p.selected.clear();
    }

    // Confirmed: by Return, by the button; cancelled by a click beside the box.
    const auto before = browser->library.tags;
    clickOn (p.mergeButton);
    // This point is inside the panel but beside the confirmation box, so only the question goes
    // away. The same click outside the panel, with no question open, closes the panel at the end
    // of this test.
    click (p.panelBox.getTopLeft().translated (10, 60));
    EXPECT_EQ (p.confirmation, Confirmation::None) << "a click inside the panel beside the box cancels";
    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (browser->library.tags, before);

    // The counter runs on through the whole test, so each check takes the difference from a value
    // read just before the operation.
    const int writes = patchstorage::filesWritten();
    clickOn (p.mergeButton);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (browser->countDuplicateTags(), 0);
    EXPECT_FALSE (browser->library.tags.contains ("WARM"));
    EXPECT_FALSE (browser->library.tags.contains ("bass"));
    EXPECT_EQ (patchstorage::filesWritten() - writes, 2) << "Bee rewritten, tags.txt once";
    test::expectTagsOnDisk (*browser, "merged");

    // Merging with nothing to merge still opens the question, with another message. The texts come
    // as title, message, button, so index 1 is the message.
    clickOn (p.mergeButton);
    EXPECT_EQ (p.confirmationTexts()[1], "No duplicates.");
    clickOn (p.confirmButton);
    EXPECT_EQ (p.confirmation, Confirmation::None);

    // Both rows are looked up again because the merge has changed the list.
    click (checkbox (item ("Pad")));
    click (checkbox (item ("Dark")));
    const int beforeDelete = patchstorage::filesWritten();
    // The key only asks; the tags go when the button is clicked. Both are removed in one pass, so
    // the file of factory notes is written once and not once per tag.
    EXPECT_TRUE (press (juce::KeyPress::deleteKey));
    clickOn (p.confirmButton);
    EXPECT_FALSE (browser->library.tags.contains ("Pad"));
    EXPECT_FALSE (browser->library.tags.contains ("Dark"));
    EXPECT_TRUE (p.selected.isEmpty());
    EXPECT_EQ (patchstorage::filesWritten() - beforeDelete, 2) << "the factory notes once, tags.txt once";
    test::expectTagsOnDisk (*browser, "deleted");

    clickOn (p.resetButton);
    clickOn (p.confirmButton);
    // Reset brings back Pad, which was deleted just above, and puts the factory order back.
    EXPECT_EQ (browser->library.sounds[(size_t) entryOf ("Factory/Pad|Glow")].tags, juce::StringArray ("Warm", "Pad"));
    test::expectTagsOnDisk (*browser, "reset");

    click ({ 2, 2 });
    EXPECT_FALSE (p.isVisible()) << "a click outside the box closes the panel";
}

TEST_F (TagManager, WheelScrollsAndReopeningShowsTheVocabularyAsItIs)
{
    auto& p = panel();
    juce::StringArray many;
    // Eighty tags make the list overflow by more than 200 px, so the first two wheel steps can't
    // run into the end.
    for (int i = 0; i < 80; ++i)
        many.add ("Tag " + juce::String (i));
    browser->addToVocabulary (many);
    browser->closeTagManager();
    browser->openTagManager();
    ASSERT_GT (p.maximumScroll(), 200);
    juce::MouseWheelDetails wheel {};
    // A full wheel unit moves 80 px and a negative delta scrolls down: -1 gives 80 and a further
    // -0.5 gives 120. The step of -100 would go 8000 px further and stops at the maximum.
    wheel.deltaY = -1.0f;
    p.mouseWheelMove (test::mouseAt (p, p.tagList.getCentre().toFloat()), wheel);
    EXPECT_EQ (p.scrollY, 80);
    wheel.deltaY = -0.5f;
    p.mouseWheelMove (test::mouseAt (p, p.tagList.getCentre().toFloat()), wheel);
    EXPECT_EQ (p.scrollY, 120);
    wheel.deltaY = -100.0f;
    p.mouseWheelMove (test::mouseAt (p, p.tagList.getCentre().toFloat()), wheel);
    EXPECT_EQ (p.scrollY, p.maximumScroll());
    wheel.deltaY = 1.0f;
    p.mouseWheelMove (test::mouseAt (p, p.tagList.getCentre().toFloat()), wheel);
    EXPECT_EQ (p.scrollY, p.maximumScroll() - 80);
    const int scroll = p.scrollY;

    // Closed, the vocabulary changes; opened again, the list follows it.
    p.selected = { "Tag 3", "Tag 79" };
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (p.isVisible());
    // A sound has to be selected before tags can be added to the selection. One tag is added and
    // one deleted, so the list keeps its length and the old scroll position stays within range.
    browser->selectRow (0, {});
    browser->addTagsToSelection ("Brand New");
    browser->deleteTags ({ "Tag 79" });
    browser->openTagManager();
    EXPECT_TRUE (p.items.contains ("Brand New")) << "a tag added with + TAG is listed";
    EXPECT_FALSE (p.items.contains ("Tag 79")) << "a deleted tag is gone";
    EXPECT_EQ (p.selected, juce::StringArray ("Tag 3")) << "selected tags still listed stay selected";
    EXPECT_EQ (p.scrollY, scroll) << "and the scroll stays";
}
} // namespace brevalon
