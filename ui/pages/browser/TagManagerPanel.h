#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The browser's tag manager: a box over the whole browser listing every tag of
// the vocabulary in two columns, each with a checkbox, the number of sounds
// wearing it and RENAME and DELETE; a toolbar to select, hide the factory tags
// and add free tags; merge, delete and reset commands that ask first. Every
// change goes through the browser's tag operations.
namespace brevalon
{
class PatchBrowser;

class TagManagerPanel : public juce::Component
{
public:
    enum class Target
    {
        None = 0,
        Backdrop,
        Close,
        RenameRow,
        DeleteRow,
        Row,
        SelectAll,
        ClearSelection,
        DeleteSelected,
        ResetToFactory,
        Confirm,
        Cancel,
        Add,
        MergeDuplicates,
        HideFactory
    };

    enum class Confirmation
    {
        None = 0,
        DeleteTag,
        DeleteSelected,
        ResetToFactory,
        MergeDuplicates
    };

    struct Hit
    {
        Target kind = Target::None;
        int index = -1;

        bool operator== (const Hit&) const = default;
    };

    explicit TagManagerPanel (PatchBrowser& owner);
    ~TagManagerPanel() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // The listed tags from the vocabulary (without the factory tags while
    // HIDE FACTORY is on), dropping selected tags no longer listed.
    void rebuildItems();
    Hit targetAt (juce::Point<int> p) const;
    void perform (Hit target, const juce::MouseEvent* event);
    void askToConfirm (Confirmation mode);
    void runConfirmed();
    void placeRenameField();
    void commitRename();
    void commitAdd();
    int countSoundsWearing (const juce::String& tag) const;
    // Row i of the items: its rectangle (scrolled).
    juce::Rectangle<int> rowBounds (int i) const;
    int maximumScroll() const;
    // The texts of the open confirmation: title, message, confirm button.
    juce::StringArray confirmationTexts() const;

    PatchBrowser& browser;
    juce::TextEditor renameField, addField;
    juce::Rectangle<int> panelBox, titleRow, closeCross, tagList;
    juce::Rectangle<int> allButton, clearButton, deleteSelectedButton, selectionCountBox;
    juce::Rectangle<int> resetButton, hideFactoryButton, addButton, addFieldBox, mergeButton;
    juce::Rectangle<int> confirmBox, confirmButton, cancelButton;
    int scrollY = 0;
    int renameRow = -1;
    int rowAnchor = -1;
    bool hideFactory = false;
    Confirmation confirmation = Confirmation::None;
    juce::String pendingTag;
    juce::StringArray selected;
    juce::StringArray items;
    Hit hoverTarget, pressTarget;

private:
    void selectRowByClick (int row, const juce::ModifierKeys& mods, int x);
    void clampScroll();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagManagerPanel)
};
} // namespace brevalon
