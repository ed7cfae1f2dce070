#pragma once

#include "ui/controls/Card.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/ValueWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>

class BrevalonProcessor;

namespace brevalon
{
// The key and velocity zones of the seven sound layers of a voice (the three
// oscillators, the three noise sources and the sub oscillator): one row per
// layer with a range bar over the MIDI keys (key mode) or the velocities
// (velocity mode), chosen by the "KEY" / "VEL" switch of the top strip. A drag
// moves an edge or the whole range, a double click gives the layer the whole
// range back. Thin marks show the keys or velocities of the voices sounding,
// the top strip the last note newly played.
//
// Every edit is a host gesture: a drag one of both parameters from press to
// release, a double click one complete gesture of each. The parameters and the
// processor's live voices are read on the frame timer without a lock (no
// listener posts from the audio thread); it repaints only when what it draws
// moved.
//
// Message thread only.
class ZoneEditor : public juce::Component,
                   public FrameTimer,
                   public audit::OwnsParameters
{
public:
    struct Layer
    {
        juce::String id;
        juce::String name;
    };

    enum class Part
    {
        none = 0,
        lowEdge,
        highEdge,
        body
    };

    struct Hit
    {
        int layer = -1;
        Part part = Part::none;
    };

    static constexpr int layerCount = 7;
    static constexpr int maxLiveMarks = 16;

    ZoneEditor (BrevalonProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~ZoneEditor() override;

    // Geometry (component coordinates).
    juce::Rectangle<int> rowBounds (int layer) const;
    juce::Rectangle<int> barBounds (int layer) const;
    juce::Rectangle<int> trackBounds() const;
    juce::Rectangle<int> modeButtonBounds (int button) const;
    float positionAt (float x) const;
    Hit zoneAt (juce::Point<float> position) const;

    // The layer's range in the current mode (0 and 1 where a parameter is missing).
    float lowOf (int layer) const;
    float highOf (int layer) const;
    // False only when the layer's "-on" switch exists and is off.
    bool layerSounds (int layer) const;
    juce::String valueText (float value) const;

    // What the frame timer does while the editor shows: takes the live voices
    // and the last new note from the display snapshot and repaints when they
    // or a drawn parameter moved; true then.
    bool followLiveVoices();

    // The keys (key mode) or velocities of the voices sounding, 0..1, each at
    // most once within 1e-4; returns how many it wrote.
    int collectLiveMarks (float* marks, int maximum) const;

    bool isVelocityMode() const noexcept { return velocityMode; }
    int getLastNote() const noexcept { return lastNote; }
    Hit getHover() const noexcept { return { hoverLayer, hoverPart }; }
    Hit getDrag() const noexcept { return { dragLayer, dragPart }; }
    int getHoverButton() const noexcept { return hoverButton; }
    const std::array<Layer, layerCount>& getLayers() const noexcept { return layers; }

    // The 28 zone parameters and the 7 "-on" switches of the layers.
    static juce::StringArray zoneParameterIds();
    static juce::StringArray layerSwitchIds();
    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void onFrame() override;

private:
    juce::String lowId (int layer) const;
    juce::String highId (int layer) const;
    juce::RangedAudioParameter* parameterFor (const juce::String& id) const;
    float currentValue (const juce::String& id, float fallback) const;
    int buttonAt (juce::Point<float> position) const;
    juce::Rectangle<int> buttonsArea() const;
    juce::Colour layerColour (int layer) const;
    void endDrag();

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    std::array<Layer, layerCount> layers;
    // The zone parameters the tree holds, by id; a missing one is skipped.
    std::map<juce::String, juce::RangedAudioParameter*> parameters;
    ValueWatch drawnValues;

    bool velocityMode = false;
    int dragLayer = -1;
    Part dragPart = Part::none;
    float grabValue = 0.0f;
    float dragStartLow = 0.0f;
    float dragStartHigh = 1.0f;
    int hoverLayer = -1;
    Part hoverPart = Part::none;
    int hoverButton = -1;

    double liveChecksum = -1.0; // of the live marks and the last note, as last drawn
    int lastNote = -1;
    std::array<int, maxLiveMarks> liveNotes {};
    int liveNoteCount = 0;
};
} // namespace brevalon
