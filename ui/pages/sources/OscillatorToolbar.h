#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/pages/sources/WaveformDisplaySpec.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brevalon
{
// The wave selector at the top of an oscillator card: the name of the current
// wave between a back and a forward arrow. The arrows step through the waves in
// the order of the "WAVETABLE" catalogue (its last item steps to its first);
// a click on the name opens that catalogue in the editor's selection panel.
// It edits its WaveformDisplaySpec's wave parameter alone and shows whatever value that has
// (automation, undo and patch loads included). Each pick or step that changes
// the wave is one complete host gesture; choosing the current wave sends
// nothing.
//
//     OscillatorToolbar toolbar { tree, waveformDisplaySpecFor (1) };
//     toolbar.setBounds (2, 26, cardWidth - 153, 26);
//
// Without a wave parameter it paints an empty selector and ignores clicks.
// Message thread only.
class OscillatorToolbar : public juce::Component,
                          public audit::OwnsParameters
{
public:
    static constexpr int waveCount = 73;

    OscillatorToolbar (juce::AudioProcessorValueTreeState& tree, const WaveformDisplaySpec& spec);
    ~OscillatorToolbar() override;

    // The selector area (the bounds less 4 px at the sides and 2 px at top and
    // bottom) and its back arrow, name and forward arrow zones.
    juce::Rectangle<int> innerBounds() const;
    SelectorZones zones() const;
    // 0 back arrow, 1 forward arrow, -1 elsewhere.
    int arrowAt (juce::Point<float> position) const;

    // The wave the parameter selects, 0..72 (0 without a parameter).
    int currentWave() const noexcept { return wave; }
    // Steps through the catalogue order by delta places, wrapping.
    void stepWave (int delta);
    // Selects a wave by index (a complete gesture; nothing when it is current).
    void selectWave (int waveIndex);
    // Opens the wave browser over the selector; nothing without the editor's
    // selection panel or a wave parameter.
    void openWaveBrowser();

    // The catalogue's waves, group after group, as wave indices.
    const juce::Array<int>& getCatalogueOrder() const noexcept { return catalogueOrder; }
    int getLitArrow() const noexcept { return litArrow; }
    bool isPointerInside() const noexcept { return pointerInside; }

    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void pickCatalogueItem (int item);

    juce::StringArray ownedIds;
    juce::RangedAudioParameter* waveParameter = nullptr;
    juce::StringArray waveNames;
    std::vector<float> waveCentres;
    StopSet catalogue;
    juce::StringArray catalogueNames;
    juce::Array<int> catalogueOrder;
    std::unique_ptr<ParameterFollower> follower;
    int wave = 0;
    int litArrow = -1;
    bool pointerInside = false;
};
} // namespace brevalon
