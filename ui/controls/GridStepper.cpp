/*
 * Turns two normalised parameters into cells of short lists and lets the mouse step through them.
 * Reading goes from a parameter through stepIndex or gridDivisions to fieldText and paint, and
 * writing goes through step, which the press and drag handlers share. The parameter holds the
 * value, so a change made elsewhere reaches the screen through the followers' repaint. Field 0 is
 * X and field 1 is Y throughout. Painting and hit testing both ask fieldBounds for the layout,
 * while the caption is placed separately in resized and has to agree with it.
 */
#include "ui/controls/GridStepper.h"

#include "ui/controls/ControlPainting.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The lengths of these lists are repeated as plain numbers elsewhere: 9 in gridDivisions and
    // stepCount for the divisions, 10 for the times and lengths, 7 for the levels. A list that
    // grows or shrinks needs those numbers changed with it, or stepIndex can run past its end.
    constexpr int divisions[] = { 2, 3, 4, 6, 8, 12, 16, 24, 32 };
    const char* const envelopeTimes[] = { "5 MS", "10 MS", "25 MS", "50 MS", "100 MS", "250 MS", "500 MS", "1 S", "2 S", "5 S" };
    const char* const envelopeLengths[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BAR", "4 BAR", "8 BAR", "16 BAR" };
    const char* const envelopeLevels[] = { "1 %", "2 %", "5 %", "10 %", "20 %", "25 %", "50 %" };

    bool isLfoGridId (const juce::String& id)
    {
        return id.startsWith ("lfo") && id.endsWith ("-grid");
    }

    // getValue is the normalised value, not the one in the parameter's own units. A null parameter
    // reads as 0, which is the first cell.
    float unitValue (const juce::RangedAudioParameter* p)
    {
        return p != nullptr ? juce::jlimit (0.0f, 1.0f, p->getValue()) : 0.0f;
    }

    // Draws with the colour already set on the graphics context, 7 pixels wide and 4 high around
    // the centre of the given half.
    void chevronUpDown (juce::Graphics& g, juce::Rectangle<float> half, bool up)
    {
        const auto c = half.getCentre();
        juce::Path p;
        p.startNewSubPath (c.x - 3.5f, up ? c.y + 2.0f : c.y - 2.0f);
        p.lineTo (c.x, up ? c.y - 2.0f : c.y + 2.0f);
        p.lineTo (c.x + 3.5f, up ? c.y + 2.0f : c.y - 2.0f);
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

// An id that the tree does not hold gives a null parameter and no follower. Its field then shows
// its fallback text and ignores steps, while the other field keeps working.
GridStepper::GridStepper (juce::AudioProcessorValueTreeState& tree, const juce::String& gridId, const juce::String& gridDownId,
                          juce::String captionText)
    : envelopeMode (gridId == "env-grid"),
      gridParameter (tree.getParameter (gridId)),
      gridDownParameter (tree.getParameter (gridDownId))
{
    if (gridParameter != nullptr)
        gridFollower = std::make_unique<ParameterFollower> (*gridParameter, [this] (float) { repaint(); });
    if (gridDownParameter != nullptr)
        gridDownFollower = std::make_unique<ParameterFollower> (*gridDownParameter, [this] (float) { repaint(); });
    setUpCaption (*this, caption, std::move (captionText));
}

GridStepper::~GridStepper() = default;

juce::StringArray GridStepper::ownedParameterIds() const
{
    juce::StringArray ids;
    for (auto* parameter : { gridParameter, gridDownParameter })
        if (parameter != nullptr)
            ids.add (parameter->getParameterID());
    return ids;
}

// Cuts the normalised range into equal cells. An LFO grid has 32 cells for 1 to 32 divisions, so
// 0.5 gives 1 + 16 = 17. Other grids have nine cells into the table, so 0.5 gives cell 4, which is
// 8 divisions. The min catches a value of exactly 1, which would otherwise land one cell past the
// end.
int GridStepper::gridDivisions (const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 8;
    const float v = unitValue (parameter);
    if (isLfoGridId (parameter->getParameterID()))
        return 1 + std::min ((int) std::floor (32.0f * v), 31);
    return divisions[std::min ((int) std::floor (9.0f * v), 8)];
}

bool GridStepper::lfoGrid() const
{
    return gridParameter != nullptr && isLfoGridId (gridParameter->getParameterID());
}

juce::RangedAudioParameter* GridStepper::parameterOf (int field) const
{
    return field == 0 ? gridParameter : field == 1 ? gridDownParameter : nullptr;
}

ParameterFollower* GridStepper::followerOf (int field) const
{
    return field == 0 ? gridFollower.get() : field == 1 ? gridDownFollower.get() : nullptr;
}

// These counts have to match the cells that gridDivisions and fieldText use, because step writes a
// position computed from this count and the text is read back with theirs.
int GridStepper::stepCount (int field) const
{
    if (envelopeMode)
        return field == 0 ? 10 : 7;
    return field == 0 && lfoGrid() ? 32 : 9;
}

int GridStepper::stepIndex (int field) const
{
    auto* p = parameterOf (field);
    if (p == nullptr)
        return 0;
    const int n = stepCount (field);
    // Without the clamp a value of 1 would give n, one past the last cell.
    return std::min ((int) std::floor ((float) n * unitValue (p)), n - 1);
}

juce::String GridStepper::fieldText (int field) const
{
    if (envelopeMode)
    {
        const int i = stepIndex (field);
        // The time and length lists both have ten entries, so one index fits either, and switching
        // sync changes the label but not the parameter. An unset isSynced counts as not synced.
        if (field == 0)
            return (isSynced != nullptr && isSynced()) ? envelopeLengths[i] : envelopeTimes[i];
        return juce::String (envelopeLevels[i]).removeCharacters (" ");
    }
    return juce::String (gridDivisions (parameterOf (field)));
}

void GridStepper::step (int field, int delta)
{
    auto* p = parameterOf (field);
    auto* follower = followerOf (field);
    if (p == nullptr || follower == nullptr)
        return;
    const int n = stepCount (field);
    const int i = stepIndex (field);
    // Wraps at both ends: with nine cells, a step up from 8 gives 18 % 9 = 0, and a step down from
    // 0 gives 8. The second modulo keeps the result from going negative when delta is below -n.
    const int j = ((n + i + delta) % n + n) % n;
    // Aims at the middle of the cell rather than its edge, so that rounding cannot drop the value
    // into the neighbouring cell when it is read back. Cell 8 of 9 is written as 8.5 / 9 = 0.944,
    // and floor (9 * 0.944) is 8 again. The follower is handed the value in the parameter's own
    // units, hence the conversion.
    follower->setValueAsCompleteGesture (p->convertFrom0to1 (((float) j + 0.5f) / (float) n));
    if (onStep != nullptr)
        onStep();
}

//==============================================================================
juce::Rectangle<int> GridStepper::fieldBounds (int field) const
{
    const int W = getWidth(), H = getHeight();
    if (sideBySide)
    {
        const int fh = std::min (H, 22);
        const int y = (H - fh) / 2;
        // The caption takes 34 pixels on the left, the same width that resized gives it. With a
        // width of 200 and a gap of 4, 162 pixels remain and each field gets 81; an odd pixel goes
        // to field Y.
        const int left = withCaption ? std::min (W, 34) : 0;
        const int rest = std::max (W - left - gap, 0);
        const int xw = rest / 2;
        if (field == 0)
            return { left, y, xw, fh };
        return { left + xw + gap, y, rest - xw, fh };
    }
    if (getFlag (*this, props::flushSides))
    {
        const int fh = std::max ((H - gap) / 2, 0);
        return field == 0 ? juce::Rectangle<int> (0, 0, W, fh) : juce::Rectangle<int> (0, fh + gap, W, fh);
    }
    // The stacked layout keeps a 4 pixel margin and a caption band of up to 12 pixels at the
    // bottom. With a height of 60 and a gap of 2, 40 pixels are left for the fields, each is 19
    // high, and they start at 4 and 25. Fields stop growing at 22 pixels, and spare height is
    // split above and below the pair.
    const juce::Rectangle<int> box (4, 4, std::max (W - 8, 0), std::max (H - 8, 0));
    const int band = withCaption ? std::min (box.getHeight(), 12) : 0;
    const int available = box.getHeight() - band;
    const int fh = std::max (std::min ((available - gap) / 2, 22), 0);
    const int top = box.getY() + (available - (2 * fh + gap)) / 2;
    return { box.getX(), field == 0 ? top : top + fh + gap, box.getWidth(), fh };
}

juce::Rectangle<int> GridStepper::arrowColumn (int field) const
{
    const auto f = fieldBounds (field);
    const int w = std::min (f.getWidth(), 16);
    return f.withTrimmedLeft (f.getWidth() - w);
}

int GridStepper::fieldAt (juce::Point<int> p) const
{
    // Each field is grown by 2 pixels up and down, so a gap of up to 4 pixels between stacked
    // fields still hits one of them. Where both grown areas cover a point, field X wins because it
    // is tested first.
    for (int field = 0; field < 2; ++field)
        if (fieldBounds (field).expanded (0, 2).contains (p))
            return field;
    return -1;
}

void GridStepper::resized()
{
    const int W = getWidth(), H = getHeight();
    if (sideBySide)
    {
        caption.setBounds (0, 0, std::min (W, 34), H);
    }
    else
    {
        const int c = std::min (std::max (H - 8, 0), 12);
        // The same bottom band that fieldBounds leaves free: with a height of 60 it runs from 44
        // to 56. With flush sides the fields take the whole height, so the caption is hidden
        // below.
        caption.setBounds (4, (H - 8) - c + 4, std::max (W - 8, 0), c);
    }
    caption.setVisible (withCaption && ! getFlag (*this, props::flushSides));
}

//==============================================================================
void GridStepper::mouseMove (const juce::MouseEvent& e)
{
    const int field = fieldAt (e.getPosition());
    if (field != hoveredField)
    {
        hoveredField = field;
        repaint();
    }
    // Asked for on every move, because the cursor also changes between the arrow column and the
    // rest of the same field, where hoveredField stays the same.
    updateMouseCursor();
}

void GridStepper::mouseExit (const juce::MouseEvent&)
{
    if (hoveredField >= 0)
    {
        hoveredField = -1;
        repaint();
    }
}

juce::MouseCursor GridStepper::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    for (int field = 0; field < 2; ++field)
        if (arrowColumn (field).contains (p))
            return juce::MouseCursor::PointingHandCursor;
    return juce::MouseCursor::UpDownResizeCursor;
}

void GridStepper::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int field = fieldAt (p);
    if (field < 0)
        return;
    dragField = field;
    dragSteps = 0;
    const auto arrows = arrowColumn (field);
    int delta = 0;
    // The second test covers the 2 pixel rim that fieldAt accepts above and below a field but the
    // arrow column does not contain. Away from the arrows, the left button steps forward and the
    // right button back.
    if (arrows.contains (p) || (p.x >= arrows.getX() && p.x < arrows.getRight()))
        delta = p.y < arrows.getCentreY() ? 1 : -1;
    else
        delta = e.mods.isRightButtonDown() ? -1 : 1;
    step (field, delta);
}

void GridStepper::mouseDrag (const juce::MouseEvent& e)
{
    if (dragField < 0)
        return;
    const int d = e.getPosition().y - e.getMouseDownPosition().y;
    // One step for each 10 pixels from the press point, on top of the step made by the press
    // itself. An offset of 25 gives a target of 2, and offsets within 9 pixels either way give 0.
    // dragSteps holds the steps already made, so the loops make up the difference after a fast
    // move and undo steps when the pointer returns.
    const int target = d / 10;
    while (dragSteps < target)
    {
        step (dragField, 1);
        ++dragSteps;
    }
    while (dragSteps > target)
    {
        step (dragField, -1);
        --dragSteps;
    }
}

void GridStepper::mouseUp (const juce::MouseEvent&)
{
    dragField = -1;
}

//==============================================================================
void GridStepper::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto x = fieldBounds (0), y = fieldBounds (1);
    const auto frameArea = y.isEmpty() ? x : x.getUnion (y);
    const auto frame = juce::Rectangle<float> ((float) frameArea.getX() + 0.5f, (float) frameArea.getY() + 0.5f,
                                               std::max ((float) frameArea.getWidth() - 1.0f, 0.0f),
                                               std::max ((float) frameArea.getHeight() - 1.0f, 0.0f));
    const auto ink = paintFieldChrome (g, this, frame, false).ink;

    if (! getFlag (*this, props::flushSides))
    {
        g.setColour (p.gridLine.withAlpha ((juce::uint8) 153));
        if (sideBySide)
            g.fillRect (juce::Rectangle<float> ((float) x.getRight(), frame.getY() + 2.0f, 1.0f, std::max (0.0f, frame.getHeight() - 4.0f)));
        else
            g.fillRect (juce::Rectangle<float> (frame.getX() + 2.0f, (float) x.getBottom(), std::max (0.0f, frame.getWidth() - 4.0f), 1.0f));
    }

    for (int field = 0; field < 2; ++field)
    {
        const auto f = fieldBounds (field);
        const int cx = f.getX() + 5;
        // Width is shared out by priority: the chevrons take up to 11 pixels, then the letter up
        // to 9, and the value text gets the rest. A field 50 wide has 40 inside its padding, which
        // leaves 20 for the text. The chevrons then cover 34 to 45, inside the 16 pixel arrow
        // column that takes the clicks.
        const int c = std::max (f.getWidth() - 10, 0);
        const int a = std::min (c, 11);
        const int letter = std::max (std::min (c - a, 9), 0);

        g.setFont (fonts::forRole (fonts::Caption));
        g.setColour (p.textSecondary.withAlpha ((juce::uint8) 217));
        g.drawText (field == 0 ? "X" : "Y", juce::Rectangle<int> (cx, f.getY(), letter, f.getHeight()),
                    juce::Justification::centredLeft, false);

        g.setFont (fonts::forRole (fonts::Field));
        g.setColour (ink);
        g.drawFittedText (fieldText (field).toUpperCase(),
                          juce::Rectangle<int> (cx + letter, f.getY(), std::max (c - letter - a, 0), f.getHeight()),
                          juce::Justification::centred, 1, 0.7f);

        const juce::Rectangle<float> column ((float) (cx + c - a), (float) f.getY(), (float) a, (float) f.getHeight());
        g.setColour (p.textSecondary.withAlpha (field == hoveredField ? 0.95f : 0.45f));
        chevronUpDown (g, column.withHeight (column.getHeight() / 2.0f), true);
        chevronUpDown (g, column.withTrimmedTop (column.getHeight() / 2.0f), false);
    }
}
} // namespace brevalon
