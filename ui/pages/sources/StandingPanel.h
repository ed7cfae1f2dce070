#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The sound-source panel that the editor always shows under its header: the
// three oscillator cards and the sub card in the top row, the three filter
// cards and the noise card below. Every control on it is bound to the
// parameter tree through its card.
namespace brevalon
{
namespace standing
{
    class FilterCard;
    class OscCard;
    class SubCard;
    class NoiseCard;
} // namespace standing

class StandingPanel : public juce::Component
{
public:
    static constexpr int topRowHeight = 178;
    static constexpr int fourthColumnWidth = 254;

    explicit StandingPanel (juce::AudioProcessorValueTreeState& state);
    ~StandingPanel() override;

    // The top row (oscillator and sub cards) and the bottom row (filter and
    // noise cards); the editor hides them while the raised drawer covers them.
    void setOscRowVisible (bool visible);
    void setFilterRowVisible (bool visible);
    bool isOscRowVisible() const noexcept { return oscRowVisible; }
    bool isFilterRowVisible() const noexcept { return filterRowVisible; }

    // Oscillator card n (1..3); null for any other n.
    standing::OscCard* oscCard (int n) const;
    // Filter card n (1..3); null for any other n.
    standing::FilterCard* filterCard (int n) const;
    standing::SubCard& getSubCard() const noexcept { return *subCard; }
    standing::NoiseCard& getNoiseCard() const noexcept { return *noiseCard; }

    // The gap between the cards: the palette's panel gap, rounded.
    static int gap();

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    // Fills the backdrop round the cards (their areas in g's coordinates).
    static void paintBackdropRound (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& cards);

    std::array<std::unique_ptr<standing::OscCard>, 3> oscCards;
    std::array<std::unique_ptr<standing::FilterCard>, 3> filterCards;
    std::unique_ptr<standing::SubCard> subCard;
    std::unique_ptr<standing::NoiseCard> noiseCard;
    bool oscRowVisible = true;
    bool filterRowVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandingPanel)
};
} // namespace brevalon
