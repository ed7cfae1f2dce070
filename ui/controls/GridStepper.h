#pragma once

#include "ui/controls/OwnsParameters.h"
#include "ui/controls/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brevalon
{
// Two fields and a caption, stacked or side by side.
class StackedFieldPair : public juce::Component
{
public:
    int hoveredField = -1;
    bool withCaption = true;
    int gap = 0;
    bool sideBySide = false;
    // Called after every step.
    std::function<void()> onStep;
    // Chooses the musical labels of the envelope's X field.
    std::function<bool()> isSynced;
};

// The drawing grid of a curve editor: field X (along time) bound to the grid
// parameter and field Y (along level) bound to its grid-down partner, each
// stepping through a short list with its arrows, a click or a vertical drag.
// The envelope grid ("env-grid") steps through times or, while synced, note
// lengths, and percentages; other grids through division counts.
class GridStepper : public StackedFieldPair,
                    public audit::OwnsParameters
{
public:
    GridStepper (juce::AudioProcessorValueTreeState& tree, const juce::String& gridId, const juce::String& gridDownId,
                 juce::String caption);
    ~GridStepper() override;

    // The divisions a grid parameter asks for (8 without a parameter).
    static int gridDivisions (const juce::RangedAudioParameter* parameter);

    int stepCount (int field) const;
    int stepIndex (int field) const;
    void step (int field, int delta);
    juce::String fieldText (int field) const;
    juce::Rectangle<int> fieldBounds (int field) const;
    juce::Rectangle<int> arrowColumn (int field) const;
    int fieldAt (juce::Point<int> p) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The grid parameters that the tree holds.
    juce::StringArray ownedParameterIds() const override;

    const bool envelopeMode;
    juce::RangedAudioParameter* const gridParameter;
    juce::RangedAudioParameter* const gridDownParameter;
    juce::Label caption;

private:
    bool lfoGrid() const;
    juce::RangedAudioParameter* parameterOf (int field) const;
    ParameterFollower* followerOf (int field) const;

    std::unique_ptr<ParameterFollower> gridFollower, gridDownFollower;
    int dragField = -1;
    int dragSteps = 0;
};
} // namespace brevalon
