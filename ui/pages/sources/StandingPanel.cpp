/*
 * Builds the eight cards of the panel, places them in two rows of four columns and paints the
 * backdrop that shows between them. The constructor owns the set-up: it creates the cards, makes
 * them children and then gives each one a kept picture. Visibility is switched by whole rows,
 * while the layout places hidden cards as well, so a row can return without a new layout. The same
 * backdrop painting serves the panel and the kept picture of each card, with rectangles in the
 * coordinates of whichever is being painted.
 */
#include "ui/pages/sources/StandingPanel.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/shared/WholePicture.h"

#include <cmath>

namespace brevalon
{
StandingPanel::StandingPanel (juce::AudioProcessorValueTreeState& state)
{
    setFlag (*this, props::standingSurface, true);
    for (int n = 1; n <= 3; ++n)
    {
        oscCards[(size_t) n - 1] = std::make_unique<standing::OscCard> (state, n);
        addAndMakeVisible (*oscCards[(size_t) n - 1]);
        filterCards[(size_t) n - 1] = std::make_unique<standing::FilterCard> (state, n);
        addAndMakeVisible (*filterCards[(size_t) n - 1]);
    }
    subCard = std::make_unique<standing::SubCard> (state);
    addAndMakeVisible (*subCard);
    noiseCard = std::make_unique<standing::NoiseCard> (state);
    // The loop below walks the children, so a card added after it would get no kept picture.
    addAndMakeVisible (*noiseCard);

    // Each card is painted as one kept picture over the backdrop its corners
    // show; its controls' own repaints paint their parts of it again.
    for (auto* card : getChildren())
        WholePicture::keep (*card, [card] (juce::Graphics& g) { paintBackdropRound (g, { card->getLocalBounds() }); });
}

// Defined here because the header only declares the card classes, and unique_ptr needs the
// complete types to delete them.
StandingPanel::~StandingPanel() = default;

standing::OscCard* StandingPanel::oscCard (int n) const
{
    return n >= 1 && n <= 3 ? oscCards[(size_t) n - 1].get() : nullptr;
}

int StandingPanel::gap() { return juce::roundToInt (palette::get().layoutGapC); }

standing::FilterCard* StandingPanel::filterCard (int n) const
{
    return n >= 1 && n <= 3 ? filterCards[(size_t) n - 1].get() : nullptr;
}

void StandingPanel::setOscRowVisible (bool visible)
{
    oscRowVisible = visible;
    for (auto& card : oscCards)
        if (card->isVisible() != visible)
            card->setVisible (visible);
    // The sub card stands in the oscillator row and has to follow it.
    if (subCard->isVisible() != visible)
        subCard->setVisible (visible);
}

void StandingPanel::setFilterRowVisible (bool visible)
{
    filterRowVisible = visible;
    for (auto& card : filterCards)
        if (card->isVisible() != visible)
            card->setVisible (visible);
    if (noiseCard->isVisible() != visible)
        noiseCard->setVisible (visible);
}

void StandingPanel::resized()
{
    const int w = getWidth(), h = getHeight(), g = gap();
    // Whole-number division leaves up to two units over, and the fourth column takes them. With w
    // 1000 and a gap of 10, c is 716 / 3 = 238, the fourth column starts at 744 and is 256 wide
    // instead of 254.
    const int c = (w - 3 * g - fourthColumnWidth) / 3;
    const int step = c + g;
    // Three gaps are taken off the height: above, between and below the rows.
    const int bottomY = 2 * g + topRowHeight, bottomHeight = h - 3 * g - topRowHeight;
    for (int i = 0; i < 3; ++i)
    {
        oscCards[(size_t) i]->setBounds (i * step, g, c, topRowHeight);
        filterCards[(size_t) i]->setBounds (i * step, bottomY, c, bottomHeight);
    }
    subCard->setBounds (3 * step, g, w - 3 * step, topRowHeight);
    noiseCard->setBounds (3 * step, bottomY, w - 3 * step, bottomHeight);
}

void StandingPanel::paintBackdropRound (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& cards)
{
    // The backdrop shows only in the gaps and round the cards' corners: a
    // card's opaque surface covers the rest (kept a unit clear of its edges,
    // which a pixel scale that is not whole blends with the backdrop).
    const auto& p = palette::get();
    if (p.surface.isOpaque() && p.surfaceTop.isOpaque())
    {
        // The corner radius is rounded up, plus one unit. The two rectangles cut out below form a
        // cross, which leaves the four corner squares to be filled.
        const int corner = (int) std::ceil (std::max (p.popupCorner, 0.0f)) + 1;
        for (const auto& area : cards)
        {
            g.excludeClipRegion (area.reduced (corner, 1));
            g.excludeClipRegion (area.reduced (1, corner));
        }
    }
    g.fillAll (p.editorBackdrop);
}

void StandingPanel::paint (juce::Graphics& g)
{
    // Hidden cards are left out, so the backdrop is filled where they would stand.
    std::vector<juce::Rectangle<int>> shown;
    for (auto* card : getChildren())
        if (card->isVisible())
            shown.push_back (card->getBounds());
    paintBackdropRound (g, shown);
}
} // namespace brevalon
