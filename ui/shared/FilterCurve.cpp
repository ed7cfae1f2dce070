/*
 * Draws a filter's frequency response with a mark at its cutoff, following both the parameters and
 * their live modulation. The constructor looks up the parameter values and modulation destinations
 * once. On each frame onFrame compares them with what it last saw and asks for a repaint when they
 * moved; paint then has plot turn currentResponse into points. Two cached layers hold the picture,
 * so a moving curve leaves the grid's image untouched.
 */
#include "ui/shared/FilterCurve.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/FilterResponse.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brevalon::standing
{
namespace
{
    float unit (float v)
    {
        return juce::jlimit (0.0f, 1.0f, v);
    }

    // A missing parameter reads as 0, so callers that need another fallback must test the pointer
    // themselves.
    float load (const std::atomic<float>* value)
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    // Gives -1 when the parameter has no modulation destination; onFrame then takes its modulation
    // as 0.
    std::int32_t destinationOf (const juce::String& parameterId)
    {
        const auto destination = modDestinationForParameter (parameterId);
        return destination.isEmpty() ? -1 : modulationIndex (destination, modulationDestinations);
    }
} // namespace

FilterCurve::FilterCurve (juce::AudioProcessorValueTreeState& state, int filterIndex)
{
    const auto cutoffId = filterParameterId (filterIndex, "cutoff");
    const auto resId = filterParameterId (filterIndex, "res");
    cutoffValue = state.getRawParameterValue (cutoffId);
    resValue = state.getRawParameterValue (resId);
    amountValue = state.getRawParameterValue (filterParameterId (filterIndex, "amount"));
    // Any number but 2, 3 and 4 reads filter 1's type.
    typeValue = state.getRawParameterValue (filterParameterId (filterIndex >= 2 && filterIndex <= 4 ? filterIndex : 1, "type"));
    // Starting from the present values keeps the first frame from seeing a change that never
    // happened.
    valuesSeen = { load (cutoffValue), load (resValue), load (amountValue), load (typeValue) };

    // Null when the tree belongs to another kind of processor; the curve then follows the
    // parameters alone, without modulation.
    processor = dynamic_cast<BrevalonProcessor*> (&state.processor);
    cutoffDestination = destinationOf (cutoffId);
    resDestination = destinationOf (resId);

    setInterceptsMouseClicks (false, false);
    start();
}

FilterCurve::Response FilterCurve::currentResponse() const
{
    Response r;
    // A type of 1.0 would give filterModelCount, one past the last model, hence the cap.
    r.model = std::min (filterModelCount - 1, (int) (unit (load (typeValue)) * (float) filterModelCount));
    // The sum is clamped, not its parts: a cutoff of 0.9 with a modulation of 0.3 draws as 1.0.
    const float cutoff = unit (load (cutoffValue) + cutoffModulation);
    r.amount = amountValue != nullptr ? unit (load (amountValue)) : 0.5f;
    r.cutoffHz = filters::cutoffHz (cutoff);
    // The basic models draw one stage whatever their slope.
    r.stages = std::clamp ((int) filters::modelAt (r.model).stages, 1, 4);
    r.drive = filters::driveAmount (0.0f, r.amount);
    // The order matters here: the tracked resonance needs the modulated cutoff and the amount, and
    // the stage Q needs that resonance with the drive and the stage count.
    const float res = filters::trackedResonance (r.model, unit (load (resValue) + resModulation), cutoff, r.amount);
    r.q = filters::stageQ (res, r.drive, r.model, r.stages);
    return r;
}

std::optional<FilterCurve::Plot> FilterCurve::plot() const
{
    // The amount may be missing, since currentResponse then uses 0.5; without any of these three
    // there is no curve.
    if (cutoffValue == nullptr || resValue == nullptr || typeValue == nullptr)
        return std::nullopt;

    Plot plot;
    plot.response = currentResponse();
    const auto& r = plot.response;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float pw = std::max (0.0f, w - 4.0f), ph = std::max (0.0f, h - 12.0f);
    // Maps a frequency ratio to a height over 54 dB: 18 dB lies at y = 6, 0 dB a third of the way
    // down and -36 dB at 6 + ph. The floor of 1e-5 (-100 dB) keeps the logarithm finite for a
    // magnitude of 0.
    const auto yOf = [ph, &r] (float ratio)
    {
        const float m = filters::responseMagnitude (r.model, r.stages, ratio, r.q, r.drive, r.amount);
        const float db = 20.0f * std::log10 (std::max (m, 1.0e-5f));
        return 6.0f + (18.0f - juce::jlimit (-36.0f, 18.0f, db)) * ph / 54.0f;
    };

    // About one segment per pixel, but at least 32, so the path has points even when the component
    // has no width.
    const int n = std::max (32, (int) pw);
    plot.points.reserve ((size_t) n + 1);
    for (int i = 0; i <= n; ++i)
    {
        const float t = (float) i / (float) n;
        // A logarithmic axis from 20 Hz to 20 kHz: t = 0.5 gives 20 * 31.6, about 632 Hz.
        const float f = 20.0f * std::pow (1000.0f, t);
        plot.points.push_back ({ 2.0f + t * pw, yOf (f / r.cutoffHz) });
    }
    // The inverse of the axis above, so the mark sits on the curve's own scale: 1000 Hz lies at
    // 0.566 of the width. A ratio of 1 is the response at the cutoff itself.
    plot.marker = { 2.0f + pw * std::log (r.cutoffHz / 20.0f) / std::log (1000.0f), yOf (1.0f) };
    plot.colour = dimIfModuleOff (this, palette::get().accent);
    return plot;
}

void FilterCurve::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto drawn = plot();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const float pw = std::max (0.0f, w - 4.0f), ph = std::max (0.0f, h - 12.0f);

    // The well and its grid stand still while the curve moves.
    auto key = CachedLayer::paletteKey();
    // The grid lines are left out when there is no plot, so the two states need different keys;
    // the size is already compared by the layer.
    key.push_back (drawn ? 1u : 0u);
    wellLayer.draw (g, bounds, key,
                    [&] (juce::Graphics& layer)
                    {
                        paintGridWell (layer, bounds, 1, 1);
                        if (! drawn)
                            return;
                        layer.setColour (juce::Colours::white.withAlpha ((juce::uint8) 10));
                        for (const float f : { 100.0f, 1000.0f, 10000.0f })
                            layer.fillRect (juce::Rectangle<float> (2.0f + pw * std::log (f / 20.0f) / std::log (1000.0f), 2.0f, 1.0f, h - 4.0f));
                        layer.setColour (juce::Colours::white.withAlpha ((juce::uint8) 18));
                        // The 0 dB line, at the same height yOf gives for 0 dB; the two must
                        // change together.
                        layer.fillRect (juce::Rectangle<float> (3.0f, 6.0f + ph / 3.0f, w - 6.0f, 1.0f));
                    });
    if (! drawn)
        return;

    // The curve and its mark, drawn once per response, colour and size.
    auto curveKey = CachedLayer::paletteKey();
    curveKey.push_back (drawn->colour.getARGB());
    for (const auto& point : drawn->points)
    {
        kept::add (curveKey, point.x);
        kept::add (curveKey, point.y);
    }
    kept::add (curveKey, drawn->marker.x);
    kept::add (curveKey, drawn->marker.y);
    curveLayer.draw (g, bounds, curveKey,
                    [&] (juce::Graphics& layer)
                    {
                        juce::Path curve;
                        curve.startNewSubPath (drawn->points.front());
                        for (size_t i = 1; i < drawn->points.size(); ++i)
                            curve.lineTo (drawn->points[i]);
                        // Closes the curve down to the bottom edge at both ends of the plot,
                        // giving the area under it.
                        juce::Path fill (curve);
                        fill.lineTo (pw + 2.0f, h);
                        fill.lineTo (2.0f, h);
                        fill.closeSubPath();

                        {
                            // The rounded clip ends with this scope, so the mark drawn afterwards
                            // is not cut at the corners.
                            const juce::Graphics::ScopedSaveState save (layer);
                            juce::Path clip;
                            clip.addRoundedRectangle (bounds, palette::get().controlCorner);
                            layer.reduceClipRegion (clip);
                            paintFilledCurve (layer, curve, fill, bounds, drawn->colour, 1.6f);
                        }

                        layer.setColour (drawn->colour.withAlpha ((juce::uint8) 64));
                        layer.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (drawn->marker));
                        layer.setColour (palette::brightInk());
                        layer.fillEllipse (juce::Rectangle<float> (5.5f, 5.5f).withCentre (drawn->marker));
                    });
}

void FilterCurve::onFrame()
{
    // Nothing is recorded while hidden, so the first frame after showing again still finds the
    // difference and repaints.
    if (! isShowing())
        return;

    const std::array<float, 4> values { load (cutoffValue), load (resValue), load (amountValue), load (typeValue) };
    if (values != valuesSeen)
    {
        valuesSeen = values;
        repaint();
    }

    if (processor == nullptr)
        return;
    const auto& matrix = processor->matrix;
    const float c = cutoffDestination >= 0 ? matrix.getModulatedValueAt (cutoffDestination) : 0.0f;
    const float r = resDestination >= 0 ? matrix.getModulatedValueAt (resDestination) : 0.0f;
    // Compared with the modulation last drawn, not that of the previous frame, so a slow drift
    // adds up until it passes 1e-4 and is shown. Both values are stored together, ready for
    // currentResponse at the next paint.
    if (std::abs (c - cutoffModulation) > 1.0e-4f || std::abs (r - resModulation) > 1.0e-4f)
    {
        cutoffModulation = c;
        resModulation = r;
        repaint();
    }
}
} // namespace brevalon::standing
