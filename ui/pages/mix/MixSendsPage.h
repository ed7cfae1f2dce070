#pragma once

#include "ui/pages/mix/MixPageBase.h"

// The SENDS page of the mixer: the FILTERS section (per filter a power switch,
// output level, pan, polarity, feedback, dry part and FX lane sends) above the
// BUSES section (per FX lane return a mute switch, level, pan, width and a live
// return meter); the meter panel below.
//
// Message thread only.
namespace brevalon
{
class MixSendsPage : public MixPageBase
{
public:
    explicit MixSendsPage (BrevalonProcessor& processor, std::shared_ptr<MixScopeHistory> sharedHistory = nullptr);

    static constexpr int filterColumnCount = 7;

    static constexpr int filterRegionId (int filter, int column) noexcept { return filterRegionBase + 16 * filter + column; }
    static constexpr int laneRegionId (int lane, int column) noexcept { return laneRegionBase + 4 * lane + column; }
    // The height of the FILTERS section in a table area of height H.
    static float filtersHeight (float tableHeight) noexcept;
    // A lane return meter's readout: "-INF" or "-6.0 DB".
    static juce::String returnText (float level);

    juce::Rectangle<float> filtersSection() const noexcept { return filtersArea; }
    juce::Rectangle<float> busesSection() const noexcept { return busesArea; }
    juce::Rectangle<float> returnArea (int lane) const noexcept { return returnAreas[(size_t) lane]; }
    juce::Rectangle<float> filterSwitchArea (int filter) const noexcept { return filterSwitchAreas[(size_t) filter]; }
    float returnLevel (int lane) const noexcept { return returnLevels[(size_t) lane]; }

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;
    void paintOverlay (juce::Graphics&) override;
    void handleRegionCommand (int id) override;
    bool tick() override;

    void paintColumnTitles (juce::Graphics&, const char* const titles[], const juce::Colour colours[]);

private:
    void paintReturnMeter (juce::Graphics&, int lane);

    juce::Rectangle<float> filtersArea, busesArea;
    std::array<juce::Rectangle<float>, filterCount> filterNameAreas {}, filterSwitchAreas {}, filterRowAreas {};
    std::array<juce::Rectangle<float>, laneCount> laneNameAreas {};
    juce::Rectangle<float> lanesHeader;
    std::array<juce::Rectangle<float>, laneCount> returnAreas {};
    std::array<float, laneCount> returnLevels {};
    std::array<Binding*, filterCount> filterInvertBindings {};
    std::array<Binding*, laneCount> laneMuteBindings {};
};
} // namespace brevalon
