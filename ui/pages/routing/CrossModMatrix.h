#pragma once

#include "ui/controls/Card.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The small cross-modulation editor of an oscillator card: the three
// oscillators as numbered nodes with curved arrows for the routes between them,
// and a strip of three fields for the card's own oscillator: its modulation
// source (OFF, NEXT or PREV oscillator), depth and destination (AM or PM).
//
// Each oscillator n (1..3) has "osc<n>-xmod-source", "-xmod-depth" and
// "-xmod-dest". The grid edits those of its own oscillator and reads those of
// all three. Message thread only.
namespace brevalon
{
class CrossModMatrix : public juce::Component,
                       public juce::Timer,
                       public audit::OwnsParameters
{
public:
    // Zones of the control strip.
    enum Zone
    {
        noZone = 0,
        sourceZone,
        depthZone,
        destinationZone
    };

    // What the grid shows of one oscillator.
    struct Route
    {
        int sourceIndex = -1; // 0 OFF, 1 NEXT, 2 PREV
        float depth = -1.0f;
        bool am = false;

        bool operator== (const Route&) const = default;
    };

    CrossModMatrix (juce::AudioProcessorValueTreeState& state, int oscillatorIndex);
    ~CrossModMatrix() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    juce::StringArray ownedParameterIds() const override;

    // The timer's interval: the frame rate capped at 20 per second.
    static int timerIntervalMs();

    int getOscillator() const noexcept { return oscillator; }
    int getHoverZone() const noexcept { return hoverZone; }
    int getPressedZone() const noexcept { return pressedZone; }

    // Geometry: the node area's height, the y of the node centres, the x of
    // node i's centre, the control strip and its three zones (1..3).
    int nodeAreaHeight() const;
    int nodeCentreY() const { return nodeAreaHeight() / 2; }
    float nodeCentreX (int node) const;
    juce::Rectangle<int> stripBounds() const;
    juce::Rectangle<int> zoneBounds (int zone) const;
    // 1, 2 or 3 for the first zone holding the point (left and top edges in), else 0.
    int zoneAt (juce::Point<int> point) const;

    // The state of oscillator i (0..2) as its parameters say: a missing
    // parameter reads as OFF, depth 0, PM.
    Route routeOf (int i) const;
    // The oscillator modulating i, or -1.
    int sourceOf (int i) const;

    // Writes the own oscillator's parameter "osc<n><suffix>", clamped 0..1, as
    // one complete host gesture; a missing parameter is left alone.
    void setOwnParameter (const char* suffix, float value);
    // The depth at an x inside (or beyond) the depth zone.
    void setDepthFromX (int x);

private:
    juce::RangedAudioParameter* parameterFor (int i, const char* suffix) const;
    void storeShownState();
    void paintArcOf (juce::Graphics& g, int i, bool touchesOwn) const;
    void paintHintArc (juce::Graphics& g, int from) const;
    void paintNodes (juce::Graphics& g) const;
    void paintStrip (juce::Graphics& g) const;
    juce::Colour dimmed (juce::Colour c) const;
    juce::Colour destinationColour (bool am) const;

    juce::AudioProcessorValueTreeState& state;
    Route shown[3];
    int oscillator;
    int hoverZone = 0;
    int pressedZone = 0;
    bool draggingDepth = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossModMatrix)
};
} // namespace brevalon
