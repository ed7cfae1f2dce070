#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/FaderStack.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/SourceCardSpecs.h"
#include "ui/pages/sources/ValueWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The two cards of the standing panel's fourth column: the sub oscillator
// (its wave, a picture of it, level, sends and the tuning knobs on WAVE;
// unison, drift, start and key tracking on UNI) and the three noise sources,
// one page each with its own power switch.
namespace brevalon::standing
{
class SubCard : public Card
{
public:
    explicit SubCard (juce::AudioProcessorValueTreeState& state);
    ~SubCard() override;

    void resized() override;
    void pageChanged() override;
    void paintContent (juce::Graphics& g) override;

    // The wave the picture draws, 0..5.
    int shownWave() const;
    static juce::Rectangle<int> pictureBounds() { return { 6, 58, 128, 60 }; }

    ParameterControl& getWaveSelector() const noexcept { return *waveSelector; }
    ParameterControl& getLevelControl() const noexcept { return *levelControl; }
    FaderStack& getSends() const noexcept { return *sends; }
    const std::vector<ParameterControl*>& getMixControls() const noexcept { return mixControls; }
    const std::vector<ParameterControl*>& getUniControls() const noexcept { return uniControls; }
    ParameterControl& getStartControl() const noexcept { return *startControl; }
    // One look at the wave: repaints when it moved since the last (the frame
    // timer's work, also for a card not on screen).
    bool followWave();

private:
    struct WaveFollower : FrameTimer
    {
        explicit WaveFollower (SubCard& c) : card (c) {}
        void onFrame() override;
        SubCard& card;
    };

    ParameterControl* waveSelector = nullptr;
    ParameterControl* levelControl = nullptr;
    std::unique_ptr<FaderStack> sends;
    std::vector<ParameterControl*> mixControls;
    std::vector<ParameterControl*> uniControls;
    ParameterControl* startControl = nullptr;
    std::atomic<float>* waveValue = nullptr;
    ValueWatch waveWatch;
    WaveFollower waveFollower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubCard)
};

class NoiseCard : public Card
{
public:
    struct Source
    {
        std::unique_ptr<juce::Component> holder;
        ParameterControl* typeSelector = nullptr;
        std::vector<ParameterControl*> knobs;    // Level, Freq, Rate, Width
        std::vector<ParameterControl*> switches; // 1 SHOT, SYNC
    };

    explicit NoiseCard (juce::AudioProcessorValueTreeState& state);
    ~NoiseCard() override;

    void resized() override;
    void pageChanged() override;

    const Source& source (int i) const { return sources[(size_t) i]; }

private:
    std::array<Source, 3> sources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseCard)
};
} // namespace brevalon::standing
