/*
 * Small self-painted chips and buttons: an editable tempo, a preset label with step buttons, a
 * load graph, a level meter, a star rating and glyph buttons. The tempo, load and meter chips read
 * the processor in timer callbacks, keep what they show in their own members and ask for a repaint
 * from there. User actions leave either as parameter gestures, as for the tempo, or through
 * callbacks such as onStep, onClick and onRate, which the owner has to set. Most of the chips
 * share one box shape and a state number, 0 for idle, 1 for hovered and 2 for pressed or being
 * edited.
 */
#include "ui/controls/HeaderChips.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The half pixel inset puts a one pixel outline onto whole pixels instead of blurring it over
    // two. The size stops at 0 for a component that has no area yet.
    juce::Rectangle<float> chipBox (const juce::Component& c)
    {
        return { 0.5f, 0.5f, std::max ((float) c.getWidth() - 1.0f, 0.0f), std::max ((float) c.getHeight() - 1.0f, 0.0f) };
    }

    // Takes a value from 0 to 1. The begin and end calls tell the host that this is one complete
    // edit, so they have to stay paired around the change.
    void setNormalised (juce::RangedAudioParameter* parameter, float value)
    {
        if (parameter == nullptr)
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
} // namespace

int chipWidthFor (const juce::String& text)
{
    return (int) std::ceil (stringWidth (fonts::forRole (fonts::Chip), text)) + 16;
}

// Maps -48 to 0 dB onto 0 to 1. A peak of 0.1 is -20 dB, which gives 28 / 48 = 0.58, and peaks
// above full scale stay at 1. The negated comparison also sends a NaN to 0, and it keeps the
// logarithm away from zero.
float meterPosition (float peak)
{
    if (! (peak > 0.0f))
        return 0.0f;
    const float db = std::max (20.0f * std::log10 (peak), -48.0f);
    return juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f);
}

juce::Colour meterColour (float position)
{
    const juce::Colour green (0xff3ddc84), lime (0xffb8e04a), orange (0xffffb343), red (0xffff3b30);
    if (position < 0.7f)
        return green.interpolatedWith (lime, position / 0.7f);
    if (position < 0.86f)
        return lime.interpolatedWith (orange, (position - 0.7f) / 0.16f);
    return orange.interpolatedWith (red, (position - 0.86f) / 0.14f);
}

//==============================================================================
TempoChip::TempoChip (BrevalonProcessor& owner)
    : processor (owner)
{
    // Added without being shown: the editor appears in beginEntry, and its visibility is what the
    // other methods test to know whether a tempo is being typed.
    addChildComponent (entry);
    fonts::setLabelFont (entry, 11.0f, true, 0.0f, 0);
    entry.setJustification (juce::Justification::centred);
    entry.setMultiLine (false);
    // Five characters are enough for the longest tempo with one decimal, such as 120.5. The filter
    // does not stop a second dot or a value out of range; endEntry clamps the number.
    entry.setInputRestrictions (5, "0123456789.");
    entry.setBorder ({});
    bindColour (entry, juce::TextEditor::backgroundColourId,
                [] { return palette::tinted (10, palette::get().cellBackground.darker (0.18f)); });
    for (int id : { (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightedTextColourId,
                    (int) juce::CaretComponent::caretColourId })
        bindColour (entry, id, [] { return palette::get().accentWarm; });
    bindColour (entry, juce::TextEditor::highlightColourId,
                [] { return palette::get().accentWarm.withAlpha ((juce::uint8) 64); });
    for (int id : { (int) juce::TextEditor::outlineColourId, (int) juce::TextEditor::focusedOutlineColourId })
        bindColour (entry, id, [] { return juce::Colours::transparentBlack; });
    // Return and a click elsewhere both commit, and Escape discards. More than one of these can
    // fire for one entry, which endEntry handles by ignoring calls once the editor is hidden.
    entry.onReturnKey = [this] { endEntry (true); };
    entry.onFocusLost = [this] { endEntry (true); };
    entry.onEscapeKey = [this] { endEntry (false); };

    const int fps = frameRate();
    // Polls at most 16 times a second, every 62 ms, or more slowly if the frame rate is lower. A
    // frame rate of 0 starts no timer and also avoids dividing by zero.
    if (fps > 0)
        startTimer (1000 / std::min (fps, 16));
}

TempoChip::~TempoChip()
{
    stopTimer();
}

juce::String TempoChip::tempoText (double bpm)
{
    const double t = std::round (bpm * 10.0) / 10.0;
    if (t == std::floor (t))
        return juce::String ((juce::int64) t);
    return juce::String (t, 1);
}

void TempoChip::timerCallback()
{
    // Rounded the same way as tempoText, so tempo jitter too small to change the text causes no
    // repaint.
    const double t = std::round (processor.currentTempo() * 10.0) / 10.0;
    if (t != shownTempo)
    {
        shownTempo = t;
        repaint();
    }
}

void TempoChip::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    draw::chipFill (g, chipBox (*this), 0, state);
    if (entry.isVisible())
        return;
    g.setColour (state == 2 ? p.accentWarm : (state == 1 ? p.textPrimary : p.textSecondary));
    g.setFont (fonts::forRole (fonts::Chip));
    g.drawText (("BPM " + tempoText (processor.currentTempo())).toUpperCase(), getLocalBounds(),
                juce::Justification::centred, true);
}

void TempoChip::resized()
{
    entry.setBounds (2, 2, std::max (getWidth() - 4, 0), std::max (getHeight() - 4, 0));
}

void TempoChip::mouseEnter (const juce::MouseEvent&)
{
    // While the editor is open the state stays at 2, whatever the pointer does. endEntry picks the
    // hover state again when it closes.
    if (! entry.isVisible())
        state = 1;
    repaint();
}

void TempoChip::mouseExit (const juce::MouseEvent&)
{
    if (! entry.isVisible())
        state = 0;
    repaint();
}

void TempoChip::mouseDown (const juce::MouseEvent&)
{
    beginEntry();
}

// Fills the editor before showing it and selects everything, so that typing replaces the old
// tempo. Focus is requested only when the editor is really on screen, as JUCE requires; a chip
// that is not showing still opens its editor, but without the keyboard.
void TempoChip::beginEntry()
{
    if (entry.isVisible())
        return;
    entry.setText (tempoText (processor.currentTempo()), false);
    entry.setVisible (true);
    if (entry.isShowing())
        entry.grabKeyboardFocus();
    entry.selectAll();
    state = 2;
    repaint();
}

juce::StringArray TempoChip::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const char* id : { "synth-tempo-on", "synth-tempo" })
        if (processor.parameters.getParameter (id) != nullptr)
            ids.add (id);
    return ids;
}

void TempoChip::endEntry (bool commit)
{
    if (! entry.isVisible())
        return;
    // Hidden first: the focus loss that hiding causes finds the entry closed.
    entry.setVisible (false);
    state = isMouseOver (true) ? 1 : 0;
    repaint();
    if (! commit)
        return;
    const auto text = entry.getText().trim();
    if (text.isEmpty())
        return;
    // Text that is not a number reads as 0 and so becomes 20, while empty text has already
    // returned without touching a parameter.
    const double bpm = juce::jlimit (20.0, 300.0, text.getDoubleValue());
    setNormalised (processor.parameters.getParameter ("synth-tempo-on"), 1.0f);
    // The inverse of a linear range from 20 to 300: 120 BPM is sent as 100 / 280 = 0.357. The
    // limits here, the clamp above and the parameter's own range have to change together, or the
    // host receives another tempo than the one typed.
    setNormalised (processor.parameters.getParameter ("synth-tempo"), (float) ((bpm - 20.0) / 280.0));
}

//==============================================================================
PresetChip::PresetChip()
{
    for (auto* b : { &previous, &next })
    {
        setFlag (*b, props::textOnly, true);
        setFlag (*b, props::accentOnHover, true);
        // The chip also listens to its two buttons, so that it repaints when the pointer enters or
        // leaves them. Their events therefore arrive in the chip's own mouse methods, and mouseUp
        // has to tell them apart.
        b->addMouseListener (this, false);
        addAndMakeVisible (*b);
    }
    previous.onClick = [this] { if (onStep != nullptr) onStep (-1); };
    next.onClick = [this] { if (onStep != nullptr) onStep (1); };
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetChip::resized()
{
    // The two buttons share up to 32 pixels that end 4 pixels before the right edge. At a width of
    // 200, previous covers 164 to 180 and next covers 180 to 196. paintInState keeps the same 32
    // pixels free of text.
    const int b = std::max (getWidth() - 8, 0);
    const int m = std::min (b, 32);
    const int half = std::min (m, 16);
    previous.setBounds (b - m + 4, 0, half, getHeight());
    next.setBounds (b + half - m + 4, 0, m - half, getHeight());
}

void PresetChip::setPresetName (juce::String name)
{
    presetName = std::move (name);
    repaint();
}

// Uses the first folder of the path: bank "A" with path "B/C/D" gives "A / B". A path without a
// slash is taken whole. Without a bank the path is ignored and labelText falls back to "PRESET".
void PresetChip::setOrigin (juce::String bank, juce::String path)
{
    const auto top = path.upToFirstOccurrenceOf ("/", false, false);
    if (bank.isEmpty())
        origin = {};
    else if (top.isEmpty())
        origin = bank;
    else
        origin = bank + " / " + top;
    repaint();
}

juce::String PresetChip::labelText() const
{
    return (origin.isNotEmpty() ? origin : juce::String ("PRESET")).toUpperCase();
}

void PresetChip::paint (juce::Graphics& g)
{
    paintInState (g, isMouseButtonDown (true) ? 2 : (isMouseOver (true) ? 1 : 0));
}

void PresetChip::paintInState (juce::Graphics& g, int state)
{
    const auto& p = palette::get();
    draw::chipFill (g, chipBox (*this), 1, state);

    int h = std::max (getWidth() - 16, 0);
    const auto label = labelText();
    const auto chipFont = fonts::forRole (fonts::Chip);
    // The label may use at most three fifths of what remains beside the buttons, and the name gets
    // the rest. At a width of 232, h is 216 and the limit is 3 * 184 / 5 = 110. The extra pixel
    // keeps a label that just fits from being shortened with an ellipsis.
    const int labelWidth = std::min (h, std::min (3 * (h - 32) / 5, (int) std::ceil (stringWidth (chipFont, label)) + 1));
    h -= labelWidth;
    const int gap = std::min (h, 8);

    g.setColour (chipInk (1, state));
    g.setFont (chipFont);
    g.drawText (label, juce::Rectangle<int> (8, 0, std::max (labelWidth, 0), getHeight()), juce::Justification::centredLeft, true);

    g.setColour (p.textPrimary);
    g.setFont (fonts::forRole (fonts::Title));
    g.drawText (presetName, juce::Rectangle<int> (labelWidth + gap + 8, 0, std::max (h - gap - std::min (h - gap, 32), 0), getHeight()),
                juce::Justification::centredLeft, true);
}

void PresetChip::mouseUp (const juce::MouseEvent& e)
{
    repaint();
    // A release over one of the buttons also arrives here and must not count as a click on the
    // chip. A press that is dragged off the chip before release is dropped too.
    if (e.eventComponent == this && onClick != nullptr && getLocalBounds().contains (e.getPosition()))
        onClick (e.getPosition().x);
}

void PresetChip::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void PresetChip::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

//==============================================================================
CpuChip::CpuChip (BrevalonProcessor* owner)
    : processor (owner)
{
    // Lets the mouse through to whatever lies behind the chip.
    setInterceptsMouseClicks (false, false);
}

CpuChip::~CpuChip()
{
    stopTimer();
}

// Writes into a ring of ten samples in which index is the newest. count grows to 10 and then
// stays, which tells paint how much of the ring is filled. A NaN or infinite load is stored as 0
// so that it cannot reach the path coordinates.
void CpuChip::addSample (float load)
{
    index = (index + 1) % 10;
    history[(size_t) index] = juce::jlimit (0.0f, 1.0f, std::isfinite (load) ? load : 0.0f);
    count = std::min (count + 1, 10);
    repaint();
}

void CpuChip::timerCallback()
{
    addSample (processor != nullptr ? (float) processor->loadMeasurer.getLoadAsProportion() : 0.0f);
}

void CpuChip::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.setColour (p.raised);
    g.fillRoundedRectangle (chipBox (*this), p.controlCorner + 1.0f);

    if (count > 1)
    {
        const float gh = std::max ((float) getHeight() - 5.0f, 0.0f), gw = std::max ((float) getWidth() - 5.0f, 0.0f);
        const float bottom = gh + 2.5f, right = gw + 2.5f, step = gw / 9.0f;
        juce::Path line, area;
        for (int i = 0; i < count; ++i)
        {
            // Samples are aligned to the right, with the newest at the right edge, so a
            // part-filled graph grows towards the left. Ten samples have nine spaces between them,
            // hence the step of a ninth of the width.
            const float x = right - (float) (count - 1 - i) * step;
            // Walks the ring from oldest to newest. With index 1 and count 3 it reads slots 9, 0
            // and 1; the added 10 keeps the sum from going negative before the modulo.
            const float y = bottom - gh * history[(size_t) ((index - count + 1 + i + 10) % 10)];
            if (i == 0)
            {
                line.startNewSubPath (x, y);
                area.startNewSubPath (x, bottom);
            }
            else
            {
                line.lineTo (x, y);
            }
            area.lineTo (x, y);
        }
        area.lineTo (right, bottom);
        area.closeSubPath();

        // The clip keeps the stroke inside the chip's border. It ends with this block, so the text
        // below is drawn unclipped.
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (2, 2, juce::roundToInt (gw), juce::roundToInt (gh));
        g.setColour (p.modulation.withAlpha ((juce::uint8) 46));
        g.fillPath (area);
        g.setColour (p.modulation.withAlpha ((juce::uint8) 140));
        g.strokePath (line, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (p.textSecondary);
    g.setFont (fonts::forRole (fonts::Chip));
    g.drawText ("CPU", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
HeaderMeter::HeaderMeter (BrevalonProcessor* owner)
    : processor (owner)
{
    setInterceptsMouseClicks (false, false);
}

HeaderMeter::~HeaderMeter()
{
    stopTimer();
}

// Advances both channels by one tick and reports whether the picture changed enough to draw. A
// louder peak shows at once, while a falling one loses 14 percent per call: shown at 0.5 with a
// new peak of 0.2, the next value is 0.43. The speed of the fall and the clip hold are counted in
// calls, so both follow the timer rate.
bool HeaderMeter::step (float leftPeak, float rightPeak)
{
    bool needsRepaint = false;
    const float peaks[2] = { leftPeak, rightPeak };
    for (size_t c = 0; c < 2; ++c)
    {
        const float peak = std::isfinite (peaks[c]) ? std::max (peaks[c], 0.0f) : 0.0f;
        const int before = clipHold[c];
        // A peak at or above 0.989 lights the clip lamp and restarts the count at 45. Quieter
        // calls count it down to 0, where the lamp goes out.
        clipHold[c] = peak >= 0.989f ? 45 : std::max (clipHold[c] - 1, 0);
        float next = std::max (shown[c] * 0.86f, peak);
        // This is -48 dB, the bottom of the meter scale. Cutting to 0 here ends the decay instead
        // of letting it shrink on without a visible effect.
        if (next < std::pow (10.0f, -2.4f))
            next = 0.0f;
        if (std::abs (meterPosition (next) - meterPosition (shown[c])) > 0.01f || (before > 0) != (clipHold[c] > 0))
            needsRepaint = true;
        shown[c] = next;
    }
    return needsRepaint;
}

void HeaderMeter::timerCallback()
{
    float left = 0.0f, right = 0.0f;
    if (processor != nullptr)
    {
        // Reads and clears in one operation, so a peak is shown once and the next tick starts from
        // zero. A second reader of outputPeaks would take peaks away from this meter.
        left = processor->outputPeaks[0].exchange (0.0f);
        right = processor->outputPeaks[1].exchange (0.0f);
    }
    if (step (left, right))
        repaint();
}

void HeaderMeter::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.setColour (p.raised);
    g.fillRoundedRectangle (chipBox (*this), p.controlCorner + 1.0f);

    const int gw = std::max (getWidth() - 16, 0);
    const int s = std::min (gw, 11);
    const int x0 = gw + 8 - s + (s - 11) / 2;
    const int top = (std::max (getHeight(), 0) - 14) / 2;
    for (int c = 0; c < 2; ++c)
    {
        const int x = x0 + 7 * c;
        // A peak of 0.5 sits at 0.875 on the scale and lights three of the four level segments.
        // The fifth segment, at the top, follows the clip hold instead of the level.
        const int lit = juce::roundToInt (4.0f * meterPosition (shown[(size_t) c]));
        for (int j = 0; j < 5; ++j)
        {
            const juce::Rectangle<float> segment ((float) x, (float) (top + (4 - j) * 3), 4.0f, 2.0f);
            if (j < 4)
                g.setColour (j < lit ? meterColour ((float) j / 3.0f) : p.textPrimary.withAlpha (0.12f));
            else
                g.setColour (clipHold[(size_t) c] > 0 ? juce::Colour (0xffff3b30) : p.textPrimary.withAlpha (0.22f));
            g.fillRect (segment);
        }
    }
}

//==============================================================================
int RatingStars::starAt (int x) const
{
    const int star = (x - (getWidth() - 55) / 2) / 11;
    return juce::jlimit (0, 4, star);
}

juce::Rectangle<int> RatingStars::starsBounds() const
{
    return { (getWidth() - 55) / 2, (getHeight() - 11) / 2, 55, 11 };
}

// A negative rating means there is nothing to rate: hovering and clicking do nothing and the stars
// are drawn fainter. Zero is a valid rating with no star filled. The hover is cleared along with
// it, because paint would otherwise go on showing its preview.
void RatingStars::setRating (int newRating)
{
    const int r = juce::jlimit (-1, 5, newRating);
    if (r == rating)
        return;
    rating = r;
    if (r < 0)
        hoveredStar = -1;
    repaint();
}

void RatingStars::mouseMove (const juce::MouseEvent& e)
{
    const int star = rating >= 0 ? starAt (e.getPosition().x) : -1;
    if (star != hoveredStar)
    {
        hoveredStar = star;
        repaint();
    }
}

void RatingStars::mouseExit (const juce::MouseEvent&)
{
    hoveredStar = -1;
    repaint();
}

void RatingStars::mouseDown (const juce::MouseEvent& e)
{
    if (rating < 0 || onRate == nullptr)
        return;
    // Ends the hover preview, so the next paint shows the stored rating until the mouse moves
    // again. The rating itself is not changed here: the owner gets a number from 1 to 5 and has to
    // call setRating. The chip is used again after the callback, so the callback must not delete
    // it.
    hoveredStar = -1;
    onRate (starAt (e.getPosition().x) + 1);
    repaint();
}

void RatingStars::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const bool hot = rating >= 0 && hoveredStar >= 0;
    draw::chipFill (g, chipBox (*this), 0, hot ? 1 : 0);
    // While a star is hovered, the row previews the rating that a click would give, in place of
    // the stored one.
    const int filled = hoveredStar >= 0 ? hoveredStar + 1 : std::max (rating, 0);
    const float x0 = (float) ((getWidth() - 55) / 2), y0 = (float) ((getHeight() - 11) / 2);
    for (int i = 0; i < 5; ++i)
    {
        juce::Path star;
        star.addStar ({ x0 + 11.0f * (float) i + 5.5f, y0 + 5.5f }, 5, 2.16f, 4.5f, -juce::MathConstants<float>::halfPi);
        if (i < filled)
        {
            g.setColour (hoveredStar >= 0 ? p.accent : p.ratingStar);
            g.fillPath (star);
        }
        else
        {
            const auto base = hot ? p.textPrimary : p.textSecondary;
            g.setColour (base.withMultipliedAlpha (rating < 0 ? 0.3f : 0.6f));
            g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
}

//==============================================================================
GlyphButton::GlyphButton (const juce::String& name, int glyphIndex)
    : juce::Button (name), glyph (glyphIndex)
{
}

void GlyphButton::paintGlyph (juce::Graphics& g, int glyph, int width, int height, juce::Colour ink)
{
    const float W = (float) std::max (width - 1, 0), H = (float) std::max (height - 1, 0);
    const float t = (H - 9.0f) / 2.0f + 0.5f;
    const juce::PathStrokeType round (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (ink);

    // Outlines a disk with a cut top right corner, a shutter and a label, all scaled from the
    // width c and height d, so save and saveAs can share it at different sizes.
    const auto disk = [&g] (float u, float v, float c, float d)
    {
        juce::Path path;
        path.startNewSubPath (u, v);
        path.lineTo (u + 0.75f * c, v);
        path.lineTo (u + c, v + 0.25f * c);
        path.lineTo (u + c, v + d);
        path.lineTo (u, v + d);
        path.closeSubPath();
        path.addRectangle (u + 0.25f * c, v, 0.4f * c, 0.3f * d);
        path.addRectangle (u + 0.2f * c, v + 0.58f * d, 0.6f * c, 0.42f * d);
        g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    switch (glyph)
    {
        case undo:
        case redo:
        {
            const float u = (W - 11.0f) / 2.0f + 0.5f;
            juce::Path path;
            path.startNewSubPath (u + 0.5f, t + 2.5f);
            path.lineTo (u + 8.0f, t + 2.5f);
            path.quadraticTo (u + 11.0f, t + 2.5f, u + 11.0f, t + 5.5f);
            path.quadraticTo (u + 11.0f, t + 8.5f, u + 8.0f, t + 8.5f);
            path.lineTo (u + 3.0f, t + 8.5f);
            path.startNewSubPath (u + 3.0f, t);
            path.lineTo (u + 0.5f, t + 2.5f);
            path.lineTo (u + 3.0f, t + 5.0f);
            if (glyph == redo)
                path.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, u + 5.5f, 0.0f));
            g.strokePath (path, round);
            break;
        }
        case save:
            disk ((W - 11.0f) / 2.0f + 0.5f, (H - 11.0f) / 2.0f + 0.5f, 11.0f, 11.0f);
            break;
        case saveAs:
        {
            // The disk is smaller here and moved left and down, which frees the top right corner
            // for the plus sign.
            const float u = (W - 11.0f) / 2.0f + 0.5f - 1.0f, v = (H - 11.0f) / 2.0f + 0.5f + 2.5f, c = 8.5f;
            disk (u, v, c, c);
            const juce::Point<float> plus (u + c + 1.5f, v - 0.5f);
            g.fillRect (juce::Rectangle<float> (5.0f, 1.2f).withCentre (plus));
            g.fillRect (juce::Rectangle<float> (1.2f, 5.0f).withCentre (plus));
            break;
        }
        case keys:
        {
            const float x0 = (W - 14.0f) / 2.0f + 0.5f;
            g.drawRoundedRectangle ({ x0, t, 14.0f, 9.0f }, 1.5f, 1.0f);
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 4; ++k)
                    g.fillRect (juce::Rectangle<float> (x0 + (0.2f + 0.2f * (float) k) * 14.0f - 0.6f,
                                                        t + (0.3f + 0.22f * (float) r) * 9.0f - 0.6f, 1.2f, 1.2f));
            g.fillRect (juce::Rectangle<float> (x0 + 3.5f, t + 6.24f, 7.0f, 1.2f));
            break;
        }
        default:
            break;
    }
}

void GlyphButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const bool enabled = isEnabled();
    // A disabled button stays in the idle state even under the pointer, and its ink is halved
    // below. The toggle state chooses the tone independently of this.
    const int state = ! enabled ? 0 : (down ? 2 : (over ? 1 : 0));
    const int tone = getToggleState() ? 1 : 0;
    const auto box = chipBox (*this);
    draw::chipFill (g, box, tone, state);
    draw::chipFocusRing (g, *this, box);
    auto ink = chipInk (tone, state);
    if (! enabled)
        ink = ink.withMultipliedAlpha (0.5f);
    paintGlyph (g, glyph, getWidth(), getHeight(), ink);
}

//==============================================================================
OverflowButton::OverflowButton (const juce::String& name)
    : juce::Button (name)
{
}

void OverflowButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto& p = palette::get();
    const int state = down ? 2 : (over ? 1 : 0);
    const auto box = chipBox (*this);
    draw::chipFill (g, box, 0, state);
    draw::chipFocusRing (g, *this, box);
    g.setColour (state == 2 ? p.accentWarm : (state == 1 ? p.textPrimary : p.textSecondary));
    const float W = (float) std::max (getWidth() - 1, 0), H = (float) std::max (getHeight() - 1, 0);
    const float t = (H - 9.0f) / 2.0f + 0.5f, x = (W - 11.0f) / 2.0f + 0.5f;
    // Three bars, each 1.4 high and 3.8 apart, add up to the 9 pixels that t centres.
    for (float y : { t, t + 3.8f, t + 7.6f })
        g.fillRoundedRectangle ({ x, y, 11.0f, 1.4f }, 0.7f);
}
} // namespace brevalon
