#pragma once

#include "ui/controls/Card.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The stand-in of a page or panel whose own content is not built yet: an empty
// card with the page's title, inset from the page's edges by a small gap. Each
// page class keeps the interface the editor uses, so the real page takes the
// stand-in's place without a change to the editor.
namespace brevalon
{
class PlaceholderPage : public juce::Component
{
public:
    PlaceholderPage (juce::AudioProcessorValueTreeState& state, const juce::String& title);

    const juce::String& getTitle() const noexcept { return card.getTitle(); }
    Card& getCard() noexcept { return card; }

    void resized() override;

private:
    Card card;
};
} // namespace brevalon
