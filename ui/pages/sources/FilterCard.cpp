/*
 * Builds a two-page filter card whose controls all exist from the start, so changing page only
 * switches visibility. The constructor creates the controls from a spec and keeps plain pointers
 * to them in two lists, one for each page. Resizing positions both pages whether shown or not,
 * which means a page is already in place when it appears.
 */
#include "ui/pages/sources/FilterCard.h"

#include "ui/controls/EnvelopeDisplay.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/FilterCurve.h"

#include <algorithm>

namespace brevalon::standing
{
FilterCard::FilterCard (juce::AudioProcessorValueTreeState& state, int n)
    : Card (state, "FILTER " + juce::String (n), filterParameterId (n, "on").toRawUTF8()), filter (n)
{
    const auto spec = specs::filterCard (n);

    curve = std::make_unique<FilterCurve> (state, n);
    addAndMakeVisible (*curve);
    typeSelector = &add (spec.selector);
    for (const auto& c : spec.controls)
        filterControls.push_back (&addKnobControl (c));
    for (const auto& c : spec.secondControls)
        stageControls.push_back (&addKnobControl (c));

    // The picture needs exactly four stage parameters. Its existence therefore also tells
    // resized() that stageControls holds four entries.
    if (spec.secondControls.size() == 4)
    {
        const auto& s = spec.secondControls;
        envelopeDisplay = std::make_unique<EnvelopeDisplay> (
            state, EnvelopeDisplaySpec { s[0].parameterId, s[1].parameterId, s[2].parameterId, s[3].parameterId });
        addChildComponent (*envelopeDisplay);
    }

    setPages ({ "FILTER", "ENV" });
    // Sets the first visibility, and has to come last because it goes through the controls created
    // above.
    pageChanged();
}

// Defined here because the header only forward-declares the curve and the display, and unique_ptr
// needs complete types to delete them.
FilterCard::~FilterCard() = default;

void FilterCard::resized()
{
    const int w = getWidth(), h = getHeight();
    // Splits the height above the 32-unit bottom strip into two halves and centres a 64-unit row
    // in each. A card 412 by 272 gets h1 = 120, y1 = 56, y2 = 176 and e = 224.
    const int h1 = (h - 32) / 2;
    const int y1 = (std::max (0, h1) - 64) / 2 + 28;
    const int y2 = h1 + 28 + (std::max (0, (h - 32) - h1) - 64) / 2;
    const int e = ((w - 12) * 56) / 100;

    curve->setBounds (6, 29, 124, std::max (0, h - 63));
    typeSelector->setBounds (4, h - 32, 128, 26);
    // Picks up to four controls from a starting position; the limit gives a short or empty row
    // when the list runs out.
    const auto firstFour = [] (const std::vector<ParameterControl*>& list, size_t from)
    {
        std::vector<juce::Component*> row;
        for (size_t i = from; i < std::min (list.size(), from + 4); ++i)
            row.push_back (list[i]);
        return row;
    };
    layoutRow (firstFour (filterControls, 0), { 135, y1, w - 141, 64 }, 4);
    layoutRow (firstFour (filterControls, 4), { 135, y2, w - 141, 64 }, 4);

    if (envelopeDisplay != nullptr)
    {
        envelopeDisplay->setBounds (2, 29, std::max (0, e + 8), std::max (0, std::max (0, h - 27) - 4));
        // Indexing is only valid under the display check. The row starts at e + 11 and, like the
        // filter rows, ends 6 units from the right edge.
        layoutRow ({ stageControls[0], stageControls[1] }, { e + 11, y1, w - e - 17, 64 }, 2);
        layoutRow ({ stageControls[2], stageControls[3] }, { e + 11, y2, w - e - 17, 64 }, 2);
    }
}

void FilterCard::pageChanged()
{
    const bool filterPage = getCurrentPage() == 0;
    curve->setVisible (filterPage);
    typeSelector->setVisible (filterPage);
    for (auto* c : filterControls)
        c->setVisible (filterPage);
    if (envelopeDisplay != nullptr)
        envelopeDisplay->setVisible (! filterPage);
    for (auto* c : stageControls)
        c->setVisible (! filterPage);
}
} // namespace brevalon::standing
