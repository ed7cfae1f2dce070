#pragma once

#include "ui/controls/ValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The strip under a modulator canvas that shows the node being worked on as
// two values, its level in percent and its position (a time on an envelope):
// each is dragged up and down in fine steps or clicked to type a value.
// Message thread only.
namespace brevalon
{
class NodeReadout : public juce::Component
{
public:
    // One value: dragged vertically (steps counted from the press), or
    // clicked to open the typed-entry box.
    class Field : public juce::Component
    {
    public:
        Field();
        ~Field() override;

        std::function<void()> onPress;
        std::function<void()> onRelease; // the end of a press that onPress began
        std::function<void (int)> onStep; // pixels now above the press point
        std::function<void (const juce::String&)> onCommit;
        juce::String text;
        bool editable = false;
        bool dragged = false;
        std::unique_ptr<ValueEntryBox> editor;

        void setValue (const juce::String& newText, bool canEdit);
        void clear();
        void openEditor();
        // Closes an open box; with apply its text is committed.
        void closeEditor (bool apply);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void resized() override;
        void paint (juce::Graphics&) override;

    private:
        juce::Point<float> pressPosition;
        bool pressed = false;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Field)
    };

    NodeReadout();
    ~NodeReadout() override;

    std::function<void()> onPress;
    std::function<void()> onRelease; // a field's press ended: its drag steps are over
    std::function<void (int)> onLevelStep;
    std::function<void (int)> onTimeStep;
    std::function<void (float)> onLevelTyped; // 0..1
    std::function<void (const juce::String&)> onTimeTyped;
    Field levelField, timeField;

    // The level (shown in tenths of a percent) and the position text.
    void showNode (float level, bool levelEditable, const juce::String& timeText);
    void clear();
    void resized() override;

    // A typed level: the text without its "%" signs as a percentage, 0..1;
    // false for anything but a plain number ("25 %" is refused).
    static bool parseLevel (const juce::String& typed, float& level);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeReadout)
};
} // namespace brevalon
