/*
 * Lays out, hit-tests and paints a modal list of tags, and turns clicks and keys into calls on the
 * browser. A mouse point becomes a Hit in targetAt, and perform acts on it, at once for rows and
 * on release for most buttons. Commands that destroy something only set the confirmation state;
 * runConfirmed does the work after a second yes. While that question is open, hit tests, keys and
 * the wheel leave the list alone. Rows are addressed by their index in items, so rebuildItems has
 * to follow each change to the vocabulary, while the selection is held by name.
 */
#include "ui/pages/browser/TagManagerPanel.h"

#include "ui/pages/browser/BrowserPainting.h"
#include "ui/pages/browser/PatchBrowser.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Row pitch shared by scrolling, row rectangles and the rename field. The painting code uses
    // fixed heights of 20 and 22 inside a row, so a change here has to be carried over there.
    constexpr int managerRowHeight = 22;

    int switchWidth (const juce::String& text) { return browserpaint::textWidth (browserpaint::chipFont(), text); }

    // A button as wide as its text plus 22, never wider than the room left.
    juce::Rectangle<int> takeButton (juce::Rectangle<int>& row, const juce::String& text, bool fromLeft)
    {
        // The row is shrunk in place, so the order of the calls sets the order of the buttons,
        // counted from the edge they are taken from.
        const int w = switchWidth (text) + 22;
        return fromLeft ? row.removeFromLeft (w) : row.removeFromRight (w);
    }

    void styleManagerField (juce::TextEditor& field)
    {
        const auto& p = palette::get();
        field.setMultiLine (false);
        // With new lines off, Return reaches onReturnKey, which is what commits the field.
        field.setReturnKeyStartsNewLine (false);
        field.setBorder ({ 1, 6, 1, 6 });
        field.setJustification (juce::Justification::centredLeft);
        fonts::setLabelFont (field, 12.0f, false, 0.0f, 1);
        field.setColour (juce::TextEditor::backgroundColourId, palette::wellColour());
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x38));
        field.setColour (juce::TextEditor::focusedOutlineColourId, p.accent.withAlpha ((juce::uint8) 0xb2));
        field.setColour (juce::TextEditor::textColourId, p.textPrimary);
        field.setColour (juce::TextEditor::highlightColourId, p.accent.withAlpha ((juce::uint8) 0x40));
        field.setColour (juce::CaretComponent::caretColourId, p.accent);
    }

    // Pieces of typed tags: split at the separators, trimmed, blanks dropped.
    juce::StringArray typedTags (const juce::String& text, const char* separators)
    {
        // For example "pad, ;lead " yields "pad" and "lead"; the blank between the two separators
        // is dropped. Text made of separators alone gives an empty array.
        juce::StringArray pieces;
        for (const auto& piece : juce::StringArray::fromTokens (text, separators, {}))
            if (piece.trim().isNotEmpty())
                pieces.add (piece.trim());
        return pieces;
    }

    void removeEvery (juce::StringArray& list, const juce::String& tag)
    {
        // Walks backwards so that a removal does not shift entries still to be visited. The
        // comparison is exact, so "Pad" stays when "pad" is removed.
        for (int i = list.size(); --i >= 0;)
            if (list[i] == tag)
                list.remove (i);
    }
} // namespace

TagManagerPanel::TagManagerPanel (PatchBrowser& owner) : browser (owner)
{
    styleManagerField (renameField);
    styleManagerField (addField);
    addChildComponent (renameField);
    addChildComponent (addField);
    // Return and loss of focus both commit. Hiding the field can itself take the focus away and
    // call commitRename again; the second call finds renameRow at -1 and does nothing.
    renameField.onReturnKey = [this] { commitRename(); };
    renameField.onFocusLost = [this] { commitRename(); };
    renameField.onEscapeKey = [this]
    {
        // Cleared before the field is hidden, so that the focus loss which follows finds no row to
        // rename and the typed text is dropped.
        renameRow = -1;
        renameField.setVisible (false);
        if (isShowing())
            grabKeyboardFocus();
        repaint();
    };
    addField.onReturnKey = [this] { commitAdd(); };
    addField.onFocusLost = [this] { commitAdd(); };
    addField.onEscapeKey = [this]
    {
        if (addField.isVisible())
            addField.setVisible (false);
        repaint();
    };
    // Without this the panel could not take the focus back from its fields, and keyPressed would
    // miss Delete, Escape and select-all.
    setWantsKeyboardFocus (true);
    rebuildItems();
}

TagManagerPanel::~TagManagerPanel()
{
    // The fields are declared before the tag lists and so outlive them during destruction. A focus
    // loss at that stage must not run a commit on lists that are already gone.
    renameField.onFocusLost = nullptr;
    addField.onFocusLost = nullptr;
}

//==== Items and geometry ======================================================
void TagManagerPanel::rebuildItems()
{
    items.clear();
    // An empty set while the switch is off, so the loop below then lets each tag through. Tags
    // keep the order they have in the vocabulary.
    const auto factory = hideFactory ? browser.factoryTagSet() : juce::StringArray();
    for (const auto& tag : browser.library.tags)
        if (! factory.contains (tag))
            items.add (tag);
    // A tag that is not listed cannot stay selected; otherwise DELETE SELECTED would remove tags
    // the user cannot see.
    for (int i = selected.size(); --i >= 0;)
        if (! items.contains (selected[i]))
            selected.remove (i);
    // An anchor past the end moves to the last row, from 5 to 3 when four rows remain. An empty
    // list gives -1, which means no anchor.
    rowAnchor = std::min (rowAnchor, items.size() - 1);
    clampScroll();
}

int TagManagerPanel::maximumScroll() const
{
    // Two tags share a line, so the count is rounded up: 5 tags make 3 lines, 66 pixels, plus a
    // margin of 2 above and 2 below. In a list 48 pixels high that leaves 22 to scroll.
    const int content = managerRowHeight * ((items.size() + 1) / 2) + 4;
    return std::max (0, content - tagList.getHeight());
}

void TagManagerPanel::clampScroll()
{
    // Needed after anything that changes the number of items or the height of the list, since both
    // move the lower limit.
    scrollY = juce::jlimit (0, maximumScroll(), scrollY);
}

juce::Rectangle<int> TagManagerPanel::rowBounds (int i) const
{
    // Two equal columns with a gap of 2: a list 402 wide gives columns of 200, the second starting
    // at 202. Row 3 is then in the right column on the second line. The rectangle may lie outside
    // tagList once scrolled, so callers test for that themselves.
    const int c = (tagList.getWidth() - 2) / 2;
    return { tagList.getX() + (c + 2) * (i % 2), tagList.getY() + 2 + managerRowHeight * (i / 2) - scrollY, std::max (c, 0),
             managerRowHeight };
}

int TagManagerPanel::countSoundsWearing (const juce::String& tag) const
{
    // Goes through the whole library on each call. The painting code calls it for each visible
    // row, so the cost of a repaint grows with both numbers.
    return (int) std::count_if (browser.library.sounds.begin(), browser.library.sounds.end(),
                                [&tag] (const auto& e) { return e.tags.contains (tag); });
}

void TagManagerPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // At least 20 pixels stay free on each side until the limits of 720 by 520 apply. A 1000 by
    // 400 browser gives a box of 720 by 360 at 140, 20.
    const int bw = std::max (std::min (W - 40, 720), 0), bh = std::max (std::min (H - 40, 520), 0);
    panelBox = { (W - bw) / 2, (H - bh) / 2, bw, bh };
    titleRow = { panelBox.getX(), panelBox.getY(), bw, 26 };
    const int g = std::max (0, bw - 6), cw = std::min (g, 20);
    closeCross = { panelBox.getX() + g - cw, panelBox.getY(), cw, 26 };

    // What is left under the caption of 26, with a margin of 6 at the sides and the bottom. From
    // here on each piece is cut off this rectangle, so the order of the statements is the layout.
    auto inner = juce::Rectangle<int> (panelBox.getX() + 6, panelBox.getY() + 26, std::max (0, bw - 12),
                                       std::max (0, std::max (0, bh - 26) - 6));
    auto toolbar = inner.removeFromTop (std::min (22, inner.getHeight()));
    allButton = takeButton (toolbar, "ALL", true);
    toolbar.removeFromLeft (5);
    clearButton = takeButton (toolbar, "CLEAR", true);
    toolbar.removeFromLeft (5);
    hideFactoryButton = takeButton (toolbar, "HIDE FACTORY", true);
    // Taken from the right before the field, so that ADD keeps the outer edge and the field gets
    // its share of what remains.
    addButton = takeButton (toolbar, "ADD", false);
    toolbar.removeFromRight (5);
    // Half of the remaining width, up to 260; the other half is left for the selection count, with
    // 8 pixels free on either side of it.
    addFieldBox = toolbar.removeFromRight (std::min (toolbar.getWidth() / 2, 260));
    selectionCountBox = { hideFactoryButton.getRight() + 8, toolbar.getY(),
                          std::max (0, addFieldBox.getX() - hideFactoryButton.getRight() - 16), toolbar.getHeight() };

    // The list gets what the two button rows and their gaps leave over. In a box 520 high, 488 are
    // inside the margins, and taking off 22, 5, 22 and 5 leaves 434.
    inner.removeFromTop (std::min (5, inner.getHeight()));
    auto bottom = inner.removeFromBottom (std::min (22, inner.getHeight()));
    inner.removeFromBottom (std::min (5, inner.getHeight()));
    tagList = inner;
    // The first button taken from the right sits at the edge, so DELETE SELECTED ends up to the
    // left of this one. MERGE DUPLICATES comes last and is the first to shrink in a narrow box.
    resetButton = takeButton (bottom, "RESET TO FACTORY", false);
    bottom.removeFromRight (5);
    deleteSelectedButton = takeButton (bottom, "DELETE SELECTED", false);
    mergeButton = takeButton (bottom, "MERGE DUPLICATES", true);
    addField.setBounds (addFieldBox);

    const int cw2 = std::max (std::min (W - 40, 340), 0);
    confirmBox = { (W - cw2) / 2, (H - 120) / 2, cw2, 120 };
    // Starts 92 below the top of a box 120 high, so a row of 22 leaves 6 free underneath.
    auto buttons = juce::Rectangle<int> (confirmBox.getX() + 6, confirmBox.getY() + 92, std::max (cw2 - 12, 0), 22);
    // Both buttons are sized for the label with the most letters, so they stay in place whichever
    // question is asked.
    const int bwidth = switchWidth ("OVERWRITE") + 34;
    confirmButton = buttons.removeFromRight (bwidth);
    buttons.removeFromRight (5);
    cancelButton = buttons.removeFromRight (bwidth);

    // Has to wait for the new tagList height, and the rename field in turn depends on the clamped
    // scroll position.
    clampScroll();
    placeRenameField();
}

void TagManagerPanel::placeRenameField()
{
    if (renameRow < 0)
        return;
    const int c = (tagList.getWidth() - 2) / 2;
    const int columnX = rowBounds (renameRow).getX();
    const int room = std::max (0, c - 8);
    // Width left for the name once the two row buttons and the fixed spacing are taken off; it
    // falls to 0 in a narrow column instead of going negative.
    const int a = room - std::min (room, switchWidth ("RENAME") + switchWidth ("DELETE") + 99);
    const int lead = std::min (a, 24);
    // With enough room the lead is 24, so the field starts 28 pixels into the row, exactly where
    // the name is drawn. Its height of 18 leaves 2 pixels free above and below in the row.
    renameField.setBounds (columnX + lead + 4, tagList.getY() + 4 + managerRowHeight * (renameRow / 2) - scrollY, a - lead, 18);
}

//==== Hit test and input ======================================================
TagManagerPanel::Hit TagManagerPanel::targetAt (juce::Point<int> p) const
{
    // An open question takes over the whole surface. A point inside its box but off the buttons
    // hits nothing, and a point outside counts as the backdrop, which cancels.
    if (confirmation != Confirmation::None)
    {
        if (confirmButton.contains (p))
            return { Target::Confirm };
        if (cancelButton.contains (p))
            return { Target::Cancel };
        return confirmBox.contains (p) ? Hit {} : Hit { Target::Backdrop };
    }
    if (! panelBox.contains (p))
        return { Target::Backdrop };
    // The cross can be hit 4 pixels beyond its edge. The panel test above comes first, so the part
    // of that margin outside the panel still counts as backdrop.
    if (closeCross.expanded (4).contains (p))
        return { Target::Close };
    const std::pair<const juce::Rectangle<int>*, Target> buttons[] {
        { &allButton, Target::SelectAll },           { &clearButton, Target::ClearSelection },
        { &hideFactoryButton, Target::HideFactory }, { &addButton, Target::Add },
    };
    for (const auto& [box, kind] : buttons)
        if (box->contains (p))
            return { kind };
    // While the field is hidden, its empty place opens it just as the ADD button does. Once
    // visible, the field is a child component and receives its own clicks.
    if (! addField.isVisible() && addFieldBox.contains (p))
        return { Target::Add };
    if (mergeButton.contains (p))
        return { Target::MergeDuplicates };
    if (deleteSelectedButton.contains (p))
        return { Target::DeleteSelected };
    if (resetButton.contains (p))
        return { Target::ResetToFactory };
    // Tested before the rows because scrolled rows have rectangles beyond the list, and those must
    // not react.
    if (tagList.contains (p))
    {
        for (int i = 0; i < items.size(); ++i)
        {
            const auto row = rowBounds (i);
            if (! row.contains (p))
                continue;
            // Inside a padding of 8 on each side, DELETE is cut from the right, then a gap of 5,
            // then RENAME; anywhere else in the row selects it. The painting code works out the
            // same areas with its own sums, so the two have to be changed together.
            const int u = std::max (0, row.getWidth() - 16);
            auto span = juce::Rectangle<int> (row.getX() + 8, row.getY(), u, row.getHeight());
            const auto deleteArea = span.removeFromRight (std::min (u, switchWidth ("DELETE") + 22));
            span.removeFromRight (5);
            const auto renameArea = span.removeFromRight (switchWidth ("RENAME") + 22);
            if (deleteArea.contains (p))
                return { Target::DeleteRow, i };
            if (renameArea.contains (p))
                return { Target::RenameRow, i };
            return { Target::Row, i };
        }
    }
    return {};
}

void TagManagerPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto t = targetAt (e.getPosition());
    // The comparison includes the row index, so moving from one row to the next repaints, while
    // moving within a single target does not.
    if (t == hoverTarget)
        return;
    hoverTarget = t;
    repaint();
}

void TagManagerPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget == Hit {})
        return;
    hoverTarget = {};
    repaint();
}

void TagManagerPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto t = targetAt (e.getPosition());
    switch (t.kind)
    {
        case Target::None:
        case Target::Backdrop:
        case Target::Row:
        // These act on the press. pressTarget stays at None, so the release that follows does
        // nothing more.
        case Target::HideFactory: perform (t, &e); break;
        case Target::Close:
        case Target::RenameRow:
        case Target::DeleteRow:
        case Target::SelectAll:
        case Target::ClearSelection:
        case Target::DeleteSelected:
        case Target::ResetToFactory:
        case Target::Confirm:
        case Target::Cancel:
        case Target::Add:
        case Target::MergeDuplicates:
            // Only armed here. The command runs in mouseUp if the pointer is still on the same
            // target, so dragging off the button calls it off.
            pressTarget = t;
            repaint();
            break;
    }
}

void TagManagerPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = pressTarget;
    pressTarget = {};
    repaint();
    // The row has to match as well: a press on DELETE in row 2 released on DELETE in row 3 does
    // nothing. This call comes last because it can close the manager.
    if (p.kind != Target::None && targetAt (e.getPosition()) == p)
        perform (p, &e);
}

void TagManagerPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (confirmation != Confirmation::None)
        return;
    // A wheel step of 0.25 moves the list by 20 pixels; a positive delta goes towards the top.
    scrollY -= juce::roundToInt (wheel.deltaY * 80.0f);
    clampScroll();
    // The field is a separate component and does not scroll with the painted rows unless it is
    // placed again.
    placeRenameField();
    repaint();
}

void TagManagerPanel::askToConfirm (Confirmation mode)
{
    // Nothing is changed yet; the mode decides what runConfirmed does later. The hover is cleared
    // because it was found under the hit rules that hold without a question.
    confirmation = mode;
    hoverTarget = {};
    repaint();
}

void TagManagerPanel::perform (Hit t, const juce::MouseEvent* event)
{
    // Confirm runs the command, Cancel and the backdrop close the question, and any other target
    // is ignored.
    if (confirmation != Confirmation::None)
    {
        if (t.kind == Target::Confirm)
            runConfirmed();
        else if (t.kind == Target::Cancel || t.kind == Target::Backdrop)
            confirmation = Confirmation::None;
        repaint();
        return;
    }
    switch (t.kind)
    {
        case Target::Backdrop:
        // Returns directly, without the repaint at the end, since the panel has just been closed.
        case Target::Close: browser.closeTagManager(); return;
        case Target::RenameRow:
            renameRow = t.index;
            // The text is set without a change notification, and the field is placed before it is
            // shown so that it does not appear at its former position.
            renameField.setText (items[t.index], false);
            placeRenameField();
            renameField.setVisible (true);
            // JUCE expects a component to be on screen when it takes the keyboard focus.
            if (isShowing())
                renameField.grabKeyboardFocus();
            renameField.selectAll();
            break;
        case Target::DeleteRow:
            // Kept by name, not by index, so the answer still applies to the same tag if the rows
            // change while the question is open.
            pendingTag = items[t.index];
            askToConfirm (Confirmation::DeleteTag);
            break;
        case Target::Row:
            // A call without an event counts as an unmodified click at x 0, which lies in the
            // checkbox zone and therefore toggles the row.
            selectRowByClick (t.index, event != nullptr ? event->mods : juce::ModifierKeys(), event != nullptr ? event->x : 0);
            break;
        // Takes the listed tags only, so factory tags hidden by the switch stay out of the
        // selection.
        case Target::SelectAll: selected = items; break;
        case Target::ClearSelection:
            selected.clear();
            rowAnchor = -1;
            break;
        case Target::DeleteSelected:
            if (! selected.isEmpty())
                askToConfirm (Confirmation::DeleteSelected);
            break;
        case Target::ResetToFactory: askToConfirm (Confirmation::ResetToFactory); break;
        case Target::MergeDuplicates: askToConfirm (Confirmation::MergeDuplicates); break;
        case Target::Add:
            // With text in the open field the button commits it; otherwise it opens the field
            // empty.
            if (addField.isVisible() && addField.getText().trim().isNotEmpty())
            {
                commitAdd();
            }
            else
            {
                addField.clear();
                addField.setVisible (true);
                if (isShowing())
                    addField.grabKeyboardFocus();
            }
            break;
        case Target::HideFactory:
            hideFactory = ! hideFactory;
            rebuildItems();
            break;
        case Target::None:
        case Target::Confirm:
        case Target::Cancel: break;
    }
    repaint();
}

void TagManagerPanel::selectRowByClick (int i, const juce::ModifierKeys& mods, int x)
{
    const bool shift = mods.isShiftDown(), ctrl = mods.isCommandDown();
    // The range runs in index order, left to right and then down. With the anchor at 2, a click on
    // 5 selects rows 2 to 5. The anchor is kept, so a further shift-click on 0 selects 0 to 2.
    // Holding the command key as well adds the range to the selection instead of replacing it.
    if (shift && rowAnchor >= 0 && rowAnchor < items.size())
    {
        if (! ctrl)
            selected.clear();
        for (int r = std::min (rowAnchor, i); r <= std::max (rowAnchor, i); ++r)
            selected.addIfNotAlreadyThere (items[r]);
        return;
    }
    const auto& tag = items[i];
    // The first 28 pixels of a row hold the checkbox: 8 of padding, 12 of box and 8 of gap. A
    // click there toggles this row and leaves the others as they are.
    if (ctrl || x < rowBounds (i).getX() + 28)
    {
        if (selected.contains (tag))
            removeEvery (selected, tag);
        else
            selected.add (tag);
    }
    else if (selected.size() == 1 && selected[0] == tag)
    {
        // A plain click on the only selected row clears the selection; on any other row it makes
        // that row the whole selection.
        selected.clear();
    }
    else
    {
        selected = juce::StringArray (tag);
    }
    rowAnchor = i;
}

void TagManagerPanel::commitRename()
{
    // Also catches the second call that comes from the focus loss after a commit or an Escape.
    if (renameRow < 0 || renameRow >= items.size())
        return;
    // Copied, because the rename and the rebuild below can change the list it comes from.
    const auto old = items[renameRow];
    // The characters that separate tags in the add field may not be part of a name: "warm, pad|"
    // becomes "warm pad".
    const auto typed = renameField.getText().removeCharacters ("|,;").trim();
    renameRow = -1;
    renameField.setVisible (false);
    // An empty name must not reach renameTag, because runConfirmed uses exactly that to delete a
    // tag. Here it leaves the old name in place.
    if (typed.isNotEmpty())
    {
        browser.renameTag (old, typed);
        // Moves the selection to the new name before rebuildItems, which would otherwise just drop
        // the old one. If the new name was selected already, it stays there once.
        if (selected.contains (old))
        {
            removeEvery (selected, old);
            selected.addIfNotAlreadyThere (typed);
        }
    }
    rebuildItems();
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void TagManagerPanel::commitAdd()
{
    // Read before the field is cleared. Hiding it can trigger another commit through the focus
    // loss, and that one finds no text and adds nothing.
    const auto pieces = typedTags (addField.getText(), ",;|");
    addField.clear();
    addField.setVisible (false);
    if (! pieces.isEmpty())
        browser.addToVocabulary (pieces);
    rebuildItems();
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void TagManagerPanel::runConfirmed()
{
    // The question is closed before the command runs, so the state is back to None when the
    // browser does its work.
    const auto mode = confirmation;
    confirmation = Confirmation::None;
    switch (mode)
    {
        case Confirmation::DeleteTag:
            removeEvery (selected, pendingTag);
            // Renaming to an empty name is how a single tag is deleted.
            browser.renameTag (pendingTag, {});
            break;
        case Confirmation::DeleteSelected:
        {
            // A copy, since the selection is emptied before the browser gets the list.
            const auto tags = selected;
            selected.clear();
            rowAnchor = -1;
            browser.deleteTags (tags);
            break;
        }
        case Confirmation::ResetToFactory:
            selected.clear();
            rowAnchor = -1;
            browser.resetTagsToFactory();
            break;
        case Confirmation::MergeDuplicates: browser.mergeDuplicateTags(); break;
        case Confirmation::None: break;
    }
    rebuildItems();
    repaint();
}

bool TagManagerPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    if (confirmation != Confirmation::None)
    {
        // Only an unmodified Return or Escape answers the question. Other keys are swallowed too,
        // so that none of them acts on something behind it.
        if (plain && code == juce::KeyPress::returnKey)
            runConfirmed();
        else if (plain && code == juce::KeyPress::escapeKey)
            confirmation = Confirmation::None;
        repaint();
        return true;
    }
    if (mods.isCommandDown() && (code == 'A' || code == 'a'))
    {
        selected = items;
        repaint();
        return true;
    }
    // Other key combinations are reported as unused, which lets JUCE offer them to the parent
    // components.
    if (mods.isCommandDown() || mods.isShiftDown() || mods.isAltDown())
        return false;
    if (code == juce::KeyPress::deleteKey)
    {
        // With nothing selected the key is left to others and no question is opened.
        if (selected.isEmpty())
            return false;
        askToConfirm (Confirmation::DeleteSelected);
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        browser.closeTagManager();
        return true;
    }
    return false;
}

//==== Painting ================================================================
juce::StringArray TagManagerPanel::confirmationTexts() const
{
    switch (confirmation)
    {
        case Confirmation::DeleteTag:
            return { "DELETE TAG",
                     pendingTag + " is taken off " + juce::String (countSoundsWearing (pendingTag)) + " sounds. This cannot be undone.",
                     "DELETE" };
        case Confirmation::DeleteSelected:
            return { "DELETE " + juce::String (selected.size()) + (selected.size() == 1 ? " TAG" : " TAGS"),
                     "Taken off every sound that wears them. This cannot be undone.", "DELETE" };
        case Confirmation::ResetToFactory:
            return { "RESET TO FACTORY", "Overwrite tags with factory defaults. This cannot be undone.", "OVERWRITE" };
        case Confirmation::MergeDuplicates:
        {
            // Counted anew whenever the texts are requested, which includes each repaint while
            // this question is open.
            const int d = browser.countDuplicateTags();
            return { "MERGE DUPLICATES",
                     d > 0 ? juce::String (d) + (d == 1 ? " tag differs" : " tags differ")
                                 + " only by case or spacing. Each becomes one. This cannot be undone."
                           : juce::String ("No duplicates."),
                     "MERGE" };
        }
        case Confirmation::None: break;
    }
    return {};
}

void TagManagerPanel::paint (juce::Graphics& g)
{
    using namespace browserpaint;
    const auto& p = palette::get();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (getLocalBounds());
    const juce::DropShadow shadow (juce::Colours::black.withAlpha ((juce::uint8) 128), 14, {});
    shadow.drawForRectangle (g, panelBox);
    draw::surface (g, panelBox.toFloat(), p.popupCorner);
    paintPanelCaption (g, panelBox, "TAGS", p.surfaceText);

    g.setColour (hoverTarget.kind == Target::Close ? p.ratingStar : p.surfaceTextSecondary);
    draw::cross (g, { (float) closeCross.getCentreX() - 5.0f, (float) closeCross.getCentreY() - 5.0f, 10.0f, 10.0f }, 1.6f);

    const auto button = [&] (juce::Rectangle<int> box, const juce::String& text, Target kind, bool enabled, juce::Colour tint)
    {
        // HIDE FACTORY stays lit as long as the switch is on; the other buttons light up only
        // while pressed.
        const bool on = kind == Target::HideFactory ? hideFactory : pressTarget.kind == kind;
        paintChip (g, box, text, on, hoverTarget.kind == kind, enabled, tint);
    };
    button (allButton, "ALL", Target::SelectAll, true, {});
    // Disabling changes only the look. A click still arrives, and clearing an empty selection has
    // no effect.
    button (clearButton, "CLEAR", Target::ClearSelection, ! selected.isEmpty(), {});
    button (hideFactoryButton, "HIDE FACTORY", Target::HideFactory, true, {});
    button (addButton, "ADD", Target::Add, true, {});
    if (! addField.isVisible())
        draw::well (g, addFieldBox.toFloat(), p.controlCorner);
    button (mergeButton, "MERGE DUPLICATES", Target::MergeDuplicates, true, {});
    button (deleteSelectedButton, "DELETE SELECTED", Target::DeleteSelected, ! selected.isEmpty(), p.ratingStar);
    button (resetButton, "RESET TO FACTORY", Target::ResetToFactory, true, p.ratingStar);

    if (! selected.isEmpty())
    {
        g.setFont (controlFont());
        g.setColour (p.accent);
        g.drawText (juce::String (selected.size()) + " SELECTED", selectionCountBox, juce::Justification::centredRight, false);
    }

    draw::well (g, tagList.toFloat(), p.controlCorner);
    {
        // Clips half-scrolled rows to the inside of the well. The clip ends with this block, so
        // the question further down is drawn without it.
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (tagList.reduced (1));
        const int c = (tagList.getWidth() - 2) / 2;
        for (int i = 0; i < items.size() && c > 0 && tagList.getHeight() > 0; ++i)
        {
            const auto row = rowBounds (i);
            // Rows out of view are skipped before their sounds are counted, which is the costly
            // part.
            if (! row.intersects (tagList))
                continue;
            const auto& tag = items[i];
            const bool isSelected = selected.contains (tag);
            const bool rowHovered = hoverTarget.index == i
                                 && (hoverTarget.kind == Target::Row || hoverTarget.kind == Target::RenameRow
                                     || hoverTarget.kind == Target::DeleteRow);
            const int x = row.getX(), top = row.getY();
            if (isSelected || rowHovered)
                draw::chipButton (g, { (float) x + 2.0f, (float) top + 1.0f, (float) std::max (0, c - 4), 20.0f }, {}, isSelected,
                                  ! isSelected, false, {}, juce::Justification::centred, true);
            // Each piece takes at most what is left, and the name gets the rest. In a column 353
            // wide E is 337; checkbox and gap leave 317. If the two chip widths were 40 and 44,
            // DELETE would take 48, RENAME 52, the gaps 5 and 10 and the count 40, leaving 162 for
            // the name.
            const int E = std::max (0, c - 16);
            const int s = std::min (E, 12);
            const juce::Rectangle<float> box ((float) (x + 8 + (s - 12) / 2), (float) top + 5.0f, 12.0f, 12.0f);
            if (isSelected)
            {
                g.setColour (p.accent);
                g.fillRoundedRectangle (box, 2.0f);
                juce::Path tick;
                tick.startNewSubPath (box.getX() + 2.5f, box.getY() + 6.0f);
                tick.lineTo (box.getX() + 5.0f, box.getY() + 9.0f);
                tick.lineTo (box.getX() + 9.5f, box.getY() + 3.0f);
                g.setColour (palette::wellColour());
                g.strokePath (tick, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            else
            {
                g.setColour (p.textSecondary.withAlpha ((juce::uint8) 0xb2));
                g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, 1.0f);
            }
            const int textX = x + 8 + s + std::min (E - s, 8);
            int r = E - s - std::min (E - s, 8);
            const int dw = std::min (r, tagChipWidth ("DELETE") + 8);
            const juce::Rectangle<int> deleteArea (x + 8 + E - dw, top, dw, 22);
            r -= dw;
            r -= std::min (r, 5);
            const int rw = std::min (r, tagChipWidth ("RENAME") + 8);
            const juce::Rectangle<int> renameArea (deleteArea.getX() - 5 - rw, top, rw, 22);
            r -= rw;
            r -= std::min (r, 10);
            const int countWidth = std::min (r, 40);
            const juce::Rectangle<int> countArea (renameArea.getX() - 10 - countWidth, top, countWidth, 22);
            r -= countWidth;

            g.setFont (captionFont());
            g.setColour (p.textSecondary);
            g.drawText (juce::String (countSoundsWearing (tag)), countArea, juce::Justification::centredRight, false);
            // The rename field lies over this place, so the old name is not drawn beneath it.
            if (i != renameRow)
            {
                g.setFont (bodyFont());
                g.setColour (isSelected ? p.accent.brighter (0.2f) : p.textPrimary);
                g.drawText (tag, juce::Rectangle<int> (textX, top, std::max (r, 0), 22), juce::Justification::centredLeft, true);
            }
            g.setFont (chipFont());
            const auto is = [this, i] (Target kind) { return hoverTarget == Hit { kind, i } || pressTarget == Hit { kind, i }; };
            g.setColour (is (Target::RenameRow) ? p.accent : p.textSecondary);
            g.drawText ("RENAME", renameArea, juce::Justification::centred, false);
            g.setColour (is (Target::DeleteRow) ? p.ratingStar : p.textSecondary);
            g.drawText ("DELETE", deleteArea, juce::Justification::centred, false);
        }
    }

    if (confirmation == Confirmation::None)
        return;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRoundedRectangle (panelBox.toFloat(), p.popupCorner);
    shadow.drawForRectangle (g, confirmBox);
    draw::surface (g, confirmBox.toFloat(), p.popupCorner);
    const auto texts = confirmationTexts();
    // Merging with no duplicates changes nothing, so that case is shown without the warning colour
    // and outline.
    const bool warning = ! (confirmation == Confirmation::MergeDuplicates && browser.countDuplicateTags() == 0);
    if (warning)
    {
        g.setColour (p.ratingStar.withAlpha ((juce::uint8) 0xcc));
        g.drawRoundedRectangle (confirmBox.toFloat().reduced (0.5f), p.popupCorner, 1.0f);
    }
    g.setFont (titleFont());
    g.setColour (warning ? p.ratingStar : p.surfaceText);
    g.drawText (texts[0], juce::Rectangle<int> (confirmBox.getX() + 8, confirmBox.getY(), confirmBox.getWidth() - 34, 26),
                juce::Justification::centredLeft, true);
    g.setFont (bodyFont());
    g.setColour (p.surfaceText);
    // At most three lines, without squeezing the letters. The text area ends 74 below the top of
    // the box, clear of the buttons that start at 92.
    g.drawFittedText (texts[1],
                      { confirmBox.getX() + 8, confirmBox.getY() + 26, std::max (0, confirmBox.getWidth() - 16),
                        std::min (std::max (0, confirmBox.getHeight() - 26), 48) },
                      juce::Justification::topLeft, 3, 1.0f);
    paintChip (g, cancelButton, "CANCEL", pressTarget.kind == Target::Cancel, hoverTarget.kind == Target::Cancel, true, {});
    paintChip (g, confirmButton, texts[2], pressTarget.kind == Target::Confirm, hoverTarget.kind == Target::Confirm, true,
               p.ratingStar);
}
} // namespace brevalon
