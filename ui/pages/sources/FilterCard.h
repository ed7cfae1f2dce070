#pragma once

#include "ui/controls/Card.h"
#include "ui/pages/sources/SourceCardSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brevalon
{
class EnvelopeDisplay;

namespace standing
{
    class FilterCurve;

    // The card of one voice filter (n = 1..3): FILTER (the live response
    // curve, the model selector and eight knobs) and ENV (the filter
    // envelope's picture and its four stage knobs). Switching the filter off
    // marks the whole card "moduleOff", so the curve dims with it.
    class FilterCard : public Card
    {
    public:
        FilterCard (juce::AudioProcessorValueTreeState& state, int n);
        ~FilterCard() override;

        void resized() override;
        void pageChanged() override;

        int getFilter() const noexcept { return filter; }
        FilterCurve& getCurve() const noexcept { return *curve; }
        EnvelopeDisplay* getEnvelopeDisplay() const noexcept { return envelopeDisplay.get(); }
        ParameterControl& getTypeSelector() const noexcept { return *typeSelector; }
        const std::vector<ParameterControl*>& getFilterControls() const noexcept { return filterControls; }
        const std::vector<ParameterControl*>& getStageControls() const noexcept { return stageControls; }

    private:
        int filter;
        std::unique_ptr<FilterCurve> curve;
        std::unique_ptr<EnvelopeDisplay> envelopeDisplay;
        ParameterControl* typeSelector = nullptr;
        std::vector<ParameterControl*> filterControls;
        std::vector<ParameterControl*> stageControls;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterCard)
    };
} // namespace standing
} // namespace brevalon
