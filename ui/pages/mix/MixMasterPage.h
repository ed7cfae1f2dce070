#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/Popover.h"
#include "ui/pages/mix/MixPageBase.h"
#include "ui/pages/mix/PanWidthBar.h"
#include "ui/shared/FilterCurve.h"

#include <array>
#include <memory>

// The MASTER page of the mixer: the master filter (power switch and six
// controls over its live response curve) on the left; on the right the output
// level, voice gain and limiter ceiling, the pan and width bar, the limiter's
// PEAK and LIMIT readouts, a "more" glyph that opens a card of thirteen master
// settings, and a history of about six seconds of the limiter's peak and gain
// reduction. No meter panel.
//
// Message thread only.
namespace brevalon
{
class MixMasterPage : public MixPageBase
{
public:
    explicit MixMasterPage (BrevalonProcessor& processor);
    ~MixMasterPage() override;

    static constexpr int historyLength = 150;

    // The card the glyph opens, made anew each time.
    std::unique_ptr<PopoverCard> makeSettingsCard();

    static juce::String decibelText (float dB);
    static float gainToDecibels (float gain);
    // The y of a level on the history's plot: +3 dB at the top, -48 dB at the bottom.
    static float levelToY (float dB, const juce::Rectangle<float>& plot);

    // Bindings, the bar's two parameters and the settings card's.
    juce::StringArray ownedParameterIds() const override;

    //==== What tests and the gallery read ======================================
    juce::Rectangle<float> filterSection() const noexcept { return filterArea; }
    juce::Rectangle<float> masterSection() const noexcept { return masterArea; }
    juce::Rectangle<float> historyPlotArea() const noexcept { return historyArea; }
    juce::Rectangle<float> peakReadoutArea() const noexcept { return peakBox; }
    juce::Rectangle<float> limitReadoutArea() const noexcept { return limitBox; }
    ParameterControl* filterControl (int i) const noexcept { return filterControls[(size_t) i].get(); }
    ParameterControl* outputControl (int i) const noexcept { return outputControls[(size_t) i].get(); }
    PanWidthBar& getPanWidthBar() noexcept { return *panWidthBar; }
    standing::FilterCurve& getFilterCurve() noexcept { return *filterCurve; }
    MoreGlyph& getMoreGlyph() noexcept { return moreGlyph; }
    float getShownPeak() const noexcept { return shownPeak; }
    float getShownReduction() const noexcept { return shownReduction; }
    // The y of the dashed ceiling line, nothing without the parameter.
    std::optional<float> ceilingLineY() const;
    // The depth in dB of a reduction bar on the history.
    static float reductionBarDepthDb (float reduction);

    static const std::array<ControlSpec, 6>& filterSpecs();
    static const std::array<ControlSpec, 3>& outputSpecs();
    static const std::array<ControlSpec, 13>& cardSpecs();
    static const juce::StringArray& cardParameterIds();

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;
    void handleRegionCommand (int id) override;
    bool tick() override;

private:
    void paintReadout (juce::Graphics&, const juce::Rectangle<float>& box, const juce::String& title, const juce::String& value,
                       juce::Colour colour);
    void paintHistory (juce::Graphics&, const juce::Rectangle<float>& r);
    void placeBelowCaption (ParameterControl& control);

    juce::Rectangle<float> filterArea, masterArea, switchArea;
    float lastFilterOn = -1.0f;
    juce::Rectangle<float> panCaptionArea, peakBox, limitBox, historyArea;
    float knobCentreY = 0.0f, captionRowY = 0.0f;
    std::unique_ptr<standing::FilterCurve> filterCurve;
    std::array<std::unique_ptr<ParameterControl>, 6> filterControls;
    std::array<std::unique_ptr<ParameterControl>, 3> outputControls;
    std::unique_ptr<PanWidthBar> panWidthBar;
    MoreGlyph moreGlyph { "master" };
    float smoothedOutput = 0.0f;
    float shownPeak = 0.0f, shownReduction = 0.0f;
    std::array<float, historyLength> peakHistory {}, reductionHistory {};
    int historyWrite = 0;
    Binding* filterOnBinding = nullptr;
};
} // namespace brevalon
