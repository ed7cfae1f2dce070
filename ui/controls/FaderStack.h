#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ValueEntry.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
// What the owner gives for one fader.
struct FaderSpec
{
    const char* parameterId;
    const char* label; // under the fader
    const char* title; // in the drag bubble
    bool centred;      // the value bar grows from the middle
};

// A small group of parameters as thin vertical faders side by side, each with
// a short label underneath: dragged, reset, typed into, a drop target for
// modulation sources, given a route depth with the right button, and showing
// the routes that come into its parameter beside its track. It repaints from
// its frame timer only when something it shows changed.
class FaderStack : public juce::Component,
                   public FrameTimer,
                   public juce::DragAndDropTarget,
                   public audit::OwnsParameters
{
public:
    FaderStack (juce::AudioProcessorValueTreeState& tree, const std::vector<FaderSpec>& specs);
    ~FaderStack() override;

    // Called when a fader drag starts.
    std::function<void()> onPressed;

    struct Fader
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String label;
        juce::String title;
        juce::String destination;
        juce::String shownSource;
        bool centred = false;
        float value = 0.0f;
        float shownAmount = 0.0f;
        std::vector<IncomingModRoute> routes;
    };

    int faderCount() const noexcept { return (int) faders.size(); }
    const Fader& fader (int i) const { return faders[(size_t) i]; }
    int columnAt (float x) const;
    juce::Rectangle<float> columnBounds (int i) const;
    juce::Rectangle<float> trackBounds (int i) const;
    juce::Rectangle<float> routeBarBounds (int i) const;
    float trackHeight() const;
    int getHovered() const noexcept { return hovered; }
    int getDropHover() const noexcept { return dropHover; }
    ValueEntryBox* getValueEntry() const noexcept { return entry.get(); }
    DragValueBubble* getBubble() const noexcept { return bubble.get(); }
    // Repaints asked for by the frame updates so far.
    int framesRepainted() const noexcept { return repaints; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void onFrame() override;
    // The ids of the faders' parameters.
    juce::StringArray ownedParameterIds() const override;
    // The frame update, also for a stack that is not on screen (snapshots).
    void update();

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void openTypedValue (int column);
    void resetColumn (int column);
    void showBubble (int column, const juce::MouseEvent& e);
    juce::Point<int> bubbleAnchor (const juce::MouseEvent& e) const;

    std::uint64_t routeRevisionSeen = 0;
    std::uint64_t hoverChangesSeen = 0;
    bool routesSeen = false;
    juce::String focusSourceSeen;
    int pressColumn = -1;
    juce::Point<int> pressPoint;
    bool movedSincePress = false;
    float startAmount = 0.0f;
    std::unique_ptr<ValueEntryBox> entry;
    std::vector<Fader> faders;
    BrevalonProcessor* processor = nullptr;
    int hovered = -1;
    int dragging = -1;
    int dropHover = -1;
    float startValue = 0.0f;
    std::unique_ptr<DragValueBubble> bubble;
    double bubbleShownMs = 0.0;
    DragPointer pointer;
    int repaints = 0;
};
} // namespace brevalon
