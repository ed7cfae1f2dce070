/*
 * Shows and edits a low and a high bound for each layer, either for keys or for velocity, as bars
 * on a shared axis from 0 to 1. The bounds live in the parameters and are read afresh for painting
 * and hit testing; just a drag keeps the values it began with. velocityMode decides which pair of
 * parameters both the drawing and the mouse code address. A press on a bar opens a change gesture
 * on both bounds, dragging writes inside it, and endDrag closes it. The frame callback compares
 * live voices and parameter values with the last state and repaints on a difference.
 */
#include "ui/pages/sources/ZoneEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragHandCursor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // The top strip is served first, then the footer, and the rows share what is left; rowBounds
    // and paint both follow this split.
    constexpr int topStrip = 24;
    constexpr int footerHeight = 13;
    constexpr int labelColumn = 52;
    constexpr int buttonWidth = 40;
    constexpr float fadeSeconds = 0.18f;

    // lowId and highId spell these suffixes out again. The two places have to agree, or the lookup
    // finds no parameter and the row falls back to the full range.
    const char* const zoneSuffixes[] = { "-key-low", "-key-high", "-vel-low", "-vel-high" };

    float unit (float v)
    {
        return juce::jlimit (0.0f, 1.0f, v);
    }

    // The order here is the order of the rows from top to bottom. The id is the stem of the
    // parameter ids and also picks the colour in layerColour, while the name is just drawn.
    std::array<ZoneEditor::Layer, ZoneEditor::layerCount> layerTable()
    {
        return { { { "osc1", "OSC 1" },
                   { "osc2", "OSC 2" },
                   { "osc3", "OSC 3" },
                   { "noise", "NOISE 1" },
                   { "noise2", "NOISE 2" },
                   { "noise3", "NOISE 3" },
                   { "sub", "SUB" } } };
    }

    // position lies on the 0 to 1 axis of the bars, and a major tick is drawn wider and stronger.
    struct Tick
    {
        float position;
        juce::String label;
        bool major;
    };

    // Key mode marks each C from note 12, C0, to note 120, C9; note 60 gives 60 / 127 = 0.472 and
    // the label C4. The ends of the axis are left out because paint labels them itself.
    std::vector<Tick> ticksFor (bool velocityMode)
    {
        std::vector<Tick> ticks;
        if (velocityMode)
        {
            for (const int v : { 25, 50, 75 })
                ticks.push_back ({ (float) v / 100.0f, juce::String (v), v == 50 });
        }
        else
        {
            for (int note = 12; note <= 120; note += 12)
                ticks.push_back ({ (float) note / 127.0f, "C" + juce::String (note / 12 - 1), note == 60 });
        }
        return ticks;
    }

    // Null is passed over here and in the helpers below, so callers can hand on the result of
    // parameterFor without a check.
    void beginGesture (juce::RangedAudioParameter* parameter)
    {
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    }

    void endGesture (juce::RangedAudioParameter* parameter)
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
    }

    // Sets a value inside a gesture already begun; nothing when it is the current one.
    void setInGesture (juce::RangedAudioParameter* parameter, float value)
    {
        if (parameter != nullptr && parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
    }

    // A change that is a gesture of its own; nothing when the value is the current one.
    void setAsCompleteGesture (juce::RangedAudioParameter* parameter, float value)
    {
        if (parameter == nullptr || parameter->getValue() == value)
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
} // namespace

ZoneEditor::ZoneEditor (BrevalonProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : processor (owner), tree (state), layers (layerTable())
{
    start();
    // An id the tree does not know is left out of the map. Its bound then reads as the fallback,
    // and edits to it do nothing.
    for (const auto& id : zoneParameterIds())
        if (auto* parameter = tree.getParameter (id))
        {
            parameters[id] = parameter;
            drawnValues.add (tree, id);
        }
    // The switches are watched because they dim a row, but they stay out of parameters, since this
    // editor does not change them.
    for (const auto& id : layerSwitchIds())
        drawnValues.add (tree, id);
}

ZoneEditor::~ZoneEditor()
{
    // The timer stops first so that no further callback runs into the teardown. Closing the drag
    // then keeps the host from being left with a gesture that was begun and never ended.
    stopTimer();
    endDrag();
}

juce::StringArray ZoneEditor::zoneParameterIds()
{
    juce::StringArray ids;
    for (const auto& layer : layerTable())
        for (const char* suffix : zoneSuffixes)
            ids.add (layer.id + suffix);
    return ids;
}

juce::StringArray ZoneEditor::layerSwitchIds()
{
    juce::StringArray ids;
    for (const auto& layer : layerTable())
        ids.add (layer.id + "-on");
    return ids;
}

// Names the ids the constructor found in the tree, so the list can be shorter than
// zoneParameterIds.
juce::StringArray ZoneEditor::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const auto& [id, parameter] : parameters)
        ids.add (id);
    return ids;
}

//==============================================================================
juce::Rectangle<int> ZoneEditor::rowBounds (int layer) const
{
    // In a component too low for everything, the strip takes its height first, the footer gets the
    // remainder, and the rows shrink to nothing without a negative height.
    const int h = getHeight();
    const int top = std::min (h, topStrip);
    const int footer = std::min (h - top, footerHeight);
    const int rows = h - top - footer;
    // Multiplying before dividing spreads the rounding over the rows, and each bottom equals the
    // next top. With 100 units for 7 rows the borders fall at 14, 28, 42 and 57, so some rows are
    // one unit higher and no gap opens.
    const int y0 = top + layer * rows / layerCount;
    const int y1 = top + (layer + 1) * rows / layerCount;
    return { 0, y0, getWidth(), y1 - y0 };
}

juce::Rectangle<int> ZoneEditor::trackBounds() const
{
    const int w = getWidth();
    // The label column and a margin of 4 on each side come off the width: 300 gives a track from x
    // 56 with width 240. It runs over the full height, since callers need its horizontal extent.
    return { std::min (w, labelColumn) + 4, 0, std::max (w - std::min (w, labelColumn) - 8, 0), getHeight() };
}

juce::Rectangle<int> ZoneEditor::barBounds (int layer) const
{
    const auto row = rowBounds (layer);
    const auto track = trackBounds();
    return { track.getX(), row.getY() + 2, track.getWidth(), std::max (row.getHeight() - 4, 0) };
}

juce::Rectangle<int> ZoneEditor::modeButtonBounds (int button) const
{
    const int right = std::max (getWidth() - 4, 0);
    const int height = std::max (std::min (getHeight(), topStrip) - 2, 0);
    // The offsets differ by exactly buttonWidth, so the buttons touch: at width 300 they cover 218
    // to 258 and 258 to 298.
    return { right - (button == 0 ? 78 : 38), 1, buttonWidth, height };
}

// Turns an x coordinate into a parameter value. Points beyond the track are held at 0 or 1, so a
// drag may leave the bar and still reach its ends.
float ZoneEditor::positionAt (float x) const
{
    const auto track = trackBounds();
    if (track.getWidth() == 0)
        return 0.0f;
    return unit ((x - (float) track.getX()) / (float) track.getWidth());
}

int ZoneEditor::buttonAt (juce::Point<float> p) const
{
    for (int b = 0; b < 2; ++b)
    {
        const auto box = modeButtonBounds (b);
        // The left edge counts and the right one does not, so the shared border belongs to one
        // button.
        if (p.x >= (float) box.getX() && p.x < (float) (box.getX() + buttonWidth) && p.y >= 1.0f
            && p.y <= (float) box.getHeight())
            return b;
    }
    return -1;
}

juce::Rectangle<int> ZoneEditor::buttonsArea() const
{
    return modeButtonBounds (0).getUnion (modeButtonBounds (1));
}

// Finds the row first and then the part of its bar. A point in a row but off the bar, such as on
// the label, still reports the layer; that is enough for hovering and for the double click, while
// mouseDown also asks for a part.
ZoneEditor::Hit ZoneEditor::zoneAt (juce::Point<float> p) const
{
    if (p.x < 0.0f || p.x >= (float) getWidth())
        return {};
    Hit hit;
    for (int i = 0; i < layerCount; ++i)
    {
        const auto row = rowBounds (i);
        if (p.y >= (float) row.getY() && p.y < (float) row.getBottom())
        {
            hit.layer = i;
            break;
        }
    }
    if (hit.layer < 0)
        return {};

    const auto track = trackBounds();
    const float lowX = (float) track.getX() + (float) juce::roundToInt ((float) track.getWidth() * lowOf (hit.layer));
    const float highX = (float) track.getX() + (float) juce::roundToInt ((float) track.getWidth() * highOf (hit.layer));
    const float toLow = std::abs (p.x - lowX), toHigh = std::abs (p.x - highX);
    // An edge can be grabbed from less than 7 units on either side, inside or outside the range.
    // Edges are tested before the body, and the nearer one wins.
    if (toLow < 7.0f || toHigh < 7.0f)
        hit.part = toHigh < toLow ? Part::highEdge : Part::lowEdge;
    else if (lowX < p.x && p.x < highX)
        hit.part = Part::body;
    return hit;
}

//==============================================================================
juce::String ZoneEditor::lowId (int layer) const
{
    return layers[(size_t) layer].id + (velocityMode ? "-vel-low" : "-key-low");
}

juce::String ZoneEditor::highId (int layer) const
{
    return layers[(size_t) layer].id + (velocityMode ? "-vel-high" : "-key-high");
}

juce::RangedAudioParameter* ZoneEditor::parameterFor (const juce::String& id) const
{
    const auto found = parameters.find (id);
    return found != parameters.end() ? found->second : nullptr;
}

float ZoneEditor::currentValue (const juce::String& id, float fallback) const
{
    const auto* parameter = parameterFor (id);
    return parameter != nullptr ? parameter->getValue() : fallback;
}

// The fallbacks 0 here and 1 in highOf make a layer without parameters appear with the full range.
float ZoneEditor::lowOf (int layer) const
{
    return currentValue (lowId (layer), 0.0f);
}

float ZoneEditor::highOf (int layer) const
{
    return currentValue (highId (layer), 1.0f);
}

// A layer without a switch counts as sounding.
bool ZoneEditor::layerSounds (int layer) const
{
    const auto* on = tree.getParameter (layers[(size_t) layer].id + "-on");
    return on == nullptr || on->getValue() > 0.5f;
}

// The same value reads differently by mode: 0.5 is 50 for velocity, and for keys it is the name of
// note 64, from 63.5 rounded.
juce::String ZoneEditor::valueText (float value) const
{
    if (velocityMode)
        return juce::String (juce::roundToInt (unit (value) * 100.0f));
    return midiNoteName (juce::roundToInt (unit (value) * 127.0f));
}

// Writes the distinct positions of the live voices to marks, which must have room for maximum
// entries, and returns how many there are. The order is that of the voices, not of the values.
int ZoneEditor::collectLiveMarks (float* marks, int maximum) const
{
    const auto& display = processor.display;
    // The count and the values are separate relaxed loads and may stem from different moments. The
    // clamp keeps the index within the voices read here whatever the count says.
    const int voices = std::clamp ((int) display.count.load (std::memory_order_relaxed), 0, maxLiveMarks);
    int count = 0;
    for (int v = 0; v < voices && count < maximum; ++v)
    {
        const auto& source = velocityMode ? display.velocities[(size_t) v] : display.keys[(size_t) v];
        const float value = source.load (std::memory_order_relaxed);
        if (! std::isfinite (value))
            continue;
        const float mark = unit (value);
        // Voices at the same place share one mark, so overlapping translucent lines do not grow
        // brighter. The tolerance of 0.0001 is far below one note step, 1 / 127 or about 0.0079.
        if (std::none_of (marks, marks + count, [mark] (float m) { return std::abs (m - mark) <= 1.0e-4f; }))
            marks[count++] = mark;
    }
    return count;
}

//==============================================================================
void ZoneEditor::mouseMove (const juce::MouseEvent& e)
{
    const int button = buttonAt (e.position);
    if (button != hoverButton)
    {
        hoverButton = button;
        repaint (buttonsArea());
    }

    const auto hit = zoneAt (e.position);
    // The buttons win over the rows when the cursor is chosen.
    if (button >= 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (hit.part == Part::lowEdge || hit.part == Part::highEdge)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (hit.part == Part::body)
        setMouseCursor (draggingHandCursor());
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    // The whole component is repainted, because the handles may leave one row and appear in
    // another.
    if (hit.layer != hoverLayer || hit.part != hoverPart)
    {
        hoverLayer = hit.layer;
        hoverPart = hit.part;
        repaint();
    }
}

void ZoneEditor::mouseExit (const juce::MouseEvent&)
{
    if (hoverButton >= 0)
    {
        hoverButton = -1;
        repaint (buttonsArea());
    }
    if (hoverLayer >= 0)
    {
        hoverLayer = -1;
        hoverPart = Part::none;
        repaint();
    }
}

void ZoneEditor::mouseDown (const juce::MouseEvent& e)
{
    const int button = buttonAt (e.position);
    if (button >= 0)
    {
        const bool velocity = button == 1;
        if (velocity != velocityMode)
        {
            // Set up before velocityMode flips, while the rows still show the old mode. The area
            // starts below the top strip, so the buttons are not part of it.
            const ease::StillCapture still (*this, { 0, topStrip, getWidth(), std::max (getHeight() - topStrip, 0) },
                                            fadeSeconds);
            velocityMode = velocity;
            repaint();
        }
        return;
    }

    const auto hit = zoneAt (e.position);
    if (hit.layer < 0 || hit.part == Part::none)
        return;
    // A drag that is still open is closed before new gestures begin, so each begin keeps its
    // matching end.
    endDrag();
    dragLayer = hit.layer;
    dragPart = hit.part;
    // The value under the pointer, not the edge itself: a body drag moves by the distance from
    // here, so the bar does not jump to the pointer.
    grabValue = positionAt (e.position.x);
    dragStartLow = lowOf (hit.layer);
    dragStartHigh = highOf (hit.layer);
    // Both bounds get a gesture even if one edge is dragged. endDrag can then close both without
    // knowing which part was held.
    beginGesture (parameterFor (lowId (dragLayer)));
    beginGesture (parameterFor (highId (dragLayer)));
    repaint();
}

void ZoneEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragLayer < 0)
        return;
    auto* low = parameterFor (lowId (dragLayer));
    auto* high = parameterFor (highId (dragLayer));
    const float f = positionAt (e.position.x);

    if (dragPart == Part::lowEdge)
    {
        // The low edge stops at the high one: with high at 0.6, a pointer at 0.7 sets 0.6. The
        // high edge is held in the same way below.
        setInGesture (low, unit (std::min (highOf (dragLayer), f)));
    }
    else if (dragPart == Part::highEdge)
    {
        setInGesture (high, unit (std::max (lowOf (dragLayer), f)));
    }
    else if (dragPart == Part::body)
    {
        // The shift is limited so that neither end leaves the axis, which keeps the width of the
        // range. From 0.2 to 0.5 it may go from -0.2 to 0.5, so a pull of 0.7 ends at 0.7 to 1.0.
        // It starts from the values at the press, so rounding does not add up over many moves.
        const float u = juce::jlimit (-dragStartLow, 1.0f - dragStartHigh, f - grabValue);
        setInGesture (low, unit (dragStartLow + u));
        setInGesture (high, unit (dragStartHigh + u));
    }
    drawnValues.changed();
    repaint();
}

void ZoneEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragLayer < 0)
        return;
    endDrag();
    repaint();
}

void ZoneEditor::endDrag()
{
    // Makes a second call harmless, which the destructor, mouseDown and mouseDoubleClick rely on.
    // The layer is cleared last, because the ids of the open gestures are built from it.
    if (dragLayer < 0)
        return;
    endGesture (parameterFor (lowId (dragLayer)));
    endGesture (parameterFor (highId (dragLayer)));
    dragLayer = -1;
    dragPart = Part::none;
}

void ZoneEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Anywhere in the row will do, the label included. The reset touches the pair of the current
    // mode and leaves the other pair as it is.
    const auto hit = zoneAt (e.position);
    if (hit.layer < 0)
        return;
    // JUCE sends the double click after the second release, so no drag is open
    // here; should one be, it closes first and the reset stays a gesture of its own.
    endDrag();
    setAsCompleteGesture (parameterFor (lowId (hit.layer)), 0.0f);
    setAsCompleteGesture (parameterFor (highId (hit.layer)), 1.0f);
    drawnValues.changed();
    repaint();
}

//==============================================================================
void ZoneEditor::onFrame()
{
    if (isShowing())
        followLiveVoices();
}

// Updates the last note and repaints if the marks, that note or a watched parameter have changed;
// the result tells whether it did.
bool ZoneEditor::followLiveVoices()
{
    std::array<float, maxLiveMarks> marks {};
    const int count = collectLiveMarks (marks.data(), maxLiveMarks);
    // Each mark is weighted by its place, so a change of order counts too: 0.2 and 0.6 give 2 +
    // 0.2 + 1.2 = 3.4, and the reverse gives 3.0.
    double sum = count;
    for (int i = 0; i < count; ++i)
        sum += (double) (i + 1) * (double) marks[(size_t) i];

    // The notes of the live voices; the last one not held before is the last note.
    std::array<int, maxLiveMarks> notes {};
    int noteCount = 0;
    const auto& display = processor.display;
    const int voices = std::clamp ((int) display.count.load (std::memory_order_relaxed), 0, maxLiveMarks);
    for (int v = 0; v < voices; ++v)
    {
        // Keys are read in both modes, because the last note is shown in velocity mode as well.
        const float key = display.keys[(size_t) v].load (std::memory_order_relaxed);
        if (! std::isfinite (key))
            continue;
        const int note = juce::jlimit (0, 127, juce::roundToInt (key * 127.0f));
        if (std::find (notes.begin(), notes.begin() + noteCount, note) == notes.begin() + noteCount)
            notes[(size_t) noteCount++] = note;
    }
    // Compared with the previous set before that is overwritten. If several notes are new at once,
    // the last in voice order stands; if none is, lastNote keeps its value even after all voices
    // have ended.
    for (int i = 0; i < noteCount; ++i)
        if (std::find (liveNotes.begin(), liveNotes.begin() + liveNoteCount, notes[(size_t) i])
            == liveNotes.begin() + liveNoteCount)
            lastNote = notes[(size_t) i];
    liveNotes = notes;
    liveNoteCount = noteCount;

    const bool valuesMoved = drawnValues.changed();
    const double checksum = (double) lastNote * 1000.0 + sum;
    // liveChecksum is left alone after a small difference, so slow drifts add up and are noticed
    // once they reach 0.0005 in total.
    const bool liveMoved = std::abs (checksum - liveChecksum) >= 0.0005;
    if (liveMoved)
        liveChecksum = checksum;
    if (! liveMoved && ! valuesMoved)
        return false;
    repaint();
    return true;
}

//==============================================================================
juce::Colour ZoneEditor::layerColour (int layer) const
{
    const auto& p = palette::get();
    const auto& id = layers[(size_t) layer].id;
    // The prefix covers all oscillators; what is neither one of them nor the sub is a noise layer
    // and takes one of the last two colours.
    if (id.startsWith ("osc"))
        return accentFor (this);
    if (id == "sub")
        return p.modulation;
    if (palette::isPresent (p.inkOverride))
        return p.secondInkOverride;
    return darken (p.traceLight, 0.8333333f);
}

void ZoneEditor::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const int w = getWidth(), h = getHeight();
    const auto ink = palette::brightInk();
    const auto dimInk = palette::mutedInk();
    const auto controlFont = fonts::forRole (fonts::Control);
    const auto captionFont = fonts::forRole (fonts::Caption);
    const auto track = trackBounds();
    const float trackX = (float) track.getX(), trackW = (float) track.getWidth();
    // Maps an axis value to x without rounding, for bars, ticks, marks and labels alike, so that
    // they line up.
    const auto xAt = [=] (float v) { return trackX + trackW * v; };

    // The last note played, and the mode switch.
    if (lastNote >= 0)
    {
        g.setFont (controlFont);
        g.setColour (ink.withAlpha (0.85f));
        g.drawText (toCaps (midiNoteName (lastNote)), juce::Rectangle<int> (4, 0, std::max (w - 4, 0), std::min (h, topStrip)),
                    juce::Justification::centredLeft, false);
    }
    draw::segmentRow (g, { { "KEY", modeButtonBounds (0) }, { "VEL", modeButtonBounds (1) } }, velocityMode ? 1 : 0,
                      hoverButton, fonts::tab(), accentFor (this), this);

    const auto ticks = ticksFor (velocityMode);
    // A drag wins over hovering, so the held row keeps its handles and values when the pointer
    // strays over another row or out of the component.
    const int activeLayer = dragLayer >= 0 ? dragLayer : hoverLayer;
    const Part activePart = dragLayer >= 0 ? dragPart : hoverPart;

    for (int i = 0; i < layerCount; ++i)
    {
        // A layer that is switched off is still drawn and can still be edited, but its label,
        // ticks and bar are weakened.
        const float a = layerSounds (i) ? 1.0f : 0.4f;
        const auto colour = layerColour (i);
        const auto row = rowBounds (i);
        const auto bar = barBounds (i).toFloat();
        const float barTop = bar.getY(), barH = bar.getHeight();

        g.setFont (controlFont);
        g.setColour (dimInk.withAlpha (a));
        g.drawText (toCaps (layers[(size_t) i].name), juce::Rectangle<int> (0, row.getY(), 46, row.getHeight()),
                    juce::Justification::centredRight, false);

        draw::fieldBackdrop (g, bar, p.controlCorner);
        for (const auto& tick : ticks)
        {
            g.setColour (p.outline.withAlpha ((tick.major ? 0.75f : 0.35f) * a));
            g.fillRect (juce::Rectangle<float> (xAt (tick.position), barTop + 1.0f, tick.major ? 1.4f : 1.0f, barH - 2.0f));
        }

        const float low = lowOf (i), high = highOf (i);
        const float lx = xAt (unit (low)), hx = xAt (unit (high));
        if (lx < hx)
        {
            // A range that limits nothing is drawn fainter, so restricted layers stand out. The
            // fill runs from 0.625 at the top to 0.375 at the bottom, or from 0.275 to 0.165 for a
            // full range.
            const bool full = low <= 0.001f && high >= 0.999f;
            const float r = full ? 0.22f : 0.5f;
            const juce::Rectangle<float> range (lx, barTop + 1.0f, hx - lx, barH - 2.0f);
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (r * a * 1.25f), { 0.0f, barTop + 1.0f },
                                                     colour.withAlpha (r * a * 0.75f),
                                                     { 0.0f, barTop + barH - 1.0f }, false));
            g.fillRoundedRectangle (range, p.smallCorner);
            g.setColour (colour.withAlpha ((full ? 0.35f : 0.9f) * a));
            g.drawRoundedRectangle ({ lx + 0.5f, barTop + 1.5f, std::max (hx - lx - 1.0f, 0.0f), std::max (barH - 3.0f, 0.0f) },
                                    p.smallCorner, 1.0f);
        }

        if (i == activeLayer)
        {
            const bool lowActive = activePart == Part::lowEdge, highActive = activePart == Part::highEdge;
            // The handles grow inwards from their edges, so a wider active handle does not shift
            // the bound it marks.
            const float lowWidth = lowActive ? 3.0f : 2.0f, highWidth = highActive ? 3.0f : 2.0f;
            g.setColour (lowActive ? ink : colour);
            g.fillRect (juce::Rectangle<float> (lx, barTop + 1.0f, lowWidth, barH - 2.0f));
            g.setColour (highActive ? ink : colour);
            g.fillRect (juce::Rectangle<float> (hx - highWidth, barTop + 1.0f, highWidth, barH - 2.0f));

            g.setFont (controlFont);
            g.setColour (ink.withAlpha ((juce::uint8) 217));
            const float y = barTop + 1.0f, boxH = barH - 2.0f;
            // From 78 units on, both values stand inside the bar, each against its own edge. In a
            // narrower range they would collide, so they move outside, low to the left and high to
            // the right.
            if (hx - lx >= 78.0f)
            {
                g.drawText (toCaps (valueText (low)), juce::Rectangle<float> (lx + 4.0f, y, 36.0f, boxH),
                            juce::Justification::centredLeft, false);
                g.drawText (toCaps (valueText (high)), juce::Rectangle<float> (hx - 40.0f, y, 36.0f, boxH),
                            juce::Justification::centredRight, false);
            }
            else
            {
                g.drawText (toCaps (valueText (low)), juce::Rectangle<float> (lx - 40.0f, y, 36.0f, boxH),
                            juce::Justification::centredRight, false);
                g.drawText (toCaps (valueText (high)), juce::Rectangle<float> (hx + 4.0f, y, 36.0f, boxH),
                            juce::Justification::centredLeft, false);
            }
        }

        // Low at or above high leaves no range and no bar above, so the row says so in words.
        if (lx >= hx)
        {
            g.setFont (captionFont);
            g.setColour (dimInk.withAlpha (0.7f * a));
            g.drawText (toCaps ("silent"), bar, juce::Justification::centred, false);
        }
    }

    // The voices sounding, across every row.
    const int top = std::min (h, topStrip);
    // The same split as in rowBounds, so the lines end where the last row does and their feet
    // stand in the footer.
    const int footer = std::min (h - top, footerHeight);
    const float rowsH = (float) (h - top - footer);
    std::array<float, maxLiveMarks> marks {};
    const int markCount = collectLiveMarks (marks.data(), maxLiveMarks);
    g.setColour (ink.withAlpha ((juce::uint8) 191));
    for (int m = 0; m < markCount; ++m)
    {
        const float x = xAt (marks[(size_t) m]);
        // Half a unit to the left centres the line on the value; the foot below is three units
        // wide around the same centre.
        g.fillRect (juce::Rectangle<float> (x - 0.5f, (float) top, 1.0f, rowsH));
        g.fillRect (juce::Rectangle<float> (x - 1.5f, (float) top + rowsH, 3.0f, 3.0f));
    }

    // The footer: the tick labels and the ends of the range.
    const float fh = (float) std::min (h, footerHeight);
    const float fy = (float) h - fh;
    g.setFont (captionFont);
    for (const auto& tick : ticks)
    {
        g.setColour (ink.withAlpha (tick.major ? 0.55f : 0.32f));
        // Each label has a box 32 wide centred on its tick, so the text stays under the line at
        // any component width.
        g.drawText (toCaps (tick.label), juce::Rectangle<float> (xAt (tick.position) - 16.0f, fy, 32.0f, fh),
                    juce::Justification::centred, false);
    }
    g.setColour (ink.withAlpha ((juce::uint8) 82));
    // The fixed texts name the ends of the axis: 0 and 100 for velocity, and notes 0 and 127, C-1
    // and G9, for keys.
    g.drawText (velocityMode ? "0" : "C-1", juce::Rectangle<float> (trackX, fy, 32.0f, fh), juce::Justification::centredLeft,
                false);
    g.drawText (velocityMode ? "100" : "G9", juce::Rectangle<float> (trackX + trackW - 32.0f, fy, 32.0f, fh),
                juce::Justification::centredRight, false);
}
} // namespace brevalon
