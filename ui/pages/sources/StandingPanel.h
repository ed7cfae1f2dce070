#pragma once

#include "ui/pages/PlaceholderPage.h"

// The sound-source panel that the editor always shows above the drawer.
namespace brevalon
{
class StandingPanel : public PlaceholderPage
{
public:
    explicit StandingPanel (juce::AudioProcessorValueTreeState& state);

    // The top row (oscillator and sub cards) and the bottom row (filter and
    // noise cards); the editor hides them while the raised drawer covers them.
    void setOscRowVisible (bool visible);
    void setFilterRowVisible (bool visible);
    bool isOscRowVisible() const noexcept { return oscRowVisible; }
    bool isFilterRowVisible() const noexcept { return filterRowVisible; }

private:
    bool oscRowVisible = true;
    bool filterRowVisible = true;
};
} // namespace brevalon
