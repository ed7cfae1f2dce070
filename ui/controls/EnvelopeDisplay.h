#pragma once

#include "ui/controls/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
// The four stage parameters of an envelope, in the order attack, decay,
// sustain, release.
struct EnvelopeDisplaySpec
{
    const char* attack;
    const char* decay;
    const char* sustain;
    const char* release;
};

// An attack-decay-sustain-release envelope drawn as a filled curve over a small
// grid, edited by dragging three handles on the curve (attack, decay with
// sustain, and sustain with release). The envelope's own nodes, drawn in the
// modulation editor and kept by the processor's curve store, sit in their
// stages of the curve. Everything it draws is computed at paint time; it
// repaints whenever a parameter or the curve store changes.
class EnvelopeDisplay : public juce::Component,
                        private juce::Timer
{
public:
    EnvelopeDisplay (juce::AudioProcessorValueTreeState& tree, const EnvelopeDisplaySpec& spec);
    ~EnvelopeDisplay() override;

    // The handle points: 1 attack, 2 decay, 3 release (0 gives the origin).
    juce::Point<float> handlePoint (int handle) const;
    // The handle answering at a point (within 9 px, the nearest, ties to the
    // lower number), 0 for none.
    int handleAt (juce::Point<float> p) const;
    juce::Rectangle<float> wellBounds() const;
    juce::Rectangle<float> plotBounds() const;
    int getHovered() const noexcept { return hovered; }
    int getDragged() const noexcept { return dragged; }
    // The envelope's row in the envelope table (-1 when its IDs are no row).
    int getEnvelopeIndex() const noexcept { return envelopeIndex; }
    // The points of the drawn curve, from the origin to the end.
    std::vector<juce::Point<float>> curvePoints() const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    enum Stage
    {
        attack,
        decay,
        sustain,
        release
    };

    float stage (int s) const;
    void set (int s, float value);
    void begin (int s);
    void end (int s);
    void editAt (juce::Point<float> p);
    void timerCallback() override;

    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<std::unique_ptr<ParameterFollower>, 4> followers;
    int hovered = 0;
    int dragged = 0;
    BrevalonProcessor* processor = nullptr;
    int envelopeIndex = -1;
    std::uint64_t stateSeen = 0;
};
} // namespace brevalon
