#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/FaderStack.h"
#include "ui/pages/sources/SourceCardSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brevalon
{
class CrossModMatrix;
class MorphField;
class OscillatorToolbar;
class PitchField;
class WaveformWaterfall;

// The filter-send faders of a source card: one fader per spec whose parameter
// the tree holds, in order.
std::unique_ptr<FaderStack> makeFaderStack (juce::AudioProcessorValueTreeState& tree, const std::vector<FaderSpec>& specs);

namespace standing
{
    // The card of one wavetable oscillator (n = 1..3): the wave selector, pitch
    // field, waterfall and morph field around six pages, WAVE (level, pan,
    // phase, pre-mix and the filter sends), X-MOD (the cross-modulation grid
    // and the shared Ring knob), TONE, UNI, PITCH and MORPH.
    class OscCard : public Card
    {
    public:
        enum Page
        {
            wavePage = 0,
            xmodPage,
            tonePage,
            uniPage,
            pitchPage,
            morphPage
        };

        // The knobs of one later page and the controls of its bottom row.
        struct PageGroup
        {
            std::vector<ParameterControl*> knobs;
            std::vector<ParameterControl*> bottomControls;
        };

        OscCard (juce::AudioProcessorValueTreeState& state, int n);
        ~OscCard() override;

        // The group's bottom-row controls, then its knobs from the fifth on.
        static std::vector<juce::Component*> bottomRowOf (const PageGroup& group);

        void resized() override;
        void pageChanged() override;
        void paintContent (juce::Graphics& g) override;

        // The X-MOD page's well.
        juce::Rectangle<int> crossModWellBounds() const;

        int getOscillator() const noexcept { return oscillator; }
        OscillatorToolbar& getToolbar() const noexcept { return *toolbar; }
        PitchField& getPitchField() const noexcept { return *pitchField; }
        WaveformWaterfall& getWaterfall() const noexcept { return *waterfall; }
        MorphField& getMorphField() const noexcept { return *morphField; }
        FaderStack& getSends() const noexcept { return *sends; }
        CrossModMatrix& getCrossMod() const noexcept { return *crossMod; }
        ParameterControl& getRingControl() const noexcept { return *ringControl; }
        const std::vector<ParameterControl*>& getMixControls() const noexcept { return mixControls; }
        const std::vector<PageGroup>& getPageGroups() const noexcept { return pageGroups; }

    private:
        int oscillator;
        std::unique_ptr<OscillatorToolbar> toolbar;
        std::unique_ptr<PitchField> pitchField;
        std::unique_ptr<WaveformWaterfall> waterfall;
        std::unique_ptr<MorphField> morphField;
        std::unique_ptr<FaderStack> sends;
        std::unique_ptr<CrossModMatrix> crossMod;
        ParameterControl* ringControl = nullptr;
        std::vector<ParameterControl*> mixControls;
        std::vector<PageGroup> pageGroups;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
    };
} // namespace standing
} // namespace brevalon
