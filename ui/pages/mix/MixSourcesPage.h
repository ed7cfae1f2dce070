#pragma once

#include "ui/pages/mix/MixPageBase.h"

// The SOURCE page of the mixer: one row per sound source with its level, pan,
// sends into the three filters, dry part and sends into the FX lanes, its mute,
// solo and invert switches and a live level bar; the meter panel below.
//
// Message thread only.
namespace brevalon
{
class MixSourcesPage : public MixPageBase
{
public:
    explicit MixSourcesPage (BrevalonProcessor& processor, std::shared_ptr<MixScopeHistory> sharedHistory = nullptr);

    static constexpr int columnCount = 8;

    static constexpr int regionId (int source, int column) noexcept { return sourceRegionBase + 16 * source + column; }
    float sourceLevel (int source) const noexcept { return sourceLevels[(size_t) source]; }
    juce::Rectangle<float> rowArea (int source) const noexcept { return rowAreas[(size_t) source]; }
    juce::Rectangle<float> tableArea() const noexcept { return contentArea; }

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;
    void paintOverlay (juce::Graphics&) override;
    bool tick() override;

private:
    juce::Rectangle<float> contentArea;
    std::array<juce::Rectangle<float>, sourceCount> nameAreas {}, rowAreas {}, levelBarAreas {};
    std::array<float, sourceCount> sourceLevels {};
    std::array<Binding*, sourceCount> muteBindings {}, soloBindings {}, invertBindings {};
};
} // namespace brevalon
