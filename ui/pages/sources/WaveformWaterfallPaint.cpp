// Painting of the wave picture: the flat cycle, the 3-D waterfall with its
// row geometry and per-highlight images, and the position strip.

#include "ui/pages/sources/WaveformWaterfall.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/wavetables/WaveTable.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>
#include <cstring>

namespace brevalon
{
namespace
{
    // The gradient along a row: transparent at both ends, c from 2 % to 98 %.
    juce::ColourGradient rowGradient (float left, float right, juce::Colour c)
    {
        // The end stops keep the hue of c at zero alpha, so the fade changes opacity and not
        // colour. Both end points share y 0, which keeps the gradient horizontal even on rows that
        // slant.
        juce::ColourGradient gradient (c.withAlpha (0.0f), left, 0.0f, c.withAlpha (0.0f), right, 0.0f, false);
        gradient.addColour (0.02, c);
        gradient.addColour (0.98, c);
        return gradient;
    }

    juce::Colour dimmed (const juce::Component* c, juce::Colour colour)
    {
        return dimIfModuleOff (c, colour);
    }
} // namespace

void WaveformWaterfall::paint (juce::Graphics& g)
{
    // The well and its grid stand still under the moving wave.
    const auto inner = innerBounds();
    // The palette is the whole key, because the grid takes no other input than inner, which is
    // handed over beside it.
    wellLayer.draw (g, inner, CachedLayer::paletteKey(), [inner] (juce::Graphics& layer) { paintGridWell (layer, inner, 8, 4); });
    if (flatView)
        paintFlat (g);
    else
        paintWaterfall (g);
    paintStrip (g);

    const auto& p = palette::get();
    if (frameCount > 1 && valueEntry == nullptr)
    {
        // The label is warm during a drag and for as long as labelHold stays above zero
        // afterwards; otherwise it falls back to muted ink.
        const bool lit = dragging || labelHold > 0;
        g.setColour (dimmed (this, lit ? p.accentWarm : palette::mutedInk()));
        g.setFont (fonts::forRole (fonts::Control));
        g.drawText (sliceText(), sliceLabelBounds().reduced (3.0f, 0.0f), juce::Justification::centredRight, false);
    }

    if (pulse.update (processor, destinationId))
        draw::sourcePulse (g, stripBounds(), modSourceColour (modSourceIndex (shownModSourceFor (processor, destinationId))),
                           3.0f, this);

    // Painted last and over the full local bounds, so the wash lies on top of the wave, the label
    // and the strip.
    if (dropHover)
        draw::dropTargetWash (g, *this, getLocalBounds().toFloat(), p.controlCorner);
}

//==============================================================================
void WaveformWaterfall::paintFlat (juce::Graphics& g)
{
    // Before the first resample the picture shows the parameters as they are.
    const auto live = readLiveState();
    // A negative sampledWave means nothing has been resampled yet. Wave, phase and morph then come
    // from the live state together, so the picture does not mix the two sources.
    const bool sampled = sampledWave >= 0;
    const int wave = sampled ? sampledWave : live.wave;
    const auto* table = tableOf (wave);
    if (table == nullptr || table->frames < 1)
        return;
    const float phase = sampled ? sampledPhase : live.phase;
    // The morph type has its own test: it can still be negative when the wave is sampled, and the
    // live type then stands in for it.
    const int morphType = sampled && sampledMorphType >= 0 ? sampledMorphType : live.morphType;
    const float morphAmount = sampled ? std::max (sampledMorphAmount, 0.0f) : live.morphAmount;

    const float v = (float) std::max (getWidth() - 8, 0);
    const float pw = std::max (v - 20.0f, 0.0f);
    const auto inner = innerBounds();
    // With an inner height of 139, ph is 139 - 15 - 24 = 100, the zero line y0 lies at 64 and the
    // amplitude a is 40. Samples from 1 to -1 then run from y 24 to y 104. The outer max keeps a
    // very low component from giving a negative height.
    const float ph = std::max (inner.getHeight() - std::min (inner.getHeight(), 15.0f) - 24.0f, 0.0f);
    const float y0 = ph / 2.0f + 14.0f;
    const float a = 0.4f * ph;

    // Four points per unit of width, kept between 256 and 2048: a width of 300 gives 1200 points,
    // 40 gives 256 and 600 stops at 2048.
    const int n = juce::jlimit (256, 2048, 4 * (int) std::ceil (std::max (pw, 1.0f)));
    const auto c = accentFor (this);

    // The cycle is kept as a picture of its samples, colour and measures.
    auto key = CachedLayer::paletteKey();
    key.push_back (c.getARGB());
    for (const float f : { v, pw, y0, a })
        kept::add (key, f);
    // One point more than n, because both ends of the cycle are drawn.
    flatSamples.resize ((size_t) n + 1);
    for (int i = 0; i <= n; ++i)
    {
        // The modulo makes the last point read the same phase as the first, so the line ends at
        // exactly the height where it began. Without it, rounding in the phase sum could leave the
        // two ends apart.
        const float at = waterfall::wrapPhase ((float) (i % n) / (float) n + phase);
        flatSamples[(size_t) i] = y0 - a * waterfall::sampleMorphedWave (*table, at, shownPosition, morphType, morphAmount);
        // The heights themselves go into the key. A change of table, phase, position or morph thus
        // shows up through its effect on the curve and needs no key entry of its own.
        kept::add (key, flatSamples[(size_t) i]);
    }

    flatLayer.draw (g, getLocalBounds().toFloat(), key,
                  [&] (juce::Graphics& layer)
                  {
                      juce::Path line;
                      for (int i = 0; i <= n; ++i)
                      {
                          const float x = 14.0f + (float) i * pw / (float) n;
                          const float y = flatSamples[(size_t) i];
                          if (i == 0)
                              line.startNewSubPath (x, y);
                          else
                              line.lineTo (x, y);
                      }

                      layer.setColour (juce::Colours::white.withAlpha (0.06f));
                      layer.fillRect (juce::Rectangle<float> (8.0f, y0 - 0.5f, std::max (v - 8.0f, 0.0f), 1.0f));

                      // The area runs along the curve and back on the zero line, so lobes on both
                      // sides of it are filled. The gradient ends at y0 and holds its last stop
                      // beyond, which gives the lower lobes the even 0.03 tint.
                      auto area = line;
                      area.lineTo (pw + 14.0f, y0);
                      area.lineTo (14.0f, y0);
                      area.closeSubPath();
                      layer.setGradientFill (juce::ColourGradient (c.withMultipliedAlpha (0.24f), 14.0f, y0 - a,
                                                                   c.withMultipliedAlpha (0.03f), 14.0f, y0, false));
                      layer.fillPath (area);

                      // The wide, faint stroke goes down first as a halo; the narrow, lighter line
                      // then lies on top and stays crisp.
                      layer.setColour (c.withMultipliedAlpha (0.15f));
                      layer.strokePath (line, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                      layer.setColour (lighten (c, 20.0f / 23.0f));
                      layer.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                  });
}

//==============================================================================
void WaveformWaterfall::releaseImages()
{
    // The slots remain and just their pixels go. The order list is emptied in the same step, since
    // paintWaterfall uses it to pick the image to drop and it must name no row whose slot is
    // already empty.
    for (auto& image : rowImages)
        image = {};
    imageOrder.clear();
}

// Turns the sampled rows into finished paths in component coordinates, so that painting a row
// needs no sample access. It reads rowSamples for each row below rowCount, so the samples must be
// in place first; paintWaterfall checks samplesValid before it calls.
void WaveformWaterfall::buildGeometry (juce::Rectangle<float> plot)
{
    rows.resize ((size_t) rowCount);
    for (int i = 0; i < rowCount; ++i)
    {
        const auto place = waterfall::projectRow (plot, i, rowCount);
        const auto& samples = rowSamples[(size_t) i];
        // Narrow rows take fewer points: every sample above a width of 128, every second above 64,
        // every fourth below that. The loop reaches the right end of the row only if samplesPerRow
        // is a multiple of the step.
        const int step = place.width > 128.0f ? 1 : place.width > 64.0f ? 2 : 4;
        auto& row = rows[(size_t) i];
        // resize keeps the rows that were already there, so their paths have to be emptied or the
        // new segments would be added to the old ones.
        row = {};
        // The band follows the curve where it lies above the zero line and the
        // zero line elsewhere, with the crossings between points: the area
        // between curve and zero line clipped to the area under the curve,
        // made once here instead of clipped on every paint.
        const auto zeroAt = [&place] (float f) { return place.y + f * place.slant - place.amplitude; };
        row.band.startNewSubPath (place.x, zeroAt (0.0f));
        float previousX = 0.0f, previousLift = 0.0f;
        for (int s = 0; s <= waterfall::samplesPerRow; s += step)
        {
            const float f = (float) s / (float) waterfall::samplesPerRow;
            const float x = place.x + f * place.width;
            const float zero = zeroAt (f);
            // The end point at samplesPerRow wraps to sample 0, so the row shows one closed cycle.
            // A lift is measured upwards from the zero line, and a negative one lies below it.
            const float lift = place.amplitude * samples[(size_t) (s % waterfall::samplesPerRow)];
            const float y = zero - lift;
            if (s == 0)
            {
                row.curve.startNewSubPath (x, y);
            }
            else
            {
                row.curve.lineTo (x, y);
                if ((previousLift > 0.0f) != (lift > 0.0f) && previousLift != lift)
                {
                    // Linear interpolation between the two lifts: going from 3 to -1 gives 3 / 4,
                    // so the crossing lies three quarters of the way to the new point. Without
                    // this extra point the band would cut the corner where the curve passes the
                    // zero line.
                    const float cross = previousLift / (previousLift - lift);
                    const float cx = previousX + cross * (x - previousX);
                    // The slanted zero line is evaluated at the crossing itself. The lower bound
                    // on the width avoids a division by zero for a row without width.
                    row.band.lineTo (cx, zeroAt ((cx - place.x) / std::max (place.width, 1.0e-6f)));
                }
            }
            row.band.lineTo (x, lift > 0.0f ? y : zero);
            previousX = x;
            previousLift = lift;
        }
        row.band.closeSubPath();
        // The one-unit stroke is turned into a fillable outline here, because it is used for each
        // unlit row and again for the overlay of the lit one.
        juce::PathStrokeType (1.0f).createStrokedPath (row.thinOutline, row.curve);
        // The curve closed down to the floor line of the row. Its fill is what covers the rows
        // standing behind.
        row.underCurve = row.curve;
        row.underCurve.lineTo (place.x + place.width, place.y + place.slant);
        row.underCurve.lineTo (place.x, place.y);
        row.underCurve.closeSubPath();
        row.zeroLine.startNewSubPath (place.x, place.y - place.amplitude);
        row.zeroLine.lineTo (place.x + place.width, place.y + place.slant - place.amplitude);
        row.left = place.x;
        row.right = place.x + place.width;
        row.top = place.y - 2.0f * place.amplitude;
        row.bottomRight = place.y + place.slant;
    }
    // The flag, the stored area and the size of rows are tested together in paintWaterfall before
    // the paths are used again.
    geometryValid = true;
    geometryArea = plot;
    // One image slot per row, whatever the row count became.
    rowImages.assign ((size_t) rowCount, {});
    imageOrder.clear();
}

// Shows the waterfall from one image per highlighted row. Each image holds the whole picture with
// that row lit, so moving back to a row whose image is still kept costs a single image draw. When
// images for all rows would exceed the budget, the rows are drawn straight into g instead.
void WaveformWaterfall::paintWaterfall (juce::Graphics& g)
{
    if (! samplesValid)
        return;
    const auto& p = palette::get();
    const float v = (float) std::max (getWidth() - 8, 0);
    const auto picture = pictureBounds();
    const juce::Rectangle<float> plot { 10.0f, 12.0f, std::max (v - 12.0f, 0.0f), std::max (picture.getHeight() - 20.0f, 0.0f) };

    // The row count is compared as well, since it can change while the plot keeps its size.
    if (! geometryValid || geometryArea != plot || (int) rows.size() != rowCount)
        buildGeometry (plot);

    const auto rowColour = dimmed (this, p.modulation);
    const auto highlightColour = dimmed (this, p.accentWarm);
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A change in the plot, the scale or one of these colours drops all images at once, because
    // each of them shows the complete set of rows.
    const ImageKey key { plot, scale, p.graphBackground, p.waterfallShade, rowColour, highlightColour };
    if (! (key == imageKey) || rowImages.size() != (size_t) rowCount)
    {
        rowImages.assign ((size_t) rowCount, {});
        imageOrder.clear();
        imageKey = key;
    }

    const int iw = juce::roundToInt ((float) getWidth() * scale), ih = juce::roundToInt ((float) getHeight() * scale);
    // Four bytes per pixel, counted for one image per row and not for the maxImages limit below:
    // 1200 by 600 pixels with 64 rows come to 184320000 bytes. The casts come before the products
    // so that they are computed in 64 bits.
    const std::int64_t bytes = (std::int64_t) iw * (std::int64_t) ih * (std::int64_t) rowCount * 4;
    directDrawing = iw < 1 || ih < 1 || bytes > waterfall::imageBudgetBytes;
    if (directDrawing)
    {
        releaseImages();
        // The scale above is at least 1, so a stored 0 cannot match it. The next paint that uses
        // images therefore starts from fresh slots.
        imageKey.scale = 0.0f;
        paintWaterfallRows (g, plot, rowColour, highlightColour);
        return;
    }

    // The highlight is limited to the rows present, which needs rowCount to be at least 1.
    const int k = juce::jlimit (0, rowCount - 1, highlightRow);
    auto& image = rowImages[(size_t) k];
    if (! image.isValid())
    {
        // Images leave in the order they were built, and showing one again does not move it back.
        // With room for two, building rows 5, 6 and 7 frees row 5. The new row is appended before
        // the check, so the front entry is an older one as long as maxImages is at least 1.
        imageOrder.push_back (k);
        if ((int) imageOrder.size() > waterfall::maxImages)
        {
            rowImages[(size_t) imageOrder.front()] = {};
            imageOrder.erase (imageOrder.begin());
        }
        // Cleared to transparent, so the well and grid painted earlier stay visible through the
        // image.
        image = juce::Image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics ig (image);
        // The image has physical pixels while the drawing code works in component units; the
        // transform lets the same code serve both targets.
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintWaterfallRows (ig, plot, rowColour, highlightColour);
    }

    // The factors come from the rounded image size and not from scale. A width of 401 at scale 1.5
    // gives 602 pixels, and 401 / 602 makes the image cover the component exactly.
    const float sx = (float) getWidth() / (float) iw, sy = (float) getHeight() / (float) ih;
    if (std::abs (sx - 1.0f) <= 0.0001f && std::abs (sy - 1.0f) <= 0.0001f)
    {
        // At one pixel per unit the image is copied without resampling, which would soften it.
        g.drawImageAt (image, 0, 0);
    }
    else
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (sx, sy));
    }
}

void WaveformWaterfall::paintWaterfallRows (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour rowColour,
                                            juce::Colour highlightColour)
{
    const auto& p = palette::get();
    // The emphasis of the highlight grows with the number of rows: 16 rows give 0.25, and from 64
    // on it is full.
    const float d = juce::jlimit (0.0f, 1.0f, (float) rowCount / 64.0f);

    // The box the rows stand in.
    const auto front = waterfall::projectRow (plot, 0, rowCount);
    const auto back = waterfall::projectRow (plot, rowCount - 1, rowCount);
    // The corners go round the floor from front left over front right and back right to back left.
    // heights uses the same order, so index i means the same corner in both.
    const juce::Point<float> corners[] = { { front.x, front.y },
                                           { front.x + front.width, front.y + front.slant },
                                           { back.x + back.width, back.y + back.slant },
                                           { back.x, back.y } };
    const float heights[] = { 2.0f * front.amplitude, 2.0f * front.amplitude, 2.0f * back.amplitude, 2.0f * back.amplitude };
    const auto edge = dimmed (this, p.modulation.interpolatedWith (p.waterfallLine, 0.75f));
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        const auto ci = corners[i], cj = corners[j];
        // Per corner this draws a floor edge, a fainter edge at full height, and an upright that
        // fades out from the floor to the top.
        g.setColour (edge.withAlpha ((juce::uint8) 56));
        g.drawLine ({ ci, cj }, 1.0f);
        g.setColour (edge.withAlpha ((juce::uint8) 26));
        g.drawLine ({ ci.translated (0.0f, -heights[i]), cj.translated (0.0f, -heights[j]) }, 1.0f);
        g.setGradientFill (juce::ColourGradient (edge.withAlpha ((juce::uint8) 51), ci, edge.withAlpha ((juce::uint8) 0),
                                                 ci.translated (0.0f, -heights[i]), false));
        g.fillRect (juce::Rectangle<float> (ci.x - 0.5f, ci.y - heights[i], 1.0f, heights[i]));
    }

    // Back to front, because the fill under each curve has to partly cover the rows already drawn
    // behind it.
    for (int n = rowCount - 1; n >= 0; --n)
    {
        const auto& row = rows[(size_t) n];
        // Depth from 0 at the front to 1 at the back. A single row counts as front, which avoids
        // dividing zero by zero.
        const float t = rowCount < 2 ? 0.0f : (float) n / (float) (rowCount - 1);
        const int q = std::abs (n - highlightRow);
        const bool lit = q == 0;

        // Neighbours within jitterRows take a share of the highlight colour that falls with
        // distance. With jitterRows 3 and d 1, the shares at distances 1, 2 and 3 are 0.75, 0.5
        // and 0.25.
        auto colour = rowColour;
        if (lit)
            colour = highlightColour;
        else if (jitterRows >= 1 && q <= jitterRows)
            colour = rowColour.interpolatedWith (highlightColour, (1.0f - (float) q / (float) (jitterRows + 1)) * d);

        auto fill = palette::tinted (16, p.graphBackground.interpolatedWith (p.waterfallShade, 0.3f * t + 0.12f));
        if (lit)
            fill = fill.interpolatedWith (colour, 0.12f * d);
        // Opacity rises from 0.5 at the front to 0.88 at the back, so front rows let more of what
        // lies behind them show through.
        g.setColour (fill.withAlpha (juce::jlimit (0.0f, 1.0f, 0.38f * t + 0.5f)));
        g.fillPath (row.underCurve);

        // From 0.24 at the front down to 0.12 at the back; the lit row moves towards 0.35 in
        // proportion to d.
        float bandAlpha = 0.12f + 0.12f * (1.0f - t);
        if (lit)
            bandAlpha += (0.35f - bandAlpha) * d;
        g.setGradientFill (rowGradient (row.left, row.right,
                                        p.graphBackground.interpolatedWith (colour, 0.35f).withAlpha (bandAlpha)));
        g.fillPath (row.band);

        g.setGradientFill (rowGradient (row.left, row.right,
                                        colour.withAlpha (lit ? 1.0f : juce::jlimit (0.0f, 1.0f, 0.35f + 0.4f * (1.0f - t)))));
        if (lit)
            g.strokePath (row.curve, juce::PathStrokeType (2.0f));
        else
            g.fillPath (row.thinOutline);
        g.setGradientFill (rowGradient (row.left, row.right,
                                        colour.withAlpha (lit ? 0.55f : juce::jlimit (0.0f, 1.0f, 0.12f + 0.18f * (1.0f - t)))));
        g.strokePath (row.zeroLine, juce::PathStrokeType (lit ? 1.0f : 0.7f));
    }

    // The lit row once more, seen through the rows in front of it.
    const auto& lit = rows[(size_t) juce::jlimit (0, rowCount - 1, highlightRow)];
    g.setGradientFill (rowGradient (lit.left, lit.right, highlightColour.withAlpha ((juce::uint8) 140)));
    g.fillPath (lit.thinOutline);
}

//==============================================================================
void WaveformWaterfall::paintStrip (juce::Graphics& g)
{
    const auto track = trackBounds();
    if (track.getWidth() <= 0.0f)
        return;
    const auto& p = palette::get();
    const auto strip = stripBounds();
    const float value = positionValue();
    const auto span = trackSpan();
    // The knob travels along span, while the line behind it is drawn over the full track.
    const float knob = span.getX() + span.getWidth() * juce::jlimit (0.0f, 1.0f, value);
    const float centre = track.getCentreY();

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
    g.fillRect (juce::Rectangle<float> (8.0f, strip.getY(), std::max (getWidth() - 8, 0) - 8.0f, 1.0f));

    const juce::Rectangle<float> line { track.getX(), centre - 1.5f, track.getWidth(), 3.0f };
    g.setColour ((palette::isLight() ? p.surfaceText : juce::Colours::white).withAlpha (p.trackAlpha));
    g.fillRoundedRectangle (line, 1.5f);
    g.setColour (dimmed (this, p.accent).withAlpha ((juce::uint8) 140));
    g.fillRoundedRectangle (line.withRight (knob), 1.5f);

    // After the line and before the knob, so the range covers the track and the knob stays on top
    // of it.
    paintRouteRange (g, span, value);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
    // The same disc one unit lower, as a shadow.
    g.fillEllipse (knob - 4.5f, centre - 4.5f + 1.0f, 9.0f, 9.0f);
    g.setColour (palette::brightInk());
    g.fillEllipse (knob - 4.5f, centre - 4.5f, 9.0f, 9.0f);
    g.setColour (dimmed (this, p.accent));
    // Radius 3.75 with a stroke of 1.5 covers 3.0 to 4.5, so the ring ends exactly at the rim of
    // the disc.
    g.drawEllipse (knob - 3.75f, centre - 3.75f, 7.5f, 7.5f, 1.5f);

    // A thin bar marks lastPaintedPosition, and just when it is away from the knob's value;
    // otherwise it would lie hidden in the knob's place.
    if (std::abs (lastPaintedPosition - value) > 0.0001f)
    {
        const float x = span.getX() + span.getWidth() * juce::jlimit (0.0f, 1.0f, lastPaintedPosition);
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 217));
        g.fillRect (juce::Rectangle<float> (x - 0.75f, track.getY(), 1.5f, track.getHeight()));
    }
}

// Shows how far the picked route can move the position away from value. All bounds here are
// offsets from value, and they become x positions when they are drawn. An amount of practically
// zero draws nothing.
void WaveformWaterfall::paintRouteRange (juce::Graphics& g, juce::Rectangle<float> span, float value)
{
    const float amount = pickedRouteAmount();
    if (std::abs (amount) <= 1.0e-6f)
        return;
    const auto source = pickedModSourceName (processor);
    const int sourceIndex = modSourceIndex (source);
    const auto colour = modSourceColour (sourceIndex);

    float lo = 0.0f, hi = 1.0f;
    if (sourceIndex >= 0 && positionDestination >= 0)
    {
        // The two limits are separate relaxed loads, so a paint during an edit may pair an old one
        // with a new one. Without a valid source and destination the full range 0 to 1 stands.
        const auto& cell = processor->matrix.cell (sourceIndex, positionDestination);
        lo = cell.min.load (std::memory_order_relaxed);
        hi = cell.max.load (std::memory_order_relaxed);
    }
    if (isSourceBipolar (processor, sourceIndex))
    {
        // A bipolar source swings around zero, so 0 to 1 is stretched to -1 to 1: a minimum of
        // 0.25 becomes -0.5.
        lo = 2.0f * lo - 1.0f;
        hi = 2.0f * hi - 1.0f;
    }
    // A negative amount swaps which product is the larger, hence the min and max over both. With
    // amount -0.5 and limits 0 and 1, lowest is -0.5 and highest 0.
    const float pa = hi * amount, qa = lo * amount;
    const float lowest = std::min ({ 0.0f, pa, qa }), highest = std::max ({ 0.0f, pa, qa });
    // Cut to what the strip can show: at value 0.8 an upward reach of 0.5 is held to 0.2.
    const float low = std::max (-value, lowest), high = std::min (1.0f - value, highest);

    const auto band = [&] (float u1, float u2, float level)
    {
        u1 = std::max (u1, low);
        u2 = std::min (u2, high);
        if (u2 - u1 < 0.0001f)
            return;
        const float x1 = span.getX() + span.getWidth() * juce::jlimit (0.0f, 1.0f, value + u1);
        const float x2 = span.getX() + span.getWidth() * juce::jlimit (0.0f, 1.0f, value + u2);
        const auto c = palette::levelShade (colour, level);
        g.setColour (c.withMultipliedAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> (x1, span.getY(), x2 - x1, span.getHeight()));
    };
    const bool positive = amount > 0.0f;
    // One band below value and one above. If both ends lie on the same side, the stretch between
    // value and the nearer end stays empty: ends 0.1 and 0.3 fill just that part, and the lower
    // band vanishes. The side the amount points to gets the full shade.
    band (lowest, std::min (0.0f, std::max (pa, qa)), positive ? 0.46f : 1.0f);
    band (std::max (0.0f, std::min (pa, qa)), highest, positive ? 1.0f : 0.46f);

    const auto glow = [&] (float at, bool pointsRight)
    {
        float h = 0.0f, s = 0.0f, b = 0.0f;
        colour.getHSB (h, s, b);
        const auto base = juce::Colour::fromHSV (h, std::min (s, 1.0f), std::min (b, 1.0f), 250.0f / 255.0f);
        const float x = span.getX() + span.getWidth() * juce::jlimit (0.0f, 1.0f, value + at);
        // Five strips share one edge and narrow from 1.75 to 0.385 units while turning whiter, so
        // the light gathers at that edge.
        for (int i = 0; i < 5; ++i)
        {
            const float reach = 1.75f * (1.0f - 0.195f * (float) i);
            const auto layer = base.interpolatedWith (juce::Colours::white.withAlpha (base.getFloatAlpha()),
                                                      (0.2f + 0.2f * (float) i) * 0.7f);
            g.setColour (layer.withMultipliedAlpha (0.55f));
            g.fillRect (pointsRight ? juce::Rectangle<float> (x, span.getY(), reach, span.getHeight())
                                    : juce::Rectangle<float> (x - reach, span.getY(), reach, span.getHeight()));
        }
    };
    // A glow marks an end of the strip that the uncut range would pass, and it reaches inwards so
    // that it stays on the strip.
    if (lowest < -value - 0.0001f)
        glow (low, true);
    if (highest > 1.0f - value + 0.0001f)
        glow (high, false);
}
} // namespace brevalon
