// The LFO, tracker and MASTER canvases: what the voice will really produce.
// The LFO shows one cycle of its wave or drawn shape with phase, smoothing,
// delay, rise and amount; the tracker its transfer scaled by its level with
// the live voices on it; the MASTER page its ADSR against a reference.

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Shapes.h"
#include "engine/params/LiveValue.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/TransportTiming.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CanvasPainters.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/ShapeCurveModels.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Number of steps across a curve. The loops run to this index inclusive, so a curve has 241
    // points and reaches both edges.
    constexpr int canvasSamples = 240;
    // Share of the canvas height between level 0 and full level, which leaves 8% free above and
    // below.
    constexpr float levelScale = 0.42f;
    constexpr int oneShotMode = 3;
    constexpr int reverseDirection = 1;
    constexpr int stepShape = 31;

    // Returns a normalised value from 0 to 1. A missing parameter and a non-finite value both give
    // the caller's fallback.
    float valueOr (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float missing)
    {
        auto* p = state.getParameter (id);
        return p != nullptr ? juce::jlimit (0.0f, 1.0f, params::finiteOr (p->getValue(), missing)) : missing;
    }

    int choice (float v, int count)
    {
        // The upper limit catches v = 1: with 5 choices, 0.5 gives 2, and 1 would give 5 but is
        // held at 4.
        return std::min ((int) (v * (float) count), count - 1);
    }

    float bipolarY (juce::Rectangle<float> r, float v)
    {
        // Screen y grows downwards, hence the minus. In a canvas 200 high from y 0, +1 lands at 16
        // and -1 at 184.
        return r.getCentreY() - v * r.getHeight() * levelScale;
    }

    // The level-0 line of a unipolar canvas.
    void paintZeroLine (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (palette::get().outline);
        // This is the height at which bipolarY puts -1, the bottom of the swing.
        g.fillRect (juce::Rectangle<float> (r.getX(), r.getCentreY() + levelScale * r.getHeight(), r.getWidth(), 1.0f));
    }

    // Expects a curve that runs from r's left side to its right end, since the outline drops from
    // the right end and returns along y to r's left.
    juce::Path closedAlong (const juce::Path& curve, juce::Rectangle<float> r, float y)
    {
        juce::Path area (curve);
        const auto bounds = curve.getBounds();
        area.lineTo (bounds.getRight(), y);
        area.lineTo (r.getX(), y);
        area.closeSubPath();
        return area;
    }
} // namespace

// Reads the settings, describes them in a key, and paints the still part through drawCanvasLayer.
// The playhead and nodes are drawn over it afterwards, as they change on their own.
void ModulatorPanel::paintLfoCanvas (juce::Graphics& g, juce::Rectangle<float> r, int n)
{
    if (n < 1 || n > 6)
        return;
    const juce::Graphics::ScopedSaveState save (g);
    const juce::String prefix = "lfo" + juce::String (n);
    const auto read = [&] (const char* suffix, float missing = 0.0f) { return valueOr (state, prefix + suffix, missing); };
    const int wave = std::min ((int) (read ("-wave") * 72.0f), 71);
    const int mode = choice (read ("-trigger"), 5);
    const bool reverse = choice (read ("-direction"), 3) == reverseDirection;
    const float phase = read ("-phase"), smooth = read ("-smooth"), amount = read ("-amount", 1.0f);
    const bool unipolar = read ("-unipolar") > 0.5f;
    const double bpm = processor.currentTempo();
    const auto* model = currentModel();
    const auto colour = curveColour();
    const float width = r.getWidth();
    const auto drawn = processor.curveStore.lfoShape (n - 1);

    // Everything under the playhead and the nodes follows the settings alone.
    layerKey.clear();
    // A parameter used inside paintStill must be written here too, or the layer could stay as it
    // was when that parameter changes.
    LayerKeyWriter key { layerKey };
    key.word ((juce::uint32) n);
    key.word ((juce::uint32) wave);
    key.word ((juce::uint32) mode);
    // Two flags share a word on separate bits, so each of the four combinations gives its own
    // number.
    key.word ((reverse ? 1u : 0u) | (unipolar ? 2u : 0u));
    key.bits (phase);
    key.bits (smooth);
    key.bits (amount);
    for (const char* suffix : { "-rate", "-sync", "-delay", "-rise", "-rise-sync" })
        key.bits (read (suffix));
    key.bits (bpm);
    key.nodes (drawn);
    const auto paintStill = [&] (juce::Graphics& layer)
    {
        paintCurveGrid (layer, r, ! unipolar, model != nullptr ? model->gridColumns() : 8, model != nullptr ? model->gridRows() : 8,
                        levelScale, isSnapOn() ? 1.0f : 0.4f, isCanvasThemed());
        if (unipolar)
            paintZeroLine (layer, r);

        const double rate = timing::lfoRateHz (read ("-rate"), read ("-sync") > 0.5f, bpm);
        // A rate close to zero would give an endless period, so one second stands in for it.
        const float period = rate > 0.0001 ? (float) (1.0 / rate) : 1.0f;

        // Delay and rise are drawn for the trigger modes 1 to 3 and left out for the rest.
        if (mode >= 1 && mode <= 3)
        {
            // An exponential scale: 0 gives 1 ms, 0.5 about 63 ms and 1 about 4 s.
            const float delay = 0.001f * std::pow (3999.9998f, read ("-delay"));
            const float rise = (float) timing::lfoTimeSeconds (read ("-rise"), read ("-rise-sync") > 0.5f, bpm);
            const auto edge = [&] (float seconds)
            {
                // Seconds as a share of one cycle. A delay of 0.25 s in a 1-s cycle on a 400-px
                // canvas ends 100 px in, and anything longer than the cycle stops at the far edge.
                // In reverse the distance counts from the right.
                const float d = juce::jlimit (0.0f, 1.0f, seconds / period) * width;
                return reverse ? r.getRight() - d : r.getX() + d;
            };
            const float xd = edge (delay), xr = edge (delay + rise);
            layer.setColour (palette::get().outline.withAlpha ((juce::uint8) 89));
            layer.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (reverse ? r.getRight() : r.getX(), xd), r.getY(),
                                                                         std::max (reverse ? r.getRight() : r.getX(), xd), r.getBottom()));
            // No wedge is drawn when the rise has no visible width, as when the delay already
            // fills the cycle.
            if (std::abs (xr - xd) > 0.5f)
            {
                // The wedge opens from nothing to the height that the amount allows, so it bounds
                // the swing during the rise.
                const float reach = levelScale * r.getHeight() * amount;
                juce::Path wedge;
                wedge.addTriangle (xd, r.getCentreY(), xr, r.getCentreY() - reach, xr, r.getCentreY() + reach);
                layer.setColour (palette::get().accentWarm.withAlpha ((juce::uint8) 31));
                layer.fillPath (wedge);
                layer.setColour (palette::get().accentWarm.withAlpha ((juce::uint8) 115));
                layer.fillRect (juce::Rectangle<float> (xd - 0.5f, r.getY(), 1.0f, r.getHeight()));
            }
        }

        const auto& preset = shapes::get (wave);
        // A drawn shape comes before the chosen wave, and the step wave has its own table because
        // it jumps between levels.
        const auto valueAt = [&] (float p)
        {
            if (! drawn.empty())
                return curves::evaluateNodes (drawn.data(), (int) drawn.size(), p, nullptr, nullptr);
            if (wave == stepShape)
            {
                static constexpr float steps[] { 0.6f, -0.3f, 0.9f, -0.8f, 0.2f, -0.5f, 0.75f, -0.1f };
                // At p = 1 the index would be 8, so it is held at the last step.
                return steps[juce::jlimit (0, 7, (int) (p * 8.0f))];
            }
            return curves::evaluateNodes (preset.data(), (int) preset.size(), p, nullptr, nullptr);
        };
        const bool oneShot = mode == oneShotMode;
        const auto phaseAt = [&] (int i)
        {
            const float f = (float) i / (float) canvasSamples;
            // A one-shot is drawn from its beginning with the phase left out. The part before the
            // phase is dimmed further down instead.
            const float shifted = oneShot ? f : f + phase;
            const float p = shifted - std::floor (shifted);
            // A last sample that wraps to exactly 0 is read at 1. At phase 0 the curve then ends
            // on its closing value and does not jump back to its first.
            return i == canvasSamples && p == 0.0f ? 1.0f : p;
        };

        const bool smoothing = smooth > 0.0001f;
        // The follower's gain for one sample, from a time constant of smooth * 0.25 s, at least
        // 0.5 ms. With a 1-s period and smooth at 0.4 it is 1 - exp (-0.00417 / 0.1), about 0.04.
        const float k = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-(period / (float) canvasSamples) / std::max (smooth * 0.25f, 0.0005f)));
        float follower = valueAt (phaseAt (0));
        // Four cycles are run unseen so that a repeating wave is drawn in its settled state. A
        // one-shot has no earlier cycle and starts from its first value.
        if (smoothing && ! oneShot)
            for (int cycle = 0; cycle < 4; ++cycle)
                for (int i = 0; i < canvasSamples; ++i)
                    follower += (valueAt (phaseAt (i)) - follower) * k;

        juce::Path raw, shown;
        for (int i = 0; i <= canvasSamples; ++i)
        {
            const float value = valueAt (phaseAt (i));
            if (smoothing)
                follower += (value - follower) * k;
            const float x = r.getX() + (float) i / (float) canvasSamples * width;
            const float rawY = bipolarY (r, value);
            // The amount applies to the shown curve and not to the raw one, so the raw one keeps
            // full height for comparison.
            const float y = bipolarY (r, amount * (smoothing ? follower : value));
            if (i == 0)
            {
                raw.startNewSubPath (x, rawY);
                shown.startNewSubPath (x, y);
            }
            else
            {
                raw.lineTo (x, rawY);
                shown.lineTo (x, y);
            }
        }

        // The faint raw curve appears when smoothing or a lower amount sets it apart from the
        // shown one. Otherwise it would lie under it.
        if (smoothing || amount < 0.999f)
        {
            layer.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 26), r.getX(), r.getY(),
                                                         colour.withAlpha ((juce::uint8) 1), r.getX(), r.getBottom(), false));
            layer.fillPath (closedAlong (raw, r, r.getBottom()));
            layer.setColour (colour.withAlpha ((juce::uint8) 56));
            layer.strokePath (raw, juce::PathStrokeType (1.0f));
        }
        paintGlowingCurve (layer, shown, closedAlong (shown, r, r.getBottom()), r, colour);

        // Veils the part of the one-shot before its phase. With reverse direction that part is on
        // the right.
        if (oneShot && phase > 0.001f)
        {
            const float w = juce::jlimit (0.0f, 1.0f, phase) * width;
            layer.setColour (palette::get().windowBackground.withAlpha ((juce::uint8) 115));
            layer.fillRect (reverse ? juce::Rectangle<float> (r.getRight() - w, r.getY(), w, r.getHeight())
                                    : juce::Rectangle<float> (r.getX(), r.getY(), w, r.getHeight()));
        }
    };
    drawCanvasLayer (g, r, paintStill);
    // Set after the layer is drawn, so it limits just the playhead and nodes.
    g.reduceClipRegion (r.getSmallestIntegerContainer());

    // A negative phase means there is no playhead to draw.
    if (const float playhead = lfoDisplayPhase (n); playhead >= 0.0f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 64));
        g.fillRect (juce::Rectangle<float> (r.getX() + playhead * width, r.getY(), 1.0f, r.getHeight()));
    }
    paintNodes (g, currentNodes(), colour);
}

void ModulatorPanel::paintTrackerCanvas (juce::Graphics& g, juce::Rectangle<float> r, int n)
{
    if (n < 1 || n > 4)
        return;
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.getSmallestIntegerContainer());
    const juce::String prefix = "track" + juce::String (n);
    const bool unipolar = valueOr (state, prefix + "-unipolar", 0.0f) > 0.5f;
    const float level = valueOr (state, prefix + "-level", 0.0f);
    const auto* model = currentModel();
    const auto colour = curveColour();
    const auto nodes = currentNodes();

    paintCurveGrid (g, r, ! unipolar, model != nullptr ? model->gridColumns() : 8, model != nullptr ? model->gridRows() : 8, levelScale,
                    1.0f, isCanvasThemed());
    if (unipolar)
        paintZeroLine (g, r);

    // Turns a position from 0 to 1 into a value from -1 to 1, so a node level of 0.75 gives 0.5.
    // The nodes must be in order of x. No nodes give 0, and one node gives a constant.
    const auto transfer = [&] (float u)
    {
        if (nodes.empty())
            return 0.0f;
        if (nodes.size() == 1)
            return 2.0f * nodes[0].level - 1.0f;
        size_t i = 1;
        // Stops at the last segment, so a position beyond the final node is held at that node's
        // level by the limit on t.
        while (i + 1 < nodes.size() && nodes[i].x < u)
            ++i;
        const auto& a = nodes[i - 1];
        const auto& b = nodes[i];
        // The smallest divisor guards against two nodes at the same x.
        const float t = juce::jlimit (0.0f, 1.0f, (u - a.x) / std::max (b.x - a.x, 0.0001f));
        return 2.0f * (a.level + (b.level - a.level) * curves::shape (t, b.curve)) - 1.0f;
    };
    // For a unipolar tracker the value is first moved to 0 to 1. At level 0.8, a value of -0.5
    // gives 0.8 * 0.25 = 0.2, against -0.4 when bipolar.
    const auto output = [&] (float value) { return level * (unipolar ? (value + 1.0f) * 0.5f : value); };

    juce::Path raw, out;
    for (int i = 0; i <= canvasSamples; ++i)
    {
        const float u = (float) i / (float) canvasSamples;
        const float x = r.getX() + u * r.getWidth();
        const float value = transfer (u);
        if (i == 0)
        {
            raw.startNewSubPath (x, bipolarY (r, value));
            out.startNewSubPath (x, bipolarY (r, output (value)));
        }
        else
        {
            raw.lineTo (x, bipolarY (r, value));
            out.lineTo (x, bipolarY (r, output (value)));
        }
    }
    paintGlowingCurve (g, out, closedAlong (out, r, r.getCentreY()), r, colour);

    // The dashed transfer is drawn when level or polarity makes the output differ from it.
    if (level < 0.999f || unipolar)
    {
        juce::Path dashed;
        const float dashes[] { 4.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, raw, dashes, 2);
        g.setColour (colour.withAlpha ((juce::uint8) 204));
        g.fillPath (dashed);
    }

    if (auto* tracker = dynamic_cast<const TrackerCurveModel*> (model); tracker != nullptr && tracker->isSourceFirst())
    {
        g.setFont (fonts::make (9.5f, false, 0.0f, 2));
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 89));
        // One label for each C: note 0 is C-1, note 60 is C4 and note 120 is C9.
        for (int note = 0; note <= 120; note += 12)
        {
            // Centres the 28-px label on its note and keeps it on the canvas. The inner maximum
            // keeps the limits in order when the canvas is narrower than a label.
            const float left = juce::jlimit (r.getX(), std::max (r.getX(), r.getRight() - 28.0f),
                                             r.getX() + (float) note * r.getWidth() / 127.0f - 14.0f);
            g.drawText (("C" + juce::String (note / 12 - 1)).toUpperCase(), juce::Rectangle<float> (left, r.getBottom() - 11.0f, 28.0f, 10.0f),
                        juce::Justification::centred, false);
        }
    }

    float voices[16];
    const int count = trackerVoiceValues (n, voices, 16);
    for (int v = 0; v < count; ++v)
    {
        const float u = juce::jlimit (0.0f, 1.0f, voices[v]);
        const float x = r.getX() + u * r.getWidth();
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 115));
        g.fillRect (juce::Rectangle<float> (x, r.getY(), 1.0f, r.getHeight()));
        g.setColour (palette::brightInk());
        // The dot goes through the same transfer and output as the curve, so it sits on the curve.
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ x, bipolarY (r, output (transfer (u))) }));
    }
    paintNodes (g, nodes, colour);
}

void ModulatorPanel::paintMasterEnvelope (juce::Graphics& g, juce::Rectangle<float> r)
{
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.getSmallestIntegerContainer());
    const auto* model = currentModel();
    paintCurveGrid (g, r, false, model != nullptr ? model->gridColumns() : 8, model != nullptr ? model->gridRows() : 8, levelScale, 0.4f,
                    isCanvasThemed());

    // Sustain has no length of its own, so it is drawn with a fixed one, in the same units as the
    // stage times.
    constexpr float hold = 0.375f;
    const float a = curves::timeScale (valueOr (state, "master-env-attack", 0.5f)) * 0.25f;
    const float d = curves::timeScale (valueOr (state, "master-env-decay", 0.5f)) * 0.4f;
    const float s = curves::tilt (0.6f, valueOr (state, "master-env-sustain", 0.5f));
    const float rel = curves::timeScale (valueOr (state, "master-env-release", 0.5f)) * 0.6f;
    // The minimum is the reference's own length, 0.25 + 0.4 + 0.375 + 0.6 = 1.625, so the
    // reference fits whatever the settings. A longer envelope squeezes both: at 3.25 the reference
    // covers half the width.
    const float span = std::max (a + d + hold + rel, 1.625f);
    const auto mapper = [&] (float t, float level) { return canvasPoint (r, t / span, level); };

    const auto& p = palette::get();
    juce::Path dashed;
    const float dashes[] { 3.0f, 3.0f };
    // The reference uses the same mapper as the live envelope, so their times and levels can be
    // compared directly.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, buildAdsrPath (mapper, 0.25f, 0.4f, 0.6f, 0.6f, hold), dashes, 2);
    g.setColour ((palette::isPresent (p.inkOverride) ? p.inkOverride : p.textPrimary).withAlpha ((juce::uint8) 102));
    g.fillPath (dashed);

    const auto path = buildAdsrPath (mapper, a, d, s, rel, hold);
    juce::Path area (path);
    // Returns to time 0 at level 0, so the fill is closed along the bottom of the envelope.
    area.lineTo (mapper (0.0f, 0.0f));
    area.closeSubPath();
    paintGlowingCurve (g, path, area, r, p.traceLight);
}
} // namespace brevalon
