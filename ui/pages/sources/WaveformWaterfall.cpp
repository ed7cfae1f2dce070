/*
 * Keeps the samples and state behind a wavetable picture with a position strip below it, and turns
 * mouse gestures into parameter and route changes. Each frame reads the parameters and their
 * modulation, compares them with what the rows were sampled from, resamples if needed and repaints
 * the whole widget, the picture or just the strip. The frame count found while sampling also sets
 * the steps of the strip, so gestures and picture share it. Gestures write to the parameter or the
 * modulation matrix, and the next frame reads the result back.
 */
#include "ui/pages/sources/WaveformWaterfall.h"

#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterIds.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/Morph.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WaveTable.h"
#include "engine/wavetables/WavetableBank.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/FontOptions.h"
#include "ui/lookandfeel/Fonts.h"

#include <cmath>

namespace brevalon
{
//==============================================================================
namespace waterfall
{
    int displayRowsFor (int frames)
    {
        // An empty table still gives one row, so the row count is at least 1.
        return juce::jlimit (1, maxRows, frames);
    }

    float wrapPhase (float x)
    {
        if (! std::isfinite (x))
            return 0.0f;
        const float f = x - std::floor (x);
        // A tiny negative x, such as -1e-9, rounds to exactly 1 after the subtraction and has to
        // become 0. Ordinary values just wrap: -0.25 gives 0.75.
        return f < 1.0f ? f : 0.0f;
    }

    float noiseHash (int i)
    {
        // The mask repeats the sequence after 64 entries, so index 64 equals index 0. The product
        // wraps as unsigned arithmetic, and the result lies in -1..1.
        std::uint32_t k = (std::uint32_t) (i & 63) * 0x9E3779B1u;
        k ^= k >> 15;
        k *= 0x85EBCA77u;
        return (float) ((k ^ (k >> 13)) & 0xFFFFu) / 32767.5f - 1.0f;
    }

    float readWave (const WaveTable& table, float phase, float framePosition)
    {
        // Position 0..1 is stretched over the frame indices: 0.5 in a table of 5 frames reads
        // frame 2.
        const float last = (float) std::max (table.frames - 1, 0);
        return table.read (juce::jlimit (0.0f, last, framePosition * last), wrapPhase (phase), 0);
    }

    // Warps the phase first, reads the table there and then applies what the morph type does to
    // the sample. Types without a case of their own end with the warped read.
    float sampleMorphedWave (const WaveTable& table, float phase, float framePosition, int morphType, float amount)
    {
        phase = wrapPhase (phase);
        // Written as a negated comparison so that NaN also takes the plain wave.
        if (! (amount > 0.0f))
            return readWave (table, phase, framePosition);

        const int type = juce::jlimit (0, (int) morph::harmonics, morphType);
        const auto read = [&] (float p) { return readWave (table, p, framePosition); };
        const float g = wrapPhase (morph::warpPhase (type, amount, phase));

        if (type == morph::harmonics)
        {
            // Adds the second, third and fourth harmonics one after another: they fade in over
            // amounts 0 to 0.5, 0.25 to 0.75 and 0.5 to 1. At 0.25 only the second is present,
            // with weight 0.25, and the sum is divided by 1.125, since half the added weight goes
            // into the divisor.
            const float a = juce::jlimit (0.0f, 1.0f, amount);
            const float u = juce::jlimit (0.0f, 1.0f, 2.0f * a) * 0.5f;
            const float r = juce::jlimit (0.0f, 1.0f, 2.0f * (a - 0.25f)) * 0.333f;
            const float t = juce::jlimit (0.0f, 1.0f, 2.0f * (a - 0.5f)) * 0.25f;
            const float v = read (g) + u * read (2.0f * g) + r * read (3.0f * g) + t * read (4.0f * g);
            return v / ((u + r + t) * 0.5f + 1.0f);
        }

        const float s = read (g);
        switch (type)
        {
            // The sample shifts its own reading point: a value of 1 at full amount moves it by 0.3
            // of a cycle. readWave wraps phases that leave 0..1.
            case morph::fm: return read (g + s * amount * 0.3f);
            case morph::am:
            case morph::ring:
            {
                // The modulator runs three cycles per period on the unwarped phase. Ring uses it
                // as it is, from -1 to 1, am shifted to 0..1, and amount blends from the plain
                // sample to the product.
                const float l = std::sin (juce::MathConstants<float>::twoPi * 3.0f * phase);
                const float m = type == morph::ring ? l : 0.5f * l + 0.5f;
                return s + (s * m - s) * amount;
            }
            case morph::noise:
            {
                // Smooth noise over 64 cells per period. The last cell blends towards entry 64,
                // which equals entry 0, so the ends of the period meet. The noise only lowers the
                // level: at full amount its highest value leaves a quarter of the sample.
                const float x = phase * 64.0f;
                const float i = std::floor (x);
                const float f = x - i;
                const float a = noiseHash ((int) i), b = noiseHash ((int) i + 1);
                const float n = a + (b - a) * f * f * (3.0f - 2.0f * f);
                const float c = juce::jlimit (0.0f, 1.0f, (n * 0.5f + 0.5f) * amount * 0.75f);
                return (1.0f - c) * s;
            }
            case morph::clip:
            case morph::fold:
            case morph::saturate:
            case morph::crush: return morph::distort (type, amount, s);
            case morph::formant:
            {
                // A window that is 0 at the ends of the period and 1 in the middle. It is squared,
                // so at full amount phase 0.25 keeps a quarter of the sample and phase 0 is
                // silent.
                const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * phase);
                return s * (amount * w * w + 1.0f - amount);
            }
            default: return s;
        }
    }

    // Places row 0 in front at the lower left and the last row at the back, higher, narrower and
    // further right. For a plot of 200 by 100 at the origin, the front row has x 0, y 90 and width
    // 123; the back row has x 90.5, y 29.8 and width 95.9.
    RowPlacement projectRow (juce::Rectangle<float> plot, int row, int count)
    {
        const float e = 0.1f * plot.getHeight();
        const float f = 0.602f * plot.getHeight();
        const float g = std::max (0.475f * (plot.getHeight() - e - f), 2.0f);
        // A single row would divide by zero, so it is placed as the front row.
        const float t = count < 2 ? 0.0f : (float) row / (float) (count - 1);
        // Bends the even spacing so that rows crowd towards the back: t 0.5 gives 0.61, while 0
        // and 1 stay as they are.
        const float m = 1.55f * t / (0.55f * t + 1.0f);
        const float o = 0.385f * plot.getWidth();
        const float r = 1.0f - 0.22f * m;

        RowPlacement placement;
        placement.width = (plot.getWidth() - o) * r;
        placement.y = plot.getBottom() - e - m * f;
        placement.amplitude = r * g;
        placement.slant = r * e;
        placement.x = plot.getX() + o * m + (plot.getWidth() - o - placement.width) / 2.0f;
        return placement;
    }
} // namespace waterfall

namespace
{
    // Counted in followLiveState calls after a wheel step or a typed slice number.
    constexpr int labelHoldFrames = 30;
    constexpr float routeDragPixels = 160.0f, fineRouteDragPixels = 1600.0f;

    juce::RangedAudioParameter* parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        return id != nullptr ? tree.getParameter (id) : nullptr;
    }

    float valueOf (const juce::RangedAudioParameter* parameter)
    {
        // A missing parameter reads as 0, so the live state can be filled without checks.
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    // A whole number read from the digits of a text, saturating at limit.
    int digitsValue (const juce::String& text, int limit)
    {
        // Each step is capped at the limit, so long digit runs cannot overflow. Other characters
        // are dropped, and a text without digits gives 0, which the slice entry ignores.
        long long k = 0;
        for (auto c : text.retainCharacters ("0123456789"))
            k = std::min ((long long) limit, k * 10 + (c - '0'));
        return (int) k;
    }
} // namespace

//==============================================================================
WaveformWaterfall::WaveformWaterfall (juce::AudioProcessorValueTreeState& tree, const WaveformDisplaySpec& spec)
{
    waveParameter = parameterOf (tree, spec.waveId);
    positionParameter = parameterOf (tree, spec.positionId);
    phaseParameter = parameterOf (tree, spec.phaseId);
    // Null when the tree belongs to another kind of processor; the picture then works without
    // modulation or routes.
    processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
    if (spec.positionId != nullptr)
        destinationId = modDestinationForParameter (spec.positionId);
    jitterParameter = parameterOf (tree, spec.jitterId);
    // Looked up once here because the index is needed on each frame.
    if (destinationId.isNotEmpty())
        positionDestination = modulationIndex (destinationId, modulationDestinations);
    morphTypeParameter = parameterOf (tree, spec.morphTypeId);
    morphAmountParameter = parameterOf (tree, spec.morphAmountId);
    if (spec.morphAmountId != nullptr)
        if (const auto morphDestination = modDestinationForParameter (spec.morphAmountId); morphDestination.isNotEmpty())
            morphAmountDestination = modulationIndex (morphDestination, modulationDestinations);
    if (spec.positionId != nullptr)
        ownedIds.add (spec.positionId);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The first paint may come before the first frame: it shows the state now.
    shownPosition = lastPaintedPosition = positionValue();
    followLiveState();
    // Started last, so the first tick compares against state that is already filled in.
    start();
}

WaveformWaterfall::~WaveformWaterfall()
{
    stopTimer();
}

juce::StringArray WaveformWaterfall::ownedParameterIds() const
{
    return ownedIds;
}

void WaveformWaterfall::setTableSource (TableSource source)
{
    tableSource = std::move (source);
    // Wave and phase may be unchanged, so only this flag makes the rows be sampled again from the
    // new source.
    samplesValid = false;
    followLiveState();
    repaint();
}

const WaveTable* WaveformWaterfall::tableOf (int wave) const
{
    // A source that was set replaces the shared bank completely, even when it returns null.
    return tableSource ? tableSource (wave) : WavetableBank::instance().getOrRequest (wave);
}

void WaveformWaterfall::setWaterfallView (bool waterfall)
{
    flatView = ! waterfall;
    repaint();
}

//==============================================================================
juce::Rectangle<float> WaveformWaterfall::innerBounds() const
{
    const float h = (float) std::max (getHeight() - 4, 0);
    return { 4.0f, 2.0f, (float) std::max (getWidth() - 8, 0), h };
}

juce::Rectangle<float> WaveformWaterfall::pictureBounds() const
{
    const auto inner = innerBounds();
    // The strip takes the lowest 15 units and the picture the rest. At height 100 the picture
    // spans 2 to 83 and the strip 83 to 98; an inner area of 15 or less goes to the strip alone.
    const float s = std::min (inner.getHeight(), 15.0f);
    return inner.withHeight (inner.getHeight() - s);
}

juce::Rectangle<float> WaveformWaterfall::stripBounds() const
{
    const auto inner = innerBounds();
    const float s = std::min (inner.getHeight(), 15.0f);
    return { inner.getX(), 2.0f + inner.getHeight() - s, inner.getWidth(), s };
}

float WaveformWaterfall::sliceLabelWidth() const
{
    const auto count = juce::String (frameCount);
    // Measured with the widest text, such as 256 / 256, so the track does not change length as the
    // slice number grows.
    return std::ceil (stringWidth (fonts::forRole (fonts::Control), count + " / " + count)) + 6.0f;
}

juce::Rectangle<float> WaveformWaterfall::trackBounds() const
{
    const auto strip = stripBounds();
    // The track ends 4 units before the label. In a narrow widget this width can fall below zero;
    // trackSpan turns that into 0.
    const float g = std::max (strip.getWidth() - (sliceLabelWidth() + 4.0f), 0.0f) - 8.0f;
    return { 8.0f + (std::max (g, 0.0f) - g) / 2.0f, strip.getY() + (strip.getHeight() - 9.0f) / 2.0f, g, 9.0f };
}

juce::Rectangle<float> WaveformWaterfall::trackSpan() const
{
    const auto track = trackBounds();
    // Only this inner part maps to 0..1, so both end values are reached 6.5 units inside the
    // track.
    return { track.getX() + 6.5f, track.getY(), std::max (track.getWidth() - 13.0f, 0.0f), track.getHeight() };
}

juce::Rectangle<float> WaveformWaterfall::sliceLabelBounds() const
{
    const auto strip = stripBounds();
    const float l = sliceLabelWidth();
    return { strip.getWidth() - l, strip.getY() + 1.0f, l, strip.getHeight() - 2.0f };
}

bool WaveformWaterfall::onStrip (juce::Point<float> p) const
{
    const auto strip = stripBounds();
    // The right and bottom edges are excluded, as in onPicture, so a point on the shared border
    // belongs to the strip alone.
    return p.x >= strip.getX() && p.x < strip.getRight() && p.y >= strip.getY() && p.y < strip.getBottom();
}

bool WaveformWaterfall::onPicture (juce::Point<float> p) const
{
    const auto picture = pictureBounds();
    return p.x >= picture.getX() && p.x < picture.getRight() && p.y >= picture.getY() && p.y < picture.getBottom();
}

//==============================================================================
float WaveformWaterfall::positionValue() const
{
    return valueOf (positionParameter);
}

int WaveformWaterfall::frameIndexAt (float v) const
{
    if (frameCount <= 1)
        return 0;
    // Rounds to the nearest frame: with 5 frames, 0.6 becomes 2.4 and gives index 2.
    return juce::jlimit (0, frameCount - 1, juce::roundToInt (juce::jlimit (0.0f, 1.0f, v) * (float) (frameCount - 1)));
}

float WaveformWaterfall::positionAtX (float x) const
{
    const auto span = trackSpan();
    if (span.getWidth() <= 0.0f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (x - span.getX()) / span.getWidth());
}

float WaveformWaterfall::fineDragSpan() const
{
    // At least 8 units of movement per frame step and at least ten times the track. With 256
    // frames and a span of 117 the full range takes 2040 units; with 16 frames it takes 1170.
    return std::max (8.0f * (float) std::max (frameCount - 1, 1), 10.0f * std::max (trackSpan().getWidth(), 1.0f));
}

void WaveformWaterfall::setPosition (float x)
{
    if (positionParameter == nullptr)
        return;
    const int n = frameCount;
    // Snaps to a frame of the table: with 5 frames, 0.6 becomes 0.5.
    const float snapped = n < 2 ? 0.0f : (float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, x) * (float) (n - 1)) / (float) (n - 1);
    // Compared as the parameter would hold it (its range has steps of its
    // own), so that a frame already set is not sent again on every move.
    const float held = positionParameter->convertTo0to1 (positionParameter->convertFrom0to1 (snapped));
    if (std::abs (held - positionParameter->getValue()) >= 1.0e-6f)
        setParameterAsGesture (*positionParameter, snapped);
}

bool WaveformWaterfall::hasPickedSource() const
{
    return processor != nullptr && destinationId.isNotEmpty() && pickedModSourceName (processor).isNotEmpty();
}

float WaveformWaterfall::pickedRouteAmount() const
{
    return hasPickedSource() ? processor->matrix.getRouteAmount (pickedModSourceName (processor), destinationId) : 0.0f;
}

juce::String WaveformWaterfall::sliceText() const
{
    return juce::String (currentFrame + 1) + " / " + juce::String (frameCount);
}

void WaveformWaterfall::openSliceEntry()
{
    if (positionParameter == nullptr || frameCount <= 1)
        return;
    const int frames = frameCount;
    // The entry may finish after this widget is gone, hence the safe pointer. The check above
    // guarantees at least two frames, so the division in the callback is valid.
    openValueEntry (valueEntry, *this, sliceLabelBounds().toNearestInt(), juce::String (currentFrame + 1),
                    [safe = juce::Component::SafePointer<WaveformWaterfall> (this), frames] (const juce::String& text)
                    {
                        // Numbers past the last frame select it; no digit run overflows.
                        const int k = digitsValue (text, frames);
                        if (safe == nullptr || k <= 0)
                            return;
                        safe->setPosition ((float) (k - 1) / (float) (frames - 1));
                        safe->labelHold = labelHoldFrames;
                        safe->repaintStrip();
                    });
}

//==============================================================================
WaveformWaterfall::LiveState WaveformWaterfall::readLiveState() const
{
    LiveState live;
    if (waveParameter != nullptr)
        live.wave = choiceIndexFromNormalised (waveParameter->getValue(), waveSlotCount);
    // The unmodulated position drives the slice number, while shownPosition, with modulation added
    // and clamped, drives the highlighted row and the flat picture.
    live.position = positionValue();
    const auto modulation = [this] (int destination)
    { return processor != nullptr && destination >= 0 ? processor->matrix.getModulatedValueAt (destination) : 0.0f; };
    live.shownPosition = juce::jlimit (0.0f, 1.0f, live.position + modulation (positionDestination));
    live.phase = valueOf (phaseParameter);
    if (morphTypeParameter != nullptr)
        live.morphType = choiceIndexFromNormalised (morphTypeParameter->getValue(), morph::typeCount);
    const float amount = juce::jlimit (0.0f, 1.0f, valueOf (morphAmountParameter) + modulation (morphAmountDestination));
    // Steps of 1/128 keep small modulation movements from forcing a resample: 0.503 becomes
    // 64/128, the same as 0.5.
    live.morphAmount = (float) juce::roundToInt (amount * 128.0f) / 128.0f;
    live.jitter = valueOf (jitterParameter);
    return live;
}

bool WaveformWaterfall::resample (const LiveState& live)
{
    // Until the bank has built the wave the rows stay invalid; the next frame
    // asks again.
    const auto* table = tableOf (live.wave);
    if (table == nullptr || table->frames < 1)
    {
        // Frame and row counts keep their former values here, so the strip goes on working with
        // them.
        samplesValid = false;
        return false;
    }

    frameCount = table->frames;
    rowCount = waterfall::displayRowsFor (frameCount);
    for (int i = 0; i < rowCount; ++i)
    {
        // Rows are spread over the whole table whatever its length: with 5 rows, row 1 is read at
        // position 0.25.
        const float fp = rowCount < 2 ? 0.5f : (float) i / (float) (rowCount - 1);
        auto& row = rowSamples[(size_t) i];
        for (int j = 0; j < waterfall::samplesPerRow; ++j)
            row[(size_t) j] = waterfall::sampleMorphedWave (*table, live.phase + (float) j / (float) waterfall::samplesPerRow,
                                                            fp, live.morphType, live.morphAmount);
    }
    samplesValid = true;
    // Recorded only after a successful sampling. After a failed one samplesValid stays false,
    // which makes followLiveState ask again.
    sampledWave = live.wave;
    sampledPhase = live.phase;
    sampledMorphType = live.morphType;
    sampledMorphAmount = live.morphAmount;
    // Geometry made from the former rows no longer fits.
    geometryValid = false;
    ++resampleCount;
    return true;
}

void WaveformWaterfall::onFrame()
{
    // A hidden widget does no work; its first frame after showing again catches up with the
    // differences.
    if (isShowing())
        followLiveState();
}

// Sampling comes first because it sets the frame and row counts from which the indices further
// down are worked out. Those indices then decide how much is repainted.
void WaveformWaterfall::followLiveState()
{
    const auto live = readLiveState();

    // Resample on a change of wave, phase or quantised morph; a morph sweep in
    // the 3-D view resamples every second frame.
    bool wanted = false;
    if (live.morphType == sampledMorphType && live.morphAmount == sampledMorphAmount)
    {
        wanted = ! samplesValid || live.wave != sampledWave || live.phase != sampledPhase;
    }
    else if (flatView)
    {
        // The new morph is recorded at once and the rows are marked invalid, so if the table is
        // not ready, the next frame retries through the branch above.
        sampledMorphType = live.morphType;
        sampledMorphAmount = live.morphAmount;
        samplesValid = false;
        wanted = true;
    }
    else if (samplesValid)
    {
        // A skipped frame leaves the recorded morph unequal to the live one, so this branch runs
        // again on the next frame and the last value of a sweep is sampled one frame late at most.
        ++morphChangeCount;
        wanted = morphChangeCount % 2 == 0 || live.wave != sampledWave || live.phase != sampledPhase;
    }
    else
    {
        wanted = true;
    }
    const bool pictureChanged = wanted && resample (live);

    // Kept before both are overwritten, for the repaint decision below.
    const int previousHighlight = highlightRow, previousJitter = jitterRows;
    const auto rowOf = [this] (float v)
    { return rowCount < 2 ? 0 : juce::jlimit (0, rowCount - 1, juce::roundToInt (v * (float) (rowCount - 1))); };
    highlightRow = rowOf (live.shownPosition);
    jitterRows = rowOf (live.jitter);

    bool stripMarked = false, pictureMarked = false;
    // Waits for about one unit of movement on the track. The reference moves only when the strip
    // is marked, so slow drift adds up instead of being lost.
    if (std::abs (live.shownPosition - lastPaintedPosition) > 1.0f / std::max (trackSpan().getWidth(), 1.0f))
    {
        lastPaintedPosition = live.shownPosition;
        stripMarked = true;
    }
    shownPosition = live.shownPosition;

    const int frame = frameIndexAt (live.position);
    // A new slice number matters to the strip only during a drag or while the label is held.
    if (frame != currentFrame && (dragging || labelHold >= 1))
        stripMarked = true;
    currentFrame = frame;
    if (flatView)
    {
        // The flat view depends on a single frame, so modulation that stays within it causes no
        // picture repaint.
        const int shown = frameIndexAt (shownPosition);
        pictureMarked = shown != shownFrame;
        shownFrame = shown;
    }

    // Marks the strip once more at the moment the hold runs out.
    if (labelHold >= 1 && --labelHold == 0)
        stripMarked = true;

    const auto picked = processor != nullptr ? pickedModSourceName (processor) : juce::String();
    const float amount = pickedRouteAmount();
    if (picked != lastPickedSource || std::abs (amount - lastRouteAmount) > 1.0e-6f)
    {
        lastPickedSource = picked;
        lastRouteAmount = amount;
        stripMarked = true;
    }

    if (pictureChanged || highlightRow != previousHighlight || jitterRows != previousJitter)
    {
        // A full repaint covers picture and strip, so the partial ones are skipped.
        repaint();
        return;
    }
    if (pictureMarked)
        repaint (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), pictureBounds().getBottom() + 2.0f).toNearestInt());
    // frameDue comes last because a true answer uses up the frame period; it must not be asked
    // when the strip is repainted anyway or nothing pulses.
    if (stripMarked || (pulse.update (processor, destinationId) && pulse.frameDue()))
        repaintStrip();
}

void WaveformWaterfall::repaintStrip()
{
    // Rounded outwards so that partly covered pixels are repainted too.
    const auto area = stripBounds().getSmallestIntegerContainer().getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

//==============================================================================
void WaveformWaterfall::mouseMove (const juce::MouseEvent& e)
{
    if (onStrip (e.position))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (onPicture (e.position))
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void WaveformWaterfall::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        routeDragMoved = false;
        // Without a picked source the drag stays unarmed, and releasing the button still opens the
        // route menu.
        routeDragArmed = hasPickedSource();
        if (routeDragArmed)
        {
            routeDragStart = pickedRouteAmount();
            dragPointer.capture (e);
        }
        return;
    }
    // Tested before the strip, because the label lies inside it and a click would otherwise start
    // a drag.
    if (frameCount > 1 && sliceLabelBounds().contains (e.position))
    {
        openSliceEntry();
        return;
    }
    if (onStrip (e.position))
    {
        dragging = true;
        labelHold = 0;
        fineDrag = e.mods.isShiftDown();
        dragAnchorX = e.position.x;
        dragStartValue = positionValue();
        // A press with shift held leaves the value alone; only the movement that follows changes
        // it.
        if (! fineDrag)
            setPosition (positionAtX (e.position.x));
        return;
    }
    if (onPicture (e.position))
    {
        flatView = ! flatView;
        repaint();
    }
}

void WaveformWaterfall::mouseDrag (const juce::MouseEvent& e)
{
    if (routeDragArmed)
    {
        // The picked source can disappear during the drag, so it is checked on each move.
        if (! hasPickedSource())
            return;
        routeDragMoved = true;
        const float dy = (float) e.getDistanceFromDragStartY();
        const float scale = e.mods.isShiftDown() ? fineRouteDragPixels : routeDragPixels;
        // Worked out from the amount at the press and the whole distance since, so single moves do
        // not add up rounding errors.
        processor->matrix.setRouteAmount (pickedModSourceName (processor), destinationId,
                                          modAmountFromDrag (routeDragStart, dy, scale));
        repaint();
        return;
    }
    if (! dragging)
        return;
    if (e.mods.isShiftDown() != fineDrag)
    {
        // Pressing or releasing shift sets a new anchor here, so fine movement continues from the
        // current value instead of jumping.
        fineDrag = e.mods.isShiftDown();
        dragAnchorX = e.position.x;
        dragStartValue = positionValue();
    }
    setPosition (fineDrag ? juce::jlimit (0.0f, 1.0f, (e.position.x - dragAnchorX) / fineDragSpan() + dragStartValue)
                          : positionAtX (e.position.x));
}

void WaveformWaterfall::mouseUp (const juce::MouseEvent& e)
{
    // Both states are read before the flags are cleared on the next lines.
    const bool wasActive = dragging || labelHold > 0;
    const bool routeRelease = e.mods.isRightButtonDown() || routeDragArmed;
    dragging = fineDrag = routeDragArmed = false;
    // A right click without movement opens the menu; after a route drag it stays closed.
    if (routeRelease && ! routeDragMoved)
    {
        showModDestinationRouteMenu (*this, processor, destinationId);
        return;
    }
    routeDragMoved = false;
    // While the label is still held, the end of the hold marks the strip instead.
    if (wasActive && labelHold == 0)
        repaintStrip();
}

void WaveformWaterfall::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (positionParameter == nullptr || ! onStrip (e.position))
    {
        // Away from the strip the wheel goes to the base class, so that a parent can use it.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const int direction = wheel.deltaY > 0.0f ? 1 : wheel.deltaY < 0.0f ? -1 : 0;
    if (direction == 0 || frameCount < 2)
        return;
    // One event moves one frame, however large its delta, and stops at the first and last frame.
    const int f = juce::jlimit (0, frameCount - 1, frameIndexAt (positionValue()) + direction);
    setPosition ((float) f / (float) (frameCount - 1));
    labelHold = labelHoldFrames;
    repaintStrip();
}

//==============================================================================
bool WaveformWaterfall::isInterestedInDragSource (const SourceDetails& details)
{
    return processor != nullptr && destinationId.isNotEmpty() && details.description.toString().isNotEmpty();
}

void WaveformWaterfall::itemDragEnter (const SourceDetails&)
{
    dropHover = true;
    repaint();
}

void WaveformWaterfall::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    repaint();
}

void WaveformWaterfall::itemDropped (const SourceDetails& details)
{
    dropHover = false;
    const auto source = details.description.toString();
    if (processor != nullptr && source.isNotEmpty() && destinationId.isNotEmpty())
    {
        // A drop passes amount 0.5, whatever amount the route had before.
        processor->matrix.setRouteAmount (source, destinationId, 0.5f);
        // The dropped source becomes the selected one; a name without an index leaves the
        // selection as it was.
        if (const int index = modSourceIndex (source); index >= 0)
            processor->selectedModSource.exchange (index);
    }
    repaint();
}
} // namespace brevalon
