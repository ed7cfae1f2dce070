// The MIDI page: layout of the controller, velocity and input sections, the
// activity queue drained on every tick, the traces, the keyboard, the LED
// meters and the velocity response graph.

#include "ui/pages/routing/MidiRoutingPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The ids, labels, colours and formats of these three rows are separate arrays joined only by
    // index, and layoutRegions also adds the same index to bendRangeBar. Reordering one means
    // reordering the others.
    constexpr const char* assignmentIds[3] = { "pitch-bend-range", "osc1-vel", "vel-filter" };
    constexpr const char* assignmentLabels[3] = { "BEND RANGE", "VEL > OSC 1", "VEL > FILTER" };
    constexpr const char* traceLabels[MidiRoutingPage::traceCount] = { "BEND", "MOD", "PRESSURE", "CC 1", "CC 2", "CC 3", "CC 4" };

    // Slots count from 0 in the code but from 1 in the ids, so slotId (0, "-learn") gives
    // "cc1-learn".
    juce::String slotId (int slot, const char* suffix)
    {
        return "cc" + juce::String (slot + 1) + suffix;
    }

    // The remainder gives the semitone above C, so note 61 gives 1 and is black, while 60 gives 0
    // and is white.
    bool isBlackKey (int note) noexcept
    {
        const int pitchClass = note % 12;
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }

    // The finite test comes first because jlimit would hand a NaN straight back. Infinity also
    // becomes 0 here, not 1.
    float clampUnit (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    // Cuts a piece off the right end of a row and moves both references, so successive calls lay
    // items out from right to left. When less than the width is left, the piece takes what
    // remains, possibly nothing. Callers that ignore the result are spending a gap.
    juce::Rectangle<float> takeRight (float& right, float& rem, float width, float top, float height)
    {
        const float w = std::min (rem, width);
        rem -= w;
        right -= w;
        return { right, top, w, height };
    }
} // namespace

MidiRoutingPage::MidiRoutingPage (BrevalonProcessor& owner) : RoutingPage (owner)
{
    // The literal holds UTF-8 bytes, which a plain juce::String constructor does not accept from a
    // char pointer, hence the CharPointer_UTF8 wrapper.
    const juce::String arrow (juce::CharPointer_UTF8 ("\xe2\x86\x92"));
    for (size_t i = 0; i < 3; ++i)
        assignmentCaptions[i] = juce::String (assignmentLabels[i]).replace (">", arrow);
}

MidiRoutingPage::~MidiRoutingPage() = default;

// These fourteen ids are the ones layoutRegions passes to bindingFor, built from the same slotId
// and assignmentIds, so a control added there with a new id should be matched here.
juce::StringArray MidiRoutingPage::bindingIds()
{
    juce::StringArray ids;
    for (int n = 0; n < 4; ++n)
    {
        ids.add (slotId (n, "-learn"));
        ids.add (slotId (n, "-number"));
    }
    for (const auto* id : assignmentIds)
        ids.add (id);
    ids.addArray ({ "vel-fixed", "velocity-curve", "vel-floor" });
    return ids;
}

// The index is a raw position in the ring, not an age: the newest sample sits at traceWriteIndex.
// A trace or index out of range reads as 0.
float MidiRoutingPage::traceSample (int trace, int index) const noexcept
{
    if (! juce::isPositiveAndBelow (trace, traceCount) || ! juce::isPositiveAndBelow (index, traceLength))
        return 0.0f;
    return traceHistory[(size_t) trace][(size_t) index];
}

int MidiRoutingPage::segmentCount (float meterWidth) noexcept
{
    // Segments are 3 wide with gaps of 2, so n of them span 5n - 2, and the 8 is the 4 of padding
    // at each end. A meter 54 wide leaves 46, and 48 / 5 cuts down to 9 segments. The result is at
    // least two, even where they do not fit.
    const float mw = std::max (meterWidth - 8.0f, 0.0f);
    return std::max (2, (int) ((mw + 2.0f) / 5.0f));
}

int MidiRoutingPage::litSegments (float value, int segments) noexcept
{
    const float v = clampUnit (value);
    if (v <= 0.002f)
        return 0;
    // A value above the 0.002 threshold lights at least one segment, so a small value stays
    // visible: with 9 segments 0.05 rounds to 0 and is raised to 1, while 0.6 gives 5.
    return std::min (segments, std::max (1, juce::roundToInt (v * (float) segments)));
}

// Maps an input velocity to the output shown by the graph, from the current parameters. A missing
// parameter reads as 0.
float MidiRoutingPage::responseAt (float velocity) const
{
    const auto read = [this] (const char* id)
    {
        auto* parameter = state.getParameter (id);
        return parameter != nullptr ? clampUnit (parameter->getValue()) : 0.0f;
    };
    const float curve = read ("velocity-curve");
    const float floor = read ("vel-floor");
    const bool fixed = read ("vel-fixed") > 0.5f;
    // The exponent runs from 1/3 at curve 0 through 1 (a straight line) at 0.5 to 3 at curve 1.
    const float exponent = std::pow (9.0f, curve) / 3.0f;
    const float response = fixed ? 1.0f : std::pow (clampUnit (velocity), exponent);
    // The floor squeezes the response into the range from floor to 1. With curve 1, floor 0.2 and
    // velocity 0.5 the power gives 0.125 and the result is 0.8 * 0.125 + 0.2 = 0.3. With fixed on,
    // the result is 1 whatever the floor.
    return (1.0f - floor) * response + floor;
}

//==============================================================================
void MidiRoutingPage::layoutRegions (const juce::Rectangle<float>& area)
{
    const auto& p = palette::get();
    const float x = area.getX(), y = area.getY(), W = area.getWidth(), H = area.getHeight();

    // The left column takes 44 percent in whole units and the velocity column the rest after a gap
    // of 1: a width of 600 gives 264 and 335.
    const float lw = std::min (std::floor (0.44f * W), W);
    const float g1 = std::min (W - lw, 1.0f);
    controllerArea = { x, y, lw, H };
    velocityArea = { x + lw + g1, y, W - lw - g1, H };

    // The test uses the component's own height, not the height of the area, and tick makes the
    // same test before it records traces. The two must agree, or the traces would be shown without
    // being fed.
    const bool tall = getHeight() >= tallHeight;
    // Cleared on every layout, because the painters take an empty rectangle to mean that the part
    // is absent. Without this, going from tall to short would leave the old input section on
    // screen.
    inputArea = keyboardArea = traceArea = {};
    float Lh = H;
    if (tall)
    {
        const float r = (float) juce::roundToInt (p.layoutGapD);
        inputArea = { x, y + 206.0f + r, lw, std::max (H - 206.0f - r, 0.0f) };
        controllerArea = { x, y, lw, 206.0f };
        Lh = 206.0f;
        const float iw = std::max (lw - 16.0f, 0.0f);
        // Takes off 12 for the padding and 18 for the heading. The keyboard is served first, up to
        // 40, then a gap of up to 5, and the traces get the rest: an input section 120 high leaves
        // 90, split into 40, 5 and 45.
        const float avail = std::max (std::max (inputArea.getHeight() - 12.0f, 0.0f) - 18.0f, 0.0f);
        const float kh = std::min (avail, 40.0f);
        keyboardArea = { x + 8.0f, inputArea.getY() + 24.0f, iw, kh };
        const float rest = avail - kh;
        const float gap = std::min (rest, 5.0f);
        traceArea = { x + 8.0f, keyboardArea.getBottom() + gap, iw, rest - gap };
    }

    // Controller column.
    const float cx = x + 8.0f;
    const float iw = std::max (lw - 16.0f, 0.0f);
    const float hh = std::max (Lh - 12.0f, 0.0f);
    const float top = y + 6.0f + std::min (hh, 18.0f);
    // The 168 is seven rows of 24. What is left over goes between the four controller rows and the
    // three assignment rows: at a height of 206 that is 194 - 18 - 168 = 8.
    const float slack = std::max (hh - std::min (hh, 18.0f) - 168.0f, 0.0f);
    const float cw = std::min (iw, 86.0f);
    const auto warmDefault = p.accentDefault;

    for (int n = 0; n < 4; ++n)
    {
        const float rowTop = top + 5.0f + 24.0f * (float) n;
        controllerCaptionAreas[(size_t) n] = { cx, rowTop, cw, 14.0f };
        // The LEARN button, the meter and their gaps are taken from the right, and the number bar
        // gets what remains. In a narrow column the bar therefore shrinks to nothing first, then
        // the meter, and the button last. With 162 to share, the bar is left 50.
        float rem = iw - cw;
        float right = cx + iw;
        const auto learn = takeRight (right, rem, 46.0f, rowTop, 14.0f);
        takeRight (right, rem, 6.0f, rowTop, 14.0f);
        controllerMeterAreas[(size_t) n] = takeRight (right, rem, 54.0f, rowTop, 14.0f);
        takeRight (right, rem, 6.0f, rowTop, 14.0f);
        addToggleRegion (learn, "LEARN", bindingFor (slotId (n, "-learn")), warmDefault);
        addParameterRegion ({ cx + cw, rowTop, rem, 14.0f }, bindingFor (slotId (n, "-number")), p.accentCool,
                            controllerNumberBase + n + 1, ValueFormat::parameterText);
    }

    const juce::Colour assignmentColours[3] = { p.accentCool, p.accentWarm, p.accentWarm };
    const int assignmentFormats[3] = { ValueFormat::bendRange, ValueFormat::percent, ValueFormat::percent };
    for (int i = 0; i < 3; ++i)
    {
        const float rowTop = top + 5.0f + 24.0f * (float) (4 + i) + slack;
        assignmentCaptionAreas[(size_t) i] = { cx, rowTop, cw, 14.0f };
        addParameterRegion ({ cx + cw, rowTop, iw - cw, 14.0f }, bindingFor (assignmentIds[i]), assignmentColours[i],
                            bendRangeBar + i, assignmentFormats[i]);
    }
    // Four rows of 24 end at 96, so this puts the divider in the middle of the slack between the
    // two groups.
    dividerY = top + 96.0f + slack / 2.0f;

    // Velocity column: one row at the bottom, the graph above it.
    const float vx = velocityArea.getX() + 8.0f;
    const float vw = std::max (velocityArea.getWidth() - 16.0f, 0.0f);
    const float vh = std::max (velocityArea.getHeight() - 12.0f, 0.0f);
    const float band = std::min (vh, 24.0f);
    // The row is 14 high and centred in a band of up to 24 at the bottom of the column, which puts
    // it 5 below the top of a full band.
    const float rowTop = velocityArea.getY() + 6.0f + vh - band + (band - 14.0f) / 2.0f;
    float rem = vw;
    float right = vx + vw;
    const auto fixed = takeRight (right, rem, 54.0f, rowTop, 14.0f);
    takeRight (right, rem, 12.0f, rowTop, 14.0f);
    // With less than 12 left this goes negative: for 0 it is -6, the gap then becomes 6 and the
    // floor width 0. That is why the widths below are clamped before use. With 253 left, the curve
    // gets 120, the gap 12 and the floor 121.
    const float cwid = std::min (rem, std::floor ((rem - 12.0f) / 2.0f));
    const float curveGap = std::min (rem - cwid, 12.0f);
    const float floorWidth = rem - cwid - curveGap;
    const float curveCaption = std::min (std::max (cwid, 0.0f), 50.0f);
    curveCaptionArea = { vx, rowTop, curveCaption, 14.0f };
    const float floorLeft = vx + cwid + curveGap;
    const float floorCaption = std::min (std::max (floorWidth, 0.0f), 50.0f);
    floorCaptionArea = { floorLeft, rowTop, floorCaption, 14.0f };

    addToggleRegion (fixed, "FIXED", bindingFor ("vel-fixed"), warmDefault);
    addParameterRegion ({ vx + curveCaption, rowTop, std::max (cwid - curveCaption, 0.0f), 14.0f }, bindingFor ("velocity-curve"),
                        warmDefault, curveBar, ValueFormat::curve);
    addParameterRegion ({ floorLeft + floorCaption, rowTop, std::max (floorWidth - floorCaption, 0.0f), 14.0f },
                        bindingFor ("vel-floor"), warmDefault, floorBar, ValueFormat::percent);

    const float avail = std::max (vh - 18.0f, 0.0f);
    // The 28 is the bottom band of 24 plus 4 of space above it.
    const float gh = avail - std::min (avail, 28.0f);
    // Stays empty when the column is too small for a graph, which makes both the graph and the
    // dots skip their drawing.
    velocityPlot = {};
    if (vw >= 30.0f && gh >= 24.0f)
    {
        const juce::Rectangle<float> graph { vx, velocityArea.getY() + 24.0f, vw, gh };
        // The inset of 8 and 6 is undone by the expanded call in paintVelocityGraph, which
        // recovers the well around the plot. Change both together.
        velocityPlot = { graph.getX() + 8.0f, graph.getY() + 6.0f, std::max (graph.getWidth() - 16.0f, 0.0f),
                         std::max (graph.getHeight() - 12.0f, 0.0f) };
    }
}

//==============================================================================
bool MidiRoutingPage::tick()
{
    bool changed = false;
    for (int slot = 0; slot < 4; ++slot)
    {
        const float v = processor.ccValue (slot);
        // The stored value moves only when the difference passes 0.001, so a slow drift is not
        // lost: it adds up against the old value until it counts. A non-finite reading keeps the
        // last good one.
        if (std::isfinite (v) && std::abs (v - controllerValues[(size_t) slot]) > 0.001f)
        {
            controllerValues[(size_t) slot] = v;
            changed = true;
        }
    }

    MidiActivity records[64];
    // Reads batches of up to 64 until none is returned. This comes before the height test below
    // because the velocity dots need the records on a short page too.
    for (int count; (count = processor.readMidiActivity (records, 64)) > 0;)
    {
        changed = true;
        for (int i = 0; i < count; ++i)
        {
            const auto& record = records[i];
            // The mask keeps the note within 0..127, as it is used as an array index.
            const int note = record.note & 127;
            if (record.kind != 0)
            {
                const float velocity = std::isfinite (record.value) ? record.value : 0.0f;
                // The minimum of 0.05 keeps a held note lit in paintKeys, which treats a level of
                // 0 as released.
                noteLevels[(size_t) note] = std::max (velocity, 0.05f);
                // Shifts from the old end towards the new one, so that no entry is overwritten
                // before it has been copied. Index 0 is the newest.
                for (int k = velocityDots - 1; k > 0; --k)
                    recentVelocities[(size_t) k] = recentVelocities[(size_t) k - 1];
                recentVelocities[0] = velocity;
                recentVelocityCount = std::min (recentVelocityCount + 1, velocityDots);
            }
            else
            {
                noteLevels[(size_t) note] = 0.0f;
            }
        }
    }

    if (getHeight() < tallHeight)
        return changed;

    // The index moves before the write, so between ticks it names the newest sample and the one
    // after it is the oldest, which is where paintTracePaths starts. On a short page the history
    // stands still.
    traceWriteIndex = (traceWriteIndex + 1) % traceLength;
    const auto live = [] (const std::atomic<float>& v)
    {
        // Relaxed order is enough, since each value is drawn on its own and nothing else is read
        // on the strength of it.
        const float value = v.load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : 0.0f;
    };
    // The order must match traceLabels. paintTracePaths also relies on it, drawing trace 0 around
    // a centre line and colouring the first three differently from the four controllers.
    const float samples[traceCount] = { live (processor.controllers.pitchBendValue), live (processor.controllers.modWheel),
                                        live (processor.controllers.aftertouch), controllerValues[0], controllerValues[1],
                                        controllerValues[2], controllerValues[3] };
    for (int t = 0; t < traceCount; ++t)
        traceHistory[(size_t) t][(size_t) traceWriteIndex] = samples[t];
    return true;
}

//==============================================================================
void MidiRoutingPage::paintContent (juce::Graphics& g)
{
    const auto& p = palette::get();
    // Turns a parameter value into a whole number for the key, in steps of a millionth: 0.5
    // becomes 500000.
    const auto bits = [] (float v) { return (juce::uint32) juce::roundToInt (clampUnit (v) * 1.0e6f); };
    const auto valueOf = [this] (const char* id)
    {
        auto* parameter = state.getParameter (id);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    };
    // What the still layer is drawn from: the colours and the response.
    const CachedLayer::Key key { p.accentCool.getARGB(), p.accentDefault.getARGB(), p.textSecondary.getARGB(), p.outline.getARGB(),
                                 p.graphBackground.getARGB(), p.wellLight.getARGB(), palette::mutedInk().getARGB(),
                                 bits (valueOf ("velocity-curve")), bits (valueOf ("vel-floor")), bits (valueOf ("vel-fixed")) };
    // Goes first because the keys, traces, LEDs and dots are drawn over its wells and graph.
    // Anything that moves with tick belongs in the calls below, not in paintStill.
    stillLayer.draw (g, getLocalBounds().toFloat(), key, [this] (juce::Graphics& layer) { paintStill (layer); });

    paintKeys (g);
    paintTracePaths (g);
    paintLeds (g);
    paintVelocityDots (g);
}

void MidiRoutingPage::paintStill (juce::Graphics& g)
{
    const auto& p = palette::get();
    paintSection (g, controllerArea, "CONTROLLERS", 0.0f, true);
    paintSection (g, velocityArea, "VELOCITY", 0.0f, true);
    if (! inputArea.isEmpty())
    {
        paintSection (g, inputArea, "INPUT", 0.0f, true);
        if (! keyboardArea.isEmpty())
            paintGridWell (g, keyboardArea, 1, 1);
        paintTraceWell (g);
    }

    g.setColour (p.outline.withAlpha (juce::jlimit (0.0f, 1.0f, p.routingShade)));
    g.fillRect (juce::Rectangle<float> (controllerArea.getX() + 10.0f, (float) juce::roundToInt (dividerY),
                                        controllerArea.getWidth() - 20.0f, 1.0f));

    g.setFont (fonts::forRole (fonts::Control));
    for (int n = 0; n < 4; ++n)
    {
        g.setColour (p.accentCool);
        g.drawText ("CC " + juce::String (n + 1), controllerCaptionAreas[(size_t) n], juce::Justification::centredLeft, false);
        if (! controllerMeterAreas[(size_t) n].isEmpty())
            draw::well (g, controllerMeterAreas[(size_t) n], std::max (p.smallCorner, p.chipCorner));
    }

    g.setColour (p.textSecondary);
    for (size_t i = 0; i < 3; ++i)
        g.drawText (assignmentCaptions[i].toUpperCase(), assignmentCaptionAreas[i], juce::Justification::centredLeft, false);

    paintVelocityGraph (g);
}

void MidiRoutingPage::paintKeys (juce::Graphics& g)
{
    if (keyboardArea.isEmpty())
        return;
    const auto& p = palette::get();
    const auto inner = keyboardArea.reduced (4.0f, 3.0f);
    // The keyboard is divided into 50 equal white keys, and the loop below stops at that count so
    // as not to run past the right edge.
    const float kw = inner.getWidth() / 50.0f;
    const float corner = p.smallCorner;

    std::array<float, 128> whiteX {};
    int white = 0;
    for (int note = lowestKey; note <= highestKey && white < 50; ++note)
    {
        if (isBlackKey (note))
            continue;
        const float x = inner.getX() + (float) white * kw;
        whiteX[(size_t) note] = x;
        const float level = noteLevels[(size_t) note];
        // The offset keeps soft notes visible: a level of 0.05 gives an alpha of about 0.38, and
        // full velocity gives 1.
        g.setColour (level > 0.0f ? p.accentDefault.withAlpha (clampUnit (level * 0.65f + 0.35f))
                                  : juce::Colours::white.withAlpha ((juce::uint8) 41));
        g.fillRoundedRectangle (x + 0.5f, inner.getY(), std::max (kw - 1.0f, 0.0f), inner.getHeight(), corner);
        ++white;
    }
    // Black keys need a second pass, since they overlap the white keys on both sides and must be
    // painted over them.
    for (int note = lowestKey + 1; note <= highestKey; ++note)
    {
        if (! isBlackKey (note))
            continue;
        const float level = noteLevels[(size_t) note];
        g.setColour (level > 0.0f ? p.accentDefault.withAlpha (clampUnit (level * 0.55f + 0.45f)) : palette::wellColour());
        // The note below a black key is white, so the first pass has stored its x. The key spans
        // 0.62 to 1.38 white widths from there, which centres it on the boundary between two white
        // keys.
        g.fillRoundedRectangle (whiteX[(size_t) note - 1] + 0.62f * kw, inner.getY(), 0.76f * kw, 0.6f * inner.getHeight(), corner);
    }
}

void MidiRoutingPage::paintTraceWell (juce::Graphics& g)
{
    if (traceArea.isEmpty())
        return;
    paintGridWell (g, traceArea, 1, traceCount);
    // paintTracePaths works out the same row height, left edge and label width for itself. A
    // change to one must be made in the other, or the traces will no longer line up with their
    // labels.
    const float rh = traceArea.getHeight() / (float) traceCount;
    const float ph = std::max (rh - 4.0f, 0.0f);
    const float tx = traceArea.getX() + 6.0f;
    const float lbl = std::min (std::max (traceArea.getWidth() - 12.0f, 0.0f), 62.0f);
    g.setFont (fonts::forRole (fonts::Caption));
    g.setColour (palette::mutedInk().withAlpha ((juce::uint8) 204));
    for (int k = 0; k < traceCount; ++k)
        g.drawText (traceLabels[k], juce::Rectangle<float> (tx, traceArea.getY() + (float) k * rh + 2.0f, lbl, ph),
                    juce::Justification::centredLeft, false);
}

void MidiRoutingPage::paintTracePaths (juce::Graphics& g)
{
    if (traceArea.isEmpty())
        return;
    const auto& p = palette::get();
    const float rh = traceArea.getHeight() / (float) traceCount;
    const float ph = std::max (rh - 4.0f, 0.0f);
    const float tx = traceArea.getX() + 6.0f;
    const float tw = std::max (traceArea.getWidth() - 12.0f, 0.0f);
    const float lbl = std::min (tw, 62.0f);

    for (int k = 0; k < traceCount; ++k)
    {
        const float top = traceArea.getY() + (float) k * rh + 2.0f;
        juce::Path trace;
        for (int i = 0; i < traceLength; ++i)
        {
            // Walks the ring from oldest to newest, so the last step lands on traceWriteIndex and
            // the newest sample is at the right edge.
            const float v = traceHistory[(size_t) k][(size_t) ((traceWriteIndex + 1 + i) % traceLength)];
            const float px = tx + lbl + (float) i * (tw - lbl) / (float) (traceLength - 1);
            // Trace 0 is signed: 0 lies in the middle of the row, 1 at the top and -1 at the
            // bottom. The others rise from the bottom, 0 to 1.
            const float py = k == 0 ? top + ph / 2.0f - juce::jlimit (-1.0f, 1.0f, v) * ph / 2.0f
                                    : top + ph - juce::jlimit (0.0f, 1.0f, v) * ph;
            if (i == 0)
                trace.startNewSubPath (px, py);
            else
                trace.lineTo (px, py);
        }
        g.setColour ((k < 3 ? p.accentDefault : p.accentCool).withAlpha ((juce::uint8) 230));
        g.strokePath (trace, juce::PathStrokeType (1.25f));
    }
}

void MidiRoutingPage::paintLeds (juce::Graphics& g)
{
    const auto& p = palette::get();
    for (int n = 0; n < 4; ++n)
    {
        const auto meter = controllerMeterAreas[(size_t) n];
        if (meter.isEmpty())
            continue;
        const float mw = std::max (meter.getWidth() - 8.0f, 0.0f);
        const int segments = segmentCount (meter.getWidth());
        const int lit = litSegments (controllerValues[(size_t) n], segments);
        // Centres the segments in the meter: at 54 wide, nine of them span 43 of the 46 available,
        // so the first starts 4 + 1.5 from the left edge.
        const float first = meter.getX() + 4.0f + (mw - (float) (5 * segments - 2)) / 2.0f;
        const float height = std::max (meter.getHeight() - 10.0f, 0.0f);
        for (int s = 0; s < segments; ++s)
        {
            g.setColour (s < lit ? p.accentCool.withAlpha ((juce::uint8) 230) : palette::brightInk().withAlpha ((juce::uint8) 31));
            g.fillRect (juce::Rectangle<float> (first + 5.0f * (float) s, meter.getY() + 5.0f, 3.0f, height));
        }
    }
}

// The curve and the dots both get their y here, which keeps the dots on the curve. The height is
// subtracted because y grows downwards.
float MidiRoutingPage::plotY (float velocity) const
{
    return velocityPlot.getBottom() - responseAt (velocity) * velocityPlot.getHeight();
}

void MidiRoutingPage::paintVelocityGraph (juce::Graphics& g)
{
    if (velocityPlot.isEmpty())
        return;
    const auto& p = palette::get();
    const auto plot = velocityPlot;
    paintGridWell (g, plot.expanded (8.0f, 6.0f), 1, 1);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 10));
    for (int i = 1; i <= 3; ++i)
    {
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (plot.getX() + plot.getWidth() * (float) i / 4.0f), plot.getY(),
                                            1.0f, plot.getHeight()));
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) juce::roundToInt (plot.getY() + plot.getHeight() * (float) i / 4.0f),
                                            plot.getWidth(), 1.0f));
    }
    g.setColour (p.outline.withAlpha ((juce::uint8) 89));
    // The diagonal is the response in which output equals input. The curve lies on it at curve 0.5
    // with floor 0 and fixed off.
    g.drawLine (plot.getX(), plot.getBottom(), plot.getRight(), plot.getY(), 1.0f);

    juce::Path curve;
    for (int i = 0; i <= 64; ++i)
    {
        const float v = (float) i / 64.0f;
        const juce::Point<float> point { plot.getX() + v * plot.getWidth(), plotY (v) };
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    // Works on a copy, so that the curve itself stays an open line while the fill is closed along
    // the bottom edge.
    juce::Path fill (curve);
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();
    paintFilledCurve (g, curve, fill, plot, p.accentDefault, 1.8f);

    g.setFont (fonts::forRole (fonts::Control));
    g.setColour (p.textSecondary);
    g.drawText ("FLOOR", floorCaptionArea, juce::Justification::centredLeft, false);
    g.drawText ("CURVE", curveCaptionArea, juce::Justification::centredLeft, false);
}

void MidiRoutingPage::paintVelocityDots (juce::Graphics& g)
{
    if (velocityPlot.isEmpty())
        return;
    // Runs from oldest to newest so that the latest, larger dot ends up on top.
    for (int k = recentVelocityCount - 1; k >= 0; --k)
    {
        const float v = clampUnit (recentVelocities[(size_t) k]);
        const float size = k == 0 ? 8.0f : 6.0f;
        // Older dots fade: the newest has an alpha of 0.95 and the one at index 6 has 0.6.
        g.setColour (palette::brightInk().withAlpha (juce::jlimit (0.0f, 1.0f, (1.0f - (float) k / 12.0f) * 0.7f + 0.25f)));
        g.fillEllipse (velocityPlot.getX() + v * velocityPlot.getWidth() - size / 2.0f, plotY (v) - size / 2.0f, size, size);
    }
}
} // namespace brevalon
