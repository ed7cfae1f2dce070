/*
 * Shows a mode selector with step arrows beside a draggable amount readout, both bound to optional
 * parameters. Mouse positions are resolved to a zone, and the pressed zone decides what later drag
 * and release events do. User edits go out through the parameter followers, whose callbacks
 * repaint the field, while a frame callback watches for changes caused by modulation. The readout
 * is also a drop target that creates a modulation route to the amount's destination. Without the
 * expected processor or a destination, the modulation features stay off and the controls still
 * work.
 */
#include "ui/pages/sources/MorphField.h"

#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterIds.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float rowHeight = 22.0f;
    constexpr float dragSpan = 120.0f;

    juce::RangedAudioParameter* parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        return id != nullptr ? tree.getParameter (id) : nullptr;
    }
} // namespace

// Either id may be null. The cast gives null for any other kind of processor, which is why each
// use of the matrix checks the pointer first.
MorphField::MorphField (juce::AudioProcessorValueTreeState& tree, const char* typeParameterId, const char* amountParameterId)
    : processor (dynamic_cast<BrevalonProcessor*> (&tree.processor))
{
    typeParameter = parameterOf (tree, typeParameterId);
    amountParameter = parameterOf (tree, amountParameterId);
    // Ids are recorded as given, even when the tree has no parameter for them.
    for (const char* id : { typeParameterId, amountParameterId })
        if (id != nullptr)
            ownedIds.add (id);
    if (amountParameterId != nullptr)
        destinationId = modDestinationForParameter (amountParameterId);
    if (destinationId.isNotEmpty())
        destinationIndex = modulationIndex (destinationId, modulationDestinations);

    start();
    // A follower exists exactly when its parameter was found, so later code can test the follower
    // alone before using the parameter.
    if (typeParameter != nullptr)
    {
        typeFollower = std::make_unique<ParameterFollower> (*typeParameter, [this] (float) { repaint(); });
        typeFollower->sendInitialUpdate();
    }
    if (amountParameter != nullptr)
    {
        amountFollower = std::make_unique<ParameterFollower> (*amountParameter, [this] (float) { repaint(); });
        amountFollower->sendInitialUpdate();
    }
}

MorphField::~MorphField()
{
    // Stops the timer before the members are destroyed, so that no tick can reach them.
    stopTimer();
}

//==============================================================================
float MorphField::innerWidth() const
{
    return (float) std::max (getWidth() - 4, 0);
}

float MorphField::readoutWidth() const
{
    const float w = innerWidth();
    // About a third of the width. A field 134 wide has 130 inside, giving round (104 / 3) = 35.
    // Inner widths of 27 or less give zero or a negative number, and the readout is then left out.
    return std::min (w, std::round ((w - 26.0f) / 3.0f));
}

juce::Rectangle<float> MorphField::headerBounds() const
{
    return { 2.0f, 2.0f, innerWidth(), rowHeight };
}

juce::Rectangle<float> MorphField::amountBounds() const
{
    const float w = innerWidth(), m = readoutWidth();
    // Right-aligned: at a field width of 134 the readout runs from 97 to 132. The width is held at
    // 0 or more because readoutWidth() can be negative.
    return { w + 2.0f - m, 2.0f, std::max (m, 0.0f), rowHeight };
}

juce::Rectangle<float> MorphField::selectorBounds() const
{
    const float w = innerWidth();
    // Takes what the readout leaves, less a gap of 5: at a field width of 134 the box runs from 2
    // to 92.
    return { 2.0f, 2.0f, w - std::min (w, readoutWidth() + 5.0f), rowHeight };
}

juce::Rectangle<float> MorphField::arrowBounds (bool next) const
{
    // Uses the same integer rectangle as the box in paint(), so that the clickable arrows match
    // it.
    const auto zones = selectorZones (selectorBounds().toNearestInt());
    return (next ? zones.forward : zones.back).toFloat();
}

MorphField::Zone MorphField::zoneAt (juce::Point<float> p) const
{
    // The arrows are tested before the selector box they are derived from; otherwise a click on
    // one would count as a click on the name.
    if (arrowBounds (false).contains (p))
        return previousArrow;
    if (arrowBounds (true).contains (p))
        return nextArrow;
    if (selectorBounds().contains (p))
        return name;
    if (amountBounds().contains (p))
        return amount;
    return none;
}

//==============================================================================
int MorphField::typeIndex() const
{
    return typeParameter != nullptr ? choiceIndexFromNormalised (typeParameter->getValue(), modeCount) : 0;
}

void MorphField::stepType (int delta)
{
    if (typeParameter != nullptr)
        setTypeIndex (typeIndex() + delta);
}

void MorphField::setTypeIndex (int k)
{
    if (typeFollower == nullptr)
        return;
    // Wraps in both directions. The second addition is needed because % keeps the sign in C++:
    // with a count of 8, -1 would stay -1 instead of becoming 7.
    const int mode = ((k % modeCount) + modeCount) % modeCount;
    // Aims at the middle of the mode's share of 0..1, away from the borders where rounding could
    // pick a neighbour. With a count of 8, mode 2 gives 0.3125.
    typeFollower->setValueAsCompleteGesture (typeParameter->convertFrom0to1 (((float) mode + 0.5f) / (float) modeCount));
}

void MorphField::openMorphBrowser()
{
    auto* panel = SelectionPanel::forComponent (*this);
    // Without a panel to show the list in, or a parameter to set, the click does nothing.
    if (panel == nullptr || typeParameter == nullptr)
        return;

    const auto catalogue = morphCatalogue();
    std::vector<SelectionPanel::Group> groups;
    for (const auto& group : catalogue.groups)
        groups.push_back ({ group.heading, group.labels, {} });

    // The panel can outlive the field (a card closed with its list open).
    panel->open (panel->getLocalArea (this, headerBounds().toNearestInt()), true, catalogue.title, std::move (groups),
                 typeParameter->getCurrentValueAsText(),
                 [safe = juce::Component::SafePointer<MorphField> (this)] (int mode)
                 {
                     if (safe != nullptr)
                         safe->setTypeIndex (mode);
                 },
                 {}, juce::Colours::transparentBlack);
}

//==============================================================================
float MorphField::amountValue() const
{
    return amountParameter != nullptr ? amountParameter->getValue() : 0.0f;
}

float MorphField::shownAmount() const
{
    float a = amountValue();
    // Adds the live modulation to the parameter's own value; the clamp matters when the sum leaves
    // the range, as 0.8 + 0.3 does.
    if (processor != nullptr && destinationIndex >= 0)
        a += processor->matrix.getModulatedValueAt (destinationIndex);
    return juce::jlimit (0.0f, 1.0f, a);
}

float MorphField::displayedAmount() const
{
    // During a drag the readout follows the value being set, without modulation, so the number
    // does not move on its own under the hand.
    return pressed == amount ? amountValue() : shownAmount();
}

void MorphField::repaintAmount()
{
    // Limits the redraw to the readout, as this can run on every frame. A field too narrow for a
    // readout gives an empty area.
    const auto area = amountBounds().getSmallestIntegerContainer().getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

void MorphField::onFrame()
{
    // lastShownAmount is left alone while hidden, so a change made meanwhile is noticed on the
    // first frame after the field shows again.
    if (! isShowing())
        return;
    const float a = shownAmount();
    // The threshold is 0.005 percent, half of the smallest step that the two-decimal text can
    // show.
    if (std::abs (a - lastShownAmount) > 0.00005f)
    {
        lastShownAmount = a;
        repaintAmount();
    }
    else if (pulse.update (processor, destinationId) && pulse.frameDue())
    {
        repaintAmount();
    }
}

//==============================================================================
void MorphField::mouseMove (const juce::MouseEvent& e)
{
    const auto z = zoneAt (e.position);
    // Repaints and cursor changes happen only on crossing into another zone, not on each movement.
    if (z == hover)
        return;
    hover = z;
    setMouseCursor (z == amount ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void MorphField::mouseExit (const juce::MouseEvent&)
{
    if (hover == none)
        return;
    hover = none;
    repaint();
}

void MorphField::mouseDown (const juce::MouseEvent& e)
{
    // The route menu opens from anywhere in the field. Clearing pressed makes the drag and release
    // that follow do nothing. With Alt held, a right press is handled like a left one.
    if (e.mods.isRightButtonDown() && ! e.mods.isAltDown())
    {
        pressed = none;
        showModDestinationRouteMenu (*this, processor, destinationId);
        return;
    }

    pressed = zoneAt (e.position);
    switch (pressed)
    {
        case name: openMorphBrowser(); break;
        case previousArrow: stepType (-1); break;
        case nextArrow: stepType (1); break;
        case amount:
            // The start value is the parameter's own, not the modulated one, or modulation would
            // be written into the parameter. The gesture opened here stays open until mouseUp().
            dragStartValue = amountValue();
            dragPointer.begin (e, true);
            if (amountFollower != nullptr)
                amountFollower->beginGesture();
            break;
        case none: break;
    }
    repaint();
}

void MorphField::mouseDrag (const juce::MouseEvent& e)
{
    if (pressed != amount || amountFollower == nullptr)
        return;
    const auto p = dragPointer.follow (e, dragSpan);
    // Moving up raises the value, and 120 units cover the full range: from 0.5, 30 units up gives
    // 0.75. Working from the start position keeps rounding errors from adding up over many events.
    const float value = juce::jlimit (0.0f, 1.0f, dragStartValue - (p.position.y - dragPointer.startPosition().y) / dragSpan);
    amountFollower->setValueAsPartOfGesture (amountParameter->convertFrom0to1 (value));
}

void MorphField::mouseUp (const juce::MouseEvent&)
{
    // The same condition under which mouseDown() began the gesture, so begin and end stay paired.
    if (pressed == amount && amountFollower != nullptr)
        amountFollower->endGesture();
    pressed = none;
    repaint();
}

// Resets the amount to the bottom of its range, not to the parameter's default. JUCE calls this
// after the second mouseUp(), so the drag gesture has already ended.
void MorphField::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (amountFollower != nullptr && zoneAt (e.position) == amount)
        amountFollower->setValueAsCompleteGesture (amountParameter->convertFrom0to1 (0.0f));
}

//==============================================================================
bool MorphField::isInterestedInDragSource (const SourceDetails& details)
{
    // The drag description is taken as the modulation source's id, so an empty one is refused.
    return processor != nullptr && destinationId.isNotEmpty() && details.description.toString().isNotEmpty();
}

void MorphField::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void MorphField::itemDragMove (const SourceDetails& details)
{
    // Interest covers the whole field, but only the readout accepts a drop and lights up.
    const bool over = amountBounds().contains (details.localPosition.toFloat());
    if (over == dropHover)
        return;
    dropHover = over;
    repaint();
}

void MorphField::itemDragExit (const SourceDetails&)
{
    if (! dropHover)
        return;
    dropHover = false;
    repaint();
}

void MorphField::itemDropped (const SourceDetails& details)
{
    // Tests the final position again, in case the pointer moved since the last drag event. The
    // result is copied before the highlight is cleared, which has to happen for a missed drop too.
    itemDragMove (details);
    const bool wasOver = dropHover;
    dropHover = false;
    repaint();
    if (! wasOver)
        return;
    const auto source = details.description.toString();
    if (processor == nullptr || source.isEmpty() || destinationId.isEmpty())
        return;
    // A new route starts at half amount. The source then becomes the selected one, unless its id
    // has no valid index.
    processor->matrix.setRouteAmount (source, destinationId, 0.5f);
    if (const int index = modSourceIndex (source); index >= 0)
        processor->selectedModSource.exchange (index);
}

juce::StringArray MorphField::ownedParameterIds() const
{
    return ownedIds;
}

//==============================================================================
void MorphField::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float w = innerWidth(), m = readoutWidth();

    // The pressed zone wins over the hovered one, so the highlight stays put when a drag leaves
    // its zone.
    const Zone active = pressed != none ? pressed : hover;
    const int litArrow = active == previousArrow ? 0 : active == nextArrow ? 1 : -1;
    const bool rim = active == name || active == previousArrow || active == nextArrow;
    draw::selectorBox (g, *this, selectorBounds().toNearestInt(),
                       typeParameter != nullptr ? typeParameter->getCurrentValueAsText() : juce::String ("Off"), litArrow,
                       rim);
    if (m <= 0.0f)
        return;

    // The half-unit inset puts the well's edge on pixel centres; in a field 134 wide it starts at
    // 97.5 and is 34 wide.
    const juce::Rectangle<float> well { w + 2.0f - m + 0.5f, 2.5f, m - 1.0f, 21.0f };
    draw::well (g, well, p.controlCorner);
    if (pressed == amount || (pressed == none && hover == amount))
    {
        g.setColour (p.modulation.withAlpha (p.morphAlpha));
        g.fillRoundedRectangle (well, p.controlCorner);
    }

    const float shown = displayedAmount();
    g.setColour (palette::brightInk());
    g.setFont (fonts::forRole (fonts::Control));
    g.drawFittedText (formatPercent (shown * 100.0f, false),
                      { juce::roundToInt (w + 2.0f - m), 2, juce::roundToInt (m), 22 }, juce::Justification::centred, 1,
                      0.8f);

    // Leaves 5 units on each side of the readout. A readout of 35 has a 25-unit track, of which an
    // amount of 0.4 fills 10.
    const float barWidth = std::max (m - 10.0f, 0.0f);
    const juce::Rectangle<float> bar { w + 7.0f - m, 20.0f, barWidth, 1.5f };
    g.setColour ((palette::isLight() ? p.surfaceText : juce::Colours::white).withAlpha (p.trackAlpha));
    g.fillRect (bar);
    g.setColour (dimIfModuleOff (this, p.accent));
    g.fillRect (bar.withWidth (barWidth * juce::jlimit (0.0f, 1.0f, shown)));

    if (dropHover)
    {
        g.setColour (onStandingSurface (this) ? p.accent : p.accentWarm);
        g.drawRoundedRectangle ({ w + 2.0f - m + 1.3f, 3.3f, std::max (m - 2.6f, 0.0f), 19.4f }, p.controlCorner, 1.6f);
    }

    // Drawn last so that it lies over the readout. If the source has no valid index,
    // modSourceColour() falls back to the general modulation colour.
    if (pulse.update (processor, destinationId))
        draw::sourcePulse (g, { w + 2.0f - m, 2.0f, m, rowHeight },
                           modSourceColour (modSourceIndex (shownModSourceFor (processor, destinationId))), 3.0f, this);
}
} // namespace brevalon
