#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BrevalonProcessor;

// Two small transient widgets of the value-editing controls: the one-line box
// in which a value is typed (Return or Tab commits, Escape, focus loss or a
// click elsewhere closes), and the bubble that follows the pointer while a
// value or a route depth is dragged. Each lives in a std::unique_ptr of its
// owner; resetting that pointer closes it. Message thread only.
namespace brevalon
{
class ValueEntryBox : public juce::TextEditor
{
public:
    ValueEntryBox();
    ~ValueEntryBox() override;

    std::function<void()> onClickOutside;
    std::function<void()> onTab;
    // Listening to presses anywhere (from one message-loop turn after it opened).
    bool armed = false;

    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void arm();

    std::unique_ptr<juce::MouseListener> outsideClicks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueEntryBox)
};

// Opens a box over bounds (in the parent's coordinates) with the text selected,
// replacing any box the holder owns; onCommit gets the typed text.
void openValueEntry (std::unique_ptr<ValueEntryBox>& holder, juce::Component& parent, const juce::Rectangle<int>& bounds,
                     const juce::String& initialText, std::function<void (const juce::String&)> onCommit);

class DragValueBubble : public juce::Component
{
public:
    DragValueBubble();
    ~DragValueBubble() override;

    // Shows the text to the right of and above an anchor in screen coordinates,
    // kept inside the display's user area.
    void show (const juce::String& newText, juce::Point<int> anchor);
    void paint (juce::Graphics&) override;

    juce::String text;
};

std::unique_ptr<DragValueBubble> makeDragBubble();

// The bubble of a route-depth drag: the source and the range of values the
// route sweeps ("LFO1: 200 Hz  ..  2.4 kHz"), or its depth in percent.
void showRouteAmountBubble (std::unique_ptr<DragValueBubble>& holder, BrevalonProcessor* processor,
                            const juce::String& destinationId, const juce::String& sourceId, float amount,
                            juce::Point<int> anchor);

// The text showRouteAmountBubble shows.
juce::String routeAmountText (BrevalonProcessor* processor, const juce::String& destinationId,
                              const juce::String& sourceId, float amount);
} // namespace brevalon
