#pragma once

#include "ui/controls/Card.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class BrevalonProcessor;

// The FX page's mixing strip: a vertical fader for each of the FX bus's send
// and return parameters, then a "RETURN" column with the live levels of lanes
// A and B. A fader is dragged up and down (120 px of pointer travel covers its
// range) or double-clicked back to its default, each time as one host gesture.
// The strip repaints from its frame timer when a value or a meter moved.
//
// Message thread only; the lane levels are the processor's atomics.
namespace brevalon
{
class BusStrip : public juce::Component,
                 public FrameTimer,
                 public audit::OwnsParameters
{
public:
    struct Spec
    {
        const char* parameterId;
        const char* label;
        juce::Colour colour;
    };

    struct Fader
    {
        juce::RangedAudioParameter* parameter;
        juce::String label;
        juce::Colour colour;
        float shownValue;
    };

    // One fader column per spec whose parameter the processor holds, in order.
    BusStrip (BrevalonProcessor& processor, std::vector<Spec> specs);
    ~BusStrip() override;

    // Called when the user presses or double-clicks a fader.
    std::function<void()> onTouched;

    const std::vector<Fader>& getFaders() const noexcept { return faders; }
    float laneLevel (int lane) const noexcept { return laneLevels[lane & 1]; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }

    // Layout: n fader columns and the return column share the width equally.
    int columnWidth() const;
    juce::Rectangle<int> columnBounds (int index) const;
    int trackHeight() const;
    juce::Rectangle<int> trackBounds (int index) const;
    juce::Rectangle<int> meterArea() const;
    // The fader column at a point, -1 elsewhere (the return column included).
    int indexAt (juce::Point<int> p) const;

    juce::StringArray ownedParameterIds() const override;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    // Takes the faders' values and the lane levels (a rise at once, a fall
    // eased) and repaints on a change; true then. Each frame does it while the
    // strip shows.
    bool update();
    void onFrame() override;

private:
    // Ends the drag's gesture, if one is open.
    void endDrag();

    BrevalonProcessor& processor;
    std::vector<Fader> faders;
    int dragIndex = -1;
    int hoverIndex = -1;
    float dragStartValue = 0.0f;
    DragPointer pointer;
    float laneLevels[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusStrip)
};
} // namespace brevalon
