// Painting of the pattern page.

#include "ui/pages/pattern/PatternPage.h"

#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
void PatternPage::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.editorBackdrop);
    draw::surface (g, getLocalBounds().toFloat().reduced (p.layoutGapE), p.popupCorner);
    for (const auto* area : { &sectionRailArea, &headerArea })
        if (! area->isEmpty())
            draw::fieldBackdrop (g, area->toFloat(), p.controlCorner);
}
} // namespace brevalon
