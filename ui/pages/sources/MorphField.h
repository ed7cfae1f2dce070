#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/SourcePulseState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BrevalonProcessor;

namespace brevalon
{
// The one-line morph control of an oscillator card: on the left a stepping
// selector of the morph mode (its arrows wrap between "Sync" and "Harmonics",
// its name opens the "MORPH" catalogue in the editor's selection panel), on the
// right the morph amount as a percentage over a thin level bar. The amount is
// dragged vertically (120 px of pointer travel span the range, Shift finer),
// reset to 0 by a double click, shows the amount plus its live modulation
// (the parameter alone while dragged), takes a dropped modulation source (a
// route at 0.5, which also becomes the selected source) and pulses while the
// source looked at modulates it. A right click opens the menu of the routes
// into the amount (with Alt it is an ordinary press).
//
//     MorphField morph { tree, "osc1-morph-type", "osc1-morph-amount" };
//     morph.setBounds (4, cardHeight - 28, cardWidth - 157, 24);
//
// A step, a pick and a reset are one complete host gesture each; a press on the
// amount is one gesture until the release. Missing parameters leave their part
// inert. Message thread only.
class MorphField : public juce::Component,
                   public FrameTimer,
                   public juce::DragAndDropTarget,
                   public audit::OwnsParameters
{
public:
    static constexpr int modeCount = 19;

    enum Zone
    {
        none = 0,
        name,
        previousArrow,
        nextArrow,
        amount
    };

    MorphField (juce::AudioProcessorValueTreeState& tree, const char* typeParameterId, const char* amountParameterId);
    ~MorphField() override;

    // Geometry (local pixels): the 22 px header row, the amount readout at its
    // right end (empty in a field narrower than 30 px), the selector left of it
    // and the selector's two arrows.
    juce::Rectangle<float> headerBounds() const;
    juce::Rectangle<float> amountBounds() const;
    juce::Rectangle<float> selectorBounds() const;
    juce::Rectangle<float> arrowBounds (bool next) const;
    Zone zoneAt (juce::Point<float> position) const;

    // The mode the type parameter selects, 0..18 (0 without it).
    int typeIndex() const;
    void stepType (int delta);
    // Sets mode k, taken modulo 19 (-1 gives 18).
    void setTypeIndex (int k);
    void openMorphBrowser();

    // The amount's normalised value plus its live modulation, 0..1.
    float shownAmount() const;
    // The amount the readout shows now (the parameter alone while dragged).
    float displayedAmount() const;

    const juce::String& getDestinationId() const noexcept { return destinationId; }
    Zone getHover() const noexcept { return hover; }
    Zone getPressed() const noexcept { return pressed; }
    bool isDropHover() const noexcept { return dropHover; }

    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void onFrame() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    // The readout width m: (W - 26) / 3 rounded, at most W (negative when W < 26).
    float readoutWidth() const;
    float innerWidth() const;
    float amountValue() const;
    void repaintAmount();

    juce::RangedAudioParameter* typeParameter = nullptr;
    juce::RangedAudioParameter* amountParameter = nullptr;
    std::unique_ptr<ParameterFollower> typeFollower, amountFollower;
    BrevalonProcessor* processor = nullptr;
    juce::String destinationId;
    int destinationIndex = -1;
    SourcePulseState pulse;
    juce::StringArray ownedIds;
    float lastShownAmount = 0.0f;
    float dragStartValue = 0.0f;
    DragPointer dragPointer;
    Zone pressed = none;
    Zone hover = none;
    bool dropHover = false;
};
} // namespace brevalon
