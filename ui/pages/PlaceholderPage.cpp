/*
 * Fills the page with one titled card, laid out again on resize with the palette's gap at the
 * left, right and bottom but none at the top.
 */
#include "ui/pages/PlaceholderPage.h"

#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
PlaceholderPage::PlaceholderPage (juce::AudioProcessorValueTreeState& state, const juce::String& title)
    : card (state, title, nullptr)
{
    addAndMakeVisible (card);
}

void PlaceholderPage::resized()
{
    const int gap = juce::roundToInt (palette::get().layoutGapG);
    card.setBounds (getLocalBounds().reduced (gap, 0).withTrimmedBottom (gap));
}
} // namespace brevalon
