/*
 * Builds the play page, a row of titled cards with controls and live pictures, and the compact
 * strip that repeats some of those controls. The tables at the top drive both: playGroups and
 * playStripSpecs copy them out, and the constructors turn each entry into a knob or a row control.
 * A card's title picks its kind, which decides in resized whether there is room for a picture and
 * in paintContent which one is drawn. Pictures read the parameters as they paint, so the follower
 * only has to ask for a repaint when a watched value changes.
 */
#include "ui/pages/sources/PlayPage.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brevalon
{
namespace
{
    // The cards' tables. A gate of mask 1 shows a control switched off while
    // its gate is in its lowest step: priority and legato while the voice is
    // polyphonic, detune and width while unison has one voice. The strip
    // shares the poly/mono and legato switches and the bend knob.
    constexpr ControlSpec monoSwitch { .parameterId = "voice-mono", .label = "", .offText = "POLY", .onText = "MONO" };
    constexpr ControlSpec legatoSwitch { .parameterId = "voice-legato",
                                         .label = "",
                                         .gateParameterId = "voice-mono",
                                         .gateCount = 2,
                                         .moduleOffMask = 1,
                                         .switchText = "LEGATO" };
    constexpr ControlSpec bendKnob { .parameterId = "pitch-bend-range",
                                     .label = "Bend",
                                     .valueTextProvider = &bendRangeText,
                                     .longTitle = "Bend Range" };

    // The order of entries in these tables is the order of cells in a card, and the layouts place
    // cells by index, so moving an entry moves its control.
    const ControlSpec pitchControls[] = {
        bendKnob,
        { .parameterId = "semitones", .label = "Transpose", .centred = true },
    };

    const ControlSpec voiceSecondControls[] = {
        monoSwitch,
        { .parameterId = "voice-priority",
          .label = "Priority",
          .kind = 6,
          .keepCaption = true,
          .gateParameterId = "voice-mono",
          .gateCount = 2,
          .moduleOffMask = 1 },
        legatoSwitch,
        { .parameterId = "voice-retrigger", .label = "", .switchText = "RETRIG" },
    };

    const ControlSpec glideControls[] = {
        { .parameterId = "porta-amount", .label = "Time", .longTitle = "Glide Time" },
    };

    const ControlSpec glideSecondControls[] = {
        { .parameterId = "porta-curve", .label = "Curve", .keepCaption = true },
        { .parameterId = "porta-always", .label = "", .switchText = "ALWAYS" },
    };

    const ControlSpec stackControls[] = {
        { .parameterId = "unison-voices", .label = "Voices", .kind = 3 },
        { .parameterId = "unison-detune", .label = "Detune", .gateParameterId = "unison-voices", .gateCount = 8, .moduleOffMask = 1 },
        { .parameterId = "unison-width", .label = "Width", .gateParameterId = "unison-voices", .gateCount = 8, .moduleOffMask = 1 },
    };

    // The play strip: two switches, then two knobs.
    const ControlSpec stripControls[] = {
        monoSwitch,
        legatoSwitch,
        { .parameterId = "porta-amount", .label = "Glide", .longTitle = "Glide Time" },
        bendKnob,
    };
    // The PlayStrip constructor makes this many leading entries of stripControls into switches and
    // the rest into knobs, so the count has to follow the table.
    constexpr size_t stripSwitchCount = 2;

    const specs::RegisterTable pitchTable { "play page PITCH", pitchControls };
    const specs::RegisterTable voiceTable { "play page VOICE", voiceSecondControls };
    const specs::RegisterTable glideTable { "play page GLIDE", glideControls };
    const specs::RegisterTable glideSecondTable { "play page GLIDE switches", glideSecondControls };
    const specs::RegisterTable stackTable { "play page STACK", stackControls };
    const specs::RegisterTable stripTable { "play strip", stripControls };

    // Deduces the table's length from its type, so adding an entry needs no count to be updated.
    // The result is a copy the caller may keep.
    template <size_t n>
    std::vector<ControlSpec> listOf (const ControlSpec (&table)[n])
    {
        return { std::begin (table), std::end (table) };
    }

    float unit (float v)
    {
        return juce::jlimit (0.0f, 1.0f, v);
    }

    // Matches the titles given in playGroups exactly. An unknown or empty title falls back to
    // voice, the kind without a picture, so a renamed title has to be changed here too.
    PlayPage::GroupCard::Kind kindOf (const juce::String& title)
    {
        using Kind = PlayPage::GroupCard::Kind;
        if (title == "PITCH")
            return Kind::pitch;
        if (title == "GLIDE")
            return Kind::glide;
        if (title == "STACK")
            return Kind::stack;
        return Kind::voice;
    }

    // False for a null pointer and for components that are no ParameterControl, so resized can ask
    // it of each cell without checking first.
    bool holdsKnob (const juce::Component* control)
    {
        const auto* c = dynamic_cast<const ParameterControl*> (control);
        return c != nullptr && c->getKnob() != nullptr;
    }

    juce::Colour white (float alpha)
    {
        return juce::Colours::white.withAlpha (alpha);
    }
} // namespace

//==============================================================================
juce::String bendRangeText (juce::AudioProcessorValueTreeState& state)
{
    const auto* value = state.getRawParameterValue ("pitch-bend-range");
    if (value == nullptr)
        return {};
    // Maps 0 to 1 onto 2 to 24 semitones: 0.5 gives 13. paintPitch uses the same formula for its
    // band and the two have to agree.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"))
           + juce::String (juce::roundToInt (unit (value->load (std::memory_order_relaxed)) * 22.0f + 2.0f)) + " st";
}

int integerValueOf (juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    auto* parameter = parameterId != nullptr ? state.getParameter (juce::String::fromUTF8 (parameterId)) : nullptr;
    if (parameter == nullptr)
        return 0;
    // Takes the number from the parameter's display text, so the caller needs no knowledge of its
    // range. Text that does not start with a number yields 0, as does a missing parameter, and the
    // callers limit the result.
    return (int) std::atol (parameter->getCurrentValueAsText().toRawUTF8());
}

juce::String glideTimeText (float amount)
{
    // The same threshold makes paintGlide draw a vertical jump, so caption and curve turn instant
    // together.
    if (amount <= 0.001f)
        return "0 MS";
    // An exponential scale: 0.25 gives 10 ms, 0.5 gives 100 ms and 0.8 about 1.58 s, which is
    // shown in seconds.
    const double seconds = std::pow (10000.0, (double) unit (amount)) * 0.001; // 1 ms to 10 s
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " MS";
    return juce::String (seconds, 2) + " S";
}

void drawPictureCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                         juce::Justification justification)
{
    g.setFont (fonts::forRole (fonts::Caption));
    g.setColour (palette::get().surfaceTextSecondary);
    g.drawText (toCaps (text), area, justification, false);
}

// The order here is the order of the cards from left to right. In each group the first list
// becomes knobs and the second row controls.
std::vector<PlayPage::Group> playGroups()
{
    return {
        { "PITCH", listOf (pitchControls), {} },
        { "VOICE", {}, listOf (voiceSecondControls) },
        { "GLIDE", listOf (glideControls), listOf (glideSecondControls) },
        { "STACK", listOf (stackControls), {} },
    };
}

std::vector<ControlSpec> playStripSpecs()
{
    return listOf (stripControls);
}

//==============================================================================
PlayPage::GroupCard::GroupCard (juce::AudioProcessorValueTreeState& state, const Group& group)
    : Card (state, group.title != nullptr ? juce::String::fromUTF8 (group.title) : juce::String(), nullptr)
{
    // Set before any layout, because resized and paintContent both branch on it.
    groupKind = kindOf (getTitle());

    // Knobs are added before the row controls, so they take the lowest cell indices and with them
    // the upper rows. The numbers are the sizes that the two layouts read.
    for (const auto& spec : group.controls)
        cells.push_back ({ &addKnobControl (spec), 56, 23, 56 });

    for (const auto& spec : group.secondControls)
    {
        auto& control = addRowControl (spec);
        if (spec.keepCaption)
            cells.push_back ({ &control, 56, 23, 42 });
        else
            cells.push_back ({ &control, 28, 11, 28 });
    }

    // Both lists are watched, since a picture may depend on either: the glide picture reads a knob
    // and a control from the second list.
    for (const auto& spec : group.controls)
        watch (spec.parameterId);
    for (const auto& spec : group.secondControls)
        watch (spec.parameterId);
    // Started last, so that no frame finds the cells or watchers half filled.
    follower.start();
}

PlayPage::GroupCard::~GroupCard()
{
    // The follower calls back into the card, so it stops before the card's members are destroyed.
    follower.stopTimer();
}

void PlayPage::GroupCard::watch (const char* parameterId)
{
    if (parameterId != nullptr)
        watchers.add (stateTree, juce::String::fromUTF8 (parameterId));
}

// Returns whether a repaint was asked for. Nothing is cached here, because the paint methods fetch
// the values again themselves.
bool PlayPage::GroupCard::followParameters()
{
    if (! watchers.changed())
        return false;
    repaint();
    return true;
}

void PlayPage::GroupCard::Follower::onFrame()
{
    // A hidden card leaves its watchers unread, so it costs no repaints until it is shown again.
    if (card.isShowing())
        card.followParameters();
}

// Gives the raw value, or 0 for a missing parameter, so that a picture still draws. Callers limit
// it to the range they need.
float PlayPage::GroupCard::valueOf (const char* parameterId) const
{
    const auto* value = stateTree.getRawParameterValue (parameterId);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

//==============================================================================
int PlayPage::GroupCard::rowOf (int cell, int cellCount, int rows, bool twoPerRow)
{
    // Cells fill rows in pairs: 0 and 1 go to the first, 2 and 3 to the second.
    if (twoPerRow)
        return cell / 2;
    // Fewer cells than rows are spread from the first row to the last: two cells in three rows
    // take rows 0 and 2. A single cell takes row 1, which also avoids dividing by zero.
    if (cellCount < rows)
        return cellCount == 1 ? 1 : (rows - 1) * cell / (cellCount - 1);
    // Surplus cells gather in the last row: four cells in three rows land in 0, 1, 2 and 2.
    return std::min (cell, rows - 1);
}

// Splits the card below its header into a picture on the left and controls on the right, then
// picks the layout. Sizes are held at 0 or above, so a card smaller than its margins still lays
// out.
void PlayPage::GroupCard::resized()
{
    const int n = (int) cells.size();
    const int cw = std::max (getWidth() - 12, 0);
    const int ch = std::max (std::max (getHeight() - headerHeight, 0) - 12, 0);
    // Three rows need 168 px, which gives each of them 56.
    const int rows = ch >= 168 ? 3 : 2;
    const bool twoPerRow = groupKind != voice && n > rows;

    if (groupKind == voice)
    {
        controlsArea = { 6, 32, cw, ch };
        // The empty area is what makes paintContent skip the picture, even if the card had one
        // before.
        pictureArea = {};
    }
    else
    {
        const bool allKnobs = std::all_of (cells.begin(), cells.end(), [] (const Cell& c) { return holdsKnob (c.control); });
        // Two columns of 56 px when cells are paired, one such column for knobs alone, and 92 px
        // when a wider control is among them.
        const int column = twoPerRow ? 112 : (allKnobs ? 56 : 92);
        const int gc = std::min (cw, column);
        // Leaves 5 px between picture and controls, or less when there is no room: with cw = 200
        // and a column of 112 the picture is 83 wide from x = 6 and the controls start at 94.
        pictureArea = { 6, 32, (cw - gc) - std::min (cw - gc, 5), ch };
        controlsArea = { 6 + cw - gc, 32, gc, ch };
    }

    // The four voice cells fit three rows, with two sharing the last, but not two rows; a low
    // voice card therefore falls back to the stacked layout.
    const bool inRows = twoPerRow ? (n + 1) / 2 <= rows : (groupKind != voice || n <= rows + 1);
    if (inRows)
        layOutRows (rows, twoPerRow);
    else
        layOutStacked();
}

// Puts each cell's anchor on the middle line of its row, so controls of different heights line up
// by that point rather than by their tops.
void PlayPage::GroupCard::layOutRows (int rows, bool twoPerRow)
{
    const auto area = controlsArea;
    const int n = (int) cells.size();
    const int ch = area.getHeight();
    for (int r = 0; r < rows; ++r)
    {
        std::vector<const Cell*> row;
        for (int i = 0; i < n; ++i)
            if (rowOf (i, n, rows, twoPerRow) == r)
                row.push_back (&cells[(size_t) i]);
        if (row.empty())
            continue;

        // Paired layouts keep two columns even in a row holding one cell, so an odd last cell
        // stays as wide as those above it.
        const int k = twoPerRow ? 2 : (int) row.size();
        const int columnWidth = area.getWidth() / k;
        // The middle of row r: with 180 px and three rows the lines lie 30, 90 and 150 px down.
        // Multiplying before dividing keeps the rounding within a pixel.
        const int line = area.getY() + ch * (2 * r + 1) / (2 * rows);
        for (int j = 0; j < (int) row.size(); ++j)
        {
            const auto& cell = *row[(size_t) j];
            const int x = area.getX() + j * columnWidth;
            // The last column runs to the right edge and takes what the integer division left
            // over: 113 px become 56 and 57.
            const int width = j == k - 1 ? area.getRight() - x : columnWidth;
            cell.control->setBounds (x, line - cell.anchor, width, cell.height);
        }
    }
}

// Stacks cells by their own heights instead of equal rows, for cards too low for the row layout.
// At most three rows are made.
void PlayPage::GroupCard::layOutStacked()
{
    const int n = (int) cells.size();
    if (n == 0)
        return;
    const auto area = controlsArea;
    const int ch = area.getHeight();

    // Cells 0 .. last - 1 take a row each; the rest share the last row.
    const int last = n < 4 ? n - 1 : 2;
    std::vector<int> rowHeights;
    for (int r = 0; r < last; ++r)
        rowHeights.push_back (cells[(size_t) r].stackHeight);
    // The shared row is as tall as its tallest cell, and shorter cells are centred in it below.
    int shared = 0;
    for (int i = last; i < n; ++i)
        shared = std::max (shared, cells[(size_t) i].stackHeight);
    rowHeights.push_back (shared);

    int sum = 0;
    for (const int h : rowHeights)
        sum += h;
    // Spare height is divided over the spaces above, between and below the rows, one more than
    // there are rows. Three rows adding up to 98 in 130 px get gaps of 8.
    int gap = (ch - sum) / (n < 4 ? n + 1 : 4);
    if (gap < 5)
        gap = 4;

    // Centres rows and inner gaps together; in the example (130 - 16 - 98) / 2 = 8. When the
    // content is taller than the area it starts at the top and runs over at the bottom.
    int y = area.getY() + std::max ((ch - last * gap - sum) / 2, 0);
    for (int r = 0; r <= last; ++r)
    {
        const int rowHeight = rowHeights[(size_t) r];
        const int first = r, end = r < last ? r + 1 : n;
        const int m = end - first;
        // Takes m - 1 gaps of 5 px off before sharing the width: two cells in 108 px are 51 each.
        const int width = m == 1 ? area.getWidth() : (area.getWidth() - 5 * m + 5) / m;
        for (int i = first; i < end; ++i)
        {
            const auto& cell = cells[(size_t) i];
            const int x = area.getX() + (i - first) * (width + 5);
            cell.control->setBounds (x, y + (rowHeight - cell.stackHeight) / 2, width, cell.stackHeight);
        }
        y += gap + rowHeight;
    }
}

//==============================================================================
void PlayPage::GroupCard::paintContent (juce::Graphics& g)
{
    // Voice cards have no picture, and a card too narrow for one leaves the area empty.
    if (groupKind == voice || pictureArea.isEmpty())
        return;

    const auto area = pictureArea.toFloat();
    paintGridWell (g, area, 1, 1);
    const juce::Rectangle<float> inner (area.getX() + 10.0f, area.getY() + 8.0f, std::max (area.getWidth() - 20.0f, 0.0f),
                                        std::max (area.getHeight() - 16.0f, 0.0f));
    if (groupKind == pitch)
        paintPitch (g, inner);
    else if (groupKind == glide)
        paintGlide (g, inner);
    else
        paintStack (g, inner);
}

void PlayPage::GroupCard::paintPitch (juce::Graphics& g, juce::Rectangle<float> inner)
{
    const auto& p = palette::get();
    const auto accent = dimIfModuleOff (this, p.accent);
    const float x0 = inner.getX(), y0 = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();

    const float range = unit (valueOf ("pitch-bend-range")) * 22.0f + 2.0f;
    // The limit is wider than the ruler on purpose of the text below: +36 is written in full while
    // its marker stops at +24.
    const int transpose = juce::jlimit (-48, 48, integerValueOf (stateTree, "semitones"));
    // Up to 12 px at the bottom go to the labels first, and the ruler gets what remains, possibly
    // nothing.
    const float lh = std::min (ih, 12.0f), rh = ih - lh;
    const float cy = y0 + rh / 2.0f;
    const float labelY = y0 + ih - lh;
    // Maps -24 to the left edge and +24 to the right; at 192 px wide a semitone is 4 px.
    const auto xOf = [=] (float s) { return (s + 24.0f) * iw / 48.0f + x0; };

    // The ruler: a tick a semitone, taller and labelled at each octave.
    for (int s = -24; s <= 24; ++s)
    {
        const bool octave = s % 12 == 0;
        const float x = xOf ((float) s);
        const float h = octave ? rh / 2.0f : rh * 0.16f;
        g.setColour (white (octave ? 0.1f : 0.05f));
        g.fillRect (juce::Rectangle<float> (x, cy - h / 2.0f, 1.0f, h));
        if (octave)
            drawPictureCaption (g, { x - 16.0f, labelY, 32.0f, 12.0f }, (s > 0 ? "+" : "") + juce::String (s),
                                juce::Justification::centred);
    }

    // The bend range around the transposition, clipped to the ruler.
    const float v = (float) juce::jlimit (-24, 24, transpose);
    // Each end is cut separately, so near an edge the band becomes lopsided: a transposition of 20
    // with a range of 12 covers 8 to 24.
    const float lo = std::max (v - range, -24.0f), hi = std::min (v + range, 24.0f);
    const float width = xOf (hi) - xOf (lo);
    g.setColour (accent.withAlpha ((juce::uint8) 41));
    g.fillRoundedRectangle ({ xOf (lo), cy - 9.0f, width, 18.0f }, p.chipCorner);
    g.setColour (accent.withAlpha ((juce::uint8) 178));
    // Inset by half a pixel so that the 1 px stroke lies inside the filled band.
    g.drawRoundedRectangle ({ xOf (lo) + 0.5f, cy - 8.5f, std::max (width - 1.0f, 0.0f), 17.0f }, p.chipCorner, 1.0f);

    g.setColour (p.surfaceTextSecondary.withAlpha ((juce::uint8) 178));
    g.fillRect (juce::Rectangle<float> (xOf (0.0f) - 0.5f, y0, 1.0f, rh));
    g.setColour (accent);
    g.fillRect (juce::Rectangle<float> (xOf (v) - 1.0f, y0, 2.0f, rh));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ xOf (v), cy }));

    const juce::Rectangle<float> texts (x0, y0, iw, 14.0f);
    g.setFont (fonts::forRole (fonts::Control));
    g.setColour (p.surfaceText);
    g.drawText (toCaps (juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (juce::roundToInt (range)) + " ST"),
                texts, juce::Justification::centredRight, false);
    g.drawText (toCaps ((transpose > 0 ? "+" : "") + juce::String (transpose) + " ST"), texts,
                juce::Justification::centredLeft, false);
}

// Draws the pitch rising from the lower to the upper line. The ramp always fills the same part of
// the width, so a longer glide changes the caption and not the slope.
void PlayPage::GroupCard::paintGlide (juce::Graphics& g, juce::Rectangle<float> inner)
{
    const auto accent = dimIfModuleOff (this, palette::get().accent);
    const float x0 = inner.getX(), y0 = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const float lh = std::min (ih, 12.0f), labelY = y0 + ih - lh, dh = ih - lh;

    const float amount = valueOf ("porta-amount");
    const bool instant = amount <= 0.001f;
    // Splits 0 to 1 into three equal steps; a value of exactly 1 would give 3 and is limited to 2.
    const int curve = juce::jlimit (0, 2, (int) std::floor (valueOf ("porta-curve") * 3.0f));
    const float xs = x0 + 0.12f * iw, xe = x0 + 0.8f * iw;
    const float yb = y0 + dh - 4.0f, yt = y0 + 4.0f; // the start and the target pitch

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
    g.fillRect (juce::Rectangle<float> (x0, yb, iw, 1.0f));
    g.fillRect (juce::Rectangle<float> (x0, yt, iw, 1.0f));

    juce::Path path;
    path.startNewSubPath (x0, yb);
    path.lineTo (xs, yb);
    if (instant)
    {
        // With no glide the line jumps straight up at the start mark.
        path.lineTo (xs, yt);
    }
    else
    {
        for (int i = 0; i <= 48; ++i)
        {
            const float f = (float) i / 48.0f;
            // The three shapes are a straight line, a square and a smooth S; all run from 0 to 1,
            // so they share their end points.
            const float q = curve == 0 ? f : (curve == 1 ? f * f : 3.0f * f * f - 2.0f * f * f * f);
            // log2(1 + q) is 0 at 0 and 1 at 1, so the ends stay on the two lines while the middle
            // is lifted: q = 0.5 is drawn at about 0.585.
            path.lineTo (xs + f * (xe - xs), yb + std::log2 (1.0f + q) * (yt - yb));
        }
    }
    // Holds the target pitch to the right edge, in both the gliding and the instant case.
    path.lineTo (x0 + iw, yt);
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    drawPictureCaption (g, { xs, labelY, std::max (xe - xs, 0.0f), lh }, glideTimeText (amount), juce::Justification::centred);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 20));
    g.fillRect (juce::Rectangle<float> (xs, y0, 1.0f, dh));
    g.fillRect (juce::Rectangle<float> (xe, y0, 1.0f, dh));
}

// Plots each unison voice as a dot, with stereo position across and detune upwards, and a stem to
// the centre line.
void PlayPage::GroupCard::paintStack (juce::Graphics& g, juce::Rectangle<float> inner)
{
    const auto accent = dimIfModuleOff (this, palette::get().accent);
    const float x0 = inner.getX(), y0 = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const float lh = std::min (ih, 12.0f), labelY = y0 + ih - lh, dh = ih - lh;

    // At least one voice is drawn, even when the parameter is missing and reads as 0.
    const int voices = juce::jlimit (1, 16, integerValueOf (stateTree, "unison-voices"));
    const float detune = unit (valueOf ("unison-detune"));
    const float width = unit (valueOf ("unison-width"));
    const float cx = x0 + iw / 2.0f, cy = y0 + dh / 2.0f;

    g.setColour (white (0.07f));
    g.fillRect (juce::Rectangle<float> (x0, cy, iw, 1.0f));
    g.fillRect (juce::Rectangle<float> (cx, y0, 1.0f, dh));

    const juce::Rectangle<float> band (x0, labelY, iw, lh);
    drawPictureCaption (g, band, "L", juce::Justification::centredLeft);
    drawPictureCaption (g, band, "R", juce::Justification::centredRight);
    drawPictureCaption (g, band, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (detune * 50.0f, 1) + " CT",
                        juce::Justification::centred);

    for (int i = 0; i < voices; ++i)
    {
        // Spreads the voices evenly from -1 to 1: five of them sit at -1, -0.5, 0, 0.5 and 1. A
        // single voice is centred, which also avoids dividing by zero.
        const float e = voices == 1 ? 0.0f : 2.0f * (float) i / (float) (voices - 1) - 1.0f;
        // The factor 0.85 keeps the outer dots off the edges: in 200 px at full width they sit 85
        // px from the centre.
        const float x = cx + e * 0.85f * width * iw / 2.0f;
        const float y = cy - detune * e * dh / 2.0f;
        g.setColour (accent.withAlpha (0.25f));
        // The stem may go up or down from the centre line, so its top is the smaller y and its
        // height the absolute difference.
        g.fillRect (juce::Rectangle<float> (x - 0.5f, std::min (cy, y), 1.0f, std::abs (y - cy)));
        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ x, y }));
    }
}

//==============================================================================
PlayPage::PlayPage()
{
    setPanelAccent (*this, palette::get().accent);
}

PlayPage::~PlayPage() = default;

void PlayPage::resized()
{
    const int n = (int) cards.size();
    // The page is built before its cards are added, so a resize may arrive while there are none.
    if (n == 0)
        return;
    const int w = getWidth(), h = getHeight();
    const float gap = (float) juce::roundToInt (palette::get().layoutGapD);
    const int pictures = (int) std::count_if (cards.begin(), cards.end(),
                                              [] (const auto& card) { return card->getKind() != GroupCard::voice; });
    // Voice cards are fixed at 120 px and the others share the rest: 1000 px with gaps of 10 and
    // one voice card among four leaves 850 / 3, about 283.3 each. The divisor is at least 1 in
    // case no card has a picture.
    const float pictureWidth = ((float) w - 120.0f * (float) (n - pictures) - gap * (float) (n - 1)) / (float) std::max (pictures, 1);

    float x = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        auto& card = *cards[(size_t) i];
        const float cardWidth = card.getKind() == GroupCard::voice ? 120.0f : pictureWidth;
        const int left = juce::roundToInt (x);
        // Positions add up as floats and are rounded one by one, so errors do not build up, and
        // the last card ends exactly at the page's edge.
        const int width = i == n - 1 ? w - left : juce::roundToInt (cardWidth);
        card.setBounds (left, 0, std::max (width, 0), h);
        x += cardWidth + gap;
    }
}

// Cards are created here and not in the page's constructor; the page owns them and the caller owns
// the page. They get their bounds when the page is next resized.
std::unique_ptr<PlayPage> makePlayPage (juce::AudioProcessorValueTreeState& state)
{
    auto page = std::make_unique<PlayPage>();
    for (const auto& group : playGroups())
    {
        page->cards.push_back (std::make_unique<PlayPage::GroupCard> (state, group));
        page->addAndMakeVisible (*page->cards.back());
    }
    return page;
}

//==============================================================================
PlayStrip::PlayStrip (juce::AudioProcessorValueTreeState& state)
    : Card (state, {}, nullptr)
{
    // The strip has its own controls for parameters the cards also show, and the two stay in step
    // through the shared parameter state.
    const auto specs = playStripSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
    {
        if (i < stripSwitchCount)
            switches.push_back (&addRowControl (specs[i]));
        else
            knobs.push_back (&addKnobControl (specs[i]));
    }
}

void PlayStrip::paint (juce::Graphics& g)
{
    draw::surface (g, getLocalBounds().toFloat(), palette::get().popupCorner);
}

void PlayStrip::resized()
{
    const int w = getWidth(), h = getHeight();
    const int ih = h < 7 ? 0 : h - 6;
    const int iw = w < 13 ? 0 : w - 12;
    // The switch column takes half the inner width but no more than 84 px, which leaves the rest
    // to the knobs.
    const int c = std::min ({ iw / 2, 84, iw });

    int y = 3, remaining = ih;
    for (auto* control : switches)
    {
        // Two switches and a 4 px gap fill the height: 44 px give 20 each. Tracking what remains
        // keeps them inside a strip too low for that.
        const int height = std::max (std::min ((ih - 4) / 2, remaining), 0);
        control->setBounds (6, y, c, height);
        remaining -= height;
        const int gap = std::clamp (remaining, 0, 4);
        remaining -= gap;
        y += height + gap;
    }

    // Up to 5 px separate switches and knobs. At a width of 300 the knobs start at 95 and are 199
    // wide, ending 6 px before the edge.
    const int spare = std::min (iw - c, 5);
    std::vector<juce::Component*> row (knobs.begin(), knobs.end());
    layoutRow (row, { c + spare + 6, 3, (iw - c) - spare, ih }, (int) row.size());
}
} // namespace brevalon
