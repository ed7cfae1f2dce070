#include "ui/pages/sources/StandingPanel.h"

namespace brevalon
{
StandingPanel::StandingPanel (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPage (state, "SOUND SOURCES")
{
}

void StandingPanel::setOscRowVisible (bool visible)
{
    oscRowVisible = visible;
}

void StandingPanel::setFilterRowVisible (bool visible)
{
    filterRowVisible = visible;
}
} // namespace brevalon
