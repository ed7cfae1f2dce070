#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// Small helpers shared by the parameter control and its companions: the value
// text of a parameter, a parameter change as one host gesture, typed values,
// the nearest stop, field chrome, the dial pointer, the drop-target wash, the
// modulation-source pulse, the selector field, the curve node and the colours
// they use. Message thread only.
namespace brevalon
{
// The value text a control shows: a plain 0..100 parameter with the default
// two-decimal text reads as a percentage ("37%", "12.5%"); every other
// parameter shows its own current text.
juce::String parameterValueText (juce::RangedAudioParameter& parameter);

// beginChangeGesture, setValue, listeners told, endChangeGesture.
void setParameterAsGesture (juce::RangedAudioParameter& parameter, float normalised);

// The normalised value a typed text asks for, read by the parameter's own
// text conversion; nothing when the text is empty, reads as no value the
// parameter knows (no number and none of its value names), as a number that
// is not finite, or as a number beyond the parameter's range (a number past
// either end reads as that end, so one that moves nothing when nudged toward
// the inside lies outside).
std::optional<float> readTypedValue (juce::RangedAudioParameter& parameter, const juce::String& text);

// Applies a typed text as one host gesture; false (value unchanged) when the
// text is refused (readTypedValue).
bool applyTypedValue (juce::RangedAudioParameter& parameter, const juce::String& text);

// Index of the stop nearest to value; of equally near stops the first. 0 for an
// empty list.
int nearestStopIndex (const std::vector<float>& stops, float value);

// How long a control keeps showing its value after the pointer lets go.
struct ReadoutHold
{
    bool held = false;
    double untilMs = 0.0;
};
void holdValueReadout (ReadoutHold& hold);
inline constexpr double readoutHoldMs = 900.0;

// Stores the Control font role in the label's properties and applies it.
void applyControlFont (juce::Label& label);

struct FieldChrome
{
    juce::Rectangle<float> textArea;
    juce::Colour ink;
};
// The backdrop of a stepper or switch field (a well, or a flush band under
// "flushSides"), its text area and its ink.
FieldChrome paintFieldChrome (juce::Graphics& g, juce::Component* component, juce::Rectangle<float> area, bool muted);
juce::Colour fieldFillColour (const juce::Component* component);

void paintDialPointer (juce::Graphics& g, juce::Rectangle<float> bounds, float angle, bool enabled);

// The colour of a modulation source by ID; "modulation" for an unknown ID;
// blended 35 % toward textPrimary when dimmed.
juce::Colour modSourceColourFor (const juce::String& sourceId, bool dimmed);

namespace palette
{
    // c lightened on dark backgrounds (25 % toward white), darkened by 1/1.55
    // on light ones.
    juce::Colour contrastShade (juce::Colour c, juce::Colour background);
    // Saturation and brightness of a route's depth by its level 0..1.
    juce::Colour levelShade (juce::Colour c, float level);
} // namespace palette

namespace draw
{
    // The wash over a drop target while a source drag hovers it.
    void dropTargetWash (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float corner);
    // The breathing highlight of a control that the shown source modulates.
    void sourcePulse (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner,
                      juce::Component* component);

    // A stepping selector field: a back arrow, the text, a forward arrow;
    // litArrow 0 or 1 washes that arrow's zone.
    void selectorBox (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, const juce::String& text,
                      int litArrow, bool outline);

    // A node dot of a curve (round with a centre dot, or square); level scales
    // every alpha.
    void curveNode (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool large, bool square, float level);
} // namespace draw

// The zones of a stepping field: the back arrow, the text and the forward arrow.
struct SelectorZones
{
    juce::Rectangle<int> back, text, forward;
};
SelectorZones selectorZones (juce::Rectangle<int> field);

// The text fitted into a selector's text zone (display case, shrunk, squeezed,
// then cut with "....") and drawn left-aligned.
void drawSelectorText (juce::Graphics& g, const juce::Component& component, const juce::String& text,
                       juce::Rectangle<float> zone, juce::Font font);

// A step arrow centred in a zone.
void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> zone, bool forward, juce::Colour colour);
} // namespace brevalon
