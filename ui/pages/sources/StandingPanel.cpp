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

PlayPage::PlayPage (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPage (state, "PLAY")
{
}

std::unique_ptr<PlayPage> makePlayPage (juce::AudioProcessorValueTreeState& state)
{
    return std::make_unique<PlayPage> (state);
}

PlayStrip::PlayStrip (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPage (state, "VOICE")
{
}
} // namespace brevalon
