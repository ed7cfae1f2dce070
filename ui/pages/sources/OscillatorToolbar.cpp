/*
 * Shows the wave held by one parameter and turns clicks on the arrows or the name into changes of
 * it. Clicks end in selectWave(), which writes through the follower; the follower's callback is
 * the one place that updates the wave index and repaints, so automation and clicks take the same
 * path back to the screen. Two orders coexist, the parameter's and the catalogue's, and they are
 * matched by wave name. A null follower marks a toolbar without a parameter.
 */
#include "ui/pages/sources/OscillatorToolbar.h"

#include "engine/params/ParameterIds.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
OscillatorToolbar::OscillatorToolbar (juce::AudioProcessorValueTreeState& tree, const WaveformDisplaySpec& spec)
{
    const juce::String id (spec.waveId != nullptr ? spec.waveId : "");
    if (id.isNotEmpty())
    {
        waveParameter = tree.getParameter (id);
        ownedIds.add (id);
    }
    // Leaves the follower null and the name lists empty; the methods that edit or draw the wave
    // test the follower first.
    if (waveParameter == nullptr)
        return;

    // Each wave owns an equal slice of 0..1 and is written as the slice's centre, the point
    // furthest from its neighbours. Index 36 of 73 gives 36.5 / 73 = 0.5.
    for (int i = 0; i < waveCount; ++i)
    {
        waveNames.add (juce::String::fromUTF8 (waveDisplayNames[(std::size_t) i]));
        waveCentres.push_back (((float) i + 0.5f) / (float) waveCount);
    }
    setFlag (*this, props::plainCase, true);

    catalogue = wavetableCatalogue();
    for (const auto& group : catalogue.groups)
        catalogueNames.addArray (group.labels);
    // Holds the parameter index of each catalogue position. A label that matches no wave name
    // gives -1, which selectWave() rejects.
    for (const auto& name : catalogueNames)
        catalogueOrder.add (waveNames.indexOf (name));

    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    follower = std::make_unique<ParameterFollower> (*waveParameter,
                                                    [this] (float plain)
                                                    {
                                                        const int shown = choiceIndexFromNormalised (
                                                            waveParameter->convertTo0to1 (plain), waveCount);
                                                        // Value changes that stay on the same wave cause no
                                                        // repaint.
                                                        if (shown != wave)
                                                        {
                                                            wave = shown;
                                                            repaint();
                                                        }
                                                    });
    // Brings the index in line with the parameter's present value, which may differ from the
    // default 0.
    follower->sendInitialUpdate();
}

OscillatorToolbar::~OscillatorToolbar() = default;

juce::Rectangle<int> OscillatorToolbar::innerBounds() const
{
    return { 4, 2, std::max (0, getWidth() - 8), std::max (0, getHeight() - 4) };
}

// Worked out from the current size on each call, so no resized() override is needed to keep the
// zones up to date.
SelectorZones OscillatorToolbar::zones() const
{
    return selectorZones (innerBounds());
}

int OscillatorToolbar::arrowAt (juce::Point<float> position) const
{
    const auto z = zones();
    if (z.back.toFloat().contains (position))
        return 0;
    if (z.forward.toFloat().contains (position))
        return 1;
    return -1;
}

void OscillatorToolbar::selectWave (int waveIndex)
{
    if (follower == nullptr || waveIndex < 0 || waveIndex >= (int) waveCentres.size() || waveIndex == wave)
        return;
    // The follower takes a plain value, hence the conversion from the normalised centre. The wave
    // index is left for the callback to change.
    follower->setValueAsCompleteGesture (waveParameter->convertFrom0to1 (waveCentres[(size_t) waveIndex]));
}

void OscillatorToolbar::stepWave (int delta)
{
    const int n = catalogueOrder.size();
    if (follower == nullptr || n == 0)
        return;
    // A wave absent from the catalogue counts as standing at its first item.
    const int p = std::max (0, catalogueOrder.indexOf (wave));
    // Adding n before the second modulo handles negative steps, as C++ keeps the sign of the
    // remainder: with n = 10, going back from 0 gives (-1 + 10) % 10 = 9.
    selectWave (catalogueOrder[((p + delta) % n + n) % n]);
}

void OscillatorToolbar::openWaveBrowser()
{
    auto* panel = SelectionPanel::forComponent (*this);
    if (panel == nullptr || follower == nullptr || catalogue.groups.empty())
        return;

    std::vector<SelectionPanel::Group> groups;
    for (const auto& group : catalogue.groups)
        groups.push_back ({ group.heading, group.labels, {} });

    // The panel can outlive the toolbar (a card closed with its list open).
    panel->open (panel->getLocalArea (this, innerBounds()), true, catalogue.title, std::move (groups), waveNames[wave],
                 [safe = juce::Component::SafePointer<OscillatorToolbar> (this)] (int item)
                 {
                     if (safe != nullptr)
                         safe->pickCatalogueItem (item);
                 },
                 {}, juce::Colours::transparentBlack);
}

// The item number counts through the groups as one flat list, so it is translated by name into the
// parameter's index.
void OscillatorToolbar::pickCatalogueItem (int item)
{
    if (item >= 0 && item < catalogueNames.size())
        selectWave (waveNames.indexOf (catalogueNames[item]));
}

juce::StringArray OscillatorToolbar::ownedParameterIds() const
{
    return ownedIds;
}

void OscillatorToolbar::mouseMove (const juce::MouseEvent& e)
{
    const int arrow = arrowAt (e.position);
    const bool inside = innerBounds().toFloat().contains (e.position);
    // Repaints when the highlight changes, not on every pointer movement.
    if (arrow != litArrow || inside != pointerInside)
    {
        litArrow = arrow;
        pointerInside = inside;
        repaint();
    }
}

// Moves outside the component do not reach mouseMove(), so the highlight has to be cleared here.
void OscillatorToolbar::mouseExit (const juce::MouseEvent&)
{
    litArrow = -1;
    pointerInside = false;
    repaint();
}

// Acts on the press rather than the release, and whichever mouse button was used.
void OscillatorToolbar::mouseDown (const juce::MouseEvent& e)
{
    const auto z = zones();
    if (z.back.toFloat().contains (e.position))
        stepWave (-1);
    else if (z.forward.toFloat().contains (e.position))
        stepWave (1);
    else if (z.text.toFloat().contains (e.position))
        openWaveBrowser();
}

void OscillatorToolbar::paint (juce::Graphics& g)
{
    draw::selectorBox (g, *this, innerBounds(), follower != nullptr ? waveNames[wave] : juce::String(), litArrow,
                       pointerInside);
}
} // namespace brevalon
