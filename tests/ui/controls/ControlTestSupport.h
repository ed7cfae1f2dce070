#pragma once

#include "../UiTestSupport.h"

#include "support/ParameterOnlyProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace brevalon::test
{
// Counts what one parameter saw from the interface: gesture starts and ends,
// value changes and the changes made outside a gesture.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;

    // Every change inside a begin/end pair and every gesture closed.
    bool balanced() const { return begins == ends && changesOutsideGesture == 0 && open == 0; }
    void reset() { begins = ends = changes = changesOutsideGesture = 0; }

private:
    void parameterValueChanged (int, float) override
    {
        ++changes;
        if (open == 0)
            ++changesOutsideGesture;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            ++open;
        }
        else
        {
            ++ends;
            --open;
        }
    }

    juce::RangedAudioParameter& parameter;
    int open = 0;
};

// A processor that owns exactly the parameters a case builds.
struct LayoutHolder : ParameterOnlyProcessor
{
    explicit LayoutHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "PARAMS", std::move (layout))
    {
    }
    juce::AudioProcessorValueTreeState tree;
};

// A float parameter whose text is a function of the normalised value.
std::unique_ptr<juce::AudioParameterFloat> textParameter (const juce::String& id, std::function<juce::String (float)> text,
                                                          float defaultValue = 0.0f);
// A float parameter 0..1 whose text names one of n equal bands.
std::unique_ptr<juce::AudioParameterFloat> bandParameter (const juce::String& id, int bands, float defaultValue = 0.0f);

// Holds a component in a desktop window for the whole scope (for what needs a
// component on screen: ticks, hover, focus).
class OnScreen
{
public:
    explicit OnScreen (juce::Component& content, juce::Point<int> position = { 100, 100 });
    ~OnScreen();
    juce::Component& window() { return *holder; }

private:
    std::unique_ptr<juce::Component> holder;
    juce::Component& content;
};

// Press, optional drag steps and release through the component's own mouse
// handlers and its mouse listeners, as a real press delivers them.
void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {});
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {});
void release (juce::Component& c, juce::Point<float> from, juce::Point<float> at, juce::ModifierKeys mods = {});
void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {});
void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {});
// A double click of a pointer that stays put: both clicks at the window point
// where the first found the component, whatever moves in between; between runs
// after the first click (the user's pause, in which the message loop may run).
void doubleClickInPlace (juce::Component& c, juce::Point<float> at, const std::function<void()>& between,
                         juce::ModifierKeys mods = {});
void wheel (juce::Component& c, juce::Point<float> at, float deltaY);

// A drag event on a component (no desktop): at a position, pressed at downAt.
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
} // namespace brevalon::test
