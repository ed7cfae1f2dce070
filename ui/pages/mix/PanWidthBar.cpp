/*
 * Shows two normalised parameters, each 0 to 1, as a band, a position mark and a text readout, and
 * edits them by mouse. The mouse handlers write through the two bindings and repaint at once,
 * while onFrame compares the bindings with the last seen pair to catch changes made elsewhere.
 * Painting and dragging both derive the track width from readoutReserve, so the pan mark moves
 * with the pointer.
 */
#include "ui/pages/mix/PanWidthBar.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Six less than readoutReserve, which leaves a 6 px gap between track and readout.
    constexpr float readoutWidth = 78.0f;
    constexpr float readoutReserve = 84.0f; // the track leaves this much to the readout
}

PanWidthBar::PanWidthBar (BrevalonProcessor& processor)
    : panBinding (processor.parameters, panParameterId), widthBinding (processor.parameters, widthParameterId)
{
    setRepaintsOnMouseActivity (true);
    start();
}

PanWidthBar::~PanWidthBar()
{
    // Stops the callbacks before the bindings that onFrame reads are destroyed.
    stopTimer();
}

juce::Rectangle<float> PanWidthBar::trackArea() const
{
    return { 0.0f, ((float) getHeight() - 18.0f) / 2.0f, std::max ((float) getWidth() - readoutReserve, 0.0f), 18.0f };
}

juce::Rectangle<float> PanWidthBar::readoutArea() const
{
    const float w = std::min ((float) getWidth(), readoutWidth);
    // Right-aligned at full size. In a component narrower than 78 px the readout keeps its width
    // and overhangs both sides equally: at 60 px it starts at -9.
    return { (float) getWidth() - w + (w - readoutWidth) / 2.0f, ((float) getHeight() - 22.0f) / 2.0f, readoutWidth, 22.0f };
}

std::pair<float, float> PanWidthBar::bandSpan() const
{
    const auto track = trackArea();
    const float x0 = 1.5f, m = std::max (track.getWidth() - 3.0f, 0.0f);
    const float c = x0 + m * panBinding.value();
    // Half the band, so a width of 1 spans the whole track when centred. The ends are clipped:
    // with m = 200, pan 0.25 and width 1 the centre is 51.5 and the band runs from 1.5 to 151.5.
    const float hs = m / 2.0f * widthBinding.value();
    return { std::max (c - hs, x0), std::min (c + hs, x0 + m) };
}

juce::String PanWidthBar::readoutText (float pan, float width)
{
    const float p = std::isfinite (pan) ? juce::jlimit (0.0f, 1.0f, pan) : 0.0f;
    const float s = std::isfinite (width) ? juce::jlimit (0.0f, 1.0f, width) : 0.0f;
    // Maps 0 to 1 onto -100 to 100: 0.25 gives "L50", and 0.502 rounds to 0 and reads "C".
    const int v = (int) std::nearbyint ((p - 0.5f) * 200.0f); // ties to even
    const juce::String panText = v == 0 ? juce::String ("C") : (v < 0 ? "L" + juce::String (-v) : "R" + juce::String (v));
    return panText + "  " + formatPercent (s * 200.0f, false);
}

juce::String PanWidthBar::readoutText() const
{
    return readoutText (panBinding.value(), widthBinding.value());
}

void PanWidthBar::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto track = trackArea();
    draw::well (g, track, std::max (p.smallCorner, p.chipCorner));

    const float x0 = 1.5f, y0 = track.getY() + 1.5f, m = std::max (track.getWidth() - 3.0f, 0.0f);
    const auto [from, to] = bandSpan();
    if (to > from)
    {
        g.setColour (p.accentCool.withAlpha ((juce::uint8) (isMouseOver() ? 140 : 102)));
        g.fillRect (from, y0, to - from, 15.0f);
    }
    g.setColour (p.traceLight.withAlpha ((juce::uint8) 128));
    // A fixed mark at the middle of the track, whatever the pan is.
    g.fillRect (x0 + m / 2.0f - 0.5f, y0, 1.0f, 15.0f);
    const float c = x0 + m * panBinding.value();
    g.setColour (palette::brightInk());
    // Drawn after the band and 1 px taller than the track at both ends, so the pan stays visible
    // even at zero width.
    g.fillRect (c - 0.75f, track.getY() - 1.0f, 1.5f, 20.0f);

    const auto readout = readoutArea();
    draw::well (g, readout, p.chipCorner);
    g.setColour (palette::brightInk());
    g.setFont (fonts::forRole (fonts::Field));
    g.drawText (readoutText(), readout, juce::Justification::centred, false);
}

void PanWidthBar::mouseDown (const juce::MouseEvent& e)
{
    // The button is latched for the whole drag, and must be set before the next line picks the
    // start value by it.
    draggingWidth = e.mods.isRightButtonDown();
    dragStart = (draggingWidth ? widthBinding : panBinding).value();
}

void PanWidthBar::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press and not from the last event, so rounding doesn't add up. On a 200 px
    // track, 50 px to the right adds 0.25 to the pan or 0.5 to the width. The lower limit of 1
    // avoids a division by zero when there is no track.
    const float d = (float) juce::roundToInt (e.position.x - e.mouseDownPosition.x)
                    / std::max (std::max ((float) getWidth() - readoutReserve, 0.0f), 1.0f);
    if (draggingWidth)
        widthBinding.setValue (juce::jlimit (0.0f, 1.0f, dragStart + 2.0f * d));
    else
        panBinding.setValue (juce::jlimit (0.0f, 1.0f, dragStart + d));
    repaint();
}

void PanWidthBar::mouseDoubleClick (const juce::MouseEvent&)
{
    panBinding.setValue (panBinding.defaultValue());
    widthBinding.setValue (widthBinding.defaultValue());
    repaint();
}

void PanWidthBar::onFrame()
{
    const float p = panBinding.value(), s = widthBinding.value();
    // The shown values start at -1, outside the parameter range, so the first frame repaints.
    if (p == shownPan && s == shownWidth)
        return;
    shownPan = p;
    shownWidth = s;
    repaint();
}
} // namespace brevalon
