#pragma once

#include "ui/controls/OwnsParameters.h"
#include "ui/controls/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevalon
{
// On/off parameters as a vertical stack of two-position slide switches, each
// with its off text on the left and its on text on the right; a click on a row
// flips its parameter as one complete gesture. The stack keeps no state of its
// own: every paint reads the parameters, and their followers repaint it.
class SwitchStack : public juce::Component,
                    public audit::OwnsParameters
{
public:
    struct Entry
    {
        juce::String parameterId;
        juce::String offText;
        juce::String onText;
    };

    SwitchStack (juce::AudioProcessorValueTreeState& tree, std::vector<Entry> entries);
    ~SwitchStack() override;

    // Called with the row's parameter ID and its new state before the
    // parameter changes.
    std::function<void (const juce::String&, bool)> onSwitch;

    int preferredHeight() const;
    bool isOn (int row) const;
    int rowAt (juce::Point<int> p) const;
    juce::Rectangle<int> rowBounds (int row) const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The switches' parameters that the tree holds.
    juce::StringArray ownedParameterIds() const override;

    std::vector<Entry> entries;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<std::unique_ptr<ParameterFollower>> followers;
};

std::unique_ptr<SwitchStack> makeSwitchStack (juce::AudioProcessorValueTreeState& tree,
                                              std::vector<SwitchStack::Entry> entries);
} // namespace brevalon
